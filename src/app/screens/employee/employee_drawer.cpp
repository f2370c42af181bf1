/*
 * Builds the staff drawer as one scrollable column: branded header, caption, assistant row, the
 * entries of the layout or of the built-in list, two log rows, hint and version line. The
 * constructor calls build(), which reads what it shows from the home screen at that moment. A
 * tapped entry hands its action to the home's popThen() through a guarded pointer instead of
 * acting directly. Long presses are caught by one event filter installed on the watched widgets;
 * it drives a single timer and the m_longPressFired flag, which the rows made by addEntry() check
 * before they act.
 */
#include "screens/employee/employee_drawer.h"

#include "l10n/app_localizations.h"
#include "providers/auth_provider.h"
#include "screens/employee/employee_home_screen.h"
#include "screens/employee/staff_home_actions.h"
#include "services/staff_home_layout.h"
#include "theme/theme.h"
#include "widgets/drawer_branded_header.h"
#include "widgets/layout_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// One row of the drawer, laid out from the start side: the icon (when
// there is one), then the label over an optional sub-line. Both wrap within
// the drawer's width instead of being cut.
class DrawerRow final : public QAbstractButton {
public:
    // The row is put together from child labels in a layout. With a null icon no glyph is added,
    // so the text starts right at the 16 px margin.
    DrawerRow(const QIcon &icon, const QString &label, const QString &subLine, const QColor &textColor, bool bold,
              QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        // This text is not painted, because paintEvent() draws only a background. The label below
        // shows it, and text() still returns it.
        setText(label);
        // Label and sub-line are joined for screen readers: "A" with sub-line "B" is announced as
        // "A, B".
        setAccessibleName(subLine.isEmpty() ? label : label + u", "_s + subLine);
        setMinimumHeight(44);
        // With the width hint ignored, the column can squeeze the row to the drawer's width. A
        // long label then wraps instead of pushing the content wider than the view, where the
        // horizontal scroll bar is switched off.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 16, 6);
        row->setSpacing(12);
        if (!icon.isNull()) {
            auto *glyph = new QLabel(this);
            glyph->setPixmap(icon.pixmap(22, 22));
            glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(glyph, 0, Qt::AlignVCenter);
        }
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        m_label = new QLabel(label, this);
        m_label->setWordWrap(true);
        // For black bold text this yields "color: #000000; font-weight: bold;"; without bold the
        // second placeholder becomes empty.
        m_label->setStyleSheet(u"color: %1;%2"_s.arg(textColor.name(), bold ? u" font-weight: bold;"_s : QString()));
        lines->addWidget(m_label);
        if (!subLine.isEmpty()) {
            auto *sub = new QLabel(subLine, this);
            sub->setObjectName(u"EmployeeDrawerSubLine"_s);
            sub->setWordWrap(true);
            sub->setProperty("textStyle", u"bodySmall"_s);
            sub->setStyleSheet(u"color: #718096;"_s);
            lines->addWidget(sub);
        }
        // The labels let mouse events through, so the row itself stays the target for hover, press
        // and click. The loop relies on the column holding widgets only: a spacer or nested layout
        // added above it would make widget() return null.
        for (int i = 0; i < lines->count(); ++i)
            lines->itemAt(i)->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addLayout(lines, 1);
    }

    QLabel *labelWidget() const { return m_label; }

protected:
    // Fills the background only while the row is hovered or has keyboard focus; WA_Hover makes Qt
    // repaint it when the pointer enters or leaves. The child labels paint themselves on top
    // afterwards.
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse() && !hasFocus())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xED, 0xF2, 0xF7));
    }

private:
    QLabel *m_label = nullptr;
};

DrawerRow *drawerButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent,
                        const QString &subLine = {}, bool bold = false)
{
    return new DrawerRow(icon, label, subLine, textColor, bold, parent);
}

// The fixed height is the whole space the divider takes in the list, with the thin line inside it,
// so callers set the gap through this one number.
QFrame *dividerLine(int height, QWidget *parent)
{
    auto *holder = new QFrame(parent);
    holder->setFixedHeight(height);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: #E2E8F0;"_s);
    layout->addWidget(line);
    return holder;
}

QLabel *greyText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("textStyle", u"bodySmall"_s);
    label->setContentsMargins(16, 4, 16, 4);
    label->setWordWrap(true);
    return label;
}

} // namespace

EmployeeDrawer::EmployeeDrawer(EmployeeHomeScreen *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(u"EmployeeDrawer"_s);
    setLayoutDirection(Qt::RightToLeft);
    // A plain child widget shows its parent's background by default; auto-fill paints the
    // palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Created before build(), because build() installs the event filter that starts and stops this
    // timer.
    m_pressTimer = new QTimer(this);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(kLongPressMs);
    // Fires while the button is still held down. The flag stays set so that the click coming with
    // the release can be told from an ordinary tap.
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressFired = true;
        Q_EMIT longPressed();
    });
    build();
}

void EmployeeDrawer::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: setWidget() below hands ownership to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(u"EmployeeDrawerContent"_s);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 12);
    list->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // A press that a child ignores travels up to its parent, so watching the content covers plain
    // labels such as the caption and the hint. The same press may then pass the viewport's filter
    // too, which merely restarts the timer.
    watchLongPress(content);
    watchLongPress(scroll->viewport());

    EmployeeHomeScreen *home = m_home;
    AuthProvider *auth = home ? home->auth() : nullptr;
    const bool manager = home && home->isManager();
    // The callbacks below outlive this call, so they hold the home weakly and do nothing once it
    // is gone.
    QPointer<EmployeeHomeScreen> guard(home);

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
    auto *headerWidget = new DrawerBrandedHeader(header, content);
    list->addWidget(headerWidget);
    watchLongPress(headerWidget);

    const bool hasLayout = home && home->uiLayout().has_value();
    auto *caption = greyText(hasLayout ? u"תפריט מהשרת (040 T8)"_s : u"תפריט ברירת מחדל באפליקציה"_s, content);
    caption->setObjectName(u"EmployeeDrawerCaption"_s);
    list->addWidget(caption);

    // Returns a click action for a screen name. The name is captured by value, as the action runs
    // long after the temporary string passed in here is destroyed.
    const auto openScreen = [guard](const QString &screen) {
        return [guard, screen] {
            if (guard)
                guard->popThen([guard, screen] { staff_home_actions::openScreen(guard, screen); });
        };
    };
    addEntry(list, u"ai_assistant"_s, u"תמריל — עוזרת AI"_s, u"chart_2"_s, false, openScreen(u"AiAssistantScreen"_s));

    // Without a home the viewer is a default one, the order is empty and no server drawer is asked
    // for, so the built-in list is used.
    const staff_home::StaffViewer viewer = home ? home->viewer() : staff_home::StaffViewer();
    const QStringList order = home ? home->drawerOrder().value_or(QStringList()) : QStringList();
    std::optional<QList<staff_home::DrawerEntry>> entries =
        home ? staff_home::serverDrawer(home->uiLayout(), home->uiModules(), viewer, order) : std::nullopt;
    // Only a missing value falls back to the built-in list. An empty list from serverDrawer()
    // still counts as the server's and leaves just the fixed rows.
    const bool fromServer = entries.has_value();
    if (!entries)
        entries = staff_home::legacyDrawer(viewer, order, AppLocalizations::current().accountDeletion());
    for (const staff_home::DrawerEntry &entry : *entries) {
        // Every entry's id is recorded, even that of a placeholder, which gets no row: three
        // entries with one placeholder give three ids and two rows. The fixed assistant and log
        // rows are not recorded.
        m_entryIds.append(entry.id);
        switch (entry.kind) {
        case staff_home::DrawerEntryKind::placeholder:
            break;
        case staff_home::DrawerEntryKind::daycareGroup:
            addDaycareGroup(list, entry.label);
            break;
        case staff_home::DrawerEntryKind::logout:
            // The divider belongs to the logout entry and is placed with it, wherever the order
            // puts that entry.
            list->addWidget(dividerLine(24, content));
            addEntry(list, entry.id, entry.label, entry.iconKey, true, [guard] {
                if (guard)
                    guard->popThen([guard] { staff_home_actions::confirmLogout(guard); });
            });
            break;
        case staff_home::DrawerEntryKind::module: {
            // A copy, since entry refers into a list that is local to build().
            const QString id = entry.id;
            addEntry(list, id, entry.label, entry.iconKey, false, [guard, id, fromServer] {
                if (!guard)
                    return;
                // The home is checked again inside, because it may be destroyed between the tap
                // and the moment popThen() runs the action. fromServer is captured so that the tap
                // takes the route matching the list the id came from.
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
    Q_UNUSED(manager);

    addEntry(list, u"local_error_log"_s, u"📋 יומן שגיאות (מכשיר זה)"_s, u"warning_2"_s, false,
             openScreen(u"LocalErrorLogScreen"_s));
    addEntry(list, u"app_logs"_s, u"📤 שלח לוג מלא לתמיכה"_s, u"document_upload"_s, false,
             openScreen(u"AppLogsScreen"_s));
    list->addWidget(dividerLine(16, content));
    auto *hint = greyText(u"לחיצה ארוכה לסידור מחדש"_s, content);
    hint->setAlignment(Qt::AlignCenter);
    list->addWidget(hint);
    list->addWidget(new DrawerAppVersionLine(content));
    list->addStretch();
}

// Adds one watched row to the list. Logout differs in three ways: it ignores iconKey for a fixed
// arrow, and both its icon and its text take the logout colour.
void EmployeeDrawer::addEntry(QVBoxLayout *list, const QString &id, const QString &label, const QString &iconKey,
                              bool logout, std::function<void()> action)
{
    const QColor iconColor = QColor::fromRgb(logout ? staff_home_actions::kLogoutColor : AppTheme::kMain);
    const QIcon icon = logout ? appIcon(u"arrow_forward"_s, iconColor) : uiLayoutIconFromKey(iconKey, iconColor);
    DrawerRow *button =
        drawerButton(label, icon, logout ? iconColor : QColor::fromRgb(AppTheme::kText), list->parentWidget());
    button->setObjectName(u"emp_drawer_"_s + id);
    // After a long press the release still produces a click. That one click is swallowed and the
    // flag cleared, so the next tap acts again: hold, longPressed(), release, nothing opens; tap,
    // the action runs.
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (m_longPressFired) {
            m_longPressFired = false;
            return;
        }
        action();
    });
    watchLongPress(button);
    list->addWidget(button);
}

// Adds a checkable heading row with two choices beneath it that fold in and out. It builds its
// rows directly rather than through addEntry(), because they need a sub-line and a parent inside
// the group.
void EmployeeDrawer::addDaycareGroup(QVBoxLayout *list, const QString &title)
{
    QWidget *parent = list->parentWidget();
    auto *group = new QWidget(parent);
    group->setObjectName(u"emp_drawer_daycare_settings"_s);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DrawerRow *toggle =
        drawerButton(title, uiLayoutIconFromKey(u"setting_2"_s, QColor::fromRgb(AppTheme::kMain)),
                     QColor::fromRgb(AppTheme::kText), group, u"הגדרות מעון — בחרו אפליקציה או אתר"_s, true);
    toggle->setObjectName(u"DaycareManagementToggle"_s);
    toggle->setCheckable(true);
    column->addWidget(toggle);
    auto *entries = new QWidget(group);
    auto *entriesColumn = new QVBoxLayout(entries);
    // The group's entries are indented on the start side.
    if (layoutDirection() == Qt::RightToLeft)
        entriesColumn->setContentsMargins(0, 0, 24, 0);
    else
        entriesColumn->setContentsMargins(24, 0, 0, 0);
    QPointer<EmployeeHomeScreen> guard(m_home);
    // The helper borrows this function's locals by reference, which is fine while it runs here.
    // The click handler inside must copy guard and action, as it is called after this function has
    // returned.
    const auto addChoice = [&](const QString &name, const QString &label, const QString &subtitle,
                               void (*action)(QWidget *)) {
        DrawerRow *button = drawerButton(label, QIcon(), QColor::fromRgb(AppTheme::kText), entries, subtitle);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, [guard, action] {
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
    // Hidden to match the toggle's initial unchecked state. From then on toggled(bool) maps
    // straight to setVisible(), so both have to start out in step.
    entries->hide();
    column->addWidget(entries);
    connect(toggle, &QAbstractButton::toggled, entries, &QWidget::setVisible);
    watchLongPress(toggle);
    list->addWidget(group);
}

void EmployeeDrawer::watchLongPress(QWidget *widget)
{
    widget->installEventFilter(this);
}

// Only observes: the base class returns false, so presses and releases still reach the widget and
// clicks keep working. The filter runs before the widget handles the event, hence a release stops
// the timer before the button emits clicked().
bool EmployeeDrawer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A new press starts afresh, so a long press whose click never arrived, say because
            // the release was outside the row, does not swallow this one.
            m_longPressFired = false;
            m_pressTimer->start();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_pressTimer->stop();
        break;
    case QEvent::MouseMove:
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_employee_drawer.cpp"
