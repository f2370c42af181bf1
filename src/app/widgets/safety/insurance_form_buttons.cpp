/*
 * Builds one outlined button for each entry of insuranceFormButtons() and finds the buttons again
 * later. The two functions are tied by the object name and by the buttons being direct children of
 * the column.
 */
#include "widgets/safety/insurance_form_buttons.h"

#include "services/safety/dorvan_insurance_urls.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QWidget *insuranceFormButtonColumn(QWidget *parent, const QStringList &accessibleNames)
{
    auto *column = new QWidget(parent);
    column->setObjectName(u"InsuranceFormButtons"_s);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(AppTheme::Space::s);
    const QList<InsuranceFormButton> &buttons = insuranceFormButtons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const InsuranceFormButton &form = buttons.at(i);
        auto *button = new QPushButton(appIcon(form.icon, QColor::fromRgba(AppTheme::kMainDeep)), form.label, column);
        button->setObjectName(u"InsuranceFormButton"_s);
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        // The list of names may be short: with one name for three buttons, the first takes it and
        // the other two use their labels. An empty entry falls back the same way.
        button->setAccessibleName(i < accessibleNames.size() && !accessibleNames.at(i).isEmpty() ? accessibleNames.at(i)
                                                                                                 : form.label);
        AppTheme::setStyle(button,
                           u"QPushButton { color: @mainDeep; background: @surface; border: 1px solid @main;"
                           u" border-radius: 8px; padding: 8px 12px; font-size: @fs(14); }"
                           u" QPushButton:hover { background: @mainTint; }"_s);
        // The click handler keeps its own copy of the address function and calls it at each click,
        // not while the column is built.
        const auto address = form.url;
        QObject::connect(button, &QPushButton::clicked, column, [address] { openInsuranceWebView(address()); });
        rows->addWidget(button);
    }
    return column;
}

QList<QPushButton *> insuranceFormButtonsOf(const QWidget *column)
{
    // Children are listed in the order they were created, which is also the order in the layout.
    return column ? column->findChildren<QPushButton *>(u"InsuranceFormButton"_s, Qt::FindDirectChildrenOnly)
                  : QList<QPushButton *>();
}

} // namespace nuvela
