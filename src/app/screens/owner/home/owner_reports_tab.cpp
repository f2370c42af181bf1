/*
 * Builds the shortcut cards that lead from the owner home to its reports and modules. Two
 * builders, one for the reports tab and one for the dashboard block, walk a fixed table and make
 * one card per entry, each with a closure to run on a tap. The closure reaches the home either
 * through openPage, by way of one of the four show functions, or through handleOwnerModuleTap with
 * a module id. It holds the home in a QPointer, so a card that outlives the home does nothing. The
 * card knows nothing of the home and just turns a click or key press into a call.
 */
#include "screens/owner/home/owner_reports_tab.h"

#include "screens/owner/home/owner_home_screen.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/shell/floating_button_area.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Builds the whole card once from `options`; the title and the closure are all that is kept, so
// later changes to the options do not reach the card.
ReportLinkCard::ReportLinkCard(const Options &options, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent),
      m_title(options.title),
      m_onTap(std::move(onTap))
{
    setObjectName(u"ReportLinkCard"_s);
    setCursor(Qt::PointingHandCursor);
    // The card can be reached with the Tab key, which keyPressEvent needs to receive keys, while a
    // click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(options.title);
    setAccessibleDescription(options.subtitle);
    // The rule is bound to the object name because a bare rule would pass the border and
    // background on to the labels inside the card.
    AppTheme::setStyle(this,
                       u"#ReportLinkCard { background: @surface; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    if (options.raised) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 2);
        // An alpha of 24 out of 255 is a black of about 9 %, so the shadow stays faint.
        shadow->setColor(QColor(0, 0, 0, 24));
        setGraphicsEffect(shadow);
    }
    // A token the theme does not know falls back to the main colour, so a mistyped token still
    // gives a visible icon.
    const QColor accent = QColor::fromRgba(AppTheme::color(options.accentToken).value_or(AppTheme::kMain));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);

    auto *icon = new QLabel(this);
    icon->setObjectName(u"ReportLinkIcon"_s);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = accent;
    // The square uses the icon's own colour at 30 of 255, about 12 %. The HexArgb form below is
    // needed to keep that alpha: an accent of #336699 becomes #1e336699, while the plain name
    // would be opaque.
    tint.setAlpha(30);
    AppTheme::setStyle(icon,
                       u"#ReportLinkIcon { background: %1; border-radius: 10px; }"_s.arg(tint.name(QColor::HexArgb)));
    icon->setPixmap(appIcon(options.iconKey, accent).pixmap(24, 24));
    row->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new WrappedLabel(options.title, this);
    title->setObjectName(u"ReportLinkTitle"_s);
    AppTheme::setStyle(title,
                       options.raised ? u"color: @text; font-size: @fs(15); font-weight: 600;"_s
                                      : u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    auto *subtitle = new WrappedLabel(options.subtitle, this);
    subtitle->setObjectName(u"ReportLinkSubtitle"_s);
    AppTheme::setStyle(subtitle,
                       options.raised ? u"color: @secondaryText; font-size: @fs(12);"_s
                                      : u"color: @secondaryText; font-size: @fs(13);"_s);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch gives the texts all the width left over, which holds the icon and the arrow at
    // the two ends of the card.
    row->addLayout(texts, 1);

    // The arrow points in the reading direction (to the left in Hebrew).
    auto *arrow = new QLabel(this);
    arrow->setPixmap(appIcon(layoutDirection() == Qt::RightToLeft ? u"arrow_back"_s : u"arrow_forward"_s,
                             QColor::fromRgba(AppTheme::kMuted))
                         .pixmap(18, 18));
    row->addWidget(arrow);
}

// The one place where mouse and keyboard meet; it is public so that code can trigger the card too.
// An empty closure makes it a no-op.
void ReportLinkCard::tap()
{
    if (m_onTap)
        m_onTap();
}

void ReportLinkCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The card acts on release and not on press. Qt sends the release to the widget that took the
    // press even if the pointer has left it, so the rect test lets the user cancel by sliding off.
    // The call comes last, so nothing here touches the card after the closure has run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void ReportLinkCard::keyPressEvent(QKeyEvent *event)
{
    // These keys end here and do not reach the parent; all others go on to QFrame, which leaves
    // them for the parents to handle.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

namespace owner_reports {

// This and the next three functions share one signature so that buildReportsTab can pass them
// around as plain function pointers. They use `home` without a test, so callers must check it
// first.
void showAttendanceReportScreen(OwnerHomeScreen *home)
{
    home->openPage(u"AttendanceReportScreen"_s, u"דוח נוכחות"_s);
}

void showEmployeesReportScreen(OwnerHomeScreen *home)
{
    home->openPage(u"EmployeesReportScreen"_s, u"דוח עובדים ודוחות ניהוליים"_s);
}

void showChildrenReportScreen(OwnerHomeScreen *home)
{
    home->openPage(u"ChildrenReportScreen"_s, u"דוח ילדים"_s);
}

void showFinancialReportScreen(OwnerHomeScreen *home)
{
    home->openPage(u"FinancialReportScreen"_s, u"דוח כספי"_s);
}

// Returns a widget without a parent, so the caller has to take ownership of it. The page inside
// belongs to the scroll area from setWidget on.
QWidget *buildReportsTab(OwnerHomeScreen *home)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"OwnerReportsTab"_s);
    // Lets the page follow the width of the viewport, so that long subtitles wrap; otherwise the
    // page would keep a size of its own.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(u"OwnerReportsPage"_s);
    auto *column = new QVBoxLayout(page);
    // The bottom margin is the room reserved for the floating button, so that the last card can be
    // scrolled clear of it.
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l,
                               FloatingButtonArea::kListRoom);
    column->setSpacing(AppTheme::Space::m);
    auto *heading = new QLabel(u"דוחות"_s, page);
    heading->setObjectName(u"OwnerReportsHeading"_s);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(24); font-weight: bold;"_s);
    column->addWidget(heading);

    const QPointer<OwnerHomeScreen> h(home);
    // Makes a tap closure for a module id. The id is copied into the closure, since the closure
    // outlives this function.
    const auto route = [h](const QString &moduleId) {
        return [h, moduleId] {
            if (h)
                h->handleOwnerModuleTap(moduleId);
        };
    };
    // The same for the reports with a show function of their own; the home is tested at the time
    // of the tap, not when the card is built.
    const auto opener = [h](void (*open)(OwnerHomeScreen *)) {
        return [h, open] {
            if (h)
                open(h);
        };
    };
    struct Card {
        ReportLinkCard::Options options;
        std::function<void()> tap;
    };
    // The order here is the order on the screen. `raised` is left out of the options and so stays
    // false, which gives these cards the border without a shadow and a bold title.
    const QList<Card> cards{
        {{u"דוח נוכחות"_s, u"צפייה וייצוא דוח נוכחות ילדים ועובדים"_s, u"timer_1"_s, u"dashBlue"_s},
         opener(showAttendanceReportScreen)},
        {{u"דוח עובדים ודוחות ניהוליים"_s,
          u"סיכומי עובדים, שעות ושכר, איחורים, העדרויות, מחלות והשוואת תפקוד — באותו מסך, כמו בפרטי Nuvela באתר"_s,
          u"people"_s, u"dashGreen"_s},
         opener(showEmployeesReportScreen)},
        {{u"דוח ילדים"_s, u"רשימת ילדים לפי כיתה וסטטוס"_s, u"profile_2user"_s, u"dashPurple"_s},
         opener(showChildrenReportScreen)},
        {{u"דוח כספי"_s, u"הכנסות, הוצאות ותזרים מזומנים"_s, u"money"_s, u"dashOrange"_s},
         opener(showFinancialReportScreen)},
        {{u"ייצוא לרו״ח / מערכות הנה״ח"_s, u"CSV ופורמטים לרואה חשבון (כמו באתר)"_s, u"document_text"_s,
          u"dashDarkBlue"_s},
         route(u"accountant_report"_s)},
        {{u"ימי הולדת"_s, u"תזכורות לפי ילדים"_s, u"cake"_s, u"dashPink"_s}, route(u"birthday_reminders"_s)},
        {{u"דיווחי חירום ובטיחות"_s,
          u"אירוע חריג / פינוי / תאונה — נשמר ביומן הצוות באתר (טאב «יומן עבודה»), לא ביומן ילד"_s, u"warning_2"_s,
          u"dashDeepOrange"_s},
         route(u"emergency_reports"_s)},
    };
    for (const Card &card : cards)
        column->addWidget(new ReportLinkCard(card.options, card.tap, page));
    // Takes up spare height in a tall window, so the cards stay together at the top instead of
    // spreading out.
    column->addStretch();
    scroll->setWidget(page);
    return scroll;
}

// Made to sit inside another page: it has no scroll area and no margins of its own, and it belongs
// to `parent`.
QWidget *buildDashboardInsightLinks(OwnerHomeScreen *home, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"DashboardInsightLinks"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    auto *heading = new LineLabel(u"דוחות ומעקב"_s, block);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    column->addWidget(heading);
    const QPointer<OwnerHomeScreen> h(home);
    // The table holds bare pointers to string literals, which live as long as the program; the
    // loop below turns them into QStrings.
    const struct {
        const char16_t *title;
        const char16_t *subtitle;
        const char16_t *icon;
        const char16_t *module;
    } links[] = {
        {u"דיווחי חירום ובטיחות", u"נשמר ביומן הצוות באתר — לא יומן ילד", u"warning_2", u"emergency_reports"},
        {u"ימי הולדת", u"תזכורות ימי הולדת לילדים", u"cake", u"birthday_reminders"},
        {u"הזמנות", u"הזמנת הורים למעון", u"sms", u"invitations"},
        {u"רשימת קניות", u"פריטים לפי קטגוריה (גננת)", u"shopping_cart", u"shopping_list"},
        {u"תכנית עבודה שנתית", u"טאבים שנתי–יומי, שמירה לשרת", u"document_text", u"annual_work_plan"},
        {u"דוח רו\"ח", u"דוח לרואה חשבון", u"document_text", u"accountant_report"},
    };
    for (const auto &link : links) {
        // A QString of its own for each card, captured by value, because the tap comes long after
        // the loop has ended.
        const QString module = QString::fromUtf16(link.module);
        column->addWidget(new ReportLinkCard(
            {QString::fromUtf16(link.title), QString::fromUtf16(link.subtitle), QString::fromUtf16(link.icon),
             u"main"_s, true},
            [h, module] {
                if (h)
                    h->handleOwnerModuleTap(module);
            },
            block));
    }
    return block;
}

} // namespace owner_reports

} // namespace nuvela
