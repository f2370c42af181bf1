/*
 * Shows a form filled from one backend read and sends back either the edited contact details or a
 * new photo. The constructor builds a two-page stack, spinner and form, then draws the avatar,
 * renders and starts load(). render() redraws from m_loading, m_error and m_details, and leaves
 * the input fields alone. load(), save() and pickPhoto() are coroutines that look at a guarded
 * pointer to the page after they wait, because the page may be gone by then. save() and
 * pickPhoto() share m_saving, so neither starts while the other is sending, and both end a success
 * through close().
 */
#include "screens/employee/self_service/employee_edit_profile_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/field_checks.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/frame/phone_code_dialog.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QHBoxLayout>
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

namespace sp = staff_personal;

namespace {

constexpr int kStaffAvatarRadius = 50;
// The badge's style sheet writes half of this by hand as a 15px corner radius; change both
// together or the badge stops being a circle.
constexpr int kStaffBadgeSize = 30;
// A fixed width, because the detail rows are separate layouts and their values would not line up
// otherwise.
constexpr int kStaffLabelColumn = 110;

// The label is stored only as the accessible name; the constructor reads it back from there for
// the visible caption, so one string serves both.
QLineEdit *textField(const QString &name, const QString &label, Qt::InputMethodHints hints, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setInputMethodHints(hints);
    field->setMinimumHeight(44);
    return field;
}

// Digits and the plus sign of a phone read left to right inside the page.
QLineEdit *phoneInput(const QString &name, const QString &label, QWidget *parent)
{
    QLineEdit *field = textField(name, label, Qt::ImhDialableCharactersOnly, parent);
    setDirection(field, Direction::digits);
    return field;
}

} // namespace

// The widgets come first, as refreshAvatar(), render() and load() use them without null checks.
// render() is called on its own before load() because load() returns early without a session, and
// the spinner must show then too.
EmployeeEditProfileScreen::EmployeeEditProfileScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"EmployeeEditProfileScreen"_s);
    auto *outer = page_parts::pageColumn(this, u"עריכת פרטים אישיים"_s);
    outer->addWidget(new NuvelaAppBar(u"עריכת פרטים אישיים"_s, this));

    m_stack = new QStackedWidget(this);
    // render() picks the pages by number, 0 for this spinner and 1 for the form, so the order of
    // the two addWidget calls counts.
    m_stack->addWidget(page_parts::loadingView(u"טוען פרטים"_s));
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = page_parts::scrollingList(u"EditProfileContent"_s, 640, &column);
    column->setSpacing(AppTheme::Space::m);
    QWidget *content = column->parentWidget();
    m_stack->addWidget(scroll);
    outer->addWidget(m_stack, 1);

    m_errorLabel = new QLabel(content);
    m_errorLabel->setObjectName(u"EditProfileError"_s);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @error; font-size: @fs(14);"_s);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_photo = new QPushButton(content);
    m_photo->setObjectName(u"EditProfilePhoto"_s);
    m_photo->setAccessibleName(u"שינוי תמונת פרופיל"_s);
    m_photo->setCursor(Qt::PointingHandCursor);
    // With a radius of 50 this is 100 by 100, the same rectangle refreshAvatar() gives the picture
    // inside.
    m_photo->setFixedSize(2 * kStaffAvatarRadius, 2 * kStaffAvatarRadius);
    m_photo->setFlat(true);
    AppTheme::setStyle(m_photo, u"QPushButton { border: none; background: transparent; }"_s);
    connect(m_photo, &QPushButton::clicked, this, [this] { pickPhoto(); });
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(u"לחצו על התמונה לשינוי"_s, content);
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(hint);

    m_readOnly = new QFrame(content);
    m_readOnly->setObjectName(u"EditProfileReadOnly"_s);
    // The selector names the box because a QLabel is a QFrame too: a plain QFrame rule would draw
    // the border and tint around the labels inside.
    AppTheme::setStyle(m_readOnly,
                       u"QFrame#EditProfileReadOnly { background: @mainTint; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *box = new QVBoxLayout(m_readOnly);
    box->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    box->setSpacing(AppTheme::Space::s);
    auto *heading = new QHBoxLayout;
    auto *lock = new QLabel(m_readOnly);
    lock->setPixmap(appIcon(u"lock"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    auto *headingText = new QLabel(u"פרטים שאינם ניתנים לעריכה"_s, m_readOnly);
    AppTheme::setStyle(headingText, u"color: @heading; font-weight: 600; font-size: @fs(15);"_s);
    heading->addWidget(lock);
    heading->addWidget(headingText, 1);
    box->addLayout(heading);
    auto *note = new QLabel(u"לשינוי הפרטים האלה — פנו למנהל/ת המעון."_s, m_readOnly);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
    box->addWidget(note);
    // The rows have a layout of their own, so render() can empty it while the heading and the note
    // above stay.
    m_readOnlyRows = new QVBoxLayout;
    m_readOnlyRows->setSpacing(AppTheme::Space::xs);
    box->addLayout(m_readOnlyRows);
    m_readOnly->hide();
    column->addWidget(m_readOnly);

    auto *editable = new QLabel(u"פרטים לעריכה"_s, content);
    AppTheme::setStyle(editable, u"color: @heading; font-weight: 600; font-size: @fs(16);"_s);
    column->addWidget(editable);
    m_email = textField(u"EditProfileEmail"_s, u"אימייל"_s, Qt::ImhEmailCharactersOnly, content);
    setDirection(m_email, Direction::digits);
    m_phone = phoneInput(u"EditProfilePhone"_s, u"טלפון"_s, content);
    m_phoneSecondary = phoneInput(u"EditProfilePhoneSecondary"_s, u"טלפון נוסף (אופציונלי)"_s, content);
    m_address = textField(u"EditProfileAddress"_s, u"כתובת"_s, Qt::ImhNone, content);
    m_city = textField(u"EditProfileCity"_s, u"עיר"_s, Qt::ImhNone, content);
    // The order of this list is the order on the page. Only the e-mail passes the test below and
    // gets a message line directly under it.
    for (QLineEdit *field : {m_email, m_phone, m_phoneSecondary, m_address, m_city}) {
        column->addWidget(labelledField(field->accessibleName(), field, content));
        if (field != m_email)
            continue;
        // Under the e-mail field, the line that says why it cannot be saved.
        m_emailMessage = new QLabel(content);
        m_emailMessage->setObjectName(u"EditProfileEmailMessage"_s);
        m_emailMessage->setWordWrap(true);
        AppTheme::setStyle(m_emailMessage, u"color: @error; font-size: @fs(12);"_s);
        m_emailMessage->hide();
        column->addWidget(m_emailMessage);
        // textEdited fires for the user's typing and not for setText, so the message goes at the
        // first correction but not because load() fills the field.
        connect(m_email, &QLineEdit::textEdited, m_emailMessage, &QWidget::hide);
    }

    m_save = new CustomButton(u"שמירה"_s, content);
    m_save->setObjectName(u"EditProfileSave"_s);
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its task object.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addSpacing(AppTheme::Space::s);
    column->addWidget(m_save);
    column->addStretch();

    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &EmployeeEditProfileScreen::refreshAvatar);
    refreshAvatar();
    render();
    load();
}

// The values are matched to the struct by position. They are all strings, so a swapped pair would
// compile and save the phone as the city, for example.
sp::ProfileFields EmployeeEditProfileScreen::fields() const
{
    return {m_email->text(), m_phone->text(), m_phoneSecondary->text(), m_address->text(), m_city->text()};
}

// Builds the picture and its badge anew instead of updating them; it runs once from the
// constructor and again whenever the provider reports a change.
void EmployeeEditProfileScreen::refreshAvatar()
{
    for (QWidget *old : m_photo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater() waits for the event loop, so the old picture is hidden now to keep it from
        // showing together with the new one.
        old->hide();
        old->deleteLater();
    }
    const QString name = m_auth ? m_auth->userName().value_or(QString()) : QString();
    const QString photo = m_auth ? m_auth->employeeProfilePhotoUrl().value_or(QString()) : QString();
    auto *avatar = new PersonAvatar(name, photo, kStaffAvatarRadius, m_photo);
    avatar->setObjectName(u"EditProfileAvatar"_s);
    avatar->setGeometry(0, 0, 2 * kStaffAvatarRadius, 2 * kStaffAvatarRadius);
    // Lets the click through to the button underneath; without it the picture would take the press
    // and pickPhoto() would not start.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child added to a parent that is already visible stays hidden until shown, which is the
    // case on later refreshes.
    avatar->show();
    auto *badge = new QLabel(m_photo);
    // At 30 pixels the badge is moved to y = 2 * 50 - 30 = 70, so its lower edge meets the
    // button's at 100.
    badge->setFixedSize(kStaffBadgeSize, kStaffBadgeSize);
    badge->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(badge, u"background: @main; border-radius: 15px; border: 2px solid white;"_s);
    badge->setPixmap(appIcon(u"camera"_s, Qt::white).pixmap(16, 16));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The lower left corner of the round picture.
    badge->move(0, 2 * kStaffAvatarRadius - kStaffBadgeSize);
    badge->show();
}

// Can be called any number of times. Text typed into the fields survives, since only the stack
// page, the error line and the read-only rows are redrawn.
void EmployeeEditProfileScreen::render()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // The rows of the call before go first, or a second load would list the details twice.
    page_parts::clearLayout(m_readOnlyRows);
    const QList<std::pair<QString, QString>> rows = m_details.rows();
    for (const auto &[label, value] : rows) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(label, m_readOnly);
        name->setFixedWidth(kStaffLabelColumn);
        AppTheme::setStyle(name, u"color: @secondaryText; font-size: @fs(13);"_s);
        auto *text = new QLabel(value, m_readOnly);
        text->setObjectName(u"EditProfileDetail"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        AppTheme::setStyle(text, u"color: @text; font-weight: 500; font-size: @fs(14);"_s);
        row->addWidget(name, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        m_readOnlyRows->addLayout(row);
    }
    m_readOnly->setVisible(!rows.isEmpty());
}

// Locks the two ways of sending at once. The text fields stay editable, so save() takes its values
// before it starts to wait.
void EmployeeEditProfileScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    m_photo->setEnabled(!saving);
}

QCoro::Task<> EmployeeEditProfileScreen::load()
{
    QPointer<EmployeeEditProfileScreen> self(this);
    // Without a session the page stays on its spinner.
    if (!m_auth || !m_auth->token())
        co_return;
    // A copy, since the provider may drop or change its token while the request is running.
    const QString token = *m_auth->token();
    m_loading = true;
    m_error.clear();
    render();
    try {
        // Holding the shared pointer in the coroutine keeps the service alive until the reply is
        // in.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getMyData(token);
        if (!self)
            co_return;
        // When no form can be read from the reply, the fields and m_details keep what they had and
        // no error is set.
        if (const std::optional<sp::ProfileForm> form = sp::profileFromPersonalInfo(reply.value(u"personal_info"_s))) {
            m_email->setText(form->fields.email);
            m_phone->setText(form->fields.phone);
            m_phoneSecondary->setText(form->fields.phoneSecondary);
            m_address->setText(form->fields.address);
            m_city->setText(form->fields.city);
            m_details = form->details;
        }
    } catch (...) {
        // The failure may arrive after the page was closed, so this test must come before m_error
        // is written.
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
        qCWarning(lcStaffHome).noquote() << u"[editProfile/load] getMyData failed — the form stays empty: "_s + m_error;
    }
    // Reached after success and failure alike, so a failed load ends on the form with the error
    // line above it and not on the spinner.
    m_loading = false;
    render();
}

// Checks the e-mail, sends the details, asks for a phone code if the backend wants one, and closes
// the page only after a success. After a failure the page stays open with the typed values.
QCoro::Task<> EmployeeEditProfileScreen::save()
{
    QPointer<EmployeeEditProfileScreen> self(this);
    if (!m_auth || !m_auth->token() || m_saving)
        co_return;
    const QString token = *m_auth->token();
    // A malformed address is not sent; the field keeps it for correcting.
    if (const std::optional<QString> problem = field_checks::problem(field_checks::Format::email, m_email->text())) {
        m_emailMessage->setText(*problem);
        m_emailMessage->show();
        m_email->setFocus();
        co_return;
    }
    m_emailMessage->hide();
    // Taken once before the loop, so a second attempt with the code sends the same values as the
    // first, whatever is typed meanwhile.
    const sp::ProfileUpdate update = sp::profileUpdate(fields());
    setSaving(true);
    bool saved = false;
    // A new phone is saved with the code the backend sent to it: asked for
    // once the first save says so, then the save again with it.
    std::optional<QString> phoneCode;
    // Runs at most twice. The only way back to the top needs phoneCode to be empty before the
    // dialog and set after it, so a failure of the second attempt ends in the message below.
    for (;;) {
        // The exception is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the code dialog has to be awaited.
        std::exception_ptr failure;
        try {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            co_await api->updateEmployeeProfile(token, update.address, update.city, update.email, update.phone,
                                                update.phoneSecondary, phoneCode);
            saved = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure)
            break;
        if (!phoneCode && update.phone && isPhoneVerificationRequired(failure)) {
            // The dialog gets the number that was sent, which may differ from what the field holds
            // by now.
            phoneCode = co_await askPhoneCode(this, *update.phone);
            if (!self)
                co_return;
            if (phoneCode)
                continue;
            // No code was given: leave without a failure message, with saved still false, so the
            // page stays open.
            break;
        }
        UiBridge::snack(friendlyErrorMessage(failure), SnackKind::failure);
        break;
    }
    setSaving(false);
    if (!saved)
        co_return;
    UiBridge::snack(u"הפרטים נשמרו"_s, SnackKind::success, 4s);
    close(true);
}

QCoro::Task<> EmployeeEditProfileScreen::pickPhoto()
{
    QPointer<EmployeeEditProfileScreen> self(this);
    if (!m_auth || !m_auth->token() || m_saving)
        co_return;
    const QString token = *m_auth->token();
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!self || !file)
        co_return;
    // Set only after a picture was chosen, so a cancelled picker has nothing to undo.
    setSaving(true);
    // Empty means the upload failed. The answer itself can be a plain true or a map, so it cannot
    // also stand for failure.
    std::optional<QVariant> answer;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->uploadEmployeeProfilePhoto(token, *file);
        answer = sp::photoUploadAnswer(reply);
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (!self)
        co_return;
    setSaving(false);
    if (!answer)
        co_return;
    UiBridge::snack(u"תמונת הפרופיל עודכנה"_s, SnackKind::success, 4s);
    close(*answer);
}

// Hands the answer to the opener by popping the page; outside a navigator it does nothing.
void EmployeeEditProfileScreen::close(const QVariant &answer)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, answer);
}

} // namespace nuvela
