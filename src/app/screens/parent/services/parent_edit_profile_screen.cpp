/*
 * Loads the signed-in parent's own details into a form, checks them, and saves them together with
 * a possible phone change. The constructor builds the widgets and starts load(); saving stays off
 * until that has succeeded. State lives in a few members, and render() carries the loading, error
 * and loaded state to the widgets. A changed phone takes a longer path: a confirmation, perhaps a
 * code, and a sign-out once the server reports the change. The coroutines check that the screen
 * still exists after a wait before they use it.
 */
#include "screens/parent/services/parent_edit_profile_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/parent/services/parent_services_ui.h"
#include "services/api_service.h"
#include "services/parent/parent_self_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/labelled_field.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/frame/phone_code_dialog.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace pss = parent_self_service;
namespace ui = parent_services_ui;

namespace {

constexpr qreal kParentAvatarRadius = 50;
// The dynamic property that ties a text field to its message label. withMessage() writes it and
// messageOf() reads it, so no separate map is needed.
const char kMessageProperty[] = "fieldMessage";

// The field in a column with its label above and its message below.
QWidget *withMessage(const QString &label, QLineEdit *field, QWidget *parent, QLabel **note = nullptr)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(labelledField(label, field, box));
    auto *message = new QLabel(box);
    message->setObjectName(field->objectName() + u"Message"_s);
    message->setWordWrap(true);
    AppTheme::setStyle(message, u"color: @error; font-size: @fs(12);"_s);
    message->hide();
    column->addWidget(message);
    // Stored as a plain QObject pointer, a type QVariant handles without registration; messageOf()
    // casts it back to a label.
    field->setProperty(kMessageProperty, QVariant::fromValue(static_cast<QObject *>(message)));
    // Only a caller that passes an address gets this second label, as the phone field does. It
    // starts hidden and is shown by updatePhoneNote().
    if (note) {
        *note = new QLabel(u"שינוי הטלפון יבצע ניתוק והתחברות מחדש"_s, box);
        (*note)->setObjectName(u"ParentProfilePhoneNote"_s);
        (*note)->setWordWrap(true);
        AppTheme::setStyle(*note, u"color: @noteAmberInk; font-size: @fs(12);"_s);
        (*note)->hide();
        column->addWidget(*note);
    }
    return box;
}

// Gives null for a field that did not go through withMessage(): the missing property yields a null
// object, and the cast passes null on.
QLabel *messageOf(const QLineEdit *field)
{
    return qobject_cast<QLabel *>(field->property(kMessageProperty).value<QObject *>());
}

} // namespace

ParentEditProfileScreen::ParentEditProfileScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"ParentEditProfileScreen"_s);
    auto *outer = page_parts::pageColumn(this, u"עריכת פרטים אישיים"_s);
    outer->addWidget(new NuvelaAppBar(u"עריכת פרטים אישיים"_s, this));

    m_stack = new QStackedWidget(this);
    // The loading view must be added first and the form second, since render() picks them by the
    // indexes 0 and 1.
    m_stack->addWidget(page_parts::loadingView(u"טוען פרטים"_s));
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = page_parts::scrollingList(u"ParentProfileForm"_s, 640, &column);
    column->setSpacing(AppTheme::Space::m);
    QWidget *content = column->parentWidget();
    m_stack->addWidget(scroll);
    outer->addWidget(m_stack, 1);

    m_photo = ui::photoButton(u"ParentProfilePhoto"_s, kParentAvatarRadius, content);
    connect(m_photo, &QPushButton::clicked, this, [this] { pickPhoto(); });
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(u"לחצו על התמונה לשינוי"_s, content);
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(hint);

    m_errorLabel = new QLabel(content);
    m_errorLabel->setObjectName(u"ParentProfileError"_s);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel,
                       u"QLabel { color: @errorText; background: @errorBoxTint; border-radius: 10px; "
                       u"padding: 10px; font-size: @fs(14); }"_s);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_firstName = ui::lineField(u"ParentProfileFirstName"_s, u"שם פרטי"_s, content);
    m_lastName = ui::lineField(u"ParentProfileLastName"_s, u"שם משפחה"_s, content);
    m_email = ui::lineField(u"ParentProfileEmail"_s, u"אימייל"_s, content);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    setDirection(m_email, Direction::digits);
    m_phone = ui::lineField(u"ParentProfilePhone"_s, u"טלפון"_s, content);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    setDirection(m_phone, Direction::digits);
    column->addWidget(withMessage(m_firstName->accessibleName(), m_firstName, content));
    column->addWidget(withMessage(m_lastName->accessibleName(), m_lastName, content));
    column->addWidget(withMessage(m_email->accessibleName(), m_email, content));
    // This call sets m_phoneNote, which updatePhoneNote() uses without a null test, so it has to
    // come before the textChanged connection and the first render().
    column->addWidget(withMessage(m_phone->accessibleName(), m_phone, content, &m_phoneNote));
    // The keyboard's action moves on to the next field.
    connect(m_firstName, &QLineEdit::returnPressed, m_lastName, qOverload<>(&QWidget::setFocus));
    connect(m_lastName, &QLineEdit::returnPressed, m_email, qOverload<>(&QWidget::setFocus));
    connect(m_email, &QLineEdit::returnPressed, m_phone, qOverload<>(&QWidget::setFocus));
    // Fires for setText() as well as for typing, so filling the field in load() also passes
    // through here.
    connect(m_phone, &QLineEdit::textChanged, this, &ParentEditProfileScreen::updatePhoneNote);

    m_save = new CustomButton(u"שמירה"_s, content);
    m_save->setObjectName(u"ParentProfileSave"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addSpacing(AppTheme::Space::s);
    column->addWidget(m_save);
    column->addStretch();

    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ParentEditProfileScreen::refreshAvatar);
    // These three calls need the finished widgets, so they stay at the end. load() runs at once up
    // to its first wait, and the rest follows from the event loop.
    refreshAvatar();
    render();
    load();
}

// Tests isHidden() and not isVisible(), because a label counts as invisible whenever a parent is
// not on screen, for example while the loading page is showing. An empty string means no message,
// or no field.
QString ParentEditProfileScreen::fieldMessage(QLineEdit *field) const
{
    QLabel *label = field ? messageOf(field) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

bool ParentEditProfileScreen::phoneNoteShown() const
{
    return !m_phoneNote->isHidden();
}

// Runs at the start and again whenever the provider reports a change. Without a provider, a name
// or a photo, empty strings are passed on.
void ParentEditProfileScreen::refreshAvatar()
{
    const QString name = m_auth ? m_auth->userName().value_or(QString()) : QString();
    const QString photo = m_auth ? m_auth->parentProfilePhotoUrl().value_or(QString()) : QString();
    ui::setAvatar(m_photo, name, photo, kParentAvatarRadius);
}

void ParentEditProfileScreen::updatePhoneNote()
{
    m_phoneNote->setVisible(pss::phoneChanged(m_phone->text(), m_loadedPhone));
}

// Copies the state members to the widgets and changes none of them, so it can be called again
// after every change of state. An empty error text hides the red box.
void ParentEditProfileScreen::render()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // Saving waits for the stored details, so nothing is overwritten blind.
    m_save->setDisabledFlag(!m_loaded);
    updatePhoneNote();
}

// Separate from the disabled flag that render() sets: one says an action is running, the other
// that the details have not been loaded.
void ParentEditProfileScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setLabel(busy ? u"שומר..."_s : u"שמירה"_s);
    m_save->setLoading(busy);
    m_photo->setEnabled(!busy);
}

// Ends in one of three ways: not signed in, read failed, or fields filled. All three leave the
// loading page, but only the last allows saving.
QCoro::Task<> ParentEditProfileScreen::load()
{
    QPointer<ParentEditProfileScreen> self(this);
    if (!m_auth || !m_auth->token()) {
        m_loading = false;
        m_error = u"לא מחובר למערכת"_s;
        render();
        co_return;
    }
    // A copy, so the request does not depend on what the provider holds during the wait.
    const QString token = *m_auth->token();
    m_loading = true;
    m_error.clear();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getParentProfile(token);
        if (!self)
            co_return;
        m_firstName->setText(pss::jsonText(reply.value(u"first_name"_s)));
        m_lastName->setText(pss::jsonText(reply.value(u"last_name"_s)));
        m_email->setText(pss::jsonText(reply.value(u"email"_s)));
        m_phone->setText(pss::jsonText(reply.value(u"phone"_s)));
        // Taken from the field and not from the reply, so later comparisons set field text against
        // field text. While the line above runs, the old value is still in place and the note may
        // be switched on; the render() at the end works it out again.
        m_loadedPhone = m_phone->text();
        // Set only after the four fields are filled. If the read throws, the flag stays false and
        // the save button stays disabled.
        m_loaded = true;
    } catch (...) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
        qCWarning(lcParentHome).noquote()
            << u"[parentProfile/load] the profile read failed — saving stays off: "_s + m_error;
    }
    m_loading = false;
    render();
}

// Works out the four results first and then shows them together, so the parent sees every wrong
// field at once and not one per attempt.
bool ParentEditProfileScreen::validate()
{
    const QList<std::pair<QLineEdit *, QString>> checks{
        {m_firstName, pss::validateRequired(m_firstName->text(), u"שם פרטי"_s)},
        {m_lastName, pss::validateRequired(m_lastName->text(), u"שם משפחה"_s)},
        {m_email, pss::validateEmail(m_email->text())},
        {m_phone, pss::validatePhone(m_phone->text())},
    };
    bool passed = true;
    // An empty message means the field is valid, and it also hides a message left from an earlier
    // attempt. The loop does not stop at the first error, or later fields would keep old messages.
    for (const auto &[field, message] : checks) {
        if (QLabel *label = messageOf(field)) {
            label->setText(message);
            label->setVisible(!message.isEmpty());
        }
        passed = passed && message.isEmpty();
    }
    return passed;
}

// Checks the fields, confirms a phone change, then sends the update, a second time with a code if
// the server asks for one. An unchanged phone skips both the question and the code.
QCoro::Task<> ParentEditProfileScreen::save()
{
    QPointer<ParentEditProfileScreen> self(this);
    if (m_busy || !m_loaded || !m_auth || !m_auth->token())
        co_return;
    if (!validate())
        co_return;
    // Decided once, before the dialog. The same answer later settles whether a phone goes into the
    // request at all.
    const bool phoneChanged = pss::phoneChanged(m_phone->text(), m_loadedPhone);
    if (phoneChanged) {
        const bool go = co_await confirm_dialog::ask(
            this, u"ParentPhoneChangeDialog"_s, u"שינוי מספר טלפון"_s,
            u"שינוי הטלפון יבצע התנתקות מיידית מכל המכשירים, ויחייב התחברות מחדש (OTP) עם המספר החדש.\n\nלהמשיך?"_s,
            u"ביטול"_s, u"אישור והמשך"_s);
        if (!go || !self)
            co_return;
    }
    // The dialog may have been open for a while and the sign-in may have ended in the meantime, so
    // the token is tested again before it is read.
    if (!m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    setBusy(true);
    // A local pointer to the provider, because m_auth belongs to the screen and cannot be read
    // once the screen is gone. It turns null if the provider itself is destroyed.
    QPointer<AuthProvider> auth(m_auth);
    // A new phone is saved with the code the backend sent to it: asked for
    // once the first save says so, then the save again with it.
    std::optional<QString> phoneCode;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const std::optional<QString> phone =
            phoneChanged ? std::optional<QString>(m_phone->text().trimmed()) : std::nullopt;
        QJsonObject reply;
        // Runs twice at most. The first pass has no code; if it fails for want of one, the code is
        // asked for and the second pass sends it. A failure of the second pass is thrown on, as
        // phoneCode is then set.
        for (;;) {
            std::exception_ptr failure;
            try {
                reply =
                    co_await api->updateParentProfile(token, m_email->text().trimmed(), m_firstName->text().trimmed(),
                                                      m_lastName->text().trimmed(), phone, phoneCode);
            } catch (...) {
                // Kept in a variable because C++ does not allow co_await inside a catch handler,
                // and the code dialog has to be awaited.
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (!failure)
                break;
            // Three reasons to give up: a code was already sent, no phone was being changed, or
            // the failure is about something else. The outer handler then shows the error.
            if (phoneCode || !phone || !isPhoneVerificationRequired(failure))
                std::rethrow_exception(failure);
            phoneCode = co_await askPhoneCode(this, *phone);
            if (!self)
                co_return;
            // Without a code the save ends quietly: no error is shown, and the entered values stay
            // in the form for another try.
            if (!phoneCode) {
                setBusy(false);
                render();
                Q_EMIT actionEnded();
                co_return;
            }
        }
        // The server's reply decides here, not the local comparison.
        if (pss::isJsonTrue(reply.value(u"phone_changed"_s))) {
            // Signing out is awaited and may take the screen away with it, so the lines after it
            // test the pointer again.
            if (auth)
                co_await auth->logout();
            if (self)
                UiBridge::snack(u"הטלפון עודכן. יש להתחבר מחדש עם המספר החדש."_s, SnackKind::info, 4s);
            // Down to the first page, where the root shows the sign-in screen.
            UiBridge *bridge = UiBridge::instance();
            // The bridge is tried first and works without the screen. The navigator is the
            // fallback when there is no bridge or it reports false, and it is looked up from this
            // widget, so the screen must still exist.
            if (!(bridge && bridge->popToFirst()) && self) {
                if (Navigator *navigator = Navigator::of(this))
                    navigator->popUntilFirst();
            }
            co_return;
        }
        UiBridge::snack(u"הפרטים עודכנו ✓"_s, SnackKind::success, 2s);
        setBusy(false);
        Q_EMIT actionEnded();
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        // Both a failed request and the error thrown on from the loop arrive here. The text goes
        // into the box above the fields, where it stays readable while the parent corrects them.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    setBusy(false);
    render();
    Q_EMIT actionEnded();
}

// Uploads a cropped photo apart from the form. The page stays open afterwards, so details that are
// not yet saved remain in the fields.
QCoro::Task<> ParentEditProfileScreen::pickPhoto()
{
    QPointer<ParentEditProfileScreen> self(this);
    if (m_busy || !m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!self || !file)
        co_return;
    setBusy(true);
    QPointer<AuthProvider> auth(m_auth);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->uploadParentProfilePhoto(token, *file);
        // An empty address in the reply leaves the provider's present photo as it is; otherwise
        // the provider is given the new one.
        const QString address = pss::jsonText(reply.value(u"profile_photo_url"_s));
        if (!address.isEmpty() && self && auth)
            auth->patchParentProfilePhotoUrl(address);
        if (self)
            UiBridge::snack(u"תמונת הפרופיל עודכנה"_s, SnackKind::success, 4s);
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure, 4s);
    }
    if (!self)
        co_return;
    // Success and failure share this ending, so the buttons come back either way before listeners
    // are told.
    setBusy(false);
    Q_EMIT actionEnded();
}

} // namespace nuvela

#include "moc_parent_edit_profile_screen.cpp"
