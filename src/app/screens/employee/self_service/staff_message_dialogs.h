#pragma once

// The small dialogs of the staff messages: a few text fields with
// "ביטול" and a confirming button, and the note to the daycare's manager,
// which stays open (its field and buttons disabled, a spinner on "שלח")
// until the note was sent.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace nuvela::staff_dialogs {

struct TextField {
    QString label; // shown as the field's hint and accessible name
    QString prefill;
    int lines = 1; // more than 1: a field of that many lines
};

// The texts as typed (untrimmed), in field order, or none for "ביטול".
QCoro::Task<std::optional<QStringList>> askTexts(QWidget *context, QString objectName, QString title,
                                                 QList<TextField> fields, QString confirmText);

// "הודעה למנהלת המעון": "שלח" with a blank text does nothing; otherwise
// `send` runs with the trimmed text. True once it succeeded (the dialog
// has closed); a failure shows "שגיאה: " and the friendly text in red and
// the dialog stays. False for "ביטול".
QCoro::Task<bool> sendNoteToManager(QWidget *context, std::function<QCoro::Task<>(QString)> send);

} // namespace nuvela::staff_dialogs
