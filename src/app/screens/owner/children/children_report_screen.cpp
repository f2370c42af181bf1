/*
 * Shows a report on the children, with totals, counts by gender and class and a card for each
 * child, and starts two kinds of export for a chosen month. The first show loads the classes and
 * then the children; picking a filter loads the children again with it. The list itself stays in
 * the shared provider, whose change signal makes render() rebuild the body and set which controls
 * are enabled. Both exports use the filters and month of the screen. The coroutines check that the
 * screen still exists after each wait before they touch it.
 */
#include "screens/owner/children/children_report_screen.h"

#include "providers/owner_provider.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The status badges: green for an active child, red for anything else.
constexpr QRgb kActiveBadge = 0xFFE8F5ED;
constexpr QRgb kOtherBadge = 0xFFFDF2F2;

// The date comes from the application's Clock rather than from Qt directly, so the ages and the
// starting month follow that clock.
QDate today()
{
    return Clock::instance().now().date();
}

// A name of nothing but spaces counts as missing and gets the placeholder.
QString nameOf(const Child &child)
{
    const QString name = child.fullName().trimmed();
    return name.isEmpty() ? u"ללא שם"_s : name;
}

// Turns an ISO date into day/month/year: "2021-03-05" becomes "05/03/2021". Text that is no date
// is tried as a date with a time, and if that fails too it is shown unchanged. Missing or empty
// text gives a dash.
QString formatDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return u"—"_s;
    QDate date = QDate::fromString(*text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(*text, Qt::ISODate).date();
    return date.isValid() ? date.toString(u"dd/MM/yyyy"_s) : *text;
}

QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : u"—"_s;
}

// Builds the labels used throughout the page. Plain text format keeps a name with angle brackets
// from being read as markup. AlignAbsolute pins the text to the right; without it Qt would mirror
// AlignRight in a right-to-left layout. The label has no parent until a layout takes it.
QLabel *text(const QString &value, const QString &objectName, const QString &style)
{
    auto *label = new QLabel(value);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

QLabel *heading(const QString &value)
{
    return text(value, u"ChildrenReportHeading"_s, u"color: @heading; font-weight: bold; font-size: @fs(17);"_s);
}

// The style names the frame by its object name. QLabel is a QFrame too, so a bare QFrame rule
// would also draw the border around the labels inside.
QFrame *childrenReportCard(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    AppTheme::setStyle(
        frame,
        u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(objectName));
    return frame;
}

QWidget *tile(const QString &caption, const QString &value, const QString &objectName)
{
    QFrame *frame = childrenReportCard(objectName);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    QLabel *number = text(value, objectName + u"Value"_s, u"color: @main; font-weight: bold; font-size: @fs(22);"_s);
    // Replaces the right alignment that text() sets.
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel *label = text(caption, objectName + u"Caption"_s, u"color: @secondaryText; font-size: @fs(13);"_s);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return frame;
}

QWidget *statusBadge(const QString &status)
{
    // Case is ignored, and both the English and the Hebrew word count as active. Other statuses
    // keep their own text, an empty one becomes a dash, and both get the red colours.
    const QString lower = status.toLower();
    const bool active = lower == u"active" || lower == u"פעיל";
    auto *badge = new QLabel(active ? u"פעיל"_s : (status.isEmpty() ? u"—"_s : status));
    badge->setObjectName(u"ChildrenReportStatus"_s);
    badge->setProperty("active", active);
    AppTheme::setStyle(badge,
                       u"color: %1; background: %2; border-radius: 10px; padding: 2px 10px;"
                       u" font-size: @fs(12); font-weight: 600;"_s.arg(
                           QColor::fromRgb(active ? AppTheme::kStatusGreen : AppTheme::kStatusRed).name(),
                           QColor::fromRgb(active ? kActiveBadge : kOtherBadge).name()));
    return badge;
}

QWidget *childCard(const Child &child, QDate now)
{
    QFrame *frame = childrenReportCard(u"ChildrenReportChild"_s);
    // The id is kept as a property so that a card can be matched to its child.
    frame->setProperty("childId", child.id);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xxs);
    auto *top = new QHBoxLayout;
    top->addWidget(
        text(nameOf(child), u"ChildrenReportName"_s, u"color: @text; font-weight: bold; font-size: @fs(15);"_s), 1);
    top->addWidget(statusBadge(child.status));
    column->addLayout(top);
    // Whole years, or a negative number when there is no usable age; the line then shows a dash.
    // An age of 3 is written as "3.0".
    const int age = ChildrenReportScreen::ageYears(child.dateOfBirth, now);
    const std::pair<QString, QString> lines[] = {
        {u"כיתה"_s, orDash(child.className)},
        {u"תאריך לידה"_s, formatDate(child.dateOfBirth)},
        {u"גיל"_s, age >= 0 ? QString::number(double(age), 'f', 1) : u"—"_s},
        {u"הורה"_s, orDash(child.fatherName)},
        {u"טלפון הורה"_s, orDash(child.fatherPhone)},
    };
    for (const auto &[caption, value] : lines)
        column->addWidget(
            text(caption + u": "_s + value, u"ChildrenReportLine"_s, u"color: @secondaryText; font-size: @fs(13);"_s));
    return frame;
}

// Counts everything in one pass over the children and then builds the tiles and the count lines.
// It covers just the list it is given, so active filters narrow the totals as well.
QWidget *summary(const QList<Child> &children, QDate now)
{
    auto *box = new QWidget;
    box->setObjectName(u"ChildrenReportSummary"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);

    int aged = 0;
    int ageSum = 0;
    int male = 0;
    int female = 0;
    int other = 0;
    // A list of pairs rather than a map keeps the classes in the order in which they first appear
    // among the children.
    QList<QPair<QString, int>> byClass;
    for (const Child &child : children) {
        // Children without a usable age are left out of both the sum and the divisor, though they
        // still count in the total.
        if (const int age = ChildrenReportScreen::ageYears(child.dateOfBirth, now); age >= 0) {
            ++aged;
            ageSum += age;
        }
        // Letters, English words and Hebrew words are all accepted; a missing or unknown gender is
        // counted as other.
        const QString gender = child.gender.value_or(QString()).toLower();
        if (gender == u"m" || gender == u"male" || gender == u"זכר")
            ++male;
        else if (gender == u"f" || gender == u"female" || gender == u"נקבה")
            ++female;
        else
            ++other;
        const QString className = child.className.value_or(u"ללא כיתה"_s);
        auto it = std::find_if(byClass.begin(), byClass.end(), [&](const auto &p) { return p.first == className; });
        if (it == byClass.end())
            byClass.append({className, 1});
        else
            ++it->second;
    }
    // Rounded to one decimal: ages 3, 4 and 4 give 11 / 3 = 3.67, which becomes 3.7. The check on
    // aged avoids a division by zero and shows a dash instead.
    const QString average =
        aged > 0 ? QString::number(std::round(double(ageSum) / aged * 10.0) / 10.0, 'f', 1) + u" שנה"_s : u"—"_s;

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(AppTheme::Space::s);
    tiles->addWidget(tile(u"סה״כ ילדים"_s, QString::number(children.size()), u"ChildrenReportTotal"_s), 1);
    tiles->addWidget(tile(u"גיל ממוצע"_s, average, u"ChildrenReportAverage"_s), 1);
    column->addLayout(tiles);

    QFrame *counts = childrenReportCard(u"ChildrenReportCounts"_s);
    auto *lines = new QVBoxLayout(counts);
    lines->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    lines->addWidget(text(u"לפי מגדר"_s, u"ChildrenReportSubheading"_s, u"color: @text; font-weight: 600;"_s));
    lines->addWidget(text(u"זכר: %1 · נקבה: %2 · אחר: %3"_s.arg(male).arg(female).arg(other), u"ChildrenReportGender"_s,
                          u"color: @secondaryText; font-size: @fs(13);"_s));
    lines->addWidget(text(u"לפי כיתה"_s, u"ChildrenReportSubheading"_s, u"color: @text; font-weight: 600;"_s));
    for (const auto &[name, count] : std::as_const(byClass))
        lines->addWidget(text(name + u": "_s + QString::number(count), u"ChildrenReportClassCount"_s,
                              u"color: @secondaryText; font-size: @fs(13);"_s));
    column->addWidget(counts);
    return box;
}

QToolButton *monthButton(const QString &tip, const QString &icon, const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Goes to the first of the month before adding, so a long month cannot affect the result: 31
// January 2024 with -1 gives 1 December 2023. A delta of 0 just returns the first of the same
// month.
QDate ChildrenReportScreen::shiftReportMonth(QDate month, int delta)
{
    return QDate(month.year(), month.month(), 1).addMonths(delta);
}

// Returns the completed years at the day given, or -1 when the text is missing, blank or
// unreadable. A birth date after that day also gives a negative number, so callers test for age >=
// 0.
int ChildrenReportScreen::ageYears(const std::optional<QString> &birthDate, QDate now)
{
    if (!birthDate || birthDate->trimmed().isEmpty())
        return -1;
    QDate born = QDate::fromString(birthDate->trimmed(), Qt::ISODate);
    if (!born.isValid())
        born = QDateTime::fromString(birthDate->trimmed(), Qt::ISODateWithMs).date();
    if (!born.isValid())
        return -1;
    // The difference in years is one too many until the birthday has come: born 15 June 2020, on
    // 14 June 2024 it is 4 - 1 = 3, and a day later 4.
    int age = now.year() - born.year();
    if (now.month() < born.month() || (now.month() == born.month() && now.day() < born.day()))
        --age;
    return age;
}

QString ChildrenReportScreen::supportMail()
{
    return QString::fromUtf8(NUVELA_SUPPORT_MAIL);
}

// Builds the controls once; they stay for the life of the screen, while the report under them is
// replaced by render(). No request is sent here. The provider may be null, in which case the page
// shows an empty report.
ChildrenReportScreen::ChildrenReportScreen(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_reportMonth(shiftReportMonth(today(), 0))
{
    setObjectName(u"ChildrenReportScreen"_s);
    auto *page = page_parts::pageColumn(this, u"דוח ילדים"_s);
    auto *bar = new NuvelaAppBar(u"דוח ילדים"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    m_exportAction = new QToolButton(bar);
    m_exportAction->setObjectName(u"ChildrenReportExport"_s);
    m_exportAction->setToolTip(u"ייצוא דוח חודשי"_s);
    m_exportAction->setAccessibleName(m_exportAction->toolTip());
    m_exportAction->setIcon(appIcon(u"cloud_download"_s, Qt::white));
    m_exportAction->setAutoRaise(true);
    connect(m_exportAction, &QToolButton::clicked, this, [this] { exportMonthly(); });
    bar->addAction(m_exportAction);
    m_refreshAction = bar->addRefreshAction(u"ChildrenReportRefresh"_s, u"רענן"_s, [this] { reloadChildren(); });
    page->addWidget(bar);

    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = page_parts::scrollingList(u"ChildrenReportBody"_s, 720, &column);
    ScreenA11y::body(scroll, u"דוח ילדים"_s);
    page->addWidget(scroll, 1);

    // Filters and the month of the export.
    QFrame *filters = childrenReportCard(u"ChildrenReportFilters"_s);
    auto *filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    filterColumn->addWidget(heading(u"מסננים"_s));
    auto *grid = new QGridLayout;
    grid->addWidget(text(u"כיתה"_s, u"ChildrenReportCaption"_s, u"color: @secondaryText;"_s), 0, 0);
    m_classPicker = new QComboBox(filters);
    m_classPicker->setObjectName(u"ChildrenReportClass"_s);
    m_classPicker->setAccessibleName(u"כיתה"_s);
    page_parts::styleDropDown(m_classPicker);
    grid->addWidget(m_classPicker, 0, 1);
    grid->addWidget(text(u"סטטוס"_s, u"ChildrenReportCaption"_s, u"color: @secondaryText;"_s), 1, 0);
    m_statusPicker = new QComboBox(filters);
    m_statusPicker->setObjectName(u"ChildrenReportStatusFilter"_s);
    m_statusPicker->setAccessibleName(u"סטטוס"_s);
    page_parts::styleDropDown(m_statusPicker);
    // The row's data is the status sent with the requests; the first row carries none, which
    // stands for no filter.
    m_statusPicker->addItem(u"הכל"_s, QString());
    m_statusPicker->addItem(u"פעילים"_s, u"active"_s);
    m_statusPicker->addItem(u"לא פעילים"_s, u"inactive"_s);
    grid->addWidget(m_statusPicker, 1, 1);
    grid->setColumnStretch(1, 1);
    filterColumn->addLayout(grid);
    fillClassPicker();
    // The activated signal comes only from the user's choice, so refilling the picker from code
    // does not start a load.
    connect(m_classPicker, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_classPicker->itemData(index);
        // The row for all classes holds an invalid QVariant, which is how it is told apart from a
        // class id.
        m_classFilter = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        reloadChildren();
    });
    connect(m_statusPicker, &QComboBox::activated, this, [this](int index) {
        const QString status = m_statusPicker->itemData(index).toString();
        m_statusFilter = status.isEmpty() ? std::nullopt : std::optional<QString>(status);
        reloadChildren();
    });

    filterColumn->addWidget(heading(u"ייצוא דוח חודשי (נוכחות / מחלה)"_s));
    auto *monthRow = new QHBoxLayout;
    // In a right-to-left row the earlier month sits on the right.
    m_previous = monthButton(u"חודש קודם"_s, u"arrow_forward"_s, u"ChildrenReportPreviousMonth"_s);
    m_next = monthButton(u"חודש הבא"_s, u"arrow_back"_s, u"ChildrenReportNextMonth"_s);
    m_monthLabel = text(QString(), u"ChildrenReportMonth"_s, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    monthRow->addWidget(m_previous);
    monthRow->addWidget(m_monthLabel, 1);
    monthRow->addWidget(m_next);
    // Changing the month only redraws: it matters to the exports, not to the list of children.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_reportMonth = shiftReportMonth(m_reportMonth, -1);
        render();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_reportMonth = shiftReportMonth(m_reportMonth, 1);
        render();
    });
    filterColumn->addLayout(monthRow);
    m_bundle = new QPushButton(filters);
    m_bundle->setObjectName(u"ChildrenReportBundle"_s);
    m_bundle->setMinimumHeight(44);
    AppTheme::setStyle(
        m_bundle,
        u"QPushButton { background: @surface; color: @main; border: 1px solid @main; border-radius: 12px;"
        u" font-size: @fs(14); padding: 0 12px; } QPushButton:disabled { color: @disabledText;"
        u" border-color: @border; }"_s);
    connect(m_bundle, &QPushButton::clicked, this, [this] { exportServerBundle(); });
    filterColumn->addWidget(m_bundle);
    column->addWidget(filters);

    auto *content = new QWidget;
    // A fixed place for the report body, so that render() can swap the body without disturbing the
    // filters above it.
    m_contentHost = new QVBoxLayout(content);
    m_contentHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    column->addStretch();

    // Any change in the provider redraws the page, including changes that other screens cause. The
    // loads below therefore need not call render() themselves.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { render(); });
    render();
}

// m_loadedFiltered tells whether the last load that finished here was filtered, so a screen that
// leaves the full list behind sends nothing. The call is not awaited, since a destructor cannot
// suspend.
ChildrenReportScreen::~ChildrenReportScreen()
{
    // The holder's list is shared: leave it unfiltered for the other screens.
    if (m_loadedFiltered && m_owner)
        m_owner->loadChildren(std::nullopt, false);
}

void ChildrenReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the loading. The zero timer lets the show event finish first, and
    // is dropped if the screen is deleted before it fires.
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { start(); });
}

// Loads the classes before the children, one after the other. The screen may be closed during the
// first wait, hence the check before the second request.
QCoro::Task<> ChildrenReportScreen::start()
{
    const QPointer<ChildrenReportScreen> self(this);
    if (m_owner)
        co_await m_owner->loadClasses();
    if (!self)
        co_return;
    co_await reloadChildren();
}

// The requests spell out the absence of a status filter as "all".
QString ChildrenReportScreen::statusFilterOrAll() const
{
    return m_statusFilter.value_or(u"all"_s);
}

// Loads the children again with the current filters. The result is not returned but read from the
// provider. Without a provider it ends early and loadEnded() is not emitted.
QCoro::Task<> ChildrenReportScreen::reloadChildren()
{
    const QPointer<ChildrenReportScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    if (!owner)
        co_return;
    // Noted before the wait: the flag must describe the request that was sent, even if the user
    // picks another filter while it runs.
    const bool filtered = m_classFilter.has_value() || m_statusFilter.has_value();
    const std::optional<qint64> classId = m_classFilter;
    const std::optional<QString> status = statusFilterOrAll();
    co_await owner->loadChildren(classId, true, status);
    if (!self)
        co_return;
    m_loadedFiltered = filtered;
    Q_EMIT loadEnded();
}

// Asks the server for the monthly report. The message naming the address appears at once, before
// the request is answered; a failure follows as a second message.
QCoro::Task<> ChildrenReportScreen::exportMonthly()
{
    const QPointer<ChildrenReportScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    UiBridge::snack(u"הדוח יישלח למייל "_s + supportMail(), SnackKind::info, std::chrono::seconds(4));
    if (!owner)
        co_return;
    // Month and filters are copied here, so later changes on the screen do not alter the running
    // export.
    ReportExportOptions options;
    options.year = m_reportMonth.year();
    options.month = m_reportMonth.month();
    options.classId = m_classFilter;
    options.status = statusFilterOrAll();
    const QString reportType = u"children"_s;
    co_await owner->exportReport(reportType, options);
    if (!self)
        co_return;
    // The provider is checked again because it may have gone during the wait, even though the
    // screen is still there.
    if (owner && owner->error())
        UiBridge::snack(*owner->error(), SnackKind::failure);
    Q_EMIT exportEnded();
}

// Fetches the export bundle as a reply instead of having it mailed, and names the file in a
// message.
QCoro::Task<> ChildrenReportScreen::exportServerBundle()
{
    const QPointer<ChildrenReportScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    if (!owner)
        co_return;
    // Set and drawn before the request, so that both export buttons and the month arrows are
    // disabled until the reply is in.
    m_exporting = true;
    render();
    const int month = m_reportMonth.month();
    const int year = m_reportMonth.year();
    const std::optional<qint64> classId = m_classFilter;
    const std::optional<QString> status = statusFilterOrAll();
    const std::optional<QJsonObject> reply = co_await owner->exportChildrenReport(month, year, classId, status);
    if (!self)
        co_return;
    // Cleared before the outcome is examined, so the buttons come back after a failure too.
    m_exporting = false;
    render();
    if (owner && owner->error()) {
        UiBridge::snack(*owner->error(), SnackKind::failure);
    } else {
        // A file name may come as a string or as a number; any other type, or no reply, leaves it
        // empty and selects the general message.
        const QJsonValue name = reply ? reply->value(u"filename"_s) : QJsonValue();
        const QString filename = name.isString() ? name.toString()
            : name.isDouble()                    ? QString::number(name.toDouble())
                                                 : QString();
        UiBridge::snack(filename.isEmpty() ? u"נתוני ייצוא התקבלו מהשרת (פורמט JSON לפי API)"_s
                                           : u"ייצוא מהשרת: "_s + filename + u" (מבנה export_data)"_s,
                        SnackKind::info, std::chrono::seconds(4));
    }
    Q_EMIT exportEnded();
}

// Refills the picker from the provider's classes and restores the selection from m_classFilter,
// which holds the choice across the refill. Signals stay blocked until the function returns, since
// clearing and adding rows would otherwise announce index changes.
void ChildrenReportScreen::fillClassPicker()
{
    const QSignalBlocker blocker(m_classPicker);
    m_classPicker->clear();
    m_classPicker->addItem(u"כל הכיתות"_s, QVariant());
    if (m_owner)
        for (const DaycareClass &cls : m_owner->classes())
            m_classPicker->addItem(cls.name.isEmpty() ? QString::number(cls.id) : cls.name, cls.id);
    // findData() gives -1 for an id it does not find; the maximum turns that into row 0.
    const int at = m_classFilter ? m_classPicker->findData(*m_classFilter) : 0;
    m_classPicker->setCurrentIndex(std::max(at, 0));
}

// Brings the whole page in line with the provider and the screen's own state. It can be called at
// any time after the constructor has made the controls, and repeated calls do no harm because the
// body is rebuilt from scratch.
void ChildrenReportScreen::render()
{
    const bool busy = m_owner && m_owner->isLoading();
    fillClassPicker();
    m_classPicker->setEnabled(!busy);
    m_statusPicker->setEnabled(!busy);
    m_exportAction->setEnabled(!busy && !m_exporting);
    m_refreshAction->setEnabled(!busy);
    // The arrows depend only on a running export, not on loading, as the month plays no part in
    // the list.
    m_previous->setEnabled(!m_exporting);
    m_next->setEnabled(!m_exporting);
    // The Hebrew locale is named outright, so the month's name does not depend on the system's
    // language.
    m_monthLabel->setText(QLocale(u"he"_s).toString(m_reportMonth, u"MMMM yyyy"_s));
    m_bundle->setEnabled(!busy && !m_exporting);
    m_bundle->setText(m_exporting ? u"מייצא..."_s : u"ייצוא חבילה מהשרת (JSON)"_s);
    m_bundle->setIcon(m_exporting ? QIcon() : appIcon(u"cloud_download"_s, QColor::fromRgb(AppTheme::kMain)));

    // A new body each time; the old one leaves the tree at once.
    if (m_body) {
        // Removing the parent also takes the body out of the host layout. Deletion is left to the
        // event loop, so an event still being handled by one of the old widgets can finish.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget;
    m_body->setObjectName(u"ChildrenReportContent"_s);
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(AppTheme::Space::s);
    // Fills m_content, which must already point to the layout of the new body.
    fillContent();
    // Shown now, so the rows are there before the next pass of the event loop.
    m_contentHost->addWidget(m_body);
    m_body->show();
}

// Chooses what the body shows. An error box comes first and does not replace the children, so a
// failed reload still leaves the known ones in view below it.
void ChildrenReportScreen::fillContent()
{
    const bool busy = m_owner && m_owner->isLoading();
    const QList<Child> children = m_owner ? m_owner->children() : QList<Child>();
    const std::optional<QString> error = m_owner ? m_owner->error() : std::nullopt;
    if (error) {
        QFrame *box = childrenReportCard(u"ChildrenReportError"_s);
        AppTheme::setStyle(box,
                           u"QFrame#ChildrenReportError { background: @errorBoxTint; border: 1px solid @error;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(box);
        auto *icon = new QLabel(box);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kDestructive)).pixmap(22, 22));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text(*error, u"ChildrenReportErrorText"_s, u"color: @destructive; font-size: @fs(14);"_s), 1);
        m_content->addWidget(box);
    }
    // The loading view is only for an empty list; during a reload the children already held stay
    // visible.
    if (busy && children.isEmpty()) {
        m_content->addWidget(page_parts::loadingView(u"טוען דוח ילדים"_s));
        return;
    }
    if (children.isEmpty()) {
        // With an error above, the empty view is left out, as no children were loaded rather than
        // none existing.
        if (!error)
            m_content->addWidget(page_parts::emptyView(u"profile_2user"_s, u"אין ילדים להצגה"_s));
        return;
    }
    // One date serves the summary and the cards, so their ages agree even if midnight passes while
    // the page is built.
    const QDate now = today();
    m_content->addWidget(heading(u"סיכום"_s));
    m_content->addWidget(summary(children, now));
    m_content->addWidget(heading(u"רשימת ילדים"_s));
    for (const Child &child : children)
        m_content->addWidget(childCard(child, now));
}

} // namespace nuvela
