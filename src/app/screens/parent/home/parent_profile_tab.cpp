/*
 * Shows the parent's profile page and runs the actions behind its menu. rebuild() reads the
 * session and the children list, works out the name, photo and summary line, and lays out the
 * whole column again; it runs once at construction and then on each provider's change signal. The
 * menu rows call back into the tab, which pushes a screen or opens a sheet, popup or dialog.
 * Sheets that ask for a child answer with an index into a copy of the list taken before they open.
 * Code that continues after such a wait first checks that the tab still exists.
 */
#include "screens/parent/home/parent_profile_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/logout_confirmation.h"
#include "screens/parent/home/parent_home_screens.h"
#include "screens/parent/services/parent_profile_sheets.h"
#include "services/shell/app_version.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/photo_tile.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/floating_button_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kParentFallback = u"הורה"_s;

// A white rounded row: the icon at the start, the title, a forward arrow.
class ParentProfileMenuItem final : public QPushButton {
public:
    // The object name is built from the title, and menuItem() finds the row by that same prefix
    // and title. Changing the prefix here means changing it there too.
    ParentProfileMenuItem(const QString &iconName, const QString &title, QWidget *parent) : QPushButton(parent)
    {
        setObjectName(u"ParentProfileMenu_"_s + title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(54);
        AppTheme::setStyle(this,
                           u"QPushButton { background: white; border-radius: 12px; border: none; }"
                           "QPushButton:hover { background: @hoverTint; }"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 6, 14, 6);
        auto *icon = new QLabel(this);
        icon->setPixmap(appIcon(iconName, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
        auto *text = new QLabel(title, this);
        AppTheme::setStyle(text, u"font-size: @fs(15); background: transparent;"_s);
        auto *arrow = new QLabel(this);
        arrow->setPixmap(appIcon(u"chevron"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(18, 18));
        // Mouse events pass through the labels to the button beneath, so the whole row acts as one
        // target for clicks and hover.
        for (QLabel *label : {icon, text, arrow})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addWidget(text, 1);
        row->addWidget(arrow);
    }
};

// The medical clearance screen gets these same two arguments whether the child was picked from the
// sheet or was the only one.
QVariantMap childArguments(const Child &child)
{
    return {{u"child_id"_s, child.id}, {u"child_name"_s, child.fullName()}};
}

} // namespace

ParentProfileTab::ParentProfileTab(AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_children(children)
{
    setObjectName(u"ParentProfileTab"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"פרופיל"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(page);
    // On a wide window the column stops growing at this width and the row layout keeps it in the
    // middle.
    m_content->setMaximumWidth(640);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 20, 20, FloatingButtonArea::kListRoom);
    m_column->setSpacing(8);
    centre->addWidget(m_content);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    // Either provider may be null. The page then falls back to the default name, no photo of that
    // source and a count of zero children.
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ParentProfileTab::rebuild);
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, &ParentProfileTab::rebuild);
    // The signals only report later changes, so the first fill is done here. It needs m_content
    // and m_column, which is why it comes last.
    rebuild();
}

// Each rebuild creates new rows, so look the row up again after a provider change instead of
// keeping the pointer.
QPushButton *ParentProfileTab::menuItem(const QString &title) const
{
    return m_content->findChild<QPushButton *>(u"ParentProfileMenu_"_s + title);
}

// Replaces everything in the column, the sign-out button included. The name, photo and line are
// kept in members so that the accessors report what the page shows.
void ParentProfileTab::rebuild()
{
    page_parts::clearLayout(m_column);
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    const std::optional<QString> name = m_auth ? m_auth->userName() : std::nullopt;
    m_name = name && !name->isEmpty() ? *name : kParentFallback;
    m_photo = m_auth ? m_auth->parentProfilePhotoUrl().value_or(QString()) : QString();
    // The parent's own photo wins. Without one, the first child in list order that has a photo
    // lends theirs: if the first of three children has none and the second has one, the second's
    // is shown.
    if (m_photo.isEmpty()) {
        for (const Child &child : children) {
            if (child.profilePhotoUrl && !child.profilePhotoUrl->isEmpty()) {
                m_photo = *child.profilePhotoUrl;
                break;
            }
        }
    }
    QStringList parts;
    const std::optional<QString> daycare = m_auth ? m_auth->daycareName() : std::nullopt;
    if (daycare && !daycare->isEmpty())
        parts.append(*daycare);
    // The count is added even when it is zero, so the line is never empty. A daycare named "A"
    // with two children gives "A · 2 ילדים", and without a daycare name only the count remains,
    // with no separator.
    parts.append(QString::number(children.size()) + u" ילדים"_s);
    m_line = parts.join(u" · "_s);

    auto *avatar =
        new PersonAvatar(m_name, m_photo, 50, m_content, QColor::fromRgb(0x4DA8C5D8), QColor::fromRgb(AppTheme::kMain));
    avatar->setObjectName(u"ParentProfileAvatar"_s);
    avatar->setFixedSize(100, 100);
    m_column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto *nameLabel = new QLabel(m_name, m_content);
    nameLabel->setObjectName(u"ParentProfileName"_s);
    nameLabel->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(nameLabel, u"color: @text; font-size: @fs(22); font-weight: bold;"_s);
    m_column->addWidget(nameLabel);
    auto *line = new QLabel(m_line, m_content);
    line->setObjectName(u"ParentProfileLine"_s);
    line->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(14);"_s);
    m_column->addWidget(line);
    m_column->addSpacing(12);

    QPointer<ParentProfileTab> self(this);
    // Wraps an action so that it runs only while the tab exists. Where the action calls a
    // coroutine method, the returned task is dropped; a QCoro task starts at once and carries on
    // without its handle, so those methods have to guard themselves after each wait.
    const auto guarded = [self](std::function<void(ParentProfileTab *)> action) {
        return [self, action] {
            if (self)
                action(self);
        };
    };
    // The order here is the order on the page. Each title is also the key for menuItem(), so two
    // rows must not share one.
    const struct {
        const char16_t *icon;
        const char16_t *title;
        std::function<void()> action;
    } rows[] = {
        {u"profile_2user", u"פרטים אישיים", guarded([](ParentProfileTab *t) { t->showPersonalDetails(); })},
        {u"child", u"הילדים שלי", guarded([](ParentProfileTab *t) { t->showMyChildren(); })},
        {u"health", u"אישור רפואי לחזרה לגן", guarded([](ParentProfileTab *t) { t->pickChildForMedicalClearance(); })},
        {u"calendar", u"אירועי המעון", guarded([](ParentProfileTab *t) { t->open(u"ParentEventsScreen"_s); })},
        {u"tune", u"הגדרות תצוגה", guarded([](ParentProfileTab *t) { t->showDisplayPreferences(); })},
        {u"accessibility", u"נגישות", guarded([](ParentProfileTab *t) { t->open(u"AccessibilitySettingsScreen"_s); })},
        {u"notification", u"הגדרות התראות", guarded([](ParentProfileTab *t) { t->showNotificationSettings(); })},
        {u"shield_tick", u"פרטיות ואבטחה", guarded([](ParentProfileTab *t) { t->showPrivacy(); })},
        {u"document_text", u"לוגי אפליקציה (לדיווח לאדמין)",
         guarded([](ParentProfileTab *t) { t->open(u"AppLogsScreen"_s); })},
        {u"error", u"יומן שגיאות (מכשיר זה)", guarded([](ParentProfileTab *t) { t->open(u"LocalErrorLogScreen"_s); })},
        {u"info", u"אודות", guarded([](ParentProfileTab *t) { t->showAbout(); })},
    };
    for (const auto &row : rows) {
        auto *item = new ParentProfileMenuItem(QString::fromUtf16(row.icon), QString::fromUtf16(row.title), m_content);
        // The connection stores its own copy of the action, so it stays valid after this local
        // table is gone.
        connect(item, &QPushButton::clicked, this, row.action);
        m_column->addWidget(item);
    }
    m_column->addSpacing(12);
    m_logout = new CustomButton(u"התנתקות"_s, m_content);
    m_logout->setObjectName(u"ParentProfileLogout"_s);
    // The member is declared as a plain QPushButton, while the outline and colour setters are
    // called on CustomButton. The cast holds because the object was created as one just above.
    auto *logout = static_cast<CustomButton *>(m_logout);
    logout->setOutlined(true);
    logout->setColor(QColor::fromRgb(AppTheme::kError));
    connect(m_logout, &QPushButton::clicked, this, [this] { confirmLogout(); });
    m_column->addWidget(m_logout);
    m_column->addStretch();
}

void ParentProfileTab::open(const QString &screenId, const QVariantMap &arguments)
{
    parent_home_screens::openScreen(this, screenId, arguments);
}

void ParentProfileTab::showPersonalDetails()
{
    open(u"ParentEditProfileScreen"_s);
}

// Lists the children with an edit button each, waits for the sheet's answer and then hands the
// chosen child's id to editChild().
QCoro::Task<> ParentProfileTab::showMyChildren()
{
    QPointer<ParentProfileTab> self(this);
    // This copy lives as long as the coroutine. A reload while the sheet is open therefore cannot
    // shift the positions that the buttons answer with.
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ParentMyChildrenSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    auto *title = new QLabel(u"הילדים שלי"_s, sheet->panel());
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    sheet->content()->addWidget(title);
    auto *note = new QLabel(u"לחץ/י על העיפרון לעריכת פרטים"_s, sheet->panel());
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(13);"_s);
    sheet->content()->addWidget(note);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const Child &child = children.at(i);
        auto *row = new QWidget(sheet->panel());
        row->setObjectName(u"ParentMyChild_"_s + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        auto *photo = new PhotoTile(child.profilePhotoUrl.value_or(QString()), QString(), row);
        photo->setFixedSize(48, 48);
        photo->setRadius(10);
        photo->setColors(QColor::fromRgb(AppTheme::kPhotoPlaceholder), QColor::fromRgb(AppTheme::kMain));
        photo->setFallbackIcon(appIcon(u"child"_s, QColor::fromRgb(AppTheme::kMain)));
        line->addWidget(photo);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(child.fullName(), row);
        AppTheme::setStyle(name, u"font-weight: 600; font-size: @fs(15);"_s);
        texts->addWidget(name);
        QString detail = child.className.value_or(QString());
        // The separator appears only when a class name comes before the birth date. Class "B" with
        // date "2021-03-05" gives "B · ת.לידה: 2021-03-05"; without a class the text starts at the
        // birth date label, and with neither the label is empty.
        if (child.dateOfBirth && !child.dateOfBirth->isEmpty())
            detail += (detail.isEmpty() ? QString() : u" · "_s) + u"ת.לידה: "_s + *child.dateOfBirth;
        auto *sub = new QLabel(detail, row);
        AppTheme::setStyle(sub, u"color: @secondaryText; font-size: @fs(12);"_s);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        auto *edit = new QToolButton(row);
        edit->setObjectName(u"ParentMyChildEdit_"_s + QString::number(i));
        edit->setToolTip(u"ערוך פרטי "_s + child.fullName());
        edit->setAccessibleName(edit->toolTip());
        edit->setIcon(appIcon(u"edit"_s, QColor::fromRgb(AppTheme::kMain)));
        edit->setIconSize(QSize(22, 22));
        edit->setAutoRaise(true);
        // The button answers with its row's position, which comes back below as the result of the
        // wait. The sheet is the connection's context, so the connection ends with it.
        connect(edit, &QToolButton::clicked, sheet, [sheet, i] { sheet->finish(int(i)); });
        line->addWidget(edit);
        sheet->content()->addWidget(row);
    }
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/parent/my-children"_s);
    // The tab is checked first, since it may have been destroyed during the wait. The validity
    // test matters because toInt() turns an invalid answer into 0, which would open the first
    // child.
    if (!self || !answer.isValid() || answer.toInt() < 0 || answer.toInt() >= children.size())
        co_return;
    co_await editChild(children.at(answer.toInt()).id);
}

// Takes an id rather than a Child, so it does not depend on a list that may be replaced while the
// edit page is open.
QCoro::Task<> ParentProfileTab::editChild(qint64 childId)
{
    QPointer<ParentProfileTab> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The same arguments go to the screen and to its route settings, so both describe the same
    // child.
    QVariantMap arguments{{u"child_id"_s, childId}};
    co_await navigator->push(parent_home_screens::createScreen(u"ParentEditChildScreen"_s, arguments),
                             RouteSettings(u"/parent/ParentEditChildScreen"_s, arguments));
    // The session may have ended or a provider may have gone while the page was open, so the tab,
    // both providers and the token are tested again before they are used.
    if (!self || !m_auth || !m_auth->token() || !m_children)
        co_return;
    // The reload does not depend on a result from the edit page, so it also runs when nothing was
    // changed there.
    co_await m_children->loadChildren(*m_auth->token(), ChildrenCacheOwner::of(*m_auth), true);
}

// Asks which child is meant only when there is a choice: no children gives a short message, a
// single child goes straight to the screen, and two or more open the sheet.
QCoro::Task<> ParentProfileTab::pickChildForMedicalClearance()
{
    QPointer<ParentProfileTab> self(this);
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    if (children.isEmpty()) {
        UiBridge::snack(u"אין ילדים רשומים בחשבון"_s);
        co_return;
    }
    if (children.size() == 1) {
        open(u"ParentMedicalClearanceScreen"_s, childArguments(children.constFirst()));
        co_return;
    }
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ParentClearanceChildSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    auto *title = new QLabel(u"בחר/י ילד/ה"_s, sheet->panel());
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    sheet->content()->addWidget(title);
    for (qsizetype i = 0; i < children.size(); ++i) {
        SheetListRow::Options options;
        options.icon = appIcon(u"child"_s, QColor::fromRgb(AppTheme::kMain));
        options.title = children.at(i).fullName();
        options.subtitle = children.at(i).className.value_or(QString());
        auto *row = new SheetListRow(options, sheet->panel());
        row->setObjectName(u"ParentClearanceChild_"_s + QString::number(i));
        // As in the sheet of showMyChildren(), the answer is the position in the local copy of the
        // list.
        connect(row, &QPushButton::clicked, sheet, [sheet, i] { sheet->finish(int(i)); });
        sheet->content()->addWidget(row);
    }
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/parent/clearance-child"_s);
    // A missing or out-of-range answer ends here without opening a screen.
    if (!self || !answer.isValid() || answer.toInt() < 0 || answer.toInt() >= children.size())
        co_return;
    open(u"ParentMedicalClearanceScreen"_s, childArguments(children.at(answer.toInt())));
}

void ParentProfileTab::showDisplayPreferences()
{
    openPopup(this, new ParentDisplayPreferencesSheet, u"/parent/display-preferences"_s);
}

QCoro::Task<> ParentProfileTab::showNotificationSettings()
{
    co_await openPopup(this, new ParentNotificationSheet(m_auth), u"/parent/notification-settings"_s);
}

// The tab may have no AppScope above it; the sheet is then created with a null lock.
void ParentProfileTab::showPrivacy()
{
    AppScope *scope = AppScope::of(this);
    openPopup(this, new ParentPrivacySheet(scope ? scope->appLock() : nullptr), u"/parent/privacy"_s);
}

void ParentProfileTab::showAbout()
{
    const PackageInfo &info = AppVersion::packageInfo();
    Navigator *navigator = Navigator::of(this);
    // This test comes before the dialog is created, so returning early leaves no dialog without an
    // owner. A hidden tab opens nothing.
    if (!navigator || !isVisible())
        return;
    auto *dialog = new ModalCard(u"אודות Nuvela"_s, u"info"_s);
    dialog->setObjectName(u"ParentAboutDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    QString version = info.version;
    // The build number is joined with a plus sign: version "1.4.0" and build "27" give "1.4.0+27".
    // An empty build number leaves the version as it is.
    if (!info.buildNumber.isEmpty())
        version += u"+"_s + info.buildNumber;
    auto *text =
        new QLabel(u"גרסה: "_s + version + u"\nמערכת נוכחות וניהול למעונות יום\nהשירות מופעל על ידי עמותת Quorvel"_s,
                   dialog->box());
    text->setObjectName(u"ParentAboutText"_s);
    text->setWordWrap(true);
    // Leading alignment follows the layout direction, so the text starts at the right edge in a
    // right-to-left dialog.
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    dialog->body()->addWidget(text);
    auto *close = new QPushButton(u"סגור"_s, dialog->box());
    close->setObjectName(u"ParentAboutClose"_s);
    close->setProperty("buttonStyle", u"text"_s);
    dialog->actions()->addWidget(close);
    // The navigator is looked up from the dialog at the time of the click, so no pointer to it or
    // to the tab has to outlive the wait.
    connect(close, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *nav = Navigator::of(dialog))
            nav->popPage(dialog);
    });
    navigator->push(dialog, RouteSettings::popup(u"/parent/about"_s));
}

// The namespace is needed because this member hides the free function of the same name, and a call
// with an argument would not compile without it. The free function's task is returned as it is, so
// a caller can await it.
QCoro::Task<> ParentProfileTab::confirmLogout()
{
    return nuvela::confirmLogout(this);
}

} // namespace nuvela

#include "moc_parent_profile_tab.cpp"
