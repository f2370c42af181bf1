#pragma once

// The small dialogs of the settings sections: texts (scrolling when they
// are long), an optional one-line field and buttons that close the dialog
// with their value. A dismissible one also closes, without a value, on a
// tap outside its box or on Escape; the others only by their buttons.

#include "widgets/frame/fitted_modal_card.h"

#include <QCoro/QCoroTask>
#include <QVariant>

class QLineEdit;
class QVBoxLayout;

namespace nuvela {

class SettingsDialog : public FittedModalCard {
    Q_OBJECT
public:
    SettingsDialog(const QString &objectName, const QString &title, bool dismissible, QWidget *parent = nullptr);

    // The lines, one label each, inside a scrolling area (an empty line is a gap).
    void addScrollingLines(const QStringList &lines, const QStringList &boldLines = {});
    // The one-line field under the texts.
    QLineEdit *addField(const QString &label, const QString &text, bool leftToRight);
    QLineEdit *field() const { return m_field; }
    // A button whose value is the field's trimmed text.
    QPushButton *addFieldAction(const QString &objectName, const QString &text, const QString &buttonStyle);

    // Shows the dialog over the navigator of `context` and answers the value
    // it closed with (invalid for none, or when `context` has no navigator).
    static QCoro::Task<QVariant> ask(QWidget *context, SettingsDialog *dialog);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_dismissible;
    QLineEdit *m_field = nullptr;
};

} // namespace nuvela
