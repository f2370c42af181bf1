/*
 * Shows the owner's staff as a searchable list of cards and runs the actions chosen on them. The
 * constructor has the base class build the frame, puts a row of employment chips above the search
 * field and does the first rebuild. After that, input travels in a loop: a chip asks the owner's
 * provider to load with another filter, search and segment changes go into the shared people
 * state, and the change signals of both lead back to rebuild(), which redraws chips and cards from
 * what those two hold. Actions that wait for a dialog or a page check that the tab still exists
 * before going on.
 */
#include "screens/owner/people/owner_employees_tab.h"

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_people_dialogs.h"
#include "screens/owner/people/owner_people_state.h"
#include "screens/owner/staff/owner_employee_journal_tab.h"
#include "services/owner/owner_people_rules.h"
#include "theme/theme.h"
#include "widgets/base/deferred_rebuild.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/on_demand_rows.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Built once and shared by the cards. Each value must match a string compared in
// handleEmployeeAction(), since an unmatched one does nothing there. The trailing true marks the
// entry as dangerous, which makes menuButton() give it the delete icon.
const QList<OwnerPeopleTab::MenuItem> &employeeMenu()
{
    static const QList<OwnerPeopleTab::MenuItem> items{
        {u"edit"_s, u"עריכה"_s},        {u"view"_s, u"צפייה בפרטים"_s},  {u"documents"_s, u"מסמכים"_s},
        {u"attendance"_s, u"נוכחות"_s}, {u"delete"_s, u"מחיקה"_s, true},
    };
    return items;
}

QLabel *tag(const QString &text, const QString &name, const QString &colorToken, QWidget *parent)
{
    const QColor color = owner_people_ui::tokenColor(colorToken);
    QLabel *label = owner_people_ui::chip(text, color, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

OwnerEmployeesTab::OwnerEmployeesTab(OwnerHomeScreen *home, QWidget *parent) : OwnerPeopleTab(home, parent)
{
    setObjectName(u"OwnerEmployeesTab"_s);
    // This has to come first: listPage(), listColumn(), m_list and m_rows used below and in
    // rebuild() are only set up by buildFrame(). The empty third entry leaves both segments
    // without icons.
    buildFrame({u"Employees"_s,
                {u"רשימת עובדים"_s, u"יומן עובד"_s},
                {},
                u"חיפוש עובדים..."_s,
                u"EmployeeFormScreen"_s,
                u"הוספת עובד"_s},
               new OwnerEmployeeJournalTab(home ? home->owner() : nullptr));
    QWidget *listPage = this->listPage();

    auto *chipScroll = new QScrollArea(listPage);
    chipScroll->setObjectName(u"EmploymentChips"_s);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *chipHost = new QWidget(chipScroll);
    auto *chipRow = new QHBoxLayout(chipHost);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(AppTheme::Space::s);
    // The chips are appended in the order of employmentChips(), and rebuild() relies on that by
    // pairing both lists by index.
    for (const owner_people::EmploymentChip &spec : owner_people::employmentChips()) {
        auto *chip = new QPushButton(chipHost);
        chip->setObjectName(u"EmploymentChip_"_s + spec.key);
        chip->setProperty("statusKey", spec.key);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @border;"
                           " border-radius: 14px; padding: 5px 12px; font-size: @fs(13); }"
                           " QPushButton:checked { background: @offlineTint; border: 1px solid @main;"
                           " font-weight: 600; }"_s);
        // The key is copied for the lambda, because spec refers to an entry of the list being
        // looped over and must not be used after the loop.
        const QString key = spec.key;
        // A click toggles the checkable button by itself, but that state is provisional: rebuild()
        // sets each chip's check mark again from the provider's filter.
        connect(chip, &QPushButton::clicked, this, [this, key] {
            if (m_home && m_home->owner())
                m_home->owner()->loadEmployees(key);
        });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch();
    chipScroll->setWidget(chipHost);
    // Measured after the chips are in the row, so that the scroll area stays one row high instead
    // of taking space from the list.
    chipScroll->setFixedHeight(chipHost->sizeHint().height() + 12);
    // Index 0 places the chips above the search row that buildFrame() has already added.
    listColumn()->insertWidget(0, chipScroll);
    // Called directly so the tab has content before any change signal arrives. It needs the chips
    // in place, as their texts are set there.
    rebuild();
}

void OwnerEmployeesTab::setSegment(int segment)
{
    // No check of m_home here, because the segment buttons call this only when it is set. The
    // state signals only a real change, so clicking the current segment stores nothing and
    // schedules no rebuild.
    m_home->people()->setEmployeesTabSegment(segment);
}

void OwnerEmployeesTab::setSearch(const QString &text)
{
    // Reached from the search field only while m_home is set. The rebuild this triggers finds the
    // field already holding the same text, so typing is not disturbed.
    m_home->people()->setEmployeesSearch(text);
}

// Every reload here keeps the stored employment filter.
QCoro::Task<> OwnerEmployeesTab::reload()
{
    if (m_home && m_home->owner())
        co_await m_home->owner()->loadEmployees();
}

QPushButton *OwnerEmployeesTab::chip(const QString &key) const
{
    // Matches the statusKey property, not the visible text, which rebuild() rewrites with the
    // counts. An unknown key gives nullptr.
    for (QPushButton *chip : m_chips)
        if (chip->property("statusKey").toString() == key)
            return chip;
    return nullptr;
}

// Redraws the whole tab from the provider and the people state; the cards keep no state of their
// own between rebuilds.
void OwnerEmployeesTab::rebuild()
{
    // Stands before the early return so that the helper is told about every run, even one without
    // a home.
    m_rebuilds->done();
    if (!m_home)
        return;
    ++m_rebuildCount;
    OwnerProvider *owner = m_home->owner();
    const OwnerPeopleState *state = m_home->people();
    const QList<Employee> all = owner ? owner->employees() : QList<Employee>();
    // The loading view shows only while there is nothing to display yet; a reload with staff
    // already present keeps the list visible. Any stored segment other than 1 falls back to the
    // list, segment 0.
    showFrame(owner && owner->isLoading() && all.isEmpty(), state->employeesTabSegment() == 1 ? 1 : 0,
              state->employeesSearch());
    const QMap<QString, qint64> counts = owner ? owner->employmentStatusCounts() : QMap<QString, qint64>();
    // Without a provider the counts are empty and the filter falls back to "active", so the chip
    // row still has a defined state.
    const QString filter = owner ? owner->employmentStatusFilter() : u"active"_s;
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips.at(i)->setText(owner_people::employmentChipText(owner_people::employmentChips().at(i), counts));
        m_chips.at(i)->setChecked(m_chips.at(i)->property("statusKey").toString() == filter);
    }

    // The old cards and any stretch must go first, or the new content would be appended after
    // them.
    page_parts::clearLayout(m_list);
    QWidget *host = m_list->parentWidget();
    // Only the search is applied here; the employment filter is handed to the provider when it
    // loads. Testing the unfiltered list first separates "no staff" from "no match for the
    // search".
    const QList<Employee> shown = owner_people::filterEmployees(all, state->employeesSearch());
    if (all.isEmpty()) {
        QWidget *empty = page_parts::emptyView(u"people"_s, u"אין עובדים"_s);
        empty->setParent(host);
        m_list->addWidget(empty);
    } else if (shown.isEmpty()) {
        m_list->addWidget(owner_people_ui::emptyText(u"אין תוצאות לחיפוש"_s, host));
    } else {
        // The builder holds its own copy of the filtered list, so the indexes it receives keep
        // matching even if the provider's list changes later.
        m_rows->fill(int(shown.size()),
                     [this, shown](int index, QWidget *parent) { return cardFor(shown.at(index), parent); });
        // Leaves before the stretch below, which is only for pushing the two empty messages to the
        // top.
        return;
    }
    m_list->addStretch();
}

// Builds one card: avatar, text lines and action menu. The callbacks hold a copy of the employee,
// so they act on the data as it was when the card was built.
QWidget *OwnerEmployeesTab::cardFor(const Employee &employee, QWidget *parent)
{
    const QPointer<OwnerEmployeesTab> self(this);
    QWidget *card = tapCard(
        [self, employee] {
            // The returned task is not awaited: the action runs on by itself, and the tap handler
            // returns at its first suspension.
            if (self)
                self->handleEmployeeAction(u"view"_s, employee);
        },
        parent);
    card->setProperty("employeeId", employee.id);
    const QString role = employee.role.value_or(QString());
    // A missing role is passed on as an empty string. The tint computed from this colour moves
    // each channel towards white: a channel of 0.2 becomes 1 - 0.15 * 0.8 = 0.88, and one of 1
    // stays 1. The tint and the full colour both go to the avatar.
    const QColor roleColor = owner_people_ui::tokenColor(owner_people::roleColorToken(role));
    // A light tint of the role colour: the colour at 15 % over white.
    const QColor tint =
        QColor::fromRgbF(float(1 - 0.15 * (1 - roleColor.redF())), float(1 - 0.15 * (1 - roleColor.greenF())),
                         float(1 - 0.15 * (1 - roleColor.blueF())));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(
        new PersonAvatar(employee.fullName(), employee.profilePhotoUrl.value_or(QString()), 22, card, tint, roleColor),
        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppTheme::Space::s);
    auto *name = new QLabel(employee.fullName(), card);
    name->setObjectName(u"EmployeeName"_s);
    AppTheme::setStyle(name, u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    titleRow->addWidget(name);
    if (employee.isAllergic)
        titleRow->addWidget(tag(u"אלרגי"_s, u"EmployeeAllergicTag"_s, u"error"_s, card));
    // Unlike the allergy tag, this one is present on each card; only its text and colour follow
    // today's status.
    titleRow->addWidget(tag(owner_people::todayAttendanceLabel(employee.todayStatus), u"EmployeeTodayTag"_s,
                            employee.isAtWorkToday() ? u"dashGreen"_s : u"muted"_s, card));
    titleRow->addStretch();
    texts->addLayout(titleRow);
    // Adds a wrapped label below the previous ones, so the order of the calls is the order on the
    // card. It returns the label for callers that adjust it further, as the allergy line does.
    const auto line = [&](const QString &text, const QString &objectName, const QString &style) {
        auto *label = new QLabel(text, card);
        label->setObjectName(objectName);
        label->setWordWrap(true);
        AppTheme::setStyle(label, style);
        texts->addWidget(label);
        return label;
    };
    line(owner_people::roleLabel(role), u"EmployeeRoleLine"_s, u"color: @text; font-size: @fs(13);"_s);
    const QString phone = employee.phone.value_or(QString());
    if (!phone.isEmpty())
        line(phone, u"EmployeePhoneLine"_s, u"color: @secondaryText; font-size: @fs(13);"_s);
    // Only a status that differs from "active" is worth a line; an empty one is treated as unknown
    // and left out.
    if (!employee.employmentStatus.isEmpty() && employee.employmentStatus != u"active")
        line(u"סטטוס העסקה: "_s + owner_people::employmentStatusLabel(employee.employmentStatus),
             u"EmployeeEmploymentLine"_s, u"color: @dashOrange; font-size: @fs(13);"_s);
    // The clock-in decides whether there is a line at all: a blank one hides the clock-out too.
    // With 08:00 and 16:00 the text is "כניסה 08:00 · יציאה 16:00", and without a clock-out it
    // ends after 08:00.
    const QString in = employee.clockIn.value_or(QString()).trimmed();
    if (!in.isEmpty()) {
        QString text = u"כניסה "_s + in;
        const QString out = employee.clockOut.value_or(QString());
        if (!out.isEmpty())
            text += u" · יציאה "_s + out;
        line(text, u"EmployeeClockLine"_s, u"color: @secondaryText; font-size: @fs(13);"_s);
    }
    if (const std::optional<QString> notice = employee.allergiesNoticeForCaregivers()) {
        QLabel *allergy = line(u"אלרגיה (עובד/ת): "_s + *notice, u"EmployeeAllergyLine"_s,
                               u"color: @dashDeepOrange; font-size: @fs(13); font-weight: bold;"_s);
        // Limits a long notice to about two lines so that it cannot stretch the card: with a line
        // spacing of 18 the limit is 2 * 18 + 4 = 40.
        allergy->setMaximumHeight(2 * allergy->fontMetrics().lineSpacing() + 4);
    }
    // The stretch gives the texts the spare width and keeps the menu button at the far edge.
    row->addLayout(texts, 1);

    row->addWidget(menuButton(u"Employee"_s, employeeMenu(), card,
                              [self, employee](const QString &value) {
                                  if (self)
                                      self->handleEmployeeAction(value, employee);
                              }),
                   0, Qt::AlignTop);
    return card;
}

// The arguments are taken by value because the coroutine can outlive the caller's objects while it
// is suspended. Editing and viewing reload the list if the page returns true; documents and
// attendance only open their page.
QCoro::Task<> OwnerEmployeesTab::handleEmployeeAction(QString action, Employee employee)
{
    const QPointer<OwnerEmployeesTab> self(this);
    const QVariantMap id{{u"id"_s, employee.id}};
    if (action == u"edit") {
        co_await openAndReload(u"EmployeeFormScreen"_s, u"עריכת עובד"_s, id);
    } else if (action == u"view") {
        co_await openAndReload(u"EmployeeDetailScreen"_s, u"פרטי עובד"_s, id);
    } else if (action == u"documents") {
        if (m_home)
            m_home->openPage(u"EmployeeDocumentsScreen"_s, u"מסמכים"_s, id);
    } else if (action == u"attendance") {
        if (m_home)
            m_home->openPage(u"EmployeeAttendanceScreen"_s, u"נוכחות"_s, id);
    } else if (action == u"delete") {
        const bool confirmed = co_await owner_people_dialogs::confirmDeletion(this, u"עובד"_s);
        // The tab may have been destroyed while the dialogs were open, so self is tested before
        // the member m_home is read.
        if (!self || !confirmed || !m_home || !m_home->owner())
            co_return;
        // There is no reload() here; the list is redrawn when the provider signals a change.
        // Nothing of the tab is used after this wait.
        co_await m_home->owner()->deleteEmployee(employee.id);
    }
}

} // namespace nuvela
