/*
 * Builds the sheet with one child's details for a staff member. The constructor makes a fixed
 * header and an empty scroll body, and rebuild() fills that body from the sheet's own child and
 * the session's rights. AuthProvider::changed runs rebuild() again, so the body has to depend on
 * nothing but those two. The buttons for the journal, the follow-up and the child's form leave
 * through closeThenOpen(), which closes the sheet before it pushes the next page. The call buttons
 * go to launchTel() and leave the sheet open.
 */
#include "screens/employee/children/child_details_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/milestones_screen.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_children_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/photo_tile.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// One detail: a small tinted square with the icon, the label in small grey
// type above the value. Read as one element: the screen-reader label when
// given, else the label and the value.
QWidget *detailRow(const QString &icon, const QString &label, const QString &value,
                   const std::optional<QString> &readerLabel, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    // The row itself carries the spoken text, so a caller whose visible value does not read well
    // aloud can pass its own label; otherwise the label and the value are joined by a space.
    row->setAccessibleName(readerLabel.value_or(label + u" "_s + value));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    layout->setSpacing(AppTheme::Space::m);
    auto *square = new QLabel(row);
    square->setFixedSize(36, 36);
    square->setAlignment(Qt::AlignCenter);
    // The tint is the main colour split into its channels with an alpha of 26 out of 255, about a
    // tenth, so the icon in the full colour still stands out on it.
    const QColor main = QColor::fromRgb(AppTheme::kMain);
    AppTheme::setStyle(
        square,
        u"background: rgba(%1,%2,%3,26); border-radius: 8px;"_s.arg(main.red()).arg(main.green()).arg(main.blue()));
    square->setPixmap(appIcon(icon, main).pixmap(20, 20));
    layout->addWidget(square, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *labelText = new QLabel(label, row);
    // Leading follows the reading direction, so in this right-to-left sheet the label starts at
    // the right edge, next to the icon.
    labelText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(labelText, u"color: @secondaryText; font-size: @fs(12);"_s);
    auto *valueText = new QLabel(value, row);
    valueText->setObjectName(u"DetailValue"_s);
    valueText->setWordWrap(true);
    AppTheme::setStyle(valueText, u"color: @text; font-size: @fs(15);"_s);
    texts->addWidget(labelText);
    // Placed at the start side also when it begins with digits.
    texts->addWidget(valueText, 0, Qt::AlignLeading);
    layout->addLayout(texts, 1);
    return row;
}

// Only a missing value turns into the dash; a text that is present but empty is returned as it is.
QString childOrDash(const std::optional<QString> &text)
{
    return text ? *text : u"-"_s;
}

} // namespace

// The child is moved in and kept as the sheet's own copy, so later changes to the caller's child
// do not reach an open sheet. Everything here is built once, except the contents of m_body.
ChildDetailsSheet::ChildDetailsSheet(Child child, AuthProvider *auth, QWidget *parent)
    : BottomSheet(0.7, parent),
      m_child(std::move(child)),
      m_auth(auth)
{
    setObjectName(u"ChildDetailsSheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"פרטי ילד, "_s + m_child.fullName());
    QWidget *host = panel();

    auto *header = new QHBoxLayout;
    header->setSpacing(AppTheme::Space::m);
    // The picture gets an empty address when the child has no photo, together with the initials of
    // both names.
    auto *picture = new PhotoTile(m_child.profilePhotoUrl.value_or(QString()),
                                  staff_children::initials(m_child.firstName, m_child.lastName), host);
    picture->setObjectName(u"ChildDetailsPicture"_s);
    picture->setFixedSize(64, 64);
    picture->setColors(QColor::fromRgb(AppTheme::kChipSelected), QColor::fromRgb(AppTheme::kMain));
    picture->setFallbackPixelSize(24);
    header->addWidget(picture);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *fullName = new QLabel(m_child.fullName(), host);
    fullName->setObjectName(u"ChildDetailsName"_s);
    fullName->setProperty("textStyle", u"headlineSmall"_s);
    fullName->setWordWrap(true);
    auto *className = new QLabel(m_child.className.value_or(staff_children::kNoClass.toString()), host);
    className->setObjectName(u"ChildDetailsClass"_s);
    AppTheme::setStyle(className, u"color: @secondaryText; font-size: @fs(14);"_s);
    names->addWidget(fullName);
    names->addWidget(className);
    header->addLayout(names, 1);
    QToolButton *close = page_parts::closeButton(host, u"ChildDetailsClose"_s);
    connect(close, &QToolButton::clicked, this, [this] { finish(); });
    header->addWidget(close, 0, Qt::AlignTop);
    content()->addLayout(header);

    auto *scroll = new QScrollArea(host);
    scroll->setObjectName(u"ChildDetailsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The layout is attached to m_body here and stays for the life of the sheet. rebuild() fetches
    // it back with an unchecked cast, so it must be a QVBoxLayout and must exist before the first
    // rebuild().
    m_body = new QWidget;
    new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    content()->addWidget(scroll, 1);
    // With the sheet as receiver, Qt drops the connection when the sheet is destroyed. The signal
    // renews only what depends on rights, since m_child is not fetched again.
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ChildDetailsSheet::rebuild);
    // The first fill cannot wait for the signal, which comes only when the session changes.
    rebuild();
}

// The child is taken by value because a coroutine can outlive the caller's variables; the value is
// then moved on into the new sheet. The task ends when the one from BottomSheet::open ends.
QCoro::Task<> ChildDetailsSheet::show(QWidget *context, Child child, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new ChildDetailsSheet(std::move(child), auth), u"/staff/child-details"_s);
}

void ChildDetailsSheet::rebuild()
{
    // The old rows go first, then margins, spacing and all rows are set anew, so a second run
    // replaces the body instead of adding to it.
    auto *list = static_cast<QVBoxLayout *>(m_body->layout());
    page_parts::clearLayout(list);
    list->setContentsMargins(0, 0, AppTheme::Space::xs, 0);
    list->setSpacing(AppTheme::Space::xs);
    const bool canView = !m_auth || m_auth->employeeHasFeature(u"can_view_parent_phones"_s);
    const bool canCall = !m_auth || m_auth->employeeHasFeature(u"can_call_parents"_s);
    // The edit button needs a provider that is still alive and reports a manager. m_auth is a
    // QPointer, so it reads as null once the provider is gone, and the result is then false.
    const bool manager = m_auth && m_auth->isManager();
    // Asked once and used twice: for the warning box at the top, which appears only when there is
    // a notice, and for the allergy row further down, which is there either way.
    const std::optional<QString> notice = m_child.allergiesNoticeForCaregivers();

    if (notice) {
        auto *warning = new QFrame(m_body);
        warning->setObjectName(u"ChildAllergyWarning"_s);
        // The rule is tied to the object name so that the border and background stay on the frame;
        // a bare declaration would also reach the icon and the text inside it.
        AppTheme::setStyle(warning,
                           u"#ChildAllergyWarning { background: @allergySurface; border: 1px solid"
                           u" @allergyBorder; border-radius: 10px; }"_s);
        auto *row = new QHBoxLayout(warning);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
        auto *icon = new QLabel(warning);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kAllergyText)).pixmap(22, 22));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QLabel(u"אלרגיה (לתשומת לב הצוות): "_s + *notice, warning);
        text->setObjectName(u"ChildAllergyWarningText"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @allergyText; font-weight: bold; font-size: @fs(14);"_s);
        row->addWidget(text, 1);
        list->addWidget(warning);
    }

    list->addWidget(
        detailRow(u"cake"_s, u"תאריך לידה"_s, childOrDash(m_child.dateOfBirth), std::nullopt, u"DetailBirthDate"_s));
    list->addWidget(
        detailRow(u"person"_s, u"מגדר"_s, staff_children::genderHe(m_child.gender), std::nullopt, u"DetailGender"_s));
    list->addWidget(detailRow(u"tick_circle"_s, u"נוכחות היום"_s,
                              staff_children::attendanceStatusHe(m_child.attendanceStatus), std::nullopt,
                              u"DetailAttendance"_s));
    // A missing, an empty and a blank text all count as no vacation, and the row is left out. Past
    // this test the optional holds a value, so it can be dereferenced. The trimming serves the
    // test only; the row shows the text as it was stored.
    if (!m_child.vacationUntil.value_or(QString()).trimmed().isEmpty())
        list->addWidget(
            detailRow(u"sun"_s, u"חופשה"_s, u"עד "_s + *m_child.vacationUntil, std::nullopt, u"DetailVacation"_s));
    // The same rule as for the vacation: the row appears only for a text with something other than
    // spaces in it.
    if (!m_child.sickUntil.value_or(QString()).trimmed().isEmpty())
        list->addWidget(
            detailRow(u"health"_s, u"מחלה"_s, u"עד "_s + *m_child.sickUntil, std::nullopt, u"DetailSick"_s));
    // The shown text depends on the right to view, the spoken one on the right to call as well, so
    // the two can differ. The lambda captures by reference and may only be used inside this run of
    // rebuild().
    const auto phoneRow = [&](const QString &label, const std::optional<QString> &phone, const QString &name) {
        list->addWidget(detailRow(u"phone"_s, label, staff_children::phoneFieldDisplay(canView, phone),
                                  staff_children::phoneSemanticsLabel(label, canView, phone, canCall), name));
    };
    phoneRow(u"טלפון הורה"_s, m_child.fatherPhone, u"DetailParentPhone"_s);
    phoneRow(u"טלפון הורה 2"_s, m_child.motherPhone, u"DetailParentPhone2"_s);
    list->addWidget(detailRow(u"info_circle"_s, u"צרכים מיוחדים"_s, childOrDash(m_child.specialNeeds), std::nullopt,
                              u"DetailSpecialNeeds"_s));
    // This row stays even without a notice and then says that no allergy is marked in the system,
    // so a reader does not have to interpret a missing row.
    list->addWidget(detailRow(u"warning_2"_s, u"אלרגיות (לפי רישום)"_s, notice.value_or(u"ללא סימון אלרגיה במערכת"_s),
                              std::nullopt, u"DetailAllergies"_s));
    list->addWidget(
        detailRow(u"health"_s, u"מצב רפואי"_s, childOrDash(m_child.healthIssues), std::nullopt, u"DetailHealth"_s));

    // Shared by the filled and the outlined journal button. Each connection keeps its own copy,
    // which holds only the sheet's pointer, so it still works after rebuild() has returned.
    const auto openJournal = [this] {
        closeThenOpen(ownerPage(u"/staff/JournalScreen"_s, u"יומן ילד"_s), u"/staff/JournalScreen"_s);
    };
    auto *journal = new CustomButton(u"יומן ילד"_s, m_body);
    journal->setObjectName(u"ChildJournalButton"_s);
    journal->setIcon(appIcon(u"book_1"_s, Qt::white));
    connect(journal, &QPushButton::clicked, this, openJournal);
    list->addSpacing(AppTheme::Space::s);
    list->addWidget(journal);
    auto *growth = new CustomButton(u"מעקב התפתחות"_s, m_body);
    growth->setObjectName(u"ChildMilestonesButton"_s);
    growth->setColor(QColor::fromRgb(AppTheme::kChipSelected));
    growth->setIcon(appIcon(u"trending_up"_s, Qt::white));
    connect(growth, &QPushButton::clicked, this, [this] {
        // The provider comes from the scope around the sheet, or is null without one. It has to be
        // looked up here, while the sheet is still in place, because closeThenOpen() closes it
        // before the page is pushed.
        AppScope *scope = AppScope::of(this);
        closeThenOpen(new MilestonesScreen(m_child.id, m_child.fullName(), true, scope ? scope->auth() : nullptr),
                      u"/staff/MilestonesScreen"_s);
    });
    list->addWidget(growth);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(AppTheme::Space::m);
    auto *journalOutlined = new CustomButton(u"יומן ילד"_s, m_body);
    journalOutlined->setObjectName(u"ChildJournalOutlinedButton"_s);
    journalOutlined->setOutlined(true);
    connect(journalOutlined, &QPushButton::clicked, this, openJournal);
    actions->addWidget(journalOutlined, 1);
    // Both buttons have a stretch of 1, so a manager sees two equal halves; for other staff the
    // journal button fills the row alone.
    if (manager) {
        auto *edit = new CustomButton(u"ערוך פרטי ילד"_s, m_body);
        edit->setObjectName(u"ChildEditButton"_s);
        connect(edit, &QPushButton::clicked, this, [this] {
            // The answer is not waited for: the staff home reloads on its own.
            closeThenOpen(ownerPage(u"/staff/ChildFormScreen"_s, u"ערוך פרטי ילד"_s), u"/staff/ChildFormScreen"_s);
        });
        actions->addWidget(edit, 1);
    }
    list->addLayout(actions);

    // Both rights are needed: someone who may see the numbers but not call, or call but not see
    // them, gets no call buttons.
    if (canView && canCall) {
        auto *calls = new QHBoxLayout;
        calls->setSpacing(AppTheme::Space::m);
        auto *father = new CustomButton(u"התקשר לאבא"_s, m_body);
        father->setObjectName(u"CallFatherButton"_s);
        father->setOutlined(true);
        // The button is there even when the child has no such number; the press then ends in the
        // message that launchTel() shows.
        connect(father, &QPushButton::clicked, this, [this] { launchTel(m_child.fatherPhone); });
        auto *mother = new CustomButton(u"התקשר לאמא"_s, m_body);
        mother->setObjectName(u"CallMotherButton"_s);
        connect(mother, &QPushButton::clicked, this, [this] { launchTel(m_child.motherPhone); });
        calls->addWidget(father, 1);
        calls->addWidget(mother, 1);
        list->addSpacing(AppTheme::Space::xl);
        list->addLayout(calls);
    }
    list->addSpacing(AppTheme::Space::xl);
    list->addStretch();
}

// Gives a page in either case: the registered screen with the child passed as cache JSON, or a
// placeholder with the given title when createPage returns null. The caller has to push the page
// or delete it.
QWidget *ChildDetailsSheet::ownerPage(const QString &route, const QString &title) const
{
    // The owner's screens open by name (the window registers them with the
    // navigator at start), with this child.
    if (QWidget *page = Navigator::createPage(route, {{u"child"_s, m_child.toCacheJson()}}))
        return page;
    auto *placeholder = new PlaceholderPage(title);
    // The placeholder is named after its route, so it can be told which screen was asked for.
    placeholder->setObjectName(route);
    return placeholder;
}

// Takes over `page`: it is either handed to the navigator or deleted here. The navigator and the
// arguments are read before finish(), because the sheet may no longer be usable afterwards; from
// then on only locals and parameters are touched.
void ChildDetailsSheet::closeThenOpen(QWidget *page, const QString &route)
{
    // A QPointer turns null if closing the sheet also takes the navigator down, and the page is
    // then deleted instead of pushed onto a dead object.
    QPointer<Navigator> navigator(Navigator::of(this));
    const QVariantMap arguments{{u"child_id"_s, m_child.id}};
    finish();
    if (navigator)
        navigator->push(page, RouteSettings(route, arguments));
    else
        delete page;
}

// Static, so it uses nothing of the sheet. dialTarget judges the optional number, including a
// missing one, and its error text is shown as it comes.
void ChildDetailsSheet::launchTel(const std::optional<QString> &phone)
{
    const staff_children::DialTarget target = staff_children::dialTarget(phone);
    if (target.error) {
        UiBridge::snack(*target.error, SnackKind::failure);
        return;
    }
    // Built from scheme and path, so the number is not parsed as a URL of its own: 5550100 becomes
    // tel:5550100.
    QUrl url;
    url.setScheme(u"tel"_s);
    url.setPath(target.number);
    UrlLauncher &launcher = UrlLauncher::instance();
    // open() is tried only when canOpen() agrees, and a refusal from either leads to the same
    // single message.
    if (!launcher.canOpen(url) || !launcher.open(url))
        UiBridge::snack(u"לא ניתן לפתוח חייגן במכשיר זה."_s, SnackKind::failure);
}

} // namespace nuvela

#include "moc_child_details_sheet.cpp"
