/*
 * Lets an owner choose a date range, person type and class, loads the attendance report for them,
 * shows one card per person and exports the result as a file or by mail. The first show starts a
 * chain: the classes load, then runReport fetches the report into m_report or a message into
 * m_error. Setters and pickers only change the filters and call render, which rebuilds the results
 * from that state. exportReport asks for a format and exportAs carries it out, handing file
 * formats to saveAndOpenExport. The coroutines hold a QPointer to the screen and test it after a
 * wait before touching members, since the page may close meanwhile.
 */
#include "screens/owner/work_hours/attendance_report_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/report_screen_parts.h"
#include "services/api_service.h"
#include "services/shell/private_export_file.h"
#include "services/shell/ui_bridge.h"
#include "services/work_hours/work_hours_tools.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/share_dialog.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

namespace tools = work_hours_tools;
using report_parts::tint;
using report_parts::whiteCard;

// For the buttons only: 5 March 2025 reads 05/03/2025. Requests use sentDate instead, so the two
// formats must not be swapped.
QString shownDate(const QDateTime &moment)
{
    return moment.date().toString(u"dd/MM/yyyy"_s);
}

// The form used in requests: 5 March 2025 becomes 2025-03-05. The time of day is dropped, so m_to
// may hold any hour of its day. Capital MM is the month; mm would give minutes.
QString sentDate(const QDateTime &moment)
{
    return moment.date().toString(u"yyyy-MM-dd"_s);
}

QLabel *attendanceReportHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    return label;
}

// Joins label and value into one text, such as "CSV: 3". One colour serves twice: name() turns
// 0xFF2D5B3F into #2d5b3f for the text, and tint at 0.08 makes the faint background from it.
QLabel *chip(const QString &label, const QString &value, QRgb color, QWidget *parent)
{
    auto *chip = new QLabel(label + u": "_s + value, parent);
    chip->setObjectName(u"AttendanceReportChip"_s);
    AppTheme::setStyle(chip,
                       u"QLabel { color: %1; font-size: @fs(12); font-weight: 600; background: %2;"
                       u" border: 1px solid @border; border-radius: 8px; padding: 3px 8px; }"_s.arg(
                           QColor::fromRgba(color).name(), tint(color, 0.08)));
    return chip;
}

// One row of the export sheet. The key is the sheet's answer and travels through exportAs to the
// server call and saveAndOpenExport, so a new key needs a branch there; an unknown one falls into
// the CSV branch. Plain char16_t pointers let the table be constexpr, and the texts must end in a
// null for fromUtf16.
struct ExportChoice {
    const char16_t *label;
    const char16_t *subtitle;
    const char16_t *key;
    const char16_t *icon;
    QRgb color;
};

// The order here is the order of the rows in the sheet. The mail row is added separately in
// exportReport because its subtitle comes from a call.
constexpr ExportChoice kExportChoices[] = {
    {u"PDF (להדפסה לפיקוח)", u"פתיחה בדפדפן → הדפסה כ-PDF", u"pdf", u"document", 0xFFE53935},
    {u"Word (.doc)", u"פתיחה ב-Microsoft Word", u"doc", u"document_text", 0xFF1976D2},
    {u"Excel (.xlsx)", u"עיבוד נתונים, חישובים", u"xlsx", u"chart_square", 0xFF388E3C},
    {u"CSV", u"ייבוא לתוכנות אחרות", u"csv", u"document_text", 0xFFF57C00},
};

} // namespace

namespace attendance_report {

// Lays the HTML out with QTextDocument and prints it into memory. It works on the calling thread
// without suspending, so a long report holds up the window until it is done.
QByteArray htmlToPdf(const QString &html)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setTitle(u"דוח נוכחות"_s);
    QTextDocument document;
    document.setHtml(html);
    // The layout page is the printable area in pixels at the writer's own resolution, so page size
    // and resolution must be set first. At 96 dpi a full A4 sheet is about 794 by 1123 pixels,
    // less the margins. With a page height given, print keeps these page breaks instead of making
    // its own.
    document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    document.print(&writer);
    buffer.close();
    return bytes;
}

} // namespace attendance_report

AttendanceReportScreen::AttendanceReportScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"AttendanceReportScreen"_s);
    // Providers passed in win over those of the scope, so a caller can supply just one and have
    // the other filled in. Both may still be null, and later code tests for that.
    if (AppScope *scope = AppScope::of(this)) {
        auth = auth ? auth : scope->auth();
        owner = owner ? owner : scope->owner();
    }
    m_auth = auth;
    m_owner = owner;
    const QDateTime now = Clock::instance().now();
    // The range opens as the current month so far: on 17 March it runs from 1 March to 17 March.
    m_from = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    m_to = now;

    auto *column = page_parts::pageColumn(this, u"דוח נוכחות"_s);
    const report_parts::ReportAppBar bar =
        report_parts::appBar(this, u"דוח נוכחות"_s, u"AttendanceReport"_s, [this] { exportReport(); });
    m_bar = bar.bar;
    m_export = bar.exportButton;
    column->addWidget(m_bar);

    QVBoxLayout *list = nullptr;
    column->addWidget(page_parts::scrollingList(u"AttendanceReportList"_s, 900, &list), 1);
    m_body = list->parentWidget();
    ScreenA11y::body(m_body, u"דוח נוכחות"_s);

    QFrame *filters = whiteCard(u"AttendanceReportFilters"_s, m_body);
    auto *f = new QVBoxLayout(filters);
    f->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    f->setSpacing(AppTheme::Space::s);
    f->addWidget(attendanceReportHeading(u"טווח תאריכים"_s, filters));
    auto *dates = new QHBoxLayout;
    m_fromButton = new QPushButton(filters);
    m_fromButton->setObjectName(u"AttendanceReportFrom"_s);
    m_fromButton->setProperty("buttonStyle", u"outlined"_s);
    m_toButton = new QPushButton(filters);
    m_toButton->setObjectName(u"AttendanceReportTo"_s);
    m_toButton->setProperty("buttonStyle", u"outlined"_s);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // anyone awaiting it. The same holds for the other button handlers.
    connect(m_fromButton, &QPushButton::clicked, this, [this] { pickFrom(); });
    connect(m_toButton, &QPushButton::clicked, this, [this] { pickTo(); });
    dates->addWidget(m_fromButton, 1);
    dates->addWidget(m_toButton, 1);
    f->addLayout(dates);
    f->addWidget(attendanceReportHeading(u"סוג"_s, filters));
    m_type = new QComboBox(filters);
    m_type->setObjectName(u"AttendanceReportType"_s);
    // The invalid QVariant marks "no filter"; the handler below turns it into nullopt. The other
    // two values are the strings sent to the server and given to reportRows.
    m_type->addItem(u"הכל"_s, QVariant());
    m_type->addItem(u"ילדים"_s, u"children"_s);
    m_type->addItem(u"עובדים"_s, u"employees"_s);
    page_parts::styleDropDown(m_type);
    // activated fires only when the user picks a row, so setPersonType can move the index without
    // coming back here. The choice filters the rows already loaded; no request is made until the
    // next run.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_type->itemData(index);
        m_personType = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        render();
    });
    f->addWidget(m_type);
    f->addWidget(attendanceReportHeading(u"כיתה"_s, filters));
    m_class = new QComboBox(filters);
    m_class->setObjectName(u"AttendanceReportClass"_s);
    page_parts::styleDropDown(m_class);
    connect(m_class, &QComboBox::activated, this, [this](int index) {
        // As with the type, an invalid value means all classes, so a class id of 0 would still
        // count as a real filter.
        const QVariant value = m_class->itemData(index);
        m_classId = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        render();
    });
    f->addWidget(m_class);
    m_run = new QPushButton(filters);
    m_run->setObjectName(u"AttendanceReportRun"_s);
    m_run->setMinimumHeight(AppTheme::scaledPx(48));
    connect(m_run, &QPushButton::clicked, this, [this] { runReport(); });
    f->addWidget(m_run);
    list->addWidget(filters);

    // Results get a container of their own so that render can empty its layout and leave the
    // filter card alone.
    m_results = new QWidget(m_body);
    auto *results = new QVBoxLayout(m_results);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(AppTheme::Space::s);
    list->addWidget(m_results);
    list->addStretch(1);

    // The class list may arrive or change after the screen is built, so the box is refilled at
    // each change the provider reports.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { fillClassBox(); });
    // These two come last because they write to the boxes, buttons and results container made
    // above.
    fillClassBox();
    render();
}

void AttendanceReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // exchange returns the old value while setting the flag: the first show gets false and goes
    // on, later shows get true and stop, so returning to the page does not reload it.
    if (std::exchange(m_started, true))
        return;
    // The zero timer lets the show event finish before loading starts. With this as its context,
    // it does not fire if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { start(); });
}

// Loads the classes before the report, so the class box can be filled by the time results appear.
// Without an owner provider the first step is skipped and runReport still runs.
QCoro::Task<> AttendanceReportScreen::start()
{
    const QPointer<AttendanceReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    if (owner)
        co_await owner->loadClasses();
    if (self)
        co_await runReport();
}

void AttendanceReportScreen::fillClassBox()
{
    // Clearing and adding rows moves the current index; the blocker keeps the box from signalling
    // these steps while it is half filled.
    const QSignalBlocker blocker(m_class);
    m_class->clear();
    m_class->addItem(u"כל הכיתות"_s, QVariant());
    if (m_owner) {
        // A class without a name shows its id, so that the row can still be told apart and chosen.
        for (const DaycareClass &cls : m_owner->classes())
            m_class->addItem(cls.name.isEmpty() ? QString::number(cls.id) : cls.name, cls.id);
    }
    // findData gives -1 for an id not in the list, and max turns that into row 0. m_classId itself
    // is kept, so a class set before the list has loaded is selected at a later refill.
    m_class->setCurrentIndex(m_classId ? std::max(0, m_class->findData(*m_classId)) : 0);
}

// Both ends become midnight of their day. Rows already loaded stay as they are until runReport is
// called; render here updates the button texts.
void AttendanceReportScreen::setRange(const QDate &from, const QDate &to)
{
    m_from = QDateTime(from, QTime(0, 0));
    m_to = QDateTime(to, QTime(0, 0));
    render();
}

// Sets the filter and moves the box to match. A type the box does not know leaves it on the first
// row, while the filter keeps the given value.
void AttendanceReportScreen::setPersonType(std::optional<QString> type)
{
    m_personType = std::move(type);
    m_type->setCurrentIndex(m_personType ? std::max(0, m_type->findData(*m_personType)) : 0);
    render();
}

// Refilling the box also selects the row for the new id, so no separate index change is needed.
void AttendanceReportScreen::setClassId(std::optional<qint64> classId)
{
    m_classId = classId;
    fillClassBox();
    render();
}

// Not a coroutine itself: it hands on pickDay's task, which a caller can await to know when the
// dialog has closed.
QCoro::Task<> AttendanceReportScreen::pickFrom()
{
    return pickDay(true);
}

QCoro::Task<> AttendanceReportScreen::pickTo()
{
    return pickDay(false);
}

// Serves both ends of the range; the flag chooses the date shown first and the member written
// afterwards.
QCoro::Task<> AttendanceReportScreen::pickDay(bool from)
{
    const QPointer<AttendanceReportScreen> self(this);
    // Days from 1 January 2020 up to 365 days after today can be picked: on 17 March 2025 the last
    // is 17 March 2026.
    const QDate last = Clock::instance().now().date().addDays(365);
    const QDate initial = from ? m_from.date() : m_to.date();
    const std::optional<QDate> day = co_await pickDate(this, initial, QDate(2020, 1, 1), last);
    if (!self || !day)
        co_return;
    (from ? m_from : m_to) = QDateTime(*day, QTime(0, 0));
    render();
}

// The old report and message are cleared before the request, so the page never shows earlier rows
// under the loading state. Afterwards exactly one of m_report and m_error is set.
QCoro::Task<> AttendanceReportScreen::runReport()
{
    const QPointer<AttendanceReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    m_busy = true;
    m_error.reset();
    m_report.reset();
    render();
    OwnerProvider::Reply reply;
    std::exception_ptr failure;
    try {
        const QString from = sentDate(m_from);
        const QString to = sentDate(m_to);
        const std::optional<qint64> classId = m_classId;
        const std::optional<QString> personType = m_personType;
        if (owner)
            reply = co_await owner->getAttendanceReport(classId, from, personType, to);
    } catch (...) {
        // The exception is kept rather than handled here, so success and failure share one path:
        // test that the screen still exists, end the busy state, then choose what to show.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    // The reply is dereferenced below only when no message came back, so this relies on loadError
    // giving one whenever the reply is empty, as it is when there is no owner.
    m_error = report_parts::loadError(failure, reply.has_value(), owner);
    if (!m_error && reply->value(u"report"_s).isObject())
        m_report = reply->value(u"report"_s).toObject();
    else if (!m_error)
        m_error = u"מבנה דוח לא צפוי"_s;
    render();
}

// Picks the person cards out of the results by object name, passing over the heading, the error
// box and the empty note. Each render builds the cards anew, so the list describes one render
// only.
QList<QWidget *> AttendanceReportScreen::rowCards() const
{
    QList<QWidget *> out;
    QLayout *results = m_results->layout();
    for (int i = 0; i < results->count(); ++i) {
        QWidget *card = results->itemAt(i)->widget();
        if (card && card->objectName() == u"AttendanceReportRow")
            out.append(card);
    }
    return out;
}

// Turns one row of the report into a card: name and class badge on top, figures below. The figures
// come from attendanceFigures, which takes the report's working days along with the row.
QWidget *AttendanceReportScreen::rowCard(const QJsonObject &row, int workingDays, QWidget *parent)
{
    const tools::AttendanceFigures figures = tools::attendanceFigures(row, workingDays);
    QFrame *card = whiteCard(u"AttendanceReportRow"_s, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *head = new QHBoxLayout;
    auto *name = new QLabel(tools::personName(row), card);
    name->setObjectName(u"AttendanceReportName"_s);
    AppTheme::setStyle(name, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    head->addWidget(name);
    const QJsonValue className = row.value(u"class_name"_s);
    // Only children get a class badge, and only when the value is present and not null.
    if (row.value(u"_kind"_s).toString() == u"child" && !className.isUndefined() && !className.isNull()) {
        // The server value may be a string or a number; a number such as 12 is shown as "12".
        auto *badge =
            new QLabel(className.isString() ? className.toString() : QString::number(className.toDouble()), card);
        badge->setObjectName(u"AttendanceReportClassBadge"_s);
        AppTheme::setStyle(badge,
                           u"QLabel { color: @text; font-size: @fs(12); background: %1; border-radius: 8px;"
                           u" padding: 2px 8px; }"_s.arg(tint(AppTheme::kChipSelected, 0.35)));
        head->addWidget(badge);
    }
    head->addStretch(1);
    column->addLayout(head);
    auto *chips = new QWidget(card);
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(chip(u"נוכחויות"_s, QString::number(figures.present), 0xFF2D5B3F, chips));
    flow->addWidget(chip(u"היעדרויות"_s, QString::number(figures.absences), 0xFF718096, chips));
    flow->addWidget(chip(u"מחלה"_s, QString::number(figures.sick), 0xFF8B6914, chips));
    flow->addWidget(chip(u"חופשה"_s, QString::number(figures.vacation), 0xFF1E4A7B, chips));
    flow->addWidget(chip(u"אחוז נוכחות"_s, figures.percent + u'%', 0xFF5B7A8C, chips));
    column->addWidget(chips);
    return card;
}

// Redraws everything that depends on the state and is called after each change of it. It starts no
// request, so it may be called at any time once the constructor has made the widgets.
void AttendanceReportScreen::render()
{
    m_fromButton->setText(u"מ-"_s + shownDate(m_from));
    m_toButton->setText(u"עד "_s + shownDate(m_to));
    // Run and export are both disabled while either is at work, so a click cannot start a second
    // one beside it.
    m_run->setEnabled(!m_busy);
    m_export->setEnabled(!m_busy);
    m_run->setText(m_busy ? u"טוען..."_s : u"הפק דוח"_s);
    m_run->setIcon(m_busy ? QIcon() : appIcon(u"document_text"_s, Qt::white));
    QLayout *results = m_results->layout();
    page_parts::clearLayout(results);
    if (m_error) {
        auto *box = new QFrame(m_results);
        box->setObjectName(u"AttendanceReportError"_s);
        box->setAttribute(Qt::WA_StyledBackground);
        // The selector names the box, so its background and rounded corners do not spread to the
        // icon and text inside.
        AppTheme::setStyle(
            box,
            u"#AttendanceReportError { background: %1; border-radius: 10px; }"_s.arg(tint(AppTheme::kError, 0.15)));
        auto *row = new QHBoxLayout(box);
        auto *icon = new QLabel(box);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgba(AppTheme::kStatusRed)).pixmap(20, 20));
        row->addWidget(icon);
        auto *text = new QLabel(*m_error, box);
        text->setObjectName(u"AttendanceReportErrorText"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @statusRed; background: transparent;"_s);
        row->addWidget(text, 1);
        results->addWidget(box);
    }
    // Type and class are applied here to the loaded report, which is why changing a filter needs
    // only a render. While a run is going on m_report is empty.
    const QList<QJsonObject> rows = tools::reportRows(m_report, m_personType, m_classId);
    // The note needs a loaded report: before the first answer, during a run and after an error
    // there is nothing to call empty.
    if (!m_busy && m_report && rows.isEmpty()) {
        auto *empty = new QLabel(u"אין שורות להצגה בטווח שנבחר"_s, m_results);
        empty->setObjectName(u"AttendanceReportEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(empty, u"color: @secondaryText;"_s);
        results->addWidget(empty);
    }
    if (!rows.isEmpty()) {
        results->addWidget(attendanceReportHeading(u"תוצאות"_s, m_results));
        // Working days belong to the whole report, so they are read once and shared by the cards.
        const int w = tools::workingDays(m_report);
        for (const QJsonObject &row : rows)
            results->addWidget(rowCard(row, w, m_results));
    }
}

// Builds the format sheet, waits for a choice and passes its key to exportAs. Nothing is exported
// until the sheet has closed.
QCoro::Task<> AttendanceReportScreen::exportReport()
{
    const QPointer<AttendanceReportScreen> self(this);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"AttendanceExportSheet"_s);
    auto *title = new QLabel(u"בחר פורמט ייצוא"_s, sheet->panel());
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
    sheet->content()->addWidget(title);
    const auto addRow = [sheet](const QString &label, const QString &subtitle, const QString &key, const QString &icon,
                                QRgb color) {
        SheetListRow::Options options;
        options.icon = appIcon(icon, QColor::fromRgba(color));
        // A right-to-left mark keeps a Latin label on the reading side.
        options.title = QChar(0x200F) + label;
        options.subtitle = subtitle;
        auto *row = new SheetListRow(options, sheet->panel());
        row->setObjectName(u"AttendanceExport_"_s + key);
        // finish ends the sheet with the key as its answer, which the co_await on open below
        // receives. The key is captured by value because addRow has returned long before the
        // click.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, key] { sheet->finish(key); });
        sheet->content()->addWidget(row);
    };
    for (const ExportChoice &choice : kExportChoices)
        addRow(QString::fromUtf16(choice.label), QString::fromUtf16(choice.subtitle), QString::fromUtf16(choice.key),
               QString::fromUtf16(choice.icon), choice.color);
    auto *divider = new QFrame(sheet->panel());
    divider->setFrameShape(QFrame::HLine);
    sheet->content()->addWidget(divider);
    addRow(u"שליחה למייל"_s, tools::reportsMailAddress(), u"email"_s, u"sms"_s, 0xFF7B1FA2);
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/owner/attendance-report/export"_s);
    // An invalid answer means the sheet closed without a choice.
    if (!self || !answer.isValid())
        co_return;
    co_await exportAs(answer.toString());
}

// The key is taken by value: a coroutine keeps its own copy across waits, where a reference could
// outlive the caller's string.
QCoro::Task<> AttendanceReportScreen::exportAs(QString key)
{
    const QPointer<AttendanceReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    // Mail goes through the owner provider and makes no local file. It leaves m_busy alone, shows
    // its notice before the request starts, and reads failure from the provider's error
    // afterwards.
    if (key == u"email") {
        UiBridge::snack(u"הדוח יישלח למייל "_s + tools::reportsMailAddress(), SnackKind::info);
        if (!owner)
            co_return;
        ReportExportOptions options;
        options.startDate = sentDate(m_from);
        options.endDate = sentDate(m_to);
        options.personType = m_personType;
        options.classId = m_classId;
        co_await owner->exportReport(u"attendance"_s, options);
        if (self && owner && owner->error())
            UiBridge::snack(*owner->error(), SnackKind::paleFailure);
        co_return;
    }
    m_busy = true;
    render();
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר"_s);
        // The shared pointer keeps the service alive for the whole request, even if the screen
        // closes during it.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QString from = sentDate(m_from);
        const QString to = sentDate(m_to);
        const std::optional<qint64> classId = m_classId;
        const std::optional<QString> personType = m_personType;
        const QJsonObject reply = co_await api->ownerExportAttendanceReport(*token, from, to, classId, key, personType);
        // A screen closed during the request needs no file, so the reply is dropped. Anything
        // saveAndOpenExport throws is caught below and shown in the same message as a failed
        // request.
        if (self)
            co_await saveAndOpenExport(reply, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        UiBridge::snack(u"שגיאה בייצוא: "_s + friendlyErrorMessage(failure), SnackKind::paleFailure);
    // Reached after success and failure alike, so the buttons always come back while the screen
    // exists.
    m_busy = false;
    render();
}

// Turns the server's reply into bytes, a name and a MIME type, writes the file, then offers it for
// sharing. Failures are thrown for exportAs to report.
QCoro::Task<> AttendanceReportScreen::saveAndOpenExport(QJsonObject reply, QString key)
{
    const QPointer<AttendanceReportScreen> self(this);
    // A bare name: the server's name never chooses the folder.
    QString name = tools::cleanFileName(reply.value(u"filename"_s).toString(), u"attendance_report."_s + key);
    QByteArray bytes;
    QString mime;
    // Both formats start from the same HTML. PDF is rendered here on the device, while doc is the
    // HTML itself in UTF-8 under Word's MIME type.
    if (key == u"pdf" || key == u"doc") {
        const QString html = reply.value(u"export_html"_s).toString();
        if (html.isEmpty())
            throw AppException(u"שרת החזיר HTML ריק"_s);
        if (key == u"pdf") {
            bytes = attendance_report::htmlToPdf(html);
            mime = u"application/pdf"_s;
            // The file is a PDF whatever the server named it.
            if (!name.toLower().endsWith(u".pdf"_s))
                name = QFileInfo(name).completeBaseName() + u".pdf"_s;
        } else {
            bytes = html.toUtf8();
            mime = u"application/msword"_s;
        }
    } else if (key == u"xlsx") {
        const QString data = reply.value(u"export_xlsx_base64"_s).toString();
        if (data.isEmpty())
            throw AppException(u"שרת החזיר XLSX ריק"_s);
        // The workbook is binary, so it travels inside the JSON as base64 text and is decoded
        // before writing.
        bytes = QByteArray::fromBase64(data.toLatin1());
        mime = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
    } else {
        const QJsonValue csv = reply.value(u"export_csv"_s);
        // Only a missing or non-string value is refused here; an empty string passes and gives an
        // empty file.
        if (!csv.isString())
            throw AppException(u"שרת החזיר CSV ריק"_s);
        bytes = csv.toString().toUtf8();
        mime = u"text/csv; charset=utf-8"_s;
    }
    // The result holds either an error text or the written file, so the error is tested before
    // std::get asks for the file.
    const auto written = writePrivateFile(privateExportFolder(), name, bytes);
    if (const QString *error = std::get_if<QString>(&written))
        throw AppException(*error);
    // If the screen has closed, the file stays written and only the sharing is skipped.
    if (!self)
        co_return;
    SharePayload payload{std::get<WrittenFile>(written).path, name, mime, u"דוח נוכחות — "_s + name,
                         u"דוח נוכחות שיוצא מ-Nuvela"_s};
    // The payload holds its own copies of path and name, so it can be moved into the wait.
    const bool shared = co_await shareFile(this, std::move(payload));
    if (!shared)
        throw AppException(u"השיתוף נכשל"_s);
}

} // namespace nuvela

#include "moc_attendance_report_screen.cpp"
