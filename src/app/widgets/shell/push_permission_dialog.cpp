/*
 * Asks the person to allow notifications, at most one prompt at a time. showIfNeeded is the way
 * in: it awaits shouldShow, checks that the asking screen is still in front, and pushes the dialog
 * on the navigator. Either button ends in close, which pops the dialog with a bool; that value
 * resumes showIfNeeded and becomes its result. The snooze time in Preferences links snoozeTap to
 * the next shouldShow.
 */
#include "widgets/shell/push_permission_dialog.h"

#include "services/platform/preferences.h"
#include "services/shell/push_services.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {
constexpr QRgb kPushPromptAccent = 0xFF7C9EB2;

// The prompt being checked for or shown: a home loads more than once as it
// opens (its first frame, then its data), and a second prompt stacked
// under the first would need a second tap.
bool g_asking = false;
} // namespace

// The empty items become blank lines once joined. The constructor uses this one string twice, as
// the displayed rich text and as the accessible name.
QString PushPermissionDialog::explanationText()
{
    return QStringList{
        u"נשלח לך התראות חשובות בלבד:"_s,
        QString(),
        u"• הורים: סימון נוכחות יומי, הודעות מהגננות, תזכורות אירועים."_s,
        u"• עובדים: סידור עבודה, אישור שעות, הודעות מההנהלה."_s,
        u"• בעלים: דוחות יומיים, התראות נוכחות, אירועים חשובים."_s,
        QString(),
        u"בלחיצה על \"אפשר התראות\" יופיע מסך הרשאה של מערכת ההפעלה."_s,
        u"אם דחית בעבר, ניקח אותך ישירות להגדרות."_s,
    }
        .join(u'\n');
}

PushPermissionDialog::PushPermissionDialog(QWidget *parent) : ModalCard(QString(), QString(), parent)
{
    setObjectName(u"PushPermissionDialog"_s);
    setDirection(this, Direction::rightToLeft);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new QLabel(box());
    icon->setPixmap(appIcon(u"notification"_s, QColor::fromRgba(kPushPromptAccent)).pixmap(32, 32));
    titleRow->addWidget(icon);
    auto *title = new WrappedLabel(u"אפשר/י לנו לעדכן אותך"_s, box());
    title->setObjectName(u"PushPermissionTitle"_s);
    title->setProperty("textStyle", u"titleLarge"_s);
    titleRow->addWidget(title, 1);
    body()->addLayout(titleRow);

    auto *text = new WrappedLabel(box());
    text->setObjectName(u"PushPermissionText"_s);
    // In the text set below, escaping has to come before the line breaks are turned into <br>, or
    // the tags themselves would be escaped and shown.
    text->setTextFormat(Qt::RichText);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Rich text only for the line height; the words are escaped.
    text->setText(u"<div style=\"line-height:160%; font-size:14px\">"_s
                  + explanationText().toHtmlEscaped().replace(u'\n', u"<br>"_s) + u"</div>"_s);
    // Assistive tools get the plain words instead of the markup.
    text->setAccessibleName(explanationText());
    body()->addWidget(text);

    m_enable = new QPushButton(appIcon(u"notification"_s, Qt::white), u"אפשר התראות"_s, box());
    m_enable->setObjectName(u"PushPermissionEnable"_s);
    m_enable->setCursor(Qt::PointingHandCursor);
    m_enable->setMinimumHeight(44);
    // name() leaves out the alpha byte, so 0xFF7C9EB2 goes into the style sheet as #7c9eb2.
    AppTheme::setStyle(m_enable,
                       u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                       " font-weight: bold; padding: 8px 16px; }"_s.arg(QColor::fromRgba(kPushPromptAccent).name()));
    body()->addWidget(m_enable);
    m_snooze = new QPushButton(u"אולי אחר כך"_s, box());
    m_snooze->setObjectName(u"PushPermissionSnooze"_s);
    m_snooze->setProperty("buttonStyle", u"text"_s);
    m_snooze->setCursor(Qt::PointingHandCursor);
    body()->addWidget(m_snooze, 0, Qt::AlignHCenter);

    connect(m_enable, &QPushButton::clicked, this, [this] { enableTap(); });
    connect(m_snooze, &QPushButton::clicked, this, &PushPermissionDialog::snoozeTap);
}

// Permission already granted, even provisionally, settles it without a look at the snooze.
// Otherwise the prompt is due unless "later" was tapped less than kSnoozeMs ago; at exactly
// kSnoozeMs it is due again. A stored value that does not parse as a number is ignored.
QCoro::Task<bool> PushPermissionDialog::shouldShow()
{
    const QString status = co_await NotificationService::instance().getPermissionStatus();
    if (status == u"authorized"_s || status == u"provisional"_s)
        co_return false;
    const QVariant stored = Preferences::instance().value(kSnoozeKey);
    if (stored.isValid()) {
        bool ok = false;
        const qint64 at = stored.toLongLong(&ok);
        // A moment in the future (the clock moved back) counts as recent.
        if (ok && Clock::instance().nowMs() - at < kSnoozeMs)
            co_return false;
    }
    co_return true;
}

bool PushPermissionDialog::isAsking()
{
    return g_asking;
}

QCoro::Task<bool> PushPermissionDialog::showIfNeeded(QWidget *context)
{
    if (g_asking)
        co_return false;
    // Set before the first wait, so a second call arriving during the permission check turns back
    // at once. The guard lives in the coroutine frame and clears the flag on each way out,
    // exceptions included, but not before a pushed prompt has closed.
    g_asking = true;
    const auto done = qScopeGuard([] { g_asking = false; });
    const QPointer<QWidget> caller(context);
    const bool due = co_await shouldShow();
    if (!due || !caller)
        co_return false;
    // Looked up only after the wait, through the guarded pointer, because the screen may have gone
    // in the meantime.
    Navigator *navigator = Navigator::of(caller);
    if (!navigator)
        co_return false;
    // Only over the screen that asked (or anywhere, when the caller holds
    // the whole stack): a person who has gone on to another screen meanwhile
    // is not interrupted there (it is asked again next time).
    QWidget *front = navigator->currentPage();
    if (!front || (front != caller && !front->isAncestorOf(caller) && !caller->isAncestorOf(front)))
        co_return false;
    // Waits until the dialog is popped; the value handed to popPage in close arrives here.
    const QVariant result = co_await navigator->push(new PushPermissionDialog(navigator->popupArea()),
                                                     RouteSettings::popup(u"/push-permission"_s));
    co_return result.toBool();
}

void PushPermissionDialog::close(bool result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

void PushPermissionDialog::snoozeTap()
{
    // Written in milliseconds from the same Clock that shouldShow subtracts it from.
    Preferences::instance().setValue(kSnoozeKey, Clock::instance().nowMs());
    close(false);
}

// A refusal closes the dialog without storing a snooze, so the next check may find the prompt due
// again. The dialog can be destroyed while the system's request is open, hence the guard before
// close.
QCoro::Task<> PushPermissionDialog::enableTap()
{
    const QPointer<PushPermissionDialog> self(this);
    const bool granted = co_await NotificationService::instance().requestPermissionOrOpenSettings();
    if (!self)
        co_return;
    if (granted) {
        close(true);
        UiBridge::snack(u"התראות הופעלו ✓"_s, SnackKind::success, std::chrono::milliseconds(2000));
        co_return;
    }
    close(false);
}

} // namespace nuvela

#include "moc_push_permission_dialog.cpp"
