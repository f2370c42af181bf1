#pragma once

// What the three payment sheets build alike: the bold title, the amount
// field with its "₪" suffix, the two-line description, the date tile with
// "לא נבחר" until a day is chosen, the drop-downs, and the full-width
// button that shows a small white ring in place of its text while busy.

#include <QDate>
#include <QPushButton>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace nuvela {

class ProgressRing;

namespace payment_sheets {

QLabel *sheetTitle(const QString &text, const QString &objectName, QWidget *parent);
// A one-line field for an amount (decimal point allowed).
QLineEdit *amountField(const QString &objectName, QWidget *parent);
// The field with `suffix` ("₪") after it, at the end of the line.
QWidget *withSuffix(QLineEdit *field, const QString &suffix, QWidget *parent);
QPlainTextEdit *descriptionField(const QString &objectName, QWidget *parent);
QComboBox *choiceBox(const QString &objectName, QWidget *parent);

// The tile of a date: its title over the day dd/MM/yyyy, or "לא נבחר".
class DateTile : public QPushButton {
    Q_OBJECT
public:
    DateTile(const QString &title, const QString &objectName, QWidget *parent);
    void setDay(const std::optional<QDate> &day);
    QString subtitle() const;

private:
    QLabel *m_subtitle = nullptr;
};

// The sheet's main button.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString &text, const QString &objectName, QWidget *parent);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    bool m_busy = false;
    ProgressRing *m_ring = nullptr;
};

} // namespace payment_sheets

} // namespace nuvela
