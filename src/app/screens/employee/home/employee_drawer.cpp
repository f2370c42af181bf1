/*
 * Builds the staff drawer from row factories instead of finished widgets. build() hands each
 * factory to m_rows in display order, and before the home's first data frame those below the first
 * screenful can be made later. What must not wait is collected right away: entry ids in m_entryIds
 * and quick search entries in m_searchEntries, published once all rows are queued. Since factories
 * may run after build() has returned, they capture values and long-lived pointers, never
 * references to its locals. Long presses go through the shared m_longPress helper.
 */
#include "screens/employee/home/employee_drawer.h"

#include "l10n/app_localizations.h"
#include "providers/auth_provider.h"
#include "screens/common/logout_confirmation.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/homes/role_home_drawer_host.h"
#include "services/staff/staff_home_layout.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/drawer_rows.h"
#include "widgets/frame/first_screenful.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

EmployeeDrawer::EmployeeDrawer(EmployeeHomeScreen *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(u"EmployeeDrawer"_s);
    // Has to exist before build(), which passes it to setUpDrawerList() and watches widgets with
    // it.
    m_longPress = new DrawerLongPress(kLongPressMs, this);
    connect(m_longPress, &DrawerLongPress::longPressed, this, &EmployeeDrawer::longPressed);
    build();
}

void EmployeeDrawer::build()
{
    QVBoxLayout *list = setUpDrawerList(this, m_longPress, u"EmployeeDrawerContent"_s);
    QWidget *content = list->parentWidget();
    // Set before the first addEntry(), whose factories use it as the parent of their buttons.
    m_content = content;

    EmployeeHomeScreen *home = m_home;
    AuthProvider *auth = home ? home->auth() : nullptr;
    QPointer<EmployeeHomeScreen> guard(home);

    // Made in the side panel before the home has shown its first data, the
    // rows below the first screenful come once the person reaches them
    // after that frame.
    m_rows = new FirstScreenful(list, this);
    // Rows are held back only if the home exists, has not shown its first data and the drawer sits
    // in a window already on screen. In other cases begin() gets false and a height of 0.
    const bool defer = home && !home->firstDataFrameShown() && parentWidget() && window()->isVisible();
    // The side panel stands below the home's bars, so that much of the
    // window is never the panel's (the bottom strip below it is left as a
    // margin).
    m_rows->begin(defer, defer ? RoleHomeDrawerHost::heightAboveSidePanel(this, 0) : 0);
    // The signal is needed only for held-back rows, so it is connected only when deferring.
    if (defer)
        connect(home, &EmployeeHomeScreen::firstDataFrameDone, this, [this] { m_rows->finishWhenReached(); });

    DrawerBrandedHeader::Options header;
    if (auth) {
        header.logoUrl = auth->daycareLogoUrl().value_or(QString());
        header.photoUrl = auth->employeeProfilePhotoUrl().value_or(QString());
        header.title = auth->userName().value_or(u"עובד/ת"_s);
        header.subtitle = auth->daycareName().value_or(QString());
    } else {
        header.title = u"עובד/ת"_s;
    }
    header.onChangePhoto = [guard] {
        if (guard)
            staff_home_actions::changeProfilePhoto(guard, false, u"שגיאה בעדכון תמונה: "_s);
    };
    // The header options are copied into the factory, because the local variable may be gone by
    // the time the header is made.
    m_rows->place([this, header, content] {
        auto *headerWidget = new DrawerBrandedHeader(header, content);
        watchLongPress(headerWidget);
        return headerWidget;
    });

    const bool hasLayout = home && home->uiLayout().has_value();
    m_rows->place([hasLayout, content] {
        auto *caption = drawerCaption(hasLayout ? u"תפריט מהשרת (040 T8)"_s : u"תפריט ברירת מחדל באפליקציה"_s, content);
        caption->setObjectName(u"EmployeeDrawerCaption"_s);
        return caption;
    });

    // Turns a screen name into a click action. Guard and name are both copied, as the action also
    // ends up in the search entries and may run much later.
    const auto openScreen = [guard](const QString &screen) {
        return [guard, screen] {
            if (guard)
                guard->popThen([guard, screen] { staff_home_actions::openScreen(guard, screen); });
        };
    };
    addEntry(u"ai_assistant"_s, u"תמריל — עוזרת AI"_s, u"chart_2"_s, false, openScreen(u"AiAssistantScreen"_s));

    const staff_home::StaffViewer viewer = home ? home->viewer() : staff_home::StaffViewer();
    const QStringList order = home ? home->drawerOrder().value_or(QStringList()) : QStringList();
    std::optional<QList<staff_home::DrawerEntry>> entries =
        home ? staff_home::serverDrawer(home->uiLayout(), home->uiModules(), viewer, order) : std::nullopt;
    // Tells a server list, even an empty one, from the built-in fallback. Module taps need it
    // afterwards, since ids from the two lists are handled by different methods of the home.
    const bool fromServer = entries.has_value();
    if (!entries)
        entries = staff_home::legacyDrawer(viewer, order, AppLocalizations::current().accountDeletion());
    for (const staff_home::DrawerEntry &entry : *entries) {
        // Recorded here rather than in the row factory, so entryIds() is complete after build()
        // even while rows are still held back. Placeholders are recorded too, though they get no
        // row.
        m_entryIds.append(entry.id);
        switch (entry.kind) {
        case staff_home::DrawerEntryKind::placeholder:
            break;
        case staff_home::DrawerEntryKind::daycareGroup:
            // The label is copied out of entry, which refers into a list that ends with build().
            m_rows->place([this, label = entry.label, content] { return daycareGroup(label, content); });
            break;
        case staff_home::DrawerEntryKind::logout:
            m_rows->place([content] { return drawerDivider(24, content); });
            addEntry(entry.id, entry.label, entry.iconKey, true, [guard] {
                if (guard)
                    guard->popThen([guard] { nuvela::confirmLogout(guard); });
            });
            break;
        case staff_home::DrawerEntryKind::module: {
            const QString id = entry.id;
            addEntry(id, entry.label, entry.iconKey, false, [guard, id, fromServer] {
                if (!guard)
                    return;
                // Checked a second time, as the home may go away between the tap and the deferred
                // call.
                guard->popThen([guard, id, fromServer] {
                    if (!guard)
                        return;
                    if (fromServer)
                        guard->handleModuleTap(id);
                    else
                        guard->runLegacyEntry(id);
                });
            });
            break;
        }
        }
    }

    addEntry(u"local_error_log"_s, u"📋 יומן שגיאות (מכשיר זה)"_s, u"warning_2"_s, false,
             openScreen(u"LocalErrorLogScreen"_s));
    addEntry(u"app_logs"_s, u"📤 שלח לוג מלא לתמיכה"_s, u"document_upload"_s, false, openScreen(u"AppLogsScreen"_s));
    m_rows->place([content] { return drawerDivider(16, content); });
    placeDrawerFooter(m_rows, content);
    // Comes last, when the assistant, the modules and both log entries have all been added. The
    // daycare group does not pass through addEntry(), so it is not among them.
    if (home)
        home_search::publish(home, m_searchEntries);
}

// Does two things at different times: the search entry is stored immediately, while the button is
// made whenever m_rows runs the factory. Logout is kept out of the search.
void EmployeeDrawer::addEntry(const QString &id, const QString &label, const QString &iconKey, bool logout,
                              std::function<void()> action)
{
    // Copies the action, and therefore has to come before the capture below, which moves it away.
    if (!logout)
        m_searchEntries.append({{id, label, uiLayoutIconName(iconKey), {}}, action});
    m_rows->place([this, id, label, iconKey, logout, action = std::move(action)] {
        const QColor iconColor = QColor::fromRgb(logout ? staff_home_actions::kLogoutColor : AppTheme::kMain);
        const QIcon icon = logout ? appIcon(u"arrow_forward"_s, iconColor) : uiLayoutIconFromKey(iconKey, iconColor);
        QPushButton *button =
            drawerRowButton(label, icon, logout ? iconColor : QColor::fromRgb(AppTheme::kText), m_content);
        button->setObjectName(u"emp_drawer_"_s + id);
        // A click that ends a long press is dropped here. The search entry's copy of the action
        // does not go through this check.
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (m_longPress->consumeLongPress())
                return;
            action();
        });
        watchLongPress(button);
        return button;
    });
}

// Returns the group without adding it to the list; placing it is left to the caller's factory. The
// two choices are hidden until the heading is checked.
QWidget *EmployeeDrawer::daycareGroup(const QString &title, QWidget *parent)
{
    auto *group = new QWidget(parent);
    group->setObjectName(u"emp_drawer_daycare_settings"_s);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toggle = new QToolButton(group);
    toggle->setObjectName(u"DaycareManagementToggle"_s);
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIcon(uiLayoutIconFromKey(u"setting_2"_s, QColor::fromRgb(AppTheme::kMain)));
    toggle->setIconSize(QSize(22, 22));
    // A tool button has no separate sub-line, so title and explanation share one text split by a
    // line break.
    toggle->setText(title + u"\n"_s + u"הגדרות מעון — בחרו אפליקציה או אתר"_s);
    // The long second line would otherwise set the width of the whole column.
    toggle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    AppTheme::setStyle(
        toggle,
        u"QToolButton { border: none; background: transparent; padding: 6px 16px; font-weight: bold; text-align: right; }"_s);
    column->addWidget(toggle);
    auto *entries = new QWidget(group);
    auto *entriesColumn = new QVBoxLayout(entries);
    entriesColumn->setContentsMargins(24, 0, 0, 0);
    QPointer<EmployeeHomeScreen> guard(m_home);
    // The outer lambda is used only inside this function and may capture by reference; the click
    // handler lives on and copies what it needs.
    const auto addChoice = [&](const QString &name, const QString &label, const QString &subtitle,
                               void (*action)(QWidget *)) {
        QPushButton *button = drawerRowButton(label, QIcon(), QColor::fromRgb(AppTheme::kText), entries, subtitle);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [guard, action] {
            if (guard)
                guard->popThen([guard, action] {
                    if (guard)
                        action(guard);
                });
        });
        entriesColumn->addWidget(button);
    };
    addChoice(u"DaycareSettingsInApp"_s, u"הגדרות מעון באפליקציה"_s, u"עריכה מלאה — מקביל לטאב «הגדרות» בדשבורד האתר"_s,
              &staff_home_actions::openDaycareSettingsForManager);
    addChoice(u"DaycareSettingsOnWeb"_s, u"הגדרות בדשבורד האתר"_s, u"נפתח בדפדפן (התחברות בדפדפן)"_s,
              &staff_home_actions::openDaycareWebSettings);
    // The toggle starts unchecked, so the choices must start hidden for toggled(bool) to drive
    // setVisible() correctly.
    entries->hide();
    column->addWidget(entries);
    connect(toggle, &QToolButton::toggled, entries, &QWidget::setVisible);
    watchLongPress(toggle);
    return group;
}

void EmployeeDrawer::watchLongPress(QWidget *widget)
{
    m_longPress->watch(widget);
}

} // namespace nuvela

#include "moc_employee_drawer.cpp"
