/*
 * Asks the staff member the questions that come up while clocking in or out, and hands the answers
 * back as coroutine results. A show function builds a ClockDialog, suspends on openPopup() and
 * reads the QVariant its buttons passed to finish(); an invalid variant means the dialog closed
 * without a choice. ScreenClockConversation puts these dialogs over one screen, which it holds
 * through a guarded pointer because the screen can be destroyed while an answer is awaited. The
 * verified clock-in is a whole page pushed on the navigator, but its answer is read in the same
 * way.
 */
#include "screens/employee/dashboard/employee_clock_dialogs.h"

#include "providers/app_scope.h"
#include "screens/employee/attendance/hardened_attendance_flow.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A clock dialog: a modal card that may close on a tap outside its box.
class ClockDialog final : public DismissibleModalCard {
public:
    ClockDialog(const QString &objectName, const QString &title, bool closesOutside)
        : DismissibleModalCard(title, QString()),
          m_closesOutside(closesOutside)
    {
        setObjectName(objectName);
        setDirection(this, Direction::rightToLeft);
    }

    // Returns the label so that a caller can name it; fitWrappedTexts() later gives it its height.
    QLabel *addText(const QString &text)
    {
        auto *label = new QLabel(text, box());
        label->setWordWrap(true);
        // A little room at both ends for glyphs that reach past their
        // advance at a line's end, so no wrapped line is cut at the edge.
        label->setContentsMargins(4, 0, 4, 0);
        body()->addWidget(label);
        return label;
    }
    // The button closes the dialog with `result`, which the awaiting function receives as the
    // popup's answer. An invalid QVariant makes the button equal to closing without a choice.
    QPushButton *addAction(const QString &objectName, const QString &text, const QString &style, QVariant result)
    {
        auto *button = new QPushButton(text, box());
        button->setObjectName(objectName);
        button->setProperty("buttonStyle", style);
        actions()->addWidget(button);
        // The result is captured by value because the parameter is gone by the time the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, result] { finish(result); });
        return button;
    }

protected:
    // The card centres its box, so wrapped texts learn their real width only
    // after the first layout: give each the height it needs at that width.
    void resizeEvent(QResizeEvent *event) override
    {
        DismissibleModalCard::resizeEvent(event);
        // Queued, so the labels are measured after the pending layout work of this resize. With
        // the dialog as context, the call is dropped if the dialog is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { fitWrappedTexts(); }, Qt::QueuedConnection);
    }
    void showEvent(QShowEvent *event) override
    {
        DismissibleModalCard::showEvent(event);
        QMetaObject::invokeMethod(
            this, [this] { fitWrappedTexts(); }, Qt::QueuedConnection);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Without outside closing, the press is accepted here, so it neither reaches the base
        // class nor travels on to the parent widget.
        if (m_closesOutside)
            DismissibleModalCard::mousePressEvent(event);
        else
            event->accept();
    }

private:
    // Sets the minimum height of the wrapped labels anywhere inside the box, nested frames
    // included, since findChildren() searches recursively.
    void fitWrappedTexts()
    {
        for (QLabel *label : box()->findChildren<QLabel *>()) {
            // A label without a width has not been laid out yet; measuring it now would give a
            // meaningless height.
            if (!label->wordWrap() || label->width() <= 0)
                continue;
            const int needed = label->heightForWidth(label->width());
            // Setting a height can cause another resize, which queues another fit; the comparison
            // ends that chain once the heights agree. Testing for difference, not for growth, lets
            // a label shrink again when the box becomes wider.
            if (needed > 0 && label->minimumHeight() != needed)
                label->setMinimumHeight(needed);
        }
    }

    bool m_closesOutside;
};

const QString kScheduleMissingConfirm =
    u"הכניסה תירשם מיד. עדכון סידור העבודה במערכת יתבצע רק אחרי שמנהל/ת המעון יאשר/תאשרי את "
    u"הבקשה בלוח הניהול. תישלח התראה למנהלים — נא להמתין לאישור לפני הסתמכות על משבצת בסידור."_s;
const QString kMistakeConfirm =
    u"תישלח הודעה פנימית למנהל/ת המעון. צוין שמדובר בכניסה שעלולה להיות בטעות — נא לאמת מול העובד/ת."_s;

} // namespace

QCoro::Task<std::optional<QString>> showUnscheduledReasonDialog(QWidget *context)
{
    auto *dialog = new ClockDialog(u"UnscheduledReasonDialog"_s, u"לא משובצ/ת להיום"_s, true);
    // The dialog is short: a text and two buttons; the window's own size
    // bounds it.
    QWidget *inner = dialog->box();
    QVBoxLayout *column = dialog->body();
    auto *text =
        new QLabel(u"בסידור העבודה של המעון יש משבצות להיום, ואינך רשום/ה בהן. בחרי/ה את המצב המתאים:"_s, inner);
    text->setWordWrap(true);
    column->addWidget(text);
    // Reason buttons stand one below the other in the body at full width, not in the action row.
    // `reason` may refer to a temporary that dies when this call returns, so the click handler
    // keeps its own copy.
    auto addReason = [&](const QString &objectName, const QString &label, const QString &style, const QString &reason) {
        auto *button = new QPushButton(label, inner);
        button->setObjectName(objectName);
        button->setProperty("buttonStyle", style);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, reason] { dialog->finish(reason); });
    };
    addReason(u"ReasonEmployeeMistake"_s, u"אינני אמור/ה להיום — סימון בטעות"_s, u"tonal"_s,
              QString::fromUtf16(kReasonEmployeeMistake));
    addReason(u"ReasonScheduleMissing"_s, u"הוזמנתי לעבודה והסידור לא עודכן"_s, u"filled"_s,
              QString::fromUtf16(kReasonScheduleMissing));
    // Cancel answers with an invalid variant and so ends in the same branch as a tap outside.
    dialog->addAction(u"ReasonCancel"_s, u"ביטול"_s, u"text"_s, QVariant());
    const QVariant answer = co_await openPopup(context, dialog, u"/unscheduled-reason"_s);
    // An empty string is treated as no choice too, so a returned reason is never empty.
    if (!answer.isValid() || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<bool> showUnscheduledConfirmDialog(QWidget *context, QString reason)
{
    auto *dialog = new ClockDialog(u"UnscheduledConfirmDialog"_s, u"לאשר כניסה בכל זאת?"_s, true);
    // Just the mistake reason has its own text; any other value gets the text about the schedule
    // that was not updated.
    dialog->addText(reason == kReasonEmployeeMistake ? kMistakeConfirm : kScheduleMissingConfirm);
    dialog->addAction(u"ConfirmNo"_s, u"ביטול"_s, u"text"_s, false);
    dialog->addAction(u"ConfirmYes"_s, u"אשר כניסה"_s, u"filled"_s, true);
    const QVariant answer = co_await openPopup(context, dialog, u"/unscheduled-confirm"_s);
    // Closing the dialog without a button counts as "no", so the entry needs an explicit press on
    // the confirm button.
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<> showPendingScheduleApprovalDialog(QWidget *context)
{
    auto *dialog =
        new ClockDialog(u"PendingScheduleApprovalDialog"_s, u"הכניסה נרשמה — ממתינים לאישור מנהל/ת"_s, false);
    dialog->addText(u"נרשמת כנוכח/ת היום. עדכון סידור העבודה במערכת יתבצע רק אחרי שמנהל/ת המעון "
                    u"יאשר/תאשרי את הבקשה בלוח הניהול (התראות). עד אז אפשר לעבוד כרגיל לפי הכניסה שנרשמה."_s);
    dialog->addAction(u"PendingApprovalOk"_s, u"הבנתי"_s, u"filled"_s, true);
    // The answer is dropped: the caller only waits until the message has been read.
    co_await openPopup(context, dialog, u"/pending-schedule-approval"_s);
}

QCoro::Task<> showUnderstaffedWarningDialog(QWidget *context, UnderstaffedWarning warning)
{
    auto *dialog = new ClockDialog(u"UnderstaffedWarningDialog"_s, u"יציאה תפגע בתקן הפיקוח"_s, true);
    auto *icon = new QLabel(dialog->box());
    icon->setPixmap(appIcon(u"warning_2"_s, QColor(AppTheme::kAmber)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    // Inserted at index 0, so the icon stands above the warning text whatever else is added to the
    // body.
    dialog->body()->insertWidget(0, icon);
    QLabel *text = dialog->addText(warning.text());
    text->setObjectName(u"UnderstaffedWarningText"_s);
    auto *noteBox = new QFrame(dialog->box());
    noteBox->setObjectName(u"UnderstaffedNote"_s);
    AppTheme::setStyle(noteBox, u"#UnderstaffedNote { background: @offlineTint; border-radius: 8px; }"_s);
    auto *noteColumn = new QVBoxLayout(noteBox);
    noteColumn->setContentsMargins(10, 8, 10, 8);
    auto *note = new QLabel(u"נשלחה בקשת אישור למנהל/ת.\n"
                            u"אם המנהל/ת לא מגיב/ה — ניתן ללחוץ שוב על \"יציאה\" וייעשה רישום עזיבה. "
                            u"במקרה כזה תישלח התראה למנהל/ת על העזיבה."_s,
                            noteBox);
    // This label sits in noteBox, not directly in the box, yet fitWrappedTexts() still reaches it
    // because it wraps and is a descendant.
    note->setWordWrap(true);
    note->setProperty("textStyle", u"bodySmall"_s);
    noteColumn->addWidget(note);
    dialog->body()->addWidget(noteBox);
    dialog->addAction(u"UnderstaffedOk"_s, u"הבנתי"_s, u"filled"_s, true);
    co_await openPopup(context, dialog, u"/understaffed-warning"_s);
}

ScreenClockConversation::ScreenClockConversation(QWidget *screen, QString personName, QString daycareName)
    : m_screen(screen),
      m_personName(std::move(personName)),
      m_daycareName(std::move(daycareName))
{
}

bool ScreenClockConversation::isShown() const
{
    // Shown for as long as the screen exists: a page opened over it hides
    // it for a while without ending it.
    return !m_screen.isNull();
}

QCoro::Task<std::optional<QString>> ScreenClockConversation::chooseUnscheduledReason()
{
    // Not a coroutine itself: the dialog's task is handed straight to the caller, and m_screen is
    // read once, at the call.
    return showUnscheduledReasonDialog(m_screen);
}

QCoro::Task<bool> ScreenClockConversation::confirmUnscheduled(QString reason)
{
    return showUnscheduledConfirmDialog(m_screen, std::move(reason));
}

QCoro::Task<bool> ScreenClockConversation::openVerifiedClockIn()
{
    // Both lookups start from the screen, so they are skipped when it has been destroyed. Without
    // a navigator there is nowhere to show the page, and the entry counts as not verified.
    Navigator *navigator = m_screen ? Navigator::of(m_screen) : nullptr;
    AppScope *scope = m_screen ? AppScope::of(m_screen) : nullptr;
    if (!navigator)
        co_return false;
    HardenedAttendanceInput input;
    input.action = u"check_in"_s;
    input.failReason = u"forced_hardened"_s;
    input.personType = u"employee"_s;
    input.name = m_personName;
    input.daycareName = m_daycareName;
    // The flow accepts the session as a pointer that is null when the screen has no AppScope.
    auto *page = new HardenedAttendanceFlow(scope ? scope->auth() : nullptr, input);
    // The route carries the same input as the page, so the two describe one and the same request.
    const RouteSettings settings(kHardenedAttendanceRoute, input.toArguments());
    const QVariant answer = co_await navigator->push(page, settings);
    // Leaving the page without an answer gives an invalid variant and so false.
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<> ScreenClockConversation::showUnderstaffedWarning(UnderstaffedWarning warning)
{
    return showUnderstaffedWarningDialog(m_screen, std::move(warning));
}

} // namespace nuvela
