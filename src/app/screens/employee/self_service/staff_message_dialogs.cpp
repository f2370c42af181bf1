/*
 * Runs small modal dialogs as coroutines: each builds a ModalCard, opens it with openPopup() and
 * waits for the QVariant that close() hands to the navigator. askTexts() closes on either button
 * and returns what was typed. sendNoteToManager() leaves the closing to sendNote(), which pops the
 * card after the send succeeded and otherwise makes it usable again. An invalid QVariant stands
 * for a dialog left without an answer.
 */
#include "screens/employee/self_service/staff_message_dialogs.h"

#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_dialogs {

namespace {

QPushButton *textButton(const QString &text, QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("buttonStyle", u"text"_s);
    return button;
}

QWidget *textField(const TextField &field, QWidget *parent)
{
    if (field.lines > 1) {
        auto *edit = new QPlainTextEdit(field.prefill, parent);
        edit->setPlaceholderText(field.label);
        edit->setAccessibleName(field.label);
        // Room for the wanted lines plus 16 pixels: 3 lines at a spacing of 18 give 70.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * field.lines + 16);
        return edit;
    }
    auto *edit = new QLineEdit(field.prefill, parent);
    edit->setPlaceholderText(field.label);
    edit->setAccessibleName(field.label);
    return edit;
}

// Counterpart of textField(): a new kind of field there needs a branch here, or its text comes
// back empty.
QString textOf(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return plain->toPlainText();
    return {};
}

// The default invalid result is what askTexts() reads as cancelled. A card without a navigator is
// left as it is.
void close(ModalCard *card, QVariant result = {})
{
    if (Navigator *navigator = Navigator::of(card))
        navigator->popPage(card, std::move(result));
}

// Sends the note once; the widgets are watched, since the dialog may go
// while the note is on its way.
QCoro::Task<> sendNote(QPointer<ModalCard> card, QPointer<QPlainTextEdit> field, QPointer<QPushButton> cancel,
                       QPointer<CustomButton> sendButton, std::function<QCoro::Task<>(QString)> send)
{
    const QString text = field ? field->toPlainText().trimmed() : QString();
    // The button's loading flag doubles as the guard against a second send; it is set before the
    // first wait.
    if (text.isEmpty() || !sendButton || sendButton->isLoading())
        co_return;
    // Testing the card is enough for all four pointers, since the field and both buttons are built
    // inside its box. The captures by reference stay valid because they point into this
    // coroutine's own frame.
    const auto setSending = [&](bool sending) {
        if (!card)
            return;
        field->setEnabled(!sending);
        cancel->setEnabled(!sending);
        sendButton->setLoading(sending);
    };
    setSending(true);
    try {
        // `send` is a by-value parameter, so the callable and its captures last through the wait
        // even if the card and its click handler are gone.
        co_await send(text);
    } catch (...) {
        const QString message = u"שגיאה: "_s + friendlyErrorMessage(std::current_exception());
        // The field is enabled again with its text untouched, so the note can be sent once more.
        setSending(false);
        UiBridge::snack(message, SnackKind::failure);
        co_return;
    }
    if (card)
        close(card, true);
}

} // namespace

QCoro::Task<std::optional<QStringList>> askTexts(QWidget *context, QString objectName, QString title,
                                                 QList<TextField> fields, QString confirmText)
{
    auto *card = new ModalCard(title, QString());
    card->setObjectName(objectName);
    setDirection(card, Direction::rightToLeft);
    // Kept in field order, which fixes the order of the returned texts.
    QList<QWidget *> edits;
    for (const TextField &field : std::as_const(fields)) {
        QWidget *edit = textField(field, card->box());
        edit->setObjectName(u"DialogField"_s);
        card->body()->addWidget(edit);
        edits.append(edit);
    }
    QPushButton *cancel = textButton(u"ביטול"_s, card->box(), u"DialogCancel"_s);
    QPushButton *confirm = textButton(confirmText, card->box(), u"DialogConfirm"_s);
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { close(card); });
    // Collects the texts before close(), while the fields still exist. Two fields holding "a" and
    // nothing give the list "a", "".
    QObject::connect(confirm, &QPushButton::clicked, card, [card, edits] {
        QStringList texts;
        for (QWidget *edit : edits)
            texts.append(textOf(edit));
        close(card, texts);
    });
    if (!edits.isEmpty())
        edits.constFirst()->setFocus();
    // The popup's route is built from the object name: ReportDisputeDialog opens as
    // /staff/ReportDisputeDialog.
    const QVariant answer = co_await openPopup(context, card, u"/staff/"_s + objectName);
    // Tests validity, not content: a list of blank texts is a valid answer, so callers check for
    // blanks themselves.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toStringList();
}

QCoro::Task<bool> sendNoteToManager(QWidget *context, std::function<QCoro::Task<>(QString)> send)
{
    auto *card = new ModalCard(u"הודעה למנהלת המעון"_s, QString());
    card->setObjectName(u"ManagerNoteDialog"_s);
    setDirection(card, Direction::rightToLeft);
    auto *field = new QPlainTextEdit(card->box());
    field->setObjectName(u"ManagerNoteField"_s);
    field->setPlaceholderText(u"כתוב הודעה..."_s);
    field->setAccessibleName(u"כתוב הודעה..."_s);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 16);
    AppTheme::setStyle(field, u"QPlainTextEdit { border: 1px solid @border; border-radius: 8px; }"_s);
    card->body()->addWidget(field);
    QPushButton *cancel = textButton(u"ביטול"_s, card->box(), u"DialogCancel"_s);
    auto *sendButton = new CustomButton(u"שלח"_s, card->box());
    sendButton->setObjectName(u"ManagerNoteSend"_s);
    sendButton->setMinimumWidth(96);
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(sendButton);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { close(card, false); });
    // The raw pointers become QPointers in the call, so sendNote() notices when the dialog goes.
    // Its task is not awaited; the outcome reaches this function through close().
    QObject::connect(sendButton, &QPushButton::clicked, card,
                     [card, field, cancel, sendButton, send] { sendNote(card, field, cancel, sendButton, send); });
    field->setFocus();
    const QVariant answer = co_await openPopup(context, card, u"/staff/manager-note"_s);
    // toBool() on an invalid QVariant is false, so a dialog dismissed without an answer counts the
    // same as a cancelled one.
    co_return answer.toBool();
}

} // namespace nuvela::staff_dialogs
