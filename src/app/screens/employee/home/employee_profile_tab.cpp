/*
 * Shows the staff member's profile as one scrolling column of avatar, names, menu rows and a
 * logout button. rebuild() empties and refills that column from the AuthProvider, first in the
 * constructor and then at each changed signal. The session is looked up in the constructor and, if
 * it was not found, again when the tab is shown. Widgets fade in during the first fill only, which
 * m_faded records. The menu rows open screens, the about card or the edit screen, and the last of
 * these is awaited so that its result can be brought back into the session.
 */
#include "screens/employee/home/employee_profile_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/logout_confirmation.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/security/security_ui.h"
#include "services/shell/app_version.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/floating_button_area.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A white rounded card: the icon in a tinted square, the label, a chevron.
class StaffProfileMenuItem final : public QPushButton {
public:
    // The button has no text of its own, so the accessible name has to be set and the height
    // given: the 40 pixel square plus margins of 8 above and below needs 56, within the minimum of
    // 60. The object name contains the visible label, so a changed label changes the name as well.
    StaffProfileMenuItem(const QString &iconName, const QString &label, QWidget *parent) : QPushButton(parent)
    {
        setObjectName(u"ProfileMenu_"_s + label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(60);
        AppTheme::setStyle(this,
                           u"ProfileMenuItem, QPushButton { background: white; border-radius: 14px; border: none; }"
                           "QPushButton:hover { background: @hoverTint; }"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        auto *square = new QLabel(this);
        square->setFixedSize(40, 40);
        square->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(square, u"background: rgba(124, 158, 178, 0.15); border-radius: 10px;"_s);
        square->setPixmap(appIcon(iconName, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
        auto *text = new QLabel(label, this);
        AppTheme::setStyle(text, u"font-size: @fs(16); font-weight: 500; background: transparent;"_s);
        auto *chevron = new QLabel(this);
        chevron->setPixmap(appIcon(u"chevron"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(18, 18));
        // Mouse events pass through the three labels to the button, so the card reacts as one
        // surface, hover included.
        for (QLabel *label : {square, text, chevron})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(square);
        row->addWidget(text, 1);
        row->addWidget(chevron);
    }
};

// The avatar with the camera badge at the bottom of the start side; the
// whole of it is the tap target.
class ProfileAvatar final : public QWidget {
public:
    ProfileAvatar(const QString &name, const QString &photo, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent),
          m_onTap(std::move(onTap))
    {
        setObjectName(u"ProfileAvatar"_s);
        setAccessibleName(u"שינוי תמונת פרופיל"_s);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(100, 100);
        auto *avatar = new PersonAvatar(name, photo, 50, this);
        avatar->setGeometry(0, 0, 100, 100);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // At 30 pixels in a square of 100, an offset of 70 sets the badge flush with the bottom
        // edge, and with the right edge in a right-to-left page. The direction is read once, here,
        // so it must already be set on the parent.
        auto *badge = new QLabel(this);
        badge->setFixedSize(30, 30);
        badge->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(badge, u"background: @main; border-radius: 15px; border: 2px solid white;"_s);
        badge->setPixmap(appIcon(u"gallery"_s, Qt::white).pixmap(16, 16));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The start side of a right-to-left page is the right.
        badge->move(layoutDirection() == Qt::RightToLeft ? 70 : 0, 70);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    // May be empty, in which case a tap does nothing.
    std::function<void()> m_onTap;
};

} // namespace

// The column must be complete before rebuild() fills it, and the direction set before the avatar
// reads it.
EmployeeProfileTab::EmployeeProfileTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"EmployeeProfileTab"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"מסך ראשי עובד — פרופיל"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // On wide windows the column keeps a readable width in the middle.
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(page);
    // On a page 1000 pixels wide this leaves 180 free on each side.
    m_content->setMaximumWidth(640);
    m_column = new QVBoxLayout(m_content);
    // The last row scrolls clear of the floating buttons in the lower corners.
    m_column->setContentsMargins(20, 24, 20, FloatingButtonArea::kListRoom);
    m_column->setSpacing(12);
    centre->addWidget(m_content);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    m_auth = staff_home_actions::authOf(parent ? parent : this);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &EmployeeProfileTab::rebuild);
    rebuild();
}

// A second chance to find the session, for a tab made before it could be reached from its place in
// the window. The lookup is skipped once a session is held, so the changed signal is not connected
// twice.
void EmployeeProfileTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_auth) {
        m_auth = staff_home_actions::authOf(this);
        if (m_auth) {
            connect(m_auth, &AuthProvider::changed, this, &EmployeeProfileTab::rebuild);
            rebuild();
        }
    }
}

// Adds a widget to the column and, during the first fill, fades it in after delayMs. An alignment
// of 0 lets the widget take the column's full width; the avatar passes a centring flag to keep its
// fixed size in the middle. The effect and the animation are children of the widget and go with
// it.
void EmployeeProfileTab::addFading(QWidget *widget, int delayMs, int alignment)
{
    if (alignment)
        m_column->addWidget(widget, 0, Qt::Alignment(alignment));
    else
        m_column->addWidget(widget);
    if (m_faded)
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Transparent from the start: the widget takes its place in the column at once but is not seen
    // until its delay has passed.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Taking the effect off also deletes it, and the widget is painted directly again.
    connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    // The animation is the timer's context, so if a rebuild deletes the widget during the delay,
    // the start is dropped instead of reaching a dead object.
    QTimer::singleShot(delayMs, fade, [fade] { fade->start(); });
}

// Old widgets are deleted later, since the session change that leads here may come from an action
// of one of them, still on the call stack. The closing stretch is an item without a widget, hence
// the check.
void EmployeeProfileTab::rebuild()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    AuthProvider *auth = m_auth;
    const std::optional<QString> name = auth ? auth->userName() : std::nullopt;
    const std::optional<QString> daycare = auth ? auth->daycareName() : std::nullopt;
    m_name = name.value_or(u"עובד/ת"_s);
    m_daycare = daycare && !daycare->isEmpty() ? *daycare : u"מעון"_s;
    const QString photo = auth ? auth->employeeProfilePhotoUrl().value_or(QString()) : QString();

    // The actions below hold this guarded pointer instead of the bare tab, and do nothing once the
    // tab is gone.
    QPointer<EmployeeProfileTab> self(this);
    addFading(new ProfileAvatar(
                  name.value_or(QString()), photo,
                  [self] {
                      if (self)
                          self->pickProfilePhoto();
                  },
                  m_content),
              0, Qt::AlignHCenter);
    auto *nameLabel = new QLabel(m_name, m_content);
    nameLabel->setObjectName(u"ProfileName"_s);
    nameLabel->setProperty("textStyle", u"headlineMedium"_s);
    nameLabel->setAlignment(Qt::AlignCenter);
    addFading(nameLabel, 100);
    auto *daycareLabel = new QLabel(m_daycare, m_content);
    daycareLabel->setObjectName(u"ProfileDaycare"_s);
    daycareLabel->setProperty("textStyle", u"bodyMedium"_s);
    AppTheme::setStyle(daycareLabel, u"color: @muted;"_s);
    daycareLabel->setAlignment(Qt::AlignCenter);
    addFading(daycareLabel, 150);

    struct Row {
        const char16_t *icon;
        const char16_t *label;
        int delay;
        std::function<void()> action;
    };
    // Makes the action for a row that just opens a screen. The inner lambda copies the screen
    // name, because the action runs long after this call has ended.
    const auto open = [self](const QString &screen) {
        return [self, screen] {
            if (self)
                staff_home_actions::openScreen(self, screen);
        };
    };
    // The delays, in milliseconds, rise down the list, so the page fades in from the top: avatar
    // 0, name 100, daycare 150, the rows from 200 to 450, logout 500.
    const Row rows[] = {
        {u"calendar_tick", u"היסטוריית נוכחות", 200, open(u"AttendanceHistorySheet"_s)},
        {u"chart", u"דוחות חודשיים", 250, open(u"MonthlyReportsSheet"_s)},
        {u"message", u"הודעות", 300, open(u"EmployeeMessagesScreen"_s)},
        {u"calendar", u"בקשת חופשה", 350, open(u"LeaveRequestSheet"_s)},
        {u"profile_2user", u"עריכת פרטים אישיים", 360,
         [self] {
             if (self)
                 self->editPersonalDetails();
         }},
        {u"setting_2", u"הגדרות", 400, open(u"EmployeeSettingsScreen"_s)},
        {u"info", u"אודות", 450,
         [self] {
             if (self)
                 self->showAbout();
         }},
    };
    for (const Row &row : rows) {
        auto *item = new StaffProfileMenuItem(QString::fromUtf16(row.icon), QString::fromUtf16(row.label), m_content);
        // The connection keeps its own copy of the action; the array of rows is local and ends
        // with this function.
        connect(item, &QPushButton::clicked, this, row.action);
        addFading(item, row.delay);
    }
    auto *logout = new CustomButton(u"התנתקות"_s, m_content);
    logout->setObjectName(u"ProfileLogout"_s);
    logout->setOutlined(true);
    logout->setColor(QColor::fromRgb(AppTheme::kError));
    connect(logout, &QPushButton::clicked, this, &EmployeeProfileTab::confirmLogout);
    addFading(logout, 500);
    m_column->addStretch();
    // Set after the last widget has been added, so that the whole first fill fades. Later fills
    // show at once, and a session notification does not make the page blink.
    m_faded = true;
}

void EmployeeProfileTab::pickProfilePhoto()
{
    staff_home_actions::changeProfilePhoto(this, true, QString());
}

void EmployeeProfileTab::confirmLogout()
{
    // The namespace has to be written out: the plain name would find this member function, which
    // takes no argument.
    nuvela::confirmLogout(this);
}

// Does nothing while the tab is hidden or outside a navigator. The card is made only after that
// check, since it has no parent until the navigator takes it.
void EmployeeProfileTab::showAbout()
{
    const PackageInfo &info = AppVersion::packageInfo();
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !isVisible())
        return;
    auto *dialog = new ModalCard(u"אודות"_s, u"info"_s);
    dialog->setObjectName(u"StaffAboutDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    // Version 1.2 with build 7 reads "1.2 (7)"; without a build number the version stands alone.
    QString version = info.version;
    if (!info.buildNumber.isEmpty())
        version += u" ("_s + info.buildNumber + u")"_s;
    // The first line begins with a Latin word: it still reads from the right.
    auto *text = new QLabel(security_ui::directed(u"Nuvela — ניהול מעונות\nגרסה "_s + version), dialog->box());
    // Leading follows the layout direction, so in this right-to-left card the text stands at the
    // right.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    dialog->body()->addWidget(text);
    auto *close = new QPushButton(u"סגור"_s, dialog->box());
    close->setProperty("buttonStyle", u"text"_s);
    dialog->actions()->addWidget(close);
    connect(close, &QPushButton::clicked, dialog, [dialog] {
        // The navigator is looked up at the click, and the card is named as the page to pop
        // instead of whatever is on top.
        if (Navigator *nav = Navigator::of(dialog))
            nav->popPage(dialog);
    });
    navigator->push(dialog, RouteSettings::popup(u"/staff/about"_s));
}

// Waits until the edit screen is closed, then reads the personal record again from the server. The
// tab and the session can each go away during either wait, so both are checked after each one.
QCoro::Task<> EmployeeProfileTab::editPersonalDetails()
{
    QPointer<EmployeeProfileTab> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(staff_home_actions::createScreen(u"EmployeeEditProfileScreen"_s),
                                                     RouteSettings(u"/staff/EmployeeEditProfileScreen"_s));
    // The tab is tested first, because m_auth belongs to it and may not be read once it is gone.
    // An invalid result means the screen gave nothing back, and then nothing is refreshed.
    if (!self || !result.isValid() || !m_auth)
        co_return;
    QPointer<AuthProvider> auth(m_auth);
    co_await auth->refreshEmployeePersonalFromApi();
    if (!self || !auth)
        co_return;
    const QVariantMap map = result.toMap();
    // Applied after the refresh, so that the photo address from the edit screen has the last word.
    // The test is for the key: an empty address is passed on too, while a result without the key
    // leaves the photo as refreshed.
    if (map.contains(u"profile_photo_url"_s))
        auth->patchEmployeeProfilePhotoUrl(map.value(u"profile_photo_url"_s).toString());
}

} // namespace nuvela

#include "moc_employee_profile_tab.cpp"
