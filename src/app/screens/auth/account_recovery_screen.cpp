/*
 * Lets a person whose account is locked ask for a mailed code and enter it to release the account.
 * One page holds both steps: request() sends the code and sets m_codeSent, which reveals the code
 * field, and verify() checks what was typed and closes the page with true. Both are coroutines
 * that share m_busy, so one call runs at a time, and both end in refresh(), which draws the
 * widgets from the members, unless the page is closing or gone.
 */
#include "screens/auth/account_recovery_screen.h"

#include "providers/app_scope.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Phone and role are fixed for the life of the page, so a code is checked against the same account
// it was requested for. The closing refresh() needs every widget to exist, because it uses them
// without null checks.
AccountRecoveryScreen::AccountRecoveryScreen(QString phone, QString userType, QWidget *parent)
    : QWidget(parent),
      m_phone(std::move(phone)),
      m_userType(std::move(userType)),
      m_api(AppScope::apiFor(parent))
{
    setObjectName(u"account_recovery_screen"_s);
    setDirection(this, Direction::rightToLeft);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto *icon = new QLabel;
    icon->setPixmap(QIcon(u":/icons/shield_tick.svg"_s).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *intro = new QLabel(u"לשחרור החשבון יישלח קוד אימות למייל הרשום. אימות הקוד נדרש כדי להגן עליך ועל "
                             u"פרטיות הילדים, ולעמוד בדרישות האבטחה."_s);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(intro, u"color: @text; font-size: @fs(15);"_s);
    column->addWidget(intro);

    m_request = new CustomButton(u"שלח לי קוד למייל"_s);
    connect(m_request, &QPushButton::clicked, this, [this] { request(); });
    column->addWidget(m_request);

    m_codeStep = new QWidget;
    auto *step = new QVBoxLayout(m_codeStep);
    step->setContentsMargins(0, 0, 0, 0);
    step->setSpacing(10);
    m_sentTo = new QLabel;
    AppTheme::setStyle(m_sentTo, u"color: @secondaryText; font-size: @fs(13);"_s);
    step->addWidget(m_sentTo);
    auto *codeLabel = new QLabel(u"קוד מהמייל"_s);
    AppTheme::setStyle(codeLabel, u"color: @text; font-weight: 600;"_s);
    step->addWidget(codeLabel);
    m_code = new QLineEdit;
    m_code->setAccessibleName(u"קוד מהמייל"_s);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    setDirection(m_code, Direction::digits);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setMinimumHeight(48);
    AppTheme::setStyle(m_code, u"font-size: @fs(20);"_s);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { verify(); });
    step->addWidget(m_code);
    m_verify = new CustomButton(u"שחרר את החשבון"_s);
    connect(m_verify, &QPushButton::clicked, this, [this] { verify(); });
    step->addWidget(m_verify);
    m_resend = new QPushButton(u"לא קיבלתי — שלח שוב"_s);
    m_resend->setFlat(true);
    // A text button: the filled look would hide its text in its own colour.
    m_resend->setProperty("buttonStyle", u"text"_s);
    AppTheme::setStyle(m_resend, u"font-weight: 600;"_s);
    connect(m_resend, &QPushButton::clicked, this, [this] { request(); });
    step->addWidget(m_resend, 0, Qt::AlignHCenter);
    column->addWidget(m_codeStep);

    m_errorBox = new QFrame;
    m_errorBox->setObjectName(u"recovery_error_box"_s);
    // The selector names the box itself. Without it the border and background would also fall on
    // the label inside, and a changed object name would leave the box unstyled.
    AppTheme::setStyle(
        m_errorBox,
        u"#recovery_error_box { background: @errorBoxTint; border: 1px solid @error; border-radius: 10px; }"_s);
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    m_errorText = new QLabel;
    m_errorText->setWordWrap(true);
    AppTheme::setStyle(m_errorText, u"color: @errorTextDark;"_s);
    errorLayout->addWidget(m_errorText);
    column->addWidget(m_errorBox);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new NuvelaAppBar(u"שחזור גישה"_s));
    outer->addWidget(ScreenA11y::body(scroll, u"שחזור גישה"_s));
    refresh();
}

AccountRecoveryScreen::~AccountRecoveryScreen() = default;

// Must run after any change to m_busy, m_codeSent, m_error or m_emailMasked, since nothing else
// copies them to the widgets. The two steps swap on m_codeSent alone, so a failed resend leaves
// the code field in view.
void AccountRecoveryScreen::refresh()
{
    m_request->setVisible(!m_codeSent);
    m_request->setLabel(m_busy ? u"שולח…"_s : u"שלח לי קוד למייל"_s);
    m_request->setDisabledFlag(m_busy);
    m_codeStep->setVisible(m_codeSent);
    m_sentTo->setText(u"קוד אימות נשלח ל-"_s + m_emailMasked);
    m_verify->setLabel(m_busy ? u"מאמת…"_s : u"שחרר את החשבון"_s);
    m_verify->setDisabledFlag(m_busy);
    m_resend->setEnabled(!m_busy);
    m_errorBox->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
}

// Serves both the first request and the resend button. The failure is kept as an exception_ptr and
// handled after the wait, once it is known that the page still exists.
QCoro::Task<> AccountRecoveryScreen::request()
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_error.reset();
    refresh();
    const QPointer<AccountRecoveryScreen> self(this);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await m_api->recoveryRequest(m_phone, m_userType);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page can be closed while the reply is on its way. From here on members are touched, so
    // this check has to come first.
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        // A missing mail address is recognised by the error's text, either the code no_email or
        // the Hebrew wording. It gets its own message because trying again cannot help there.
        const QString text = errorText(failure);
        m_error = text.contains(u"no_email"_s) || text.contains(u"מייל רשומה"_s)
            ? u"אין כתובת מייל רשומה לחשבון. לשחזור פנו למנהל המעון."_s
            : u"לא ניתן לשלוח קוד כעת. נסו שוב או פנו למנהל."_s;
    } else {
        m_codeSent = true;
        const QJsonValue masked = reply.value(u"email_masked"_s);
        m_emailMasked = masked.isString() ? masked.toString() : QString();
    }
    refresh();
}

// An empty field is answered here without a call to the backend. Every failure of the call, a
// wrong code as much as a lost connection, ends in the same message, and the typed code stays in
// the field for another try.
QCoro::Task<> AccountRecoveryScreen::verify()
{
    if (m_busy)
        co_return;
    const QString code = m_code->text().trimmed();
    if (code.isEmpty()) {
        m_error = u"יש להזין את הקוד שנשלח למייל."_s;
        refresh();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    refresh();
    const QPointer<AccountRecoveryScreen> self(this);
    bool ok = false;
    try {
        co_await m_api->recoveryVerify(code, m_phone, m_userType);
        ok = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (ok) {
        // The signal goes out before the page is popped, so listeners run while it is still open.
        // m_busy stays true on this path, which keeps a second request or check from starting as
        // the page closes.
        Q_EMIT released();
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
        co_return;
    }
    m_busy = false;
    m_error = u"הקוד שגוי או שפג תוקפו. בדקו ונסו שוב."_s;
    refresh();
}

} // namespace nuvela

#include "moc_account_recovery_screen.cpp"
