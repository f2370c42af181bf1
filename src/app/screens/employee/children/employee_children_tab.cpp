/*
 * Shows the children of the daycare or of one class as cards, with an allergy summary, a name
 * search and class chips above them. loadData() fetches the classes and then the children;
 * choosing a class or pressing the refresh key fetches only the children again. Typing in the
 * search sends no request: renderBody() filters the children already held. renderChips() and
 * renderBody() rebuild their parts from the members, so state is set first and drawn afterwards. A
 * tap on a card opens the details sheet, its corner button the quick log.
 */
#include "screens/employee/children/employee_children_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/children/child_details_sheet.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api_service.h"
#include "services/staff/staff_children_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/photo_tile.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/employee/caregiver_quick_log_sheet.h"
#include "widgets/media/daycare_allergies_summary_card.h"
#include "widgets/page/page_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kChildrenListWidth = 960;

// These values are the page numbers of m_body, so their order must match the order in which the
// constructor adds the pages.
enum ChildrenTabPage { kChildrenLoadingPage, kChildrenEmptyPage, kChildrenListPage };

// A note box of a card: a tinted box with up to `lines` lines.
QWidget *noteBox(const QString &name, const QString &style, const QString &heading, const QString &text, int lines)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    // `style` is placed in front of another declaration, so it has to end with a semicolon. The
    // name serves as object name and as selector, which ties the box's look to this one frame.
    AppTheme::setStyle(box, u"#"_s + name + u" { "_s + style + u" border-radius: 8px; }"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    column->setSpacing(0);
    // With an empty heading no title label is made at all, so the vacation and sickness notes do
    // not carry a blank line.
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading, box);
        title->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(title, u"font-weight: bold; background: transparent;"_s);
        column->addWidget(title);
    }
    auto *body = new ElidedLabel(text, lines, box);
    // The text label can be found by the box's name plus "Text": ChildCardSick gives
    // ChildCardSickText.
    body->setObjectName(name + u"Text"_s);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    return box;
}

// A child's card: a tap anywhere but on the corner button runs `onTap`.
class ChildCard final : public QFrame {
public:
    ChildCard(std::function<void()> onTap, QWidget *parent = nullptr) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    // The button lies over the card outside its layout, so it is raised above the other parts here
    // and given its place in resizeEvent().
    void setCornerButton(QToolButton *button)
    {
        m_corner = button;
        m_corner->raise();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to happen inside the card, so a press that is dragged off it before
        // letting go does not open anything. An empty callback is allowed and does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        // The card is still used after m_onTap has run, so the callback must not delete it on the
        // spot.
        QFrame::mouseReleaseEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // The top left corner, whatever the reading direction.
        if (m_corner)
            m_corner->move(AppTheme::Space::xs, AppTheme::Space::xs);
    }

private:
    std::function<void()> m_onTap;
    QToolButton *m_corner = nullptr;
};

} // namespace

// Without a given provider the tab looks for one in its AppScope, see auth().
EmployeeChildrenTab::EmployeeChildrenTab(QWidget *parent) : EmployeeChildrenTab(nullptr, parent) { }

EmployeeChildrenTab::EmployeeChildrenTab(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"ChildrenTab"_s);
    ScreenA11y::body(this, u"מסך ראשי עובד — ילדים"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QVBoxLayout *topColumn = page_parts::tabHeader(outer, this, u"ChildrenTabHeader"_s, u"ילדי הכיתה"_s);
    QWidget *top = topColumn->parentWidget();
    // Starts with no children; renderBody() hands it the list. A tap on a child there opens the
    // same details sheet as a card does.
    m_allergies = new DaycareAllergiesSummaryCard(
        {}, [this](const Child &child) { showChildDetails(child); }, top);
    topColumn->addWidget(m_allergies);
    m_search = new QLineEdit(top);
    m_search->setObjectName(u"ChildrenSearch"_s);
    m_search->setPlaceholderText(u"חיפוש ילד..."_s);
    m_search->setAccessibleName(u"חיפוש ילד..."_s);
    m_search->addAction(appIcon(u"search"_s, QColor::fromRgb(AppTheme::kMuted)), QLineEdit::LeadingPosition);
    // Each change of the text redraws from m_children alone.
    connect(m_search, &QLineEdit::textChanged, this, [this] { renderBody(); });
    topColumn->addWidget(m_search);
    m_chipScroll = new QScrollArea(top);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *chipRow = new QWidget;
    m_chips = new QHBoxLayout(chipRow);
    m_chips->setContentsMargins(0, 0, 0, AppTheme::Space::xs);
    m_chips->setSpacing(AppTheme::Space::s);
    m_chipScroll->setWidget(chipRow);
    // Stays hidden until renderChips() has classes to show, so no empty strip takes up room in the
    // header.
    m_chipScroll->hide();
    topColumn->addWidget(m_chipScroll);

    m_body = new QStackedWidget(this);
    // Loading, empty, list: the same order as ChildrenTabPage. The last call also gives back the
    // layout that renderBody() fills.
    m_body->addWidget(page_parts::loadingView(u"טוען ילדים"_s));
    m_body->addWidget(page_parts::emptyView(u"people"_s, u"לא נמצאו ילדים"_s));
    m_body->addWidget(page_parts::scrollingList(u"ChildrenList"_s, kChildrenListWidth, &m_list));
    outer->addWidget(m_body, 1);

    // The children again, for the same class.
    page_parts::onRefreshKey(this, [this] { loadChildren(); });

    renderBody();
    // Waits for the event loop, so the constructor has returned and the tab can have been put in
    // its place, where auth() can find the scope above it. With `this` as context the call is
    // dropped if the tab is destroyed first.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

EmployeeChildrenTab::~EmployeeChildrenTab() = default;

// A provider given to the constructor wins; otherwise the scope is asked anew on each call, so
// nothing goes stale when the tab moves. The result may be null, and the loads test for that.
AuthProvider *EmployeeChildrenTab::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// The row ends in a stretch, which is an item without a widget, so such items are skipped. The
// chip for all classes is included and comes first.
QList<QWidget *> EmployeeChildrenTab::classChips() const
{
    QList<QWidget *> chips;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (QWidget *chip = m_chips->itemAt(i)->widget())
            chips.append(chip);
    }
    return chips;
}

QList<QWidget *> EmployeeChildrenTab::childCards() const
{
    QList<QWidget *> cards;
    for (QWidget *card : m_body->findChildren<QWidget *>(u"ChildCard"_s)) {
        // isVisibleTo asks whether the card would show if m_body did. That leaves out cards on a
        // page that is not the current one, yet works before the window itself is on screen.
        if (card->isVisibleTo(m_body))
            cards.append(card);
    }
    return cards;
}

// Looks only at direct items of the list; the grids between the headings fail the cast or the name
// test. The result is empty while a single class is chosen, since renderBody() then adds no
// headings.
QStringList EmployeeChildrenTab::groupHeadings() const
{
    QStringList headings;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_list->itemAt(i)->widget());
            label && label->objectName() == u"ChildrenGroupHeading"_s)
            headings.append(label->text());
    }
    return headings;
}

// Run once, from the constructor's timer. Without a provider or a token it returns before anything
// is requested or redrawn.
QCoro::Task<> EmployeeChildrenTab::loadData()
{
    QPointer<EmployeeChildrenTab> self(this);
    AuthProvider *a = auth();
    if (!a || !a->token())
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<DaycareClass> classes = co_await api->getClasses(*a->token());
        // The tab may be destroyed while the request runs, so `self` is tested after the wait and
        // before any member is written, in the failure branch as well.
        if (!self)
            co_return;
        m_classes = std::move(classes);
    } catch (...) {
        if (!self)
            co_return;
        // Without classes the children are not fetched either.
        m_loading = false;
        renderChips();
        renderBody();
        co_return;
    }
    // The chips are drawn before the children arrive, so a class can already be picked during that
    // wait.
    renderChips();
    co_await loadChildren();
}

// Serves the first load, the refresh key and a change of class. The chosen class and the search
// text are left alone, so a refresh keeps the user's place.
QCoro::Task<> EmployeeChildrenTab::loadChildren()
{
    QPointer<EmployeeChildrenTab> self(this);
    AuthProvider *a = auth();
    if (!a || !a->token())
        co_return;
    m_loading = true;
    renderBody();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // An empty m_selectedClass stands for all classes and is passed on as it is.
        const QList<QJsonObject> rows = co_await api->getChildren(*a->token(), m_selectedClass);
        if (!self)
            co_return;
        // The rows are turned into a local list first. If one of them throws, m_children still
        // holds its former contents, not half of the new ones.
        QList<Child> children;
        children.reserve(rows.size());
        for (const QJsonObject &row : rows)
            children.append(Child::fromJson(row));
        m_children = std::move(children);
    } catch (...) {
        if (!self)
            co_return;
    }
    // Reached after success and after failure, so the loading page does not stay up when the
    // request fails.
    m_loading = false;
    renderBody();
}

// The chips are redrawn at once to move the highlight, without waiting for the children of the new
// class.
void EmployeeChildrenTab::selectClass(std::optional<qint64> classId)
{
    m_selectedClass = classId;
    renderChips();
    loadChildren();
}

void EmployeeChildrenTab::renderChips()
{
    page_parts::clearLayout(m_chips);
    // The old chips are already gone here; with no classes the whole strip is hidden and nothing
    // is built.
    m_chipScroll->setVisible(!m_classes.isEmpty());
    if (m_classes.isEmpty())
        return;
    auto *all = new FilterChip(staff_children::allClassesChipLabel(m_classes), !m_selectedClass,
                               [this] { selectClass(std::nullopt); });
    all->setObjectName(u"ClassChipAll"_s);
    m_chips->addWidget(all);
    for (const DaycareClass &cls : std::as_const(m_classes)) {
        // Copied out so that the callback holds the number itself; a reference to the loop's class
        // would not last until the tap.
        const qint64 id = cls.id;
        // Comparing the optional with an id gives false when it is empty, so with all classes
        // chosen only the first chip is lit.
        auto *chip =
            new FilterChip(staff_children::classChipLabel(cls), m_selectedClass == id, [this, id] { selectClass(id); });
        chip->setObjectName(u"ClassChip"_s);
        m_chips->addWidget(chip);
    }
    m_chips->addStretch();
    // The strip takes its height from the tallest chip: with chips of 30 and 34 it is 34 plus the
    // extra space.
    int chipHeight = 0;
    for (QWidget *chip : classChips())
        chipHeight = std::max(chipHeight, chip->sizeHint().height());
    // Room for the chips and the scroll bar under them.
    m_chipScroll->setFixedHeight(chipHeight + AppTheme::Space::xl);
}

// Draws the search result from the members, for each change of text, class or loading state. The
// allergy summary gets the same filtered children as the grid, so the two agree.
void EmployeeChildrenTab::renderBody()
{
    const QList<Child> shown = staff_children::filterByName(m_children, m_search->text());
    m_allergies->setChildren(shown);
    // Cleared before the early returns, so no old cards remain behind the loading or the empty
    // page.
    page_parts::clearLayout(m_list);
    // Tested before the empty case: while the first request runs the list is empty too, and the
    // user would otherwise read that no children were found.
    if (m_loading) {
        m_body->setCurrentIndex(kChildrenLoadingPage);
        return;
    }
    // Covers a class without children as well as a search without a match.
    if (shown.isEmpty()) {
        m_body->setCurrentIndex(kChildrenEmptyPage);
        return;
    }
    const auto addGrid = [this](const QList<Child> &children) {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppTheme::Space::m);
        // Fills two columns row by row: child 0 goes to row 0, column 0, child 1 to row 0, column
        // 1, and child 4 to row 2, column 0. The top alignment lets a short card keep its height
        // beside one with notes.
        for (int i = 0; i < children.size(); ++i)
            layout->addWidget(childCard(children.at(i)), i / 2, i % 2, Qt::AlignTop);
        // Equal stretch keeps both columns at half the width, also when a single child leaves the
        // second one empty.
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 1);
        m_list->addWidget(grid);
        // A layout shows a widget added to a visible parent only later, through the event loop.
        // Showing it here makes the cards count as visible for childCards() at once.
        grid->show();
    };
    // For one class the heading would only repeat the lit chip, so the children come in a single
    // grid; for all classes each group gets its heading and a grid of its own.
    if (m_selectedClass) {
        addGrid(shown);
    } else {
        for (const auto &[name, children] : staff_children::groupByClass(shown)) {
            auto *heading = new QLabel(name);
            heading->setObjectName(u"ChildrenGroupHeading"_s);
            AppTheme::setStyle(heading, u"color: @main; font-weight: bold; font-size: @fs(16);"_s);
            m_list->addWidget(heading);
            heading->show();
            addGrid(children);
        }
    }
    // Takes up the height left under a short list, so the cards stay at the top.
    m_list->addStretch();
    m_body->setCurrentIndex(kChildrenListPage);
}

// Builds one card. Its callbacks hold a copy of the child, so they stay valid when a reload
// replaces m_children.
QWidget *EmployeeChildrenTab::childCard(const Child &child)
{
    auto *card = new ChildCard([this, child] { showChildDetails(child); });
    card->setObjectName(u"ChildCard"_s);
    card->setAccessibleName(child.fullName());
    AppTheme::setStyle(card, u"#ChildCard { background: @surface; border: 1px solid @border; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::xs);

    auto *picture = new PhotoTile(child.profilePhotoUrl.value_or(QString()),
                                  staff_children::initials(child.firstName, child.lastName), card);
    picture->setObjectName(u"ChildCardPicture"_s);
    picture->setFixedHeight(88);
    QColor tint = QColor::fromRgb(AppTheme::kMain);
    tint.setAlphaF(0.15);
    picture->setColors(tint, QColor::fromRgb(AppTheme::kMain));
    picture->setFallbackPixelSize(30);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(picture);

    auto *first = new ElidedLabel(child.firstName, 1, card);
    first->setObjectName(u"ChildCardFirstName"_s);
    first->setAlignment(Qt::AlignHCenter);
    AppTheme::setStyle(first, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    column->addWidget(first);
    auto *last = new ElidedLabel(child.lastName, 1, card);
    last->setAlignment(Qt::AlignHCenter);
    AppTheme::setStyle(last, u"color: @secondaryText; font-size: @fs(13);"_s);
    column->addWidget(last);

    if (const std::optional<QString> notice = child.allergiesNoticeForCaregivers())
        column->addWidget(noteBox(u"ChildCardAllergy"_s, u"background: @allergySurface; color: @allergyText;"_s,
                                  u"אלרגיה"_s, *notice, 4));
    // Missing, empty and blank texts all mean no note, here and for the sickness below. The test
    // also guarantees that the optional can be dereferenced.
    if (!child.vacationUntil.value_or(QString()).trimmed().isEmpty())
        column->addWidget(noteBox(u"ChildCardVacation"_s, u"background: @vacationSurface; color: @vacationText;"_s,
                                  QString(), u"חופשה עד "_s + *child.vacationUntil, 2));
    if (!child.sickUntil.value_or(QString()).trimmed().isEmpty())
        column->addWidget(noteBox(u"ChildCardSick"_s, u"background: @sickSurface; color: @sickText;"_s, QString(),
                                  u"מחלה עד "_s + *child.sickUntil, 2));

    auto *classLabel = new ElidedLabel(child.className.value_or(staff_children::kNoClass.toString()), 1, card);
    classLabel->setObjectName(u"ChildCardClass"_s);
    classLabel->setAlignment(Qt::AlignHCenter);
    classLabel->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xxs, AppTheme::Space::s, AppTheme::Space::xxs);
    AppTheme::setStyle(classLabel, u"background: @divider; color: @main; border-radius: 8px; font-size: @fs(12);"_s);
    column->addWidget(classLabel);
    column->addStretch();
    // Lets presses on the picture, the texts and the notes fall through to the card, so the whole
    // surface acts as one button. findChildren goes through all levels, which reaches the labels
    // inside the note boxes.
    for (QWidget *part : card->findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Made after the loop above on purpose: were it already a child of the card by then, it would
    // be set to ignore the mouse too and could not be pressed.
    auto *quickLog = new QToolButton(card);
    quickLog->setObjectName(u"ChildQuickLogButton"_s);
    quickLog->setToolTip(u"לוג יומי"_s);
    quickLog->setAccessibleName(u"לוג יומי — "_s + child.firstName);
    quickLog->setIcon(appIcon(u"note_add"_s, QColor::fromRgb(AppTheme::kMain)));
    quickLog->setIconSize(QSize(18, 18));
    quickLog->setFixedSize(32, 32);
    quickLog->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(quickLog,
                       u"QToolButton { background: @surface; border: 1px solid @border; border-radius: 16px; }"_s);
    // The button takes the mouse events itself, so pressing it opens the quick log without also
    // running the card's tap.
    connect(quickLog, &QToolButton::clicked, this, [this, child] { showQuickLog(child); });
    card->setCornerButton(quickLog);
    return card;
}

// The sheet's task is not awaited, as nothing here depends on its end. The child is passed by
// value, so the reference need not last beyond this call.
void EmployeeChildrenTab::showChildDetails(const Child &child)
{
    ChildDetailsSheet::show(this, child, auth());
}

// The quick log receives only the child's id and first name, with the provider that is current at
// the time of the tap.
void EmployeeChildrenTab::showQuickLog(const Child &child)
{
    CaregiverQuickLogSheet::show(this, child.id, child.firstName, auth());
}

} // namespace nuvela
