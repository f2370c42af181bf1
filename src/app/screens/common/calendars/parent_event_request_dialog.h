#pragma once

// "בקשת אירוע במעון": the parent's request to the manager for an event on
// a chosen day — a title, optional notes and optionally one of the
// parent's children. "שליחה" closes it, only when the title holds more than
// spaces, with a map of `title` and, when given, `notes` and `child_id`;
// "ביטול" closes it with false, a tap outside or Escape without a value.

#include "models/child.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QDate>
#include <QList>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class ParentEventRequestDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    ParentEventRequestDialog(const QDate &day, const QList<Child> &children, QWidget *parent = nullptr);

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *notesField() const { return m_notes; }
    // Null when the parent's children are not known.
    QComboBox *childBox() const { return m_child; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

    QString title() const;
    // Trimmed; none when blank.
    std::optional<QString> notes() const;
    // None for "לא צוין".
    std::optional<qint64> childId() const;

private:
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_child = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace nuvela
