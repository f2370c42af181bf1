#pragma once

// The small dialogs of the owner's people screens: the deletion of a child
// or a staff member, and a note (the approval or rejection of a held-back
// mark).

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>

class QPlainTextEdit;
class QPushButton;

namespace nuvela {

// Closes with the trimmed note for the confirm button (a required note
// that is blank keeps it open), and without a value for "ביטול" or a tap
// outside the box.
class OwnerNoteDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    OwnerNoteDialog(const QString &title, const QString &hint, const QString &confirmLabel, bool required,
                    QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QPlainTextEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

namespace owner_people_dialogs {

// "מחיקת <word>": the question, then the sensitive-action check; true only
// when both said yes.
QCoro::Task<bool> confirmDeletion(QWidget *context, QString word);

} // namespace owner_people_dialogs

} // namespace nuvela
