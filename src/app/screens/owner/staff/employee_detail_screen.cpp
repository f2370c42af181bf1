/*
 * Shows one employee's record as a page: a header with photo, role and status, an allergy notice
 * when there is one, and titled cards of label and value rows. The first show starts loadEmployee,
 * which stores the record or an error text and calls render; render sets the title and buttons and
 * swaps in a fresh body from buildBody. Editing, deactivating and loading are coroutines that can
 * outlive the page, so each holds a QPointer to it and tests that after waiting, before touching
 * members. A saved edit loads the record again, while an accepted deactivation closes the page.
 */
#include "screens/owner/staff/employee_detail_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "screens/owner/staff/employee_documents_screen.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "screens/owner/work_hours/employee_attendance_screen.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_records_rules.h"
#include "theme/theme.h"
#include "utils/log_categories.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace sr = staff_records;

namespace {

using Table = QList<std::pair<QString, QString>>;

// Keys are the values stored in the record, the second column is what the page shows. Two keys,
// caregiver and educator, share one label on purpose of display, so a label cannot be turned back
// into a key. The header and the employment card both read this table.
const Table kRoleLabel{{u"manager"_s, u"מנהל/ת"_s},
                       {u"teacher"_s, u"גננת"_s},
                       {u"assistant"_s, u"סייעת"_s},
                       {u"caregiver"_s, u"מטפל/ת / מחנך/ת"_s},
                       {u"educator"_s, u"מטפל/ת / מחנך/ת"_s},
                       {u"cook"_s, u"טבח/ית"_s},
                       {u"driver"_s, u"נהג/ת"_s},
                       {u"cleaner"_s, u"עובד/ת ניקיון"_s},
                       {u"guard"_s, u"מאבטח/ת"_s},
                       {u"other"_s, u"אחר"_s}};
const Table kEmploymentLabel{{u"full_time"_s, u"משרה מלאה"_s},
                             {u"part_time"_s, u"משרה חלקית"_s},
                             {u"contractor"_s, u"קבלן"_s},
                             {u"volunteer"_s, u"מתנדב/ת"_s}};
const Table kSectorLabel{{u"private"_s, u"פרטי"_s}, {u"public"_s, u"ציבורי"_s}, {u"semi_public"_s, u"חצי ציבורי"_s}};
const Table kSalaryTypeLabel{{u"hourly"_s, u"שעתי"_s}, {u"monthly"_s, u"חודשי"_s}, {u"global"_s, u"גלובלי"_s}};
const Table kPensionLabel{{u"immediate"_s, u"מיידית"_s},
                          {u"after_6_months"_s, u"אחרי 6 חודשים"_s},
                          {u"after_year"_s, u"אחרי שנה"_s},
                          {u"none"_s, u"ללא"_s}};
const Table kGenderLabel{{u"male"_s, u"זכר"_s}, {u"female"_s, u"נקבה"_s}};
// Runs from Sunday to Friday; there is no entry for Saturday. The daily hours card lists the same
// six days.
const Table kDayLabel{{u"sunday"_s, u"ראשון"_s},    {u"monday"_s, u"שני"_s},     {u"tuesday"_s, u"שלישי"_s},
                      {u"wednesday"_s, u"רביעי"_s}, {u"thursday"_s, u"חמישי"_s}, {u"friday"_s, u"שישי"_s}};
// The key "none" is also tested by name in buildBody, where it counts as having no travel
// arrangement. Renaming it here alone would break that match.
const Table kTravelModeLabel{{u"none"_s, u"ללא"_s},
                             {u"auto_daily"_s, u"יומי אוטומטי (לפי מרחק)"_s},
                             {u"monthly_pass"_s, u"מנוי חודשי"_s},
                             {u"fixed_monthly"_s, u"סכום חודשי קבוע"_s}};
const Table kPassTypeLabel{{u"zonal"_s, u"אזורי"_s}, {u"national"_s, u"ארצי"_s}, {u"eilat"_s, u"אילת"_s}};
const Table kBonusTypeLabel{{u"gross"_s, u"ברוטו"_s}, {u"net"_s, u"נטו"_s}};
const Table kBreakLabel{{u"no_deduct"_s, u"ללא ניכוי"_s}, {u"auto"_s, u"ניכוי 30 דק׳"_s}};

using EmployeeInfoRow = std::pair<QString, std::optional<QString>>;

// Returns the value unchanged, so that plain text rows read like the converted ones in the row
// lists. Null and blank values are left for infoSection to drop.
std::optional<QString> text(const std::optional<QString> &value)
{
    return value;
}

// Null stays null, so the row disappears, but a stored 0 becomes "0" and is shown.
std::optional<QString> number(const std::optional<qint64> &value)
{
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

// Gives text for both answers, so a row built with it is shown even when the answer is no.
QString yesNo(bool yes)
{
    return yes ? u"כן"_s : u"לא"_s;
}

// Adds the unit only to a value that exists: 80 with "%" gives "80%", while null stays null.
// Appending to an empty text instead would leave a row holding a lone unit, which infoSection
// would not see as blank.
std::optional<QString> withSuffix(const std::optional<QString> &value, const QString &suffix)
{
    return value ? std::optional<QString>(*value + suffix) : std::nullopt;
}

// The 'g' format with 15 significant digits drops trailing zeros and hides binary rounding noise:
// 6.5 gives "6.5", 7.0 gives "7", and 0.1 + 0.2 gives "0.3".
std::optional<QString> decimalText(const std::optional<double> &value)
{
    return value ? std::optional<QString>(QString::number(*value, 'g', 15)) : std::nullopt;
}

// Builds one card with a row for each value that is neither null nor blank. The card is returned
// even when no row survives, so a caller that wants no empty card must test for content first. It
// has no parent yet; buildBody hands it to the page by adding it to the layout.
QWidget *infoSection(const QString &icon, const QString &title, const QList<EmployeeInfoRow> &rows)
{
    // A mark of right-to-left text first, so that a title beginning with a
    // Latin word ("GPS …") still reads from the right.
    auto *card = new ExpansionCard(QChar(0x200F) + title);
    card->setObjectName(u"EmployeeSection"_s);
    card->titleLabel()->setObjectName(u"EmployeeSectionTitle"_s);
    Q_UNUSED(icon);
    for (const auto &[label, value] : rows) {
        // Trimming serves this test only; a value that passes is shown with its own spaces.
        if (!value || value->trimmed().isEmpty())
            continue;
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(label);
        name->setObjectName(u"EmployeeRowLabel"_s);
        AppTheme::setStyle(name, u"color: @secondaryText; font-size: @fs(13);"_s);
        auto *shown = new QLabel(*value);
        shown->setObjectName(u"EmployeeRowValue"_s);
        // Every value label shares one object name, so this property is what tells which row a
        // value belongs to.
        shown->setProperty("rowLabel", label);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // AlignAbsolute stops Qt from mirroring AlignLeft in a right-to-left layout. Without it
        // the values would move to the right, next to their labels, instead of lining up on the
        // left edge.
        shown->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
        AppTheme::setStyle(shown, u"color: @text; font-size: @fs(14);"_s);
        row->addWidget(name);
        row->addSpacing(AppTheme::Space::m);
        row->addWidget(shown, 1);
        // The row and its labels were made without a parent; joining the card's layout gives them
        // their owner.
        card->body()->addLayout(row);
    }
    return card;
}

} // namespace

// Builds the frame that stays for the life of the page: bar, menu and the stack of states. No
// request is made here; that waits for the first show. The closing render call brings the title
// and buttons in line with a page that has no record yet.
EmployeeDetailScreen::EmployeeDetailScreen(qint64 employeeId, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_id(employeeId),
      m_owner(owner)
{
    setObjectName(u"EmployeeDetailScreen"_s);
    auto *column = page_parts::pageColumn(this, u"פרטי עובד"_s);
    m_bar = owner_card::appBar(u"פרטי עובד"_s, this);
    m_edit = owner_card::editButton(m_bar, u"EmployeeDetailEdit"_s);
    // The returned task is dropped, which does not cancel it: a QCoro task starts at once and runs
    // on by itself. The same holds for the menu items and the loads started below.
    connect(m_edit, &QToolButton::clicked, this, [this] { openEdit(); });
    m_menu = owner_card::menuButton(m_bar, u"EmployeeDetailMenu"_s, u"עוד"_s);
    auto *menu = new QMenu(m_menu);
    // The first text of each pair is both the item's object name and the word handleMenuAction
    // compares, so the two places must change together. The lambda keeps its own copy because the
    // list is gone by the time an item is triggered.
    for (const auto &[action, label] : {std::pair{u"documents"_s, u"מסמכים"_s}, std::pair{u"attendance"_s, u"נוכחות"_s},
                                        std::pair{u"deactivate"_s, u"השבת עובד"_s}}) {
        QAction *item = menu->addAction(label);
        item->setObjectName(action);
        connect(item, &QAction::triggered, this, [this, action = action] { handleMenuAction(action); });
    }
    m_menu->setMenu(menu);
    m_bar->addAction(m_edit);
    m_bar->addAction(m_menu);
    column->addWidget(m_bar);

    m_stack = new QStackedWidget(this);
    // The order of adding fixes the page numbers: 0 is loading, 1 is the error, 2 is the scroll
    // area. The render method selects the last one by number, so a page inserted before it would
    // show the wrong view.
    m_stack->addWidget(page_parts::loadingView(u"טוען פרטי עובד"_s));
    m_errorLabel = owner_card::errorLabel(u"EmployeeDetailError"_s, {}, u" padding: 24px;"_s);
    m_stack->addWidget(m_errorLabel);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"EmployeeDetailList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);
    // Ignored while a load is running, so that the key cannot start a second request over the
    // first, and also while an error is set.
    page_parts::onRefreshKey(this, [this] {
        if (!m_loading && !m_error)
            loadEmployee();
    });
    render();
}

void EmployeeDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // std::exchange returns the old flag and sets it, so only the first show loads; coming back
    // from another page does not. The zero timer lets the show event finish before the load
    // begins, and the timer is dropped if the page is destroyed first.
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { loadEmployee(); });
}

// The fallback wins when set, which loadEmployee does only if the record's own photo is blank. The
// result is an empty string before the first load or when neither source has a photo.
QString EmployeeDetailScreen::avatarPhoto() const
{
    if (m_fallbackPhoto)
        return *m_fallbackPhoto;
    return m_employee ? m_employee->profilePhotoUrl.value_or(QString()) : QString();
}

// Sets the loading state and draws it, waits for the backend, then stores either an error or the
// record and draws again. The loadEnded signal comes after that last render on both paths, so a
// listener sees the finished page. If the page was destroyed during the wait, no signal is sent.
QCoro::Task<> EmployeeDetailScreen::loadEmployee()
{
    const QPointer<EmployeeDetailScreen> self(this);
    m_loading = true;
    m_error.reset();
    render();
    OwnerProvider::Reply reply;
    if (m_owner)
        reply = co_await m_owner->getEmployee(m_id);
    if (!self)
        co_return;
    // An absent key reads as an undefined value and is not an object, so a missing or null
    // employee takes the same path as a failed request.
    if (!reply || !reply->value(u"employee"_s).isObject()) {
        // The provider's own message comes first, the general text only when it has none. A record
        // from an earlier load is not cleared, so after a failed reload the title and buttons
        // still belong to that record.
        m_error = (m_owner && m_owner->error()) ? *m_owner->error() : u"לא נמצא עובד"_s;
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    const Employee record = Employee::fromJson(reply->value(u"employee"_s).toObject());
    std::optional<QString> fallback;
    // A record without a photo borrows the one from the provider's employee list. The result
    // starts out null on each load, so a photo borrowed earlier is not kept once the record has
    // its own.
    if (record.profilePhotoUrl.value_or(QString()).trimmed().isEmpty()) {
        bool found = false;
        if (m_owner) {
            for (const Employee &known : m_owner->employees()) {
                if (known.id != record.id)
                    continue;
                // Set before the photo is looked at, which separates a person missing from the
                // list, who is logged, from one listed without a photo, who is not. The search
                // ends at the first matching id either way.
                found = true;
                if (const QString photo = known.profilePhotoUrl.value_or(QString()).trimmed(); !photo.isEmpty())
                    fallback = photo;
                break;
            }
        }
        if (!found)
            qCDebug(lcOwner).noquote()
                << u"[employeeDetail/photoFallback] firstWhere on cached employees list failed — "
                   u"using default avatar: no cached staff member "_s
                    + QString::number(record.id);
    }
    // The record and its fallback photo are stored together with no wait between them, so render
    // never pairs one record with another's photo.
    m_employee = record;
    m_fallbackPhoto = fallback;
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Redraws everything from m_loading, m_error and m_employee, so those must be set before the call.
// It can be called at any time after the constructor has made the bar and stack.
void EmployeeDetailScreen::render()
{
    const bool loaded = m_employee.has_value();
    const QString name = loaded ? m_employee->fullName() : QString();
    m_bar->titleLabel()->setText(loaded ? name : u"פרטי עובד"_s);
    // A record whose name is blank gets the general page name here, rather than a prefix with
    // nothing after it.
    ScreenA11y::body(m_stack, name.trimmed().isEmpty() ? u"פרטי עובד"_s : u"פרטי "_s + name);
    m_edit->setVisible(loaded);
    m_menu->setVisible(loaded);
    // When this reports that a loading or error state is on view, the old body stays untouched
    // behind it until a load succeeds.
    if (list_parts::showLoadOrError(m_stack, m_loading, m_error, m_errorLabel))
        return;
    // takeWidget passes ownership back, so the old body has to be deleted here. Leaving it to
    // setWidget would delete it on the spot, while deleteLater waits for the event loop in case
    // one of its widgets is still handling an event. Pointers into the body must not be kept
    // across a render.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(buildBody());
    m_stack->setCurrentIndex(2);
}

// Needs a record in m_employee, which is dereferenced without a test. The method never waits, so
// the reference below stays valid to the end. The returned page has no parent; the scroll area
// becomes its owner in render.
QWidget *EmployeeDetailScreen::buildBody()
{
    const Employee &e = *m_employee;
    auto *page = new QWidget;
    auto *list = new QVBoxLayout(page);
    list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    list->setSpacing(AppTheme::Space::m);

    // The header.
    QFrame *header = owner_card::outlinedCard(u"EmployeeDetailHeader"_s, 16, page);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    auto *avatar = new PersonAvatar(e.fullName(), avatarPhoto(), 32, header, QColor::fromRgb(AppTheme::kChipSelected),
                                    QColor::fromRgb(AppTheme::kMainDeep));
    avatar->setObjectName(u"EmployeeDetailAvatar"_s);
    headerRow->addWidget(avatar, 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout;
    auto *nameLabel = new QLabel(e.fullName(), header);
    nameLabel->setObjectName(u"EmployeeDetailName"_s);
    AppTheme::setStyle(nameLabel, u"color: @heading; font-weight: bold; font-size: @fs(20);"_s);
    headerText->addWidget(nameLabel);
    // A role that yields no label leaves this line empty in the header, whereas the role row in
    // the employment card is dropped.
    auto *roleLabel = new QLabel(sr::labelOf(kRoleLabel, e.role, false).value_or(QString()), header);
    roleLabel->setObjectName(u"EmployeeDetailRole"_s);
    AppTheme::setStyle(roleLabel, u"color: @secondaryText; font-size: @fs(14);"_s);
    headerText->addWidget(roleLabel);
    auto *chip = new QLabel(e.isActive() ? u"פעיל"_s : u"לא פעיל"_s, header);
    chip->setObjectName(u"EmployeeDetailStatus"_s);
    AppTheme::setStyle(chip,
                       e.isActive() ? u"background: @validTint; color: @statusGreen; border-radius: 10px; "
                                      u"padding: 2px 10px; font-size: @fs(12);"_s
                                    : u"background: @inactiveTint; color: @statusRed; border-radius: 10px; "
                                      u"padding: 2px 10px; font-size: @fs(12);"_s);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch();
    headerText->addLayout(chipRow);
    headerRow->addLayout(headerText, 1);
    list->addWidget(header);

    // The allergy notice.
    if (const std::optional<QString> allergies = e.allergiesNoticeForCaregivers()) {
        auto *box = new QFrame(page);
        box->setObjectName(u"EmployeeDetailAllergy"_s);
        // The frame rule names the object because QLabel is itself a QFrame: a plain QFrame
        // selector would draw the border around both text lines too.
        AppTheme::setStyle(box,
                           u"QFrame#EmployeeDetailAllergy { background: @allergySurface; border: 1px solid "
                           u"@allergyOutline; border-radius: 12px; } QLabel { color: @allergyText; }"_s);
        auto *boxColumn = new QVBoxLayout(box);
        auto *title = new QLabel(u"אלרגיה (עובד/ת) — לתשומת לב הצוות"_s, box);
        AppTheme::setStyle(title, u"font-weight: bold; font-size: @fs(14);"_s);
        auto *line = new QLabel(*allergies, box);
        line->setObjectName(u"EmployeeDetailAllergyText"_s);
        line->setWordWrap(true);
        boxColumn->addWidget(title);
        boxColumn->addWidget(line);
        list->addWidget(box);
    }

    // Null counts as no, as does any number other than 1. Travel eligibility below follows the
    // opposite rule for null, so this helper must not be used there.
    const auto is1 = [](const std::optional<qint64> &v) { return v && *v == 1; };
    list->addWidget(infoSection(u"person"_s, u"פרטים אישיים"_s,
                                {{u"ת.ז."_s, text(e.personalId)},
                                 {u"מספר עובד (מעסיק)"_s, text(e.externalEmployeeNumber)},
                                 {u"טלפון"_s, text(e.phone)},
                                 {u"טלפון משני"_s, text(e.phoneSecondary)},
                                 {u"אימייל"_s, text(e.email)},
                                 {u"מגדר"_s, sr::labelOf(kGenderLabel, e.gender, true)},
                                 {u"תאריך לידה"_s, text(e.dateOfBirth)},
                                 {u"כתובת מגורים"_s, sr::composedAddress(e)},
                                 {u"עיר"_s, text(e.city)}}));
    list->addWidget(infoSection(
        u"work"_s, u"העסקה"_s,
        {{u"תפקיד"_s, sr::labelOf(kRoleLabel, e.role, false)},
         {u"מנהל/ת"_s, yesNo(e.isManager == 1)},
         {u"תחילת עבודה"_s, text(e.startDate)},
         {u"סוג העסקה"_s, sr::labelOf(kEmploymentLabel, e.employmentType, false)},
         {u"מגזר"_s, sr::labelOf(kSectorLabel, e.sectorType, false)},
         {u"שעות שבועיות"_s, e.weeklyHours ? std::optional<QString>(sr::realText(*e.weeklyHours)) : std::nullopt},
         {u"אחוז משרה"_s, withSuffix(number(e.positionPercent), u"%"_s)},
         {u"יום חופש"_s, sr::labelOf(kDayLabel, e.dayOff, true)},
         {u"יום חופש גמיש"_s, yesNo(is1(e.flexibleDayOff))}}));
    // Travel eligibility defaults to yes: null and 1 both show as yes, 0 as no. The employer's
    // pension share is a decimal with its unit added, so 6.5 is shown as "6.5%".
    list->addWidget(
        infoSection(u"money"_s, u"שכר ופנסיה"_s,
                    {{u"סוג שכר"_s, sr::labelOf(kSalaryTypeLabel, e.salaryType, false)},
                     {u"סכום"_s, sr::wholeMoneyOrNull(e.salaryAmount)},
                     {u"תחילת פנסיה"_s, sr::labelOf(kPensionLabel, e.pensionStartType, false)},
                     {u"הפרשת מעסיק"_s, withSuffix(decimalText(e.pensionEmployerRate), u"%"_s)},
                     {u"זכאות נסיעות"_s, yesNo(!e.travelAllowanceEligible || *e.travelAllowanceEligible == 1)}}));
    const QString travelMode = e.travelCalcMode.value_or(QString());
    // The travel and extras card appears if any one of three things is set: a travel mode other
    // than "none", a fixed bonus above 0, or a break policy of the employee's own. With mode
    // "none", bonus 0 and no policy there is no card; a bonus of 200 alone brings it up. A
    // distance or pass cost by itself does not.
    const bool hasTravelOrBonus = (!travelMode.isEmpty() && travelMode != u"none")
        || e.fixedMonthlyBonusAmount.value_or(0) > 0 || !e.breakPolicyOverride.value_or(QString()).isEmpty();
    if (hasTravelOrBonus) {
        list->addWidget(
            infoSection(u"car"_s, u"נסיעות ותוספות קבועות"_s,
                        {{u"שיטת חישוב נסיעות"_s, sr::labelOf(kTravelModeLabel, e.travelCalcMode, true)},
                         {u"מרחק מהמעון"_s, withSuffix(number(e.travelDistanceMeters), u" מ׳"_s)},
                         {u"עלות יומית"_s, sr::moneyOrNull(e.travelDailyRoundTripCost)},
                         {u"סוג מנוי חודשי"_s, sr::labelOf(kPassTypeLabel, e.travelPassType, true)},
                         {u"עלות מנוי חודשי"_s, sr::moneyOrNull(e.travelMonthlyPassCost)},
                         {u"סכום חודשי קבוע"_s, sr::moneyOrNull(e.travelMonthlyFixedAmount)},
                         {u"תוספת קבועה — סכום"_s, sr::moneyOrNull(e.fixedMonthlyBonusAmount)},
                         {u"תוספת קבועה — סוג"_s, sr::labelOf(kBonusTypeLabel, e.fixedMonthlyBonusType, true)},
                         {u"תוספת קבועה — תווית"_s, text(e.fixedMonthlyBonusLabel)},
                         {u"מדיניות הפסקה (מותאם)"_s, sr::labelOf(kBreakLabel, e.breakPolicyOverride, true)}}));
    }
    list->addWidget(infoSection(u"card"_s, u"פרטי בנק"_s,
                                {{u"בנק"_s, text(e.bankName)},
                                 {u"סניף"_s, text(e.bankBranch)},
                                 {u"חשבון"_s, text(e.bankAccount)},
                                 {u"בעל חשבון"_s, text(e.bankOwnerName)}}));
    list->addWidget(infoSection(u"clock"_s, u"שעות עבודה יומיות"_s,
                                {{u"ראשון"_s, text(e.workHoursSunday)},
                                 {u"שני"_s, text(e.workHoursMonday)},
                                 {u"שלישי"_s, text(e.workHoursTuesday)},
                                 {u"רביעי"_s, text(e.workHoursWednesday)},
                                 {u"חמישי"_s, text(e.workHoursThursday)},
                                 {u"שישי"_s, text(e.workHoursFriday)}}));
    list->addWidget(infoSection(u"emergency"_s, u"איש קשר לחירום"_s,
                                {{u"שם"_s, text(e.emergencyContactName)},
                                 {u"טלפון"_s, text(e.emergencyContactPhone)},
                                 {u"קרבה"_s, text(e.emergencyContactRelationship)}}));
    list->addWidget(infoSection(u"verified_user"_s, u"תעודות"_s,
                                {{u"עזרה ראשונה"_s, text(e.firstAidType)},
                                 {u"תוקף עזרה ראשונה"_s, text(e.firstAidDate)},
                                 {u"התנהגות בטיחותית"_s, text(e.safeConductDate)},
                                 {u"הכשרות"_s, text(e.qualificationTypes)},
                                 {u"התחייבות הכשרות"_s, text(e.qualificationCommitmentDate)},
                                 {u"התחייבות מטפל/ת"_s, text(e.caregiverCommitmentDate)}}));
    // The GPS mode and notification method are shown as the record holds them, without a label
    // table. The two permission rows are always present, since they read yes or no even for null.
    list->addWidget(infoSection(u"location"_s, u"GPS והרשאות"_s,
                                {{u"מצב GPS"_s, text(e.gpsMode)},
                                 {u"רדיוס מותאם"_s, number(e.gpsCustomRadius)},
                                 {u"שיטת התראות"_s, text(e.notificationMethod)},
                                 {u"ניהול נוכחות"_s, yesNo(is1(e.canManageAttendance))},
                                 {u"שליחת הודעות להורים"_s, yesNo(is1(e.canMessageParents))}}));
    // Tested here because infoSection would otherwise return a card with a title and no rows for
    // an employee without notes.
    if (!e.notes.value_or(QString()).isEmpty())
        list->addWidget(infoSection(u"note_add"_s, u"הערות"_s, {{u"הערות"_s, text(e.notes)}}));
    list->addSpacing(AppTheme::Space::xxl);
    // Takes up spare height, so that a few collapsed cards stay at the top instead of spreading
    // over the page.
    list->addStretch();
    return page;
}

// The action is taken by value so that the coroutine owns its text however long it waits. The two
// pushed pages are not awaited, and nothing is reloaded when they close, unlike after an edit.
QCoro::Task<> EmployeeDetailScreen::handleMenuAction(QString action)
{
    if (!m_employee)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (action == u"documents") {
        if (navigator)
            navigator->push(new EmployeeDocumentsScreen(*m_employee, m_owner),
                            RouteSettings(u"EmployeeDocumentsScreen"_s));
    } else if (action == u"attendance") {
        if (navigator)
            navigator->push(new EmployeeAttendanceScreen(*m_employee, m_owner),
                            RouteSettings(u"EmployeeAttendanceScreen"_s));
    } else if (action == u"deactivate") {
        co_await confirmDeactivate();
    }
}

// Asks first, then sends the change, and closes the page only on success. There are two waits, one
// for the dialog and one for the backend, and the page may be gone after either.
QCoro::Task<> EmployeeDetailScreen::confirmDeactivate()
{
    const QPointer<EmployeeDetailScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_employee || !m_owner)
        co_return;
    const QString question = u"האם להשבית את "_s + m_employee->firstName + u' ' + m_employee->lastName + u'?';
    auto *dialog = new ConfirmDialog(u"השבתת עובד"_s, question, u"ביטול"_s, u"השבת"_s, true);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/owner/employee/deactivate"_s));
    // A dialog closed without an answer gives an invalid QVariant, which reads as false and so
    // counts as a cancel. The owner is tested again because it was last checked before the dialog
    // opened.
    if (!self || !answer.toBool() || !m_owner)
        co_return;
    // Only the status is sent, so no other field of the possibly outdated record on screen goes
    // back with it.
    QJsonObject body;
    body.insert(u"status"_s, u"inactive"_s);
    const OwnerProvider::Reply reply = co_await m_owner->updateEmployee(m_id, body);
    if (!self)
        co_return;
    // Closed only once the backend took it; a refusal stays on the card with its reason.
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        // The navigator is looked up anew, since the earlier pointer dates from before both waits.
        // The page passes true as its result, and the coroutine returns right after without
        // touching a member.
        if (Navigator *nav = Navigator::of(this))
            nav->popPage(this, true);
        co_return;
    }
    UiBridge::snack(m_owner && m_owner->error() ? *m_owner->error() : u"השבתת העובד נכשלה"_s, SnackKind::failure,
                    std::chrono::seconds(4));
}

// Opens the form on the loaded record and waits for it to close. Only a true result leads to a new
// load; cancelling leaves the page as it is. Without an application scope the form gets a null
// auth object.
QCoro::Task<> EmployeeDetailScreen::openEdit()
{
    const QPointer<EmployeeDetailScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_employee)
        co_return;
    AppScope *scope = AppScope::current();
    const QVariant result =
        co_await navigator->push(new EmployeeFormScreen(*m_employee, m_owner, scope ? scope->auth() : nullptr, true),
                                 RouteSettings(u"EmployeeFormScreen"_s));
    // The page is tested first because it may have been destroyed while the form was open, and
    // loadEmployee writes to its members at once.
    if (self && result.toBool())
        co_await loadEmployee();
}

} // namespace nuvela

#include "moc_employee_detail_screen.cpp"
