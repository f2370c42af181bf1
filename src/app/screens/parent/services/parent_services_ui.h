#pragma once

// Small pieces the parent's self-service pages share: a yes-or-no dialog,
// the round photo button with its camera badge, a line field and a heading.

#include <QCoro/QCoroTask>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace nuvela::parent_services_ui {

// A dialog with `text` and two actions; true only for `yesLabel`. A tap
// beside the box answers no. A `destructive` question (a removal) draws
// `yesLabel` on pale red.
QCoro::Task<bool> ask(QWidget *context, QString objectName, QString title, QString text, QString noLabel,
                      QString yesLabel, bool destructive = false);

// A flat round button of `radius` showing a `PersonAvatar` with a camera
// badge on its lower corner; refresh it with setAvatar().
QPushButton *photoButton(const QString &objectName, qreal radius, QWidget *parent);
void setAvatar(QPushButton *button, const QString &name, const QString &photo, qreal radius);

QLineEdit *lineField(const QString &objectName, const QString &label, QWidget *parent);
QLabel *heading(const QString &text, QWidget *parent);

} // namespace nuvela::parent_services_ui
