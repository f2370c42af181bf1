#pragma once

// The insurance agency's three form buttons (DorvanInsuranceUrls), one
// under the other, each an outlined button with its icon that opens its
// form through openInsuranceWebView. Screens that record an incident put
// them where the daycare's preset allows (dorvanInsuranceFormsShown).

#include <QList>
#include <QPushButton>
#include <QStringList>

class QWidget;

namespace nuvela {

// A column of the three buttons, named "InsuranceFormButton". Each entry of
// `accessibleNames`, when given, replaces that button's own name for
// screen readers.
QWidget *insuranceFormButtonColumn(QWidget *parent, const QStringList &accessibleNames = {});

// The buttons of such a column, in order.
QList<QPushButton *> insuranceFormButtonsOf(const QWidget *column);

} // namespace nuvela
