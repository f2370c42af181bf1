/*
 * Shows the app's platform, version and session state as a list of keys and values, with a button
 * that copies them as text. rows() collects the values afresh at each call, and both the list and
 * the copied text come from it, so a new row needs adding only there. rebuild() remakes the list
 * when the session changes, when the screen is resized and once the version has been read. The
 * session comes from auth(), which may find none; the rows then fall back to "false" and "(null)".
 */
#include "screens/admin/debug_state_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/shell/app_version.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QSysInfo>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Names the type as the enumerators are spelled. The switch has no default, so a compiler can warn
// when a new enumerator is left out; the last return covers a value outside the enumeration.
QString userTypeName(std::optional<UserType> type)
{
    if (!type)
        return u"(null)"_s;
    switch (*type) {
    case UserType::owner:
        return u"owner"_s;
    case UserType::employee:
        return u"employee"_s;
    case UserType::parent:
        return u"parent"_s;
    case UserType::tablet:
        return u"tablet"_s;
    case UserType::supportAdmin:
        return u"supportAdmin"_s;
    }
    return u"(null)"_s;
}

QString flag(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

// Only a missing value becomes "(null)"; a string that is present but empty is shown as an empty
// value.
template <typename T>
QString orNull(const std::optional<T> &value)
{
    if (!value)
        return u"(null)"_s;
    // Must be `if constexpr`: QString::number takes no QString, so the other branch may not be
    // compiled for that type.
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return QString::number(*value);
}

} // namespace

namespace debug_state {

// Shortens the token for both the list and the copied text. A token of 40 characters shows its
// first 8 and last 6 around an ellipsis; one of 1 to 16 characters shows the ellipsis alone,
// because at 14 or fewer the two ends would cover all of it. Missing and empty tokens both give
// "(null)".
QString maskToken(const std::optional<QString> &token)
{
    if (!token || token->isEmpty())
        return u"(null)"_s;
    if (token->size() > 16)
        return token->left(8) + u"…"_s + token->right(6);
    return u"…"_s;
}

QString platformLabel()
{
    // This is the kernel's name, so Windows reads "winnt" and macOS "darwin".
    return QSysInfo::kernelType().toLower();
}

} // namespace debug_state

DebugStateScreen::DebugStateScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"DebugStateScreen"_s);
    // Read out as written, whatever the program's direction.
    setLayoutDirection(Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"Debug State"_s, this);
    auto *copyButton = new QToolButton(m_bar);
    copyButton->setObjectName(u"DebugStateCopy"_s);
    copyButton->setIcon(appIcon(u"copy"_s, QColor::fromRgba(AppTheme::kText)));
    copyButton->setIconSize(QSize(24, 24));
    copyButton->setToolTip(u"Copy"_s);
    copyButton->setAccessibleName(u"Copy"_s);
    copyButton->setAutoRaise(true);
    connect(copyButton, &QToolButton::clicked, this, [this] { copy(); });
    m_bar->addAction(copyButton);
    column->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    m_list->setSpacing(AppTheme::Space::xs);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);

    // `this->` is needed because the constructor's parameter hides the method of the same name.
    // The method also finds a provider when the one passed in is null.
    if (AuthProvider *a = this->auth())
        connect(a, &AuthProvider::changed, this, [this] { rebuild(); });
    // Fills the list at once; the version row reads "..." until the timer below has run.
    rebuild();
    // The package information is read after the first frame.
    const QPointer<DebugStateScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const PackageInfo &info = AppVersion::packageInfo();
        // Version 1.2.0 with build number 34 becomes "1.2.0+34"; without a build number the plus
        // sign is left out too.
        self->m_version = info.buildNumber.isEmpty() ? info.version : info.version + u"+"_s + info.buildNumber;
        self->rebuild();
    });
}

// Looks in a fixed order: the provider given to the constructor, then the scope found from this
// widget, then the current scope. Callers must allow for null.
AuthProvider *DebugStateScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

QList<QPair<QString, QString>> DebugStateScreen::rows() const
{
    AuthProvider *a = auth();
    // The top-level window, or this widget itself when it has no parent, so it is not null. The
    // viewport row therefore gives the window's size, not the page's.
    const QWidget *view = window();
    const QLocale locale = QLocale::system();
    // Language and territory codes joined by an underscore, such as "en_US".
    const QString localeName =
        QLocale::languageToCode(locale.language()) + u"_"_s + QLocale::territoryToCode(locale.territory());
    const std::optional<UserType> type = a ? a->userType() : std::nullopt;
    // Without a primary snapshot this repeats the current type. A snapshot whose own type is empty
    // still counts, and gives "(null)".
    const std::optional<UserType> primary = a && a->primarySnapshot() ? a->primarySnapshot()->userType : type;
    // The order here is the order on the page and in the copied text. Each use of the provider
    // tests it first, so without one the flags read "false", just as in a session where they are
    // off.
    return {
        {u"platform"_s, debug_state::platformLabel()},
        {u"version"_s, m_version.value_or(u"..."_s)},
        {u"viewport"_s, QString::number(view->width()) + u" × "_s + QString::number(view->height())},
        {u"locale"_s, localeName},
        {u"isAuthenticated"_s, flag(a && a->isAuthenticated())},
        {u"userType"_s, userTypeName(type)},
        {u"primaryUserType"_s, userTypeName(primary)},
        {u"isInImpersonation"_s, flag(a && a->isInImpersonation())},
        {u"isTabletMode"_s, flag(a && a->isTabletMode())},
        {u"daycareId"_s, a ? orNull(a->daycareId()) : u"(null)"_s},
        {u"daycareName"_s, a ? orNull(a->daycareName()) : u"(null)"_s},
        {u"userId"_s, a ? orNull(a->userId()) : u"(null)"_s},
        {u"token"_s, debug_state::maskToken(a ? a->token() : std::nullopt)},
        {u"hasAlsoParent"_s, flag(a && a->hasAlsoParent())},
        {u"hasAlsoOwner"_s, flag(a && a->hasAlsoOwner())},
    };
}

// One "key: value" line for each row, with no line break after the last.
QString DebugStateScreen::copyText() const
{
    QStringList lines;
    for (const auto &[key, value] : rows())
        lines.append(key + u": "_s + value);
    return lines.join(u'\n');
}

void DebugStateScreen::copy()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(copyText());
    UiBridge::snack(u"Copied to clipboard"_s);
}

// Clears the list and builds every row again instead of updating labels in place. It needs m_list
// to be installed on its page already, as the new rows take that page as parent.
void DebugStateScreen::rebuild()
{
    page_parts::clearLayout(m_list);
    QWidget *page = m_list->parentWidget();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont bold = mono;
    bold.setBold(true);
    for (const auto &[key, value] : rows()) {
        auto *line = new QWidget(page);
        line->setObjectName(u"DebugStateRow"_s);
        auto *box = new QHBoxLayout(line);
        box->setContentsMargins(0, 0, 0, 0);
        auto *keyLabel = new QLabel(key, line);
        keyLabel->setObjectName(u"DebugStateKey"_s);
        keyLabel->setFont(bold);
        // Each row has a layout of its own, so a fixed key width is what lines the values up in
        // one column.
        keyLabel->setFixedWidth(160);
        keyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(keyLabel, 0, Qt::AlignTop);
        auto *valueLabel = new QLabel(value, line);
        valueLabel->setObjectName(u"DebugStateValue"_s);
        valueLabel->setFont(mono);
        valueLabel->setWordWrap(true);
        // A Hebrew value stays at the left like the others.
        valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(valueLabel, 1);
        m_list->addWidget(line);
    }
    // Takes up the spare height so that the rows stay together at the top; it is added again after
    // each clearing.
    m_list->addStretch(1);
}

void DebugStateScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the viewport row up to date. Only the contents of the scroll area are replaced.
    rebuild();
}

} // namespace nuvela

#include "moc_debug_state_screen.cpp"
