/*
 * Assembles the quick-dial sheet and runs its emergency actions. showOwnerDistressDialSheet starts
 * openSheet, whose buttons close the sheet first and then start a call or one of three coroutines
 * against the calling page. Those coroutines hold the page in a QPointer across each wait and
 * report through a snack only while it lives. The session token travels as a function, not a
 * value, so each action reads it when it needs it.
 */
#include "widgets/shell/owner_global_distress_fab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/owner/mda_emergency.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/platform/image_picker.h"
#include "widgets/shell/emergency_quick_dial.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Falls back to the session when the caller passed an empty source. What is returned is the
// function currentSessionToken itself, not its result, so a sign-in or sign-out while the sheet is
// open is still noticed.
emergency::TokenSource orSession(emergency::TokenSource token)
{
    return token ? std::move(token) : emergency::TokenSource(&currentSessionToken);
}

// The outcome is dropped without a message once the page that asked is gone.
void showOutcome(const QPointer<QWidget> &context, const emergency::ActionOutcome &outcome)
{
    if (context)
        UiBridge::snack(outcome.text, outcome.kind, outcome.duration);
}

// One of the three further actions: the icon above its two-line label,
// white on the action's colour.
QPushButton *actionButton(const QString &icon, const QString &label, const QString &colorToken, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    // The label's line break is only for the layout on the button; screen readers and the tooltip
    // get the same words on one line.
    button->setAccessibleName(QString(label).replace(u'\n', u' '));
    button->setToolTip(button->accessibleName());
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. With a fixed vertical policy the height therefore has to be given.
    button->setMinimumHeight(84);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AppTheme::setStyle(button,
                       u"QPushButton { background: "_s + colorToken + u"; border: none; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::xs);
    auto *glyph = new QLabel(button);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(appIcon(icon, Qt::white).pixmap(26, 26));
    auto *text = new QLabel(label, button);
    text->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(text, u"color: white; font-size: @fs(12); font-weight: 600;"_s);
    for (QLabel *part : {glyph, text}) {
        // The labels lie on top of the button and would otherwise be the widgets under the
        // pointer; this lets hover and press reach the button itself.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(part);
    }
    return button;
}

// "הודעת חירום": true only for "שלח הודעה"; a tap outside counts as no.
QCoro::Task<bool> confirmEmergencyMessage(QWidget *context)
{
    auto *card = new DismissibleModalCard(u"הודעת חירום"_s, QString());
    card->setObjectName(u"EmergencyMessageConfirm"_s);
    setDirection(card, Direction::rightToLeft);
    if (auto *title = card->findChild<QLabel *>(u"ModalCardTitle"_s))
        AppTheme::setStyle(title, u"color: @emergencyTitle; font-weight: bold;"_s);
    auto *text = new QLabel(u"פעולה זו תשלח הודעת חירום מיידית לכל ההורים ולצוות המעון.\n\nהאם להמשיך?"_s, card->box());
    text->setWordWrap(true);
    card->body()->addWidget(text);
    auto *cancel = new QPushButton(u"ביטול"_s, card->box());
    cancel->setObjectName(u"EmergencyMessageCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *send = new QPushButton(u"שלח הודעה"_s, card->box());
    send->setObjectName(u"EmergencyMessageSend"_s);
    AppTheme::setStyle(send,
                       u"QPushButton { background: @alarm; color: white; border: none; border-radius: 18px;"
                       u" padding: 8px 20px; font-weight: bold; }"_s);
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(send);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { card->finish(false); });
    QObject::connect(send, &QPushButton::clicked, card, [card] { card->finish(true); });
    const QVariant answer = co_await openPopup(context, card, u"/emergency-message-confirm"_s);
    // An invalid QVariant converts to false, so a card closed without an answer never confirms;
    // only finish(true) does.
    co_return answer.toBool();
}

// Both parameters are held by value in the coroutine, so they outlast the caller's own variables.
// The token source must already be usable, since the video handler calls it unchecked;
// showOwnerDistressDialSheet ensures this with orSession.
QCoro::Task<> openSheet(QPointer<QWidget> context, emergency::TokenSource token)
{
    const EmergencyDialSheet parts =
        emergencyDialSheet(u"OwnerDistress"_s, u"פעולות מצוקה נוספות"_s, u"@emergencyTitle"_s);
    BottomSheet *sheet = parts.sheet;
    QWidget *body = parts.body;
    QVBoxLayout *column = parts.column;
    EmergencyQuickDial *dial = parts.dial;
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QPushButton *location = actionButton(u"location"_s, u"שלח מיקום\nלמנהלים"_s, u"@emergencyLocation"_s, body);
    location->setObjectName(u"OwnerDistressLocation"_s);
    QPushButton *photo = actionButton(u"camera"_s, u"צלם\nלתיעוד"_s, u"@emergencyRecord"_s, body);
    photo->setObjectName(u"OwnerDistressPhoto"_s);
    QPushButton *message =
        actionButton(u"notification_important"_s, u"הודעת חירום\nלהורים וצוות"_s, u"@emergencyTitle"_s, body);
    message->setObjectName(u"OwnerDistressMessage"_s);
    for (QPushButton *button : {location, photo, message})
        row->addWidget(button);
    column->addLayout(row);
    column->addWidget(emergencyDialWarning(body));
    sheet->content()->addWidget(body);

    QObject::connect(dial, &EmergencyQuickDial::videoRequested, sheet, [sheet, token] {
        // The token is read before the sheet closes, and the launch after it needs neither the
        // sheet nor the page.
        const std::optional<QString> current = token();
        sheet->finish();
        MdaEmergency::launchVideoOrFallback(current);
    });
    QObject::connect(dial, &EmergencyQuickDial::dialRequested, sheet, [sheet, context](const QString &number) {
        sheet->finish();
        if (context)
            dialEmergencyNumber(context, number);
    });
    // Makes a click handler for one action. For example, startAction(&captureOwnerEmergencyPhoto)
    // yields a handler that closes the sheet and then calls captureOwnerEmergencyPhoto(context,
    // token), provided the page still exists. The action gets the page and not the sheet, because
    // the sheet is on its way out while the action may still wait for an answer. The returned task
    // is not awaited and runs on by itself.
    const auto startAction = [sheet, context, token](QCoro::Task<> (*action)(QWidget *, emergency::TokenSource)) {
        return [sheet, context, token, action] {
            sheet->finish();
            if (context)
                action(context, token);
        };
    };
    QObject::connect(location, &QPushButton::clicked, sheet, startAction(&sendOwnerLocationToManagers));
    QObject::connect(photo, &QPushButton::clicked, sheet, startAction(&captureOwnerEmergencyPhoto));
    QObject::connect(message, &QPushButton::clicked, sheet, startAction(&sendOwnerEmergencyNotification));
    co_await BottomSheet::open(context, sheet, u"/owner-distress-dial"_s);
}

} // namespace

OwnerGlobalDistressFab::OwnerGlobalDistressFab(QWidget *parent) : DistressFab(u"Owner"_s, parent) { }

// Gives no token when there is no current scope or the scope has no auth provider; otherwise
// passes on whatever the provider holds at the time of the call.
std::optional<QString> currentSessionToken()
{
    AppScope *scope = AppScope::current();
    if (!scope || !scope->auth())
        return std::nullopt;
    return scope->auth()->token();
}

void showOwnerDistressDialSheet(QWidget *context, emergency::TokenSource token)
{
    // The task is not awaited, so this returns at the first suspension while the sheet stays open.
    openSheet(QPointer<QWidget>(context), orSession(std::move(token)));
}

// Nothing is sent unless the person confirms and the page is still there afterwards.
QCoro::Task<> sendOwnerEmergencyNotification(QWidget *context, emergency::TokenSource token)
{
    QPointer<QWidget> caller(context);
    const bool confirmed = co_await confirmEmergencyMessage(context);
    if (!caller || !confirmed)
        co_return;
    const std::optional<emergency::ActionOutcome> outcome =
        co_await emergency::sendEmergencyBroadcast(orSession(std::move(token)));
    // The broadcast may end without an outcome, and then no message is shown.
    if (outcome)
        showOutcome(caller, *outcome);
}

// Sends without asking first. If the page goes away during the wait, the sending is not cancelled;
// only its message is lost.
QCoro::Task<> sendOwnerLocationToManagers(QWidget *context, emergency::TokenSource token)
{
    QPointer<QWidget> caller(context);
    const emergency::ActionOutcome outcome = co_await emergency::sendLocationToManagers(orSession(std::move(token)));
    showOutcome(caller, outcome);
}

QCoro::Task<> captureOwnerEmergencyPhoto(QWidget *context, emergency::TokenSource token)
{
    // The raw pointer must not be used after a wait, as the page may have been destroyed
    // meanwhile; this guard is made before the first one.
    QPointer<QWidget> caller(context);
    std::optional<PickedImage> picked;
    try {
        // The camera; without one, the capture card offers an image file.
        ImagePickLimits limits;
        limits.maxWidth = 2048;
        limits.quality = 85;
        picked = co_await ImagePicker::instance().pick(context, ImageSource::camera, limits);
    } catch (...) {
        // A failure of the picker ends the action here, so no incident is recorded for it.
        if (caller)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    // The picture is neither uploaded nor copied: it stays where the picker
    // left it, and only the incident is recorded.
    if (!picked || !caller)
        co_return;
    const emergency::ActionOutcome outcome = co_await emergency::recordEmergencyPhoto(orSession(std::move(token)));
    showOutcome(caller, outcome);
}

} // namespace nuvela

#include "moc_owner_global_distress_fab.cpp"
