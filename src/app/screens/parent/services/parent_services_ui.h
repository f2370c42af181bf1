#pragma once

// Small pieces the parent's self-service pages share: the round photo
// button with its camera badge, a line field and a heading.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace nuvela::parent_services_ui {

// A flat round button of `radius` showing a `PersonAvatar` with a camera
// badge on its lower corner; refresh it with setAvatar().
QPushButton *photoButton(const QString &objectName, qreal radius, QWidget *parent);
void setAvatar(QPushButton *button, const QString &name, const QString &photo, qreal radius);

QLineEdit *lineField(const QString &objectName, const QString &label, QWidget *parent);
QLabel *heading(const QString &text, QWidget *parent);

} // namespace nuvela::parent_services_ui
