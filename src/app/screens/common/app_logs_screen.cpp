/*
 * Shows the app's log entries in one list that switches between the local ring of AppLogService
 * and the entries last fetched from the server, and copies, exports or shares them. The screen's
 * state is m_local, m_serverEntries, m_level, m_search and m_busy, and rebuild draws the chips,
 * buttons and rows from it. Only refresh asks the server, and its serial number lets the call
 * started last win. The functions in app_logs turn entries into text or JSON without touching the
 * screen. Coroutines that use the screen after a wait hold a QPointer, since it may be destroyed
 * meanwhile.
 */
#include "screens/common/app_logs_screen.h"

#include "services/shell/app_log_service.h"
#include "services/shell/local_error_log.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/iso_date_time.h"
#include "utils/local_timestamp.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/share_dialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// Handed out by reference, so that the test setter can assign through it. The string is shared by
// all screens of the process, and empty means no override.
QString &outputFolderOverride()
{
    static QString folder;
    return folder;
}

QString logsOutputFolder()
{
    if (!outputFolderOverride().isEmpty())
        return outputFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Local time to the second, for example "20250309-140502". It has no colons, so it can stand in a
// file name, and names of one kind sort by time. Two files of one kind written within the same
// second get the same name, and the later one replaces the earlier.
QString stampOf(const QDateTime &when)
{
    return when.toLocalTime().toString(u"yyyyMMdd-HHmmss"_s);
}

// JSON text with two-space indentation; object members in the given order.
void writeIndented(QByteArray &out, const QJsonValue &value, int depth)
{
    // Children stand one level deeper than the value, the closing bracket level with it. At depth
    // 1 the children get 4 spaces and the bracket 2. The first line gets no indentation here,
    // because the caller has already written the key or the padding before it.
    const QByteArray pad(2 * (depth + 1), ' ');
    const QByteArray closePad(2 * depth, ' ');
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The comma goes before each member but the first, so none is left hanging after the
            // last one.
            if (it != object.begin())
                out += ",\n";
            out += pad;
            // The key goes through the scalar branch as well, which gives it its quotes and
            // escapes.
            writeIndented(out, QJsonValue(it.key()), depth + 1);
            out += ": ";
            writeIndented(out, it.value(), depth + 1);
        }
        out += "\n" + closePad + "}";
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ",\n";
            out += pad;
            writeIndented(out, array.at(i), depth + 1);
        }
        out += "\n" + closePad + "]";
        return;
    }
    // A scalar: its compact form inside a one-element array, brackets cut.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an array or an object at its root, hence the wrapping array. The
    // text a"b becomes ["a\"b"] and, with the first and last byte cut, "a\"b", so Qt does all the
    // escaping and number formatting.
    out += wrapped.mid(1, wrapped.size() - 2);
}

// Used for the bar and also for the copy button of each row. The button shows only an icon, so the
// tooltip doubles as its accessible name.
QToolButton *logsBarButton(const QString &icon, const QString &tooltip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

// A click on a checkable button toggles it by itself, even the one already chosen. The pair stays
// exclusive only because the click handlers end in rebuild, which sets both checked states from
// m_local.
QPushButton *chip(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { border: 1px solid @border; border-radius: 14px; padding: 4px 12px;"
                       u" background: @surface; color: @text; font-size: @fs(13); }"
                       u" QPushButton:checked { background: @chipSelected; border-color: @chipSelected; }"_s);
    return button;
}

void copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

namespace app_logs {

// Flattens a value for reading, not for parsing: strings get no quotes, and maps come out in key
// order. A map with a = 1 and b = [x, y] gives "{a: 1, b: [x, y]}". A missing value gives empty
// text, while an explicit null gives "null", so that it stays visible inside a map or list.
QString plainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value.typeId() == QMetaType::Nullptr ? u"null"_s : QString();
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QJsonObject) {
        const QVariantMap map = value.toMap();
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(it.key() + u": "_s + plainText(it.value()));
        return u"{"_s + parts.join(u", "_s) + u"}"_s;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList
        || value.typeId() == QMetaType::QJsonArray) {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts.append(plainText(item));
        return u"["_s + parts.join(u", "_s) + u"]"_s;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"true"_s : u"false"_s;
    return value.toString();
}

// Builds the one-line form shared by copying, the details sheet and the full report, such as
// "[2025-03-09T12:05:02Z] warn/sync — retry | ctx={n: 2}". The time is left as stored, unlike in
// the list rows, and a missing or null level reads as info.
QString formatLogLine(const QVariantMap &entry)
{
    const QString level = entry.contains(u"level"_s) && !entry.value(u"level"_s).isNull()
        ? entry.value(u"level"_s).toString()
        : u"info"_s;
    QString line = u"["_s + entry.value(u"created_at"_s).toString() + u"] "_s + level + u"/"_s
        + entry.value(u"source"_s).toString() + u" — "_s + entry.value(u"message"_s).toString();
    // Empty text means there is no context, and the ctx part is then left out altogether.
    const QString context = plainText(entry.value(u"context"_s));
    if (!context.isEmpty())
        line += u" | ctx="_s + context;
    return line;
}

// Turns a stored time into local time without the year: "2025-03-09T12:05:02Z" reads "09/03
// 14:05:02" on a device two hours ahead of UTC. Text that can't be parsed is shown as it is, so a
// malformed entry still gets its row.
QString formatDate(const QString &createdAt)
{
    const std::optional<QDateTime> when = parseIsoDateTime(createdAt);
    if (!when) {
        qCDebug(lcAppLog).noquote() << u"[appLogs/formatDate] DateTime.parse(\"%1\") failed — showing raw value: "
                                       u"not an ISO 8601 date-time"_s.arg(createdAt);
        return createdAt;
    }
    return when->toLocalTime().toString(u"dd/MM HH:mm:ss"_s);
}

// Case doesn't matter. fatal and error share one red, and an unknown level gets a darker grey than
// debug, so the two can be told apart.
QColor levelColor(const QString &level)
{
    const QString lower = level.toLower();
    if (lower == u"fatal"_s || lower == u"error"_s)
        return QColor(0xB7, 0x1C, 0x1C);
    if (lower == u"warn"_s)
        return QColor(0xE6, 0x51, 0x00);
    if (lower == u"info"_s)
        return QColor(0x0D, 0x47, 0xA1);
    if (lower == u"debug"_s)
        return QColor(0x9E, 0x9E, 0x9E);
    return QColor(0x61, 0x61, 0x61);
}

QString exportFileName(const QDateTime &when)
{
    return u"nuvela-log-"_s + stampOf(when) + u".json"_s;
}

// The outer object is written by hand, because QJsonObject sorts its keys and would put count
// before exported_at. The values are written at depth 1, as they sit inside that object: each log
// entry is indented by 4 spaces and the closing bracket of the list by 2.
QByteArray exportBytes(const QList<QVariantMap> &logs, bool localRing, const QDateTime &when)
{
    QJsonArray list;
    for (const QVariantMap &entry : logs)
        list.append(QJsonObject::fromVariantMap(entry));
    QByteArray out = "{\n  \"exported_at\": ";
    writeIndented(out, QJsonValue(localTimestamp(when)), 1);
    out += ",\n  \"source\": ";
    writeIndented(out, QJsonValue(localRing ? u"local_ring"_s : u"server"_s), 1);
    out += ",\n  \"count\": " + QByteArray::number(logs.size());
    out += ",\n  \"logs\": ";
    writeIndented(out, list, 1);
    out += "\n}";
    return out;
}

// Joins the app log and the device's error log into one text. Each section states its count, and
// an empty one says so, which tells the reader that nothing was recorded rather than that a part
// got lost.
QString buildFullReport(const QList<QVariantMap> &ring, const QList<QVariantMap> &localErrors, const QDateTime &when)
{
    QString out;
    out += u"=== Nuvela — דוח לוג מלא ===\n"_s;
    out += u"נוצר: "_s + localTimestamp(when) + u"\n"_s;
    out += u"\n"_s;
    out += u"--- לוג אפליקציה ("_s + QString::number(ring.size()) + u" שורות) ---\n"_s;
    if (ring.isEmpty())
        out += u"(ריק)\n"_s;
    for (const QVariantMap &entry : ring)
        out += formatLogLine(entry) + u"\n"_s;
    out += u"\n"_s;
    out += u"--- יומן שגיאות המכשיר ("_s + QString::number(localErrors.size()) + u" רישומים) ---\n"_s;
    if (localErrors.isEmpty())
        out += u"(ריק)\n"_s;
    for (const QVariantMap &entry : localErrors) {
        // Device errors have other keys than log entries (t, context, code, message), so
        // formatLogLine doesn't fit them. Here context is the label after the time, and the code
        // is added only when there is one: "[t] context · code — message".
        QString line = u"["_s + entry.value(u"t"_s).toString() + u"] "_s + entry.value(u"context"_s).toString();
        const QString code = entry.value(u"code"_s).toString();
        if (!code.isEmpty())
            line += u" · "_s + code;
        line += u" — "_s + entry.value(u"message"_s).toString();
        out += line + u"\n"_s;
    }
    out += u"\n"_s;
    out += u"=== סוף הדוח ===\n"_s;
    return out;
}

} // namespace app_logs

// Holds for all screens until it is set again, and an empty folder brings back the Documents
// folder. It moves both the JSON export and the full text report.
void AppLogsScreen::setOutputFolderForTesting(const QString &folder)
{
    outputFolderOverride() = folder;
}

AppLogsScreen::AppLogsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"AppLogsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"לוגי אפליקציה"_s, this);
    m_refreshButton = m_bar->addRefreshAction(u"AppLogsRefresh"_s, u"רענן"_s, [this] { refresh(); });
    m_copyButton = logsBarButton(u"copy"_s, u"העתק הכל"_s, u"AppLogsCopyAll"_s, m_bar);
    connect(m_copyButton, &QToolButton::clicked, this, [this] { copyAll(); });
    m_bar->addAction(m_copyButton);
    m_shareButton = logsBarButton(u"share"_s, u"שתף קובץ לוגים"_s, u"AppLogsShare"_s, m_bar);
    connect(m_shareButton, &QToolButton::clicked, this, [this] { shareLogs(); });
    m_bar->addAction(m_shareButton);
    auto *menuButton = logsBarButton(u"more_vert"_s, u"עוד"_s, u"AppLogsMenu"_s, m_bar);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(u"AppLogsMenuList"_s);
    QAction *exportAction = menu->addAction(u"ייצא לקובץ ב-Documents"_s);
    exportAction->setData(u"export_file"_s);
    connect(exportAction, &QAction::triggered, this, [this] { exportToFile(); });
    QAction *clearAction = menu->addAction(u"נקה זיכרון מקומי"_s);
    clearAction->setData(u"clear_local"_s);
    connect(clearAction, &QAction::triggered, this, [this] { clearLocal(); });
    menuButton->setMenu(menu);
    m_bar->addAction(menuButton);
    column->addWidget(m_bar);

    // Filters of the server request.
    auto *filters = new QFrame(this);
    filters->setObjectName(u"AppLogsFilters"_s);
    AppTheme::setStyle(filters, u"#AppLogsFilters { background: #F5F5F5; }"_s);
    auto *filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    filterRow->setSpacing(AppTheme::Space::s);
    m_searchField = new QLineEdit(filters);
    m_searchField->setObjectName(u"AppLogsSearch"_s);
    m_searchField->setPlaceholderText(u"חיפוש בטקסט/מקור"_s);
    m_searchField->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kSecondaryText)),
                             QLineEdit::LeadingPosition);
    AppTheme::setStyle(m_searchField,
                       u"QLineEdit { border: 1px solid @border; border-radius: 6px; padding: 4px 6px;"
                       u" background: @surface; font-size: @fs(13); }"_s);
    // The search runs on Return, not on each key, so typing sends no requests.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { submitSearch(m_searchField->text()); });
    filterRow->addWidget(m_searchField, 1);
    m_levelBox = new QComboBox(filters);
    m_levelBox->setObjectName(u"AppLogsLevel"_s);
    m_levelBox->setPlaceholderText(u"רמה"_s);
    // The empty data stands for "no level filter", and chooseLevel relies on it. The other items
    // carry the level's own name as data.
    m_levelBox->addItem(u"כל הרמות"_s, QString());
    for (const QString &level : {u"error"_s, u"warn"_s, u"info"_s, u"debug"_s})
        m_levelBox->addItem(level, level);
    // With no current item the box shows its placeholder. This comes after the items are added, so
    // that adding them can't leave one selected.
    m_levelBox->setCurrentIndex(-1);
    // activated fires only when the user picks an item, not on setCurrentIndex. That lets
    // chooseLevel move the selection without calling itself again.
    connect(m_levelBox, &QComboBox::activated, this,
            [this](int index) { chooseLevel(m_levelBox->itemData(index).toString()); });
    filterRow->addWidget(m_levelBox);
    column->addWidget(filters);

    // Which list is shown.
    auto *sources = new QFrame(this);
    sources->setObjectName(u"AppLogsSources"_s);
    AppTheme::setStyle(sources, u"#AppLogsSources { background: #FAFAFA; }"_s);
    auto *sourceRow = new QHBoxLayout(sources);
    sourceRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::xs, AppTheme::Space::m, AppTheme::Space::xs);
    sourceRow->setSpacing(AppTheme::Space::s);
    m_localChip = chip(u"AppLogsLocalChip"_s, sources);
    connect(m_localChip, &QPushButton::clicked, this, [this] { setShowsLocal(true); });
    sourceRow->addWidget(m_localChip);
    m_serverChip = chip(u"AppLogsServerChip"_s, sources);
    connect(m_serverChip, &QPushButton::clicked, this, [this] { setShowsLocal(false); });
    sourceRow->addWidget(m_serverChip);
    sourceRow->addStretch(1);
    auto *ring = new ProgressRing(16, 2, sources);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    m_spinner = ScreenA11y::loading(ring);
    m_spinner->hide();
    sourceRow->addWidget(m_spinner);
    column->addWidget(sources);

    // What goes to support.
    auto *support = new QFrame(this);
    support->setObjectName(u"AppLogsSupport"_s);
    AppTheme::setStyle(support, u"#AppLogsSupport { background: #F1F5F8; }"_s);
    auto *supportRow = new QHBoxLayout(support);
    supportRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    supportRow->setSpacing(AppTheme::Space::s);
    auto *sendReport = new QPushButton(appIcon(u"share"_s, Qt::white), u"שלח לוג מלא לתמיכה"_s, support);
    sendReport->setObjectName(u"AppLogsShareFullReport"_s);
    sendReport->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(sendReport,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       u" padding: 8px 14px; font-size: @fs(14); }"_s);
    connect(sendReport, &QPushButton::clicked, this, [this] { shareFullReport(); });
    supportRow->addWidget(sendReport);
    auto *copyReport = new QPushButton(appIcon(u"copy"_s), u"העתק הכל"_s, support);
    copyReport->setObjectName(u"AppLogsCopyFullReport"_s);
    copyReport->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(copyReport,
                       u"QPushButton { background: transparent; color: @text; border: 1px solid @border;"
                       u" border-radius: 8px; padding: 8px 14px; font-size: @fs(14); }"_s);
    connect(copyReport, &QPushButton::clicked, this, [this] { copyFullReport(); });
    supportRow->addWidget(copyReport);
    supportRow->addStretch(1);
    column->addWidget(support);

    m_states = new QStackedWidget(this);
    m_empty = new QLabel(u"אין לוגים להצגה"_s, m_states);
    m_empty->setObjectName(u"AppLogsEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_empty, u"color: @secondaryText; font-size: @fs(15);"_s);
    // The empty label must be added first and the scroll area second, because rebuild switches to
    // the list by index 1.
    m_states->addWidget(m_empty);
    auto *scroll = new QScrollArea(m_states);
    scroll->setObjectName(u"AppLogsList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    // Installing the layout on the page makes the page its parentWidget, which rebuild uses as the
    // parent of new rows. setWidget then hands the page to the scroll area.
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(page);
    m_states->addWidget(scroll);
    column->addWidget(ScreenA11y::body(m_states, u"לוגי אפליקציה"_s), 1);

    // Must come after all widgets are made, as rebuild uses the buttons, chips, spinner, list and
    // stack without checking them for null.
    rebuild();
    const QPointer<AppLogsScreen> self(this);
    // The first load waits for the event loop, so whoever creates the screen can connect to
    // refreshEnded before it starts.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refresh();
    });
}

// Takes a fresh snapshot of the local ring at each call, so copied or exported text can hold
// entries that came in after the list was last drawn.
QList<QVariantMap> AppLogsScreen::shownEntries() const
{
    return m_local ? AppLogService::instance().snapshot() : m_serverEntries;
}

void AppLogsScreen::setShowsLocal(bool local)
{
    // Only the view changes here and nothing is fetched: the server side shows what the last
    // successful refresh brought. rebuild is needed even if the value stays the same, to undo the
    // chip's own toggle.
    m_local = local;
    rebuild();
}

// Fetches the server entries with the current filters, whichever list is shown. Callers drop the
// returned task; a QCoro task starts at once and runs on without it. On failure the former server
// entries stay.
QCoro::Task<> AppLogsScreen::refresh()
{
    const QPointer<AppLogsScreen> self(this);
    // Each call takes a new number. If call 1 is still waiting when call 2 starts, m_refreshSerial
    // is 2, so call 1 leaves without touching the entries, m_busy or refreshEnded, and the spinner
    // runs until call 2 ends.
    const quint64 serial = ++m_refreshSerial;
    m_busy = true;
    rebuild();
    // The filters are copied before the first wait. After it the screen may be gone or its filters
    // changed, and the fetch must not read the members then.
    const std::optional<QString> level = m_level;
    const std::optional<QString> search = m_search.isEmpty() ? std::nullopt : std::optional<QString>(m_search);
    QList<QVariantMap> fetched;
    std::optional<QString> failure;
    try {
        // The flush is awaited before the fetch. If it throws, the fetch is skipped and the whole
        // refresh counts as failed.
        co_await AppLogService::instance().flushNow();
        fetched = co_await AppLogService::instance().fetchServerLogs(level, search);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Logged before the checks below, so a failure is recorded even when the screen is gone or a
    // newer refresh has taken over.
    if (failure)
        AppLogService::instance().error(u"app_logs_screen"_s, u"refresh failed: "_s + *failure);
    if (!self)
        co_return;
    // An older refresh that ends after a newer one began changes nothing.
    if (serial != m_refreshSerial)
        co_return;
    if (!failure)
        m_serverEntries = fetched;
    m_busy = false;
    rebuild();
    Q_EMIT refreshEnded();
}

void AppLogsScreen::submitSearch(const QString &text)
{
    // Trimming turns a search of nothing but spaces into an empty one, which refresh sends as no
    // filter.
    m_search = text.trimmed();
    refresh();
}

// Empty text removes the filter. The level is sent as given, even if the box has no such item.
void AppLogsScreen::chooseLevel(const QString &level)
{
    if (level.isEmpty())
        m_level.reset();
    else
        m_level = level;
    // Brings the box in line when the level was set by code and not by a pick. A level missing
    // from the box, such as fatal, gives -1: the box shows its placeholder while the filter still
    // applies.
    const int index = m_levelBox->findData(level);
    if (index != m_levelBox->currentIndex())
        m_levelBox->setCurrentIndex(index);
    refresh();
}

void AppLogsScreen::copyAll()
{
    // One list serves both the text and the count in the snack, so the two agree even if the ring
    // grows meanwhile.
    const QList<QVariantMap> entries = shownEntries();
    QString text;
    for (const QVariantMap &entry : entries)
        text += app_logs::formatLogLine(entry) + u"\n"_s;
    copyText(text);
    UiBridge::snack(u"הועתקו "_s + QString::number(entries.size()) + u" שורות"_s);
}

// Writes the shown list to a new file and returns its path. An empty path means no file, either
// because the list was empty or because writing failed; only a failure is logged, and the callers
// tell the user.
QString AppLogsScreen::writeExportFile()
{
    const QList<QVariantMap> entries = shownEntries();
    // The export entry of the menu stays enabled with an empty list, unlike the copy and share
    // buttons, so the case has to be handled here.
    if (entries.isEmpty())
        return {};
    try {
        // Read once, so that the file name and exported_at inside the file show the same moment.
        const QDateTime now = Clock::instance().now();
        const QString folder = logsOutputFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            throw AppException(u"the documents folder is not available"_s);
        const QString path = QDir(folder).filePath(app_logs::exportFileName(now));
        // QSaveFile writes to a temporary file and puts it in place at commit. A write that breaks
        // off therefore leaves no half-written export, and a file already under that name stays
        // whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(app_logs::exportBytes(entries, m_local, now)) < 0
            || !file.commit())
            throw AppException(file.errorString());
        return path;
    } catch (const std::exception &error) {
        AppLogService::instance().error(u"app_logs_screen"_s, u"export to file failed: "_s + errorText(error));
        return {};
    }
}

// Never waits, so it runs to its end within the call and needs no QPointer. The rebuild on both
// paths takes a new snapshot, so entries logged meanwhile show up in the list and its count.
QCoro::Task<> AppLogsScreen::exportToFile()
{
    const QString path = writeExportFile();
    if (path.isEmpty()) {
        UiBridge::snack(u"ייצוא נכשל. נסה שוב."_s, SnackKind::failure, 4s);
        rebuild();
        co_return;
    }
    // Shows just the part after the last slash, such as "nuvela-log-20250309-140502.json", as the
    // full path would be long for a snack.
    UiBridge::snack(u"נשמר: "_s + path.section(u'/', -1), SnackKind::success, 4s);
    rebuild();
}

// Shares the file that writeExportFile leaves in the output folder, where it stays afterwards. A
// false result and an exception end in the same failure text, which is logged in full even if the
// screen has closed; the user sees a friendly form of it, and only while the screen exists.
QCoro::Task<> AppLogsScreen::shareLogs()
{
    const QPointer<AppLogsScreen> self(this);
    const QString path = writeExportFile();
    if (path.isEmpty()) {
        UiBridge::snack(u"הכנת הקובץ נכשלה."_s, SnackKind::failure, 4s);
        co_return;
    }
    std::optional<QString> failure;
    try {
        const bool shared = co_await shareFile(this,
                                               SharePayload{.filePath = path,
                                                            .fileName = path.section(u'/', -1),
                                                            .mimeType = u"application/json"_s,
                                                            .subject = u"Nuvela logs export"_s,
                                                            .text = u"קובץ לוגים מאפליקציית Nuvela"_s});
        if (!shared)
            failure = u"לא ניתן להציע את הקובץ לשיתוף"_s;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!failure)
        co_return;
    AppLogService::instance().error(u"app_logs_screen"_s, u"share failed: "_s + *failure);
    if (self)
        UiBridge::snack(u"שיתוף נכשל: "_s + friendlyErrorMessage(*failure), SnackKind::failure);
}

// Takes the local ring whichever chip is chosen, never the server entries. After the wait it uses
// only its own locals, so it can finish even when the screen is gone.
QCoro::Task<QString> AppLogsScreen::fullReport()
{
    const QList<QVariantMap> ring = AppLogService::instance().snapshot();
    const QList<QVariantMap> localErrors = co_await LocalErrorLog::load();
    co_return app_logs::buildFullReport(ring, localErrors, Clock::instance().now());
}

QCoro::Task<> AppLogsScreen::copyFullReport()
{
    const QPointer<AppLogsScreen> self(this);
    const QString report = co_await fullReport();
    // Copies even if the screen was closed while the report was being built; only the snack
    // depends on it.
    copyText(report);
    if (self)
        UiBridge::snack(u"הלוג המלא הועתק ללוח ✓ — הדביקו ושלחו לתמיכה"_s, SnackKind::success, 3s);
}

QCoro::Task<> AppLogsScreen::shareFullReport()
{
    const QPointer<AppLogsScreen> self(this);
    const QString report = co_await fullReport();
    // Needed before going on, because shareFile below is given this.
    if (!self)
        co_return;
    // Stays false through each way of failing: no folder, a failed write, a refused share or an
    // exception. All of them lead to the same fallback, the clipboard, so the report still reaches
    // the user.
    bool shared = false;
    try {
        const QString folder = logsOutputFolder();
        if (!folder.isEmpty() && QDir().mkpath(folder)) {
            const QString name = u"nuvela-full-log-"_s + stampOf(Clock::instance().now()) + u".txt"_s;
            const QString path = QDir(folder).filePath(name);
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(report.toUtf8()) >= 0 && file.commit()) {
                shared = co_await shareFile(this,
                                            SharePayload{.filePath = path,
                                                         .fileName = name,
                                                         .mimeType = u"text/plain"_s,
                                                         .subject = u"Nuvela — דוח לוג מלא"_s,
                                                         .text = u"דוח לוג מלא מאפליקציית Nuvela לתמיכה"_s});
            }
        }
    } catch (const std::exception &) {
        shared = false;
    }
    if (shared)
        co_return;
    copyText(report);
    if (self)
        UiBridge::snack(u"השיתוף נכשל — הלוג המלא הועתק ללוח. הדביקו ושלחו לתמיכה."_s, SnackKind::failure, 5s);
}

void AppLogsScreen::clearLocal()
{
    const QPointer<AppLogsScreen> self(this);
    // The pointer is passed as a parameter and not captured. A coroutine keeps its parameters in
    // its own frame, while captures live in the lambda object, which is destroyed at the end of
    // this statement, before clear may have finished.
    [](QPointer<AppLogsScreen> screen) -> QCoro::Task<> {
        co_await AppLogService::instance().clear();
        if (screen)
            screen->rebuild();
    }(self);
}

// Takes the entry by value, so the coroutine has its own copy and doesn't depend on the row that
// was tapped, which a rebuild may delete while the sheet is open.
QCoro::Task<> AppLogsScreen::showDetails(QVariantMap entry)
{
    const QString text = app_logs::formatLogLine(entry);
    auto *sheet = new BottomSheet(0.6);
    sheet->setObjectName(u"AppLogDetailsSheet"_s);
    sheet->setContentFills(true);
    setDirection(sheet, Direction::rightToLeft);
    auto *body = new QPlainTextEdit(text, sheet->panel());
    body->setObjectName(u"AppLogDetailsText"_s);
    body->setReadOnly(true);
    body->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The sheet runs right to left, but a log line starts with a bracketed time and reads from the
    // left.
    body->setLayoutDirection(Qt::LeftToRight);
    AppTheme::setStyle(body, u"QPlainTextEdit { border: none; background: transparent; color: @text; }"_s);
    sheet->content()->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
    sheet->content()->addWidget(body, 1);
    auto *copy = new QPushButton(appIcon(u"copy"_s), u"העתק רשומה"_s, sheet->panel());
    copy->setObjectName(u"AppLogDetailsCopy"_s);
    copy->setFlat(true);
    copy->setCursor(Qt::PointingHandCursor);
    // Finishing with true is what tells the code after the wait that the text was copied.
    connect(copy, &QPushButton::clicked, sheet, [sheet, text] {
        copyText(text);
        sheet->finish(true);
    });
    // Without AlignAbsolute the right-to-left layout would mirror AlignLeft and put the button on
    // the right.
    sheet->content()->addWidget(copy, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    const QPointer<AppLogsScreen> self(this);
    // The sheet is opened and its task kept, so that detailsOpened can go out while it is on
    // screen. Awaiting the call directly would delay the signal until the sheet had closed.
    QCoro::Task<QVariant> closed = BottomSheet::open(this, sheet, u"/app-logs/details"_s);
    Q_EMIT detailsOpened(sheet);
    const QVariant copied = co_await std::move(closed);
    if (self && copied.toBool())
        UiBridge::snack(u"הועתק"_s, SnackKind::info, 4s);
}

// Draws all that depends on the state, and must run after a change to m_local, m_serverEntries or
// m_busy. It makes every row anew, so no pointer to a row may be kept across a call.
void AppLogsScreen::rebuild()
{
    // One snapshot feeds both the chip's count and the rows, so they can't differ. The count is
    // that of the ring even while the server list is shown.
    const QList<QVariantMap> ring = AppLogService::instance().snapshot();
    const QList<QVariantMap> shown = m_local ? ring : m_serverEntries;
    m_refreshButton->setEnabled(!m_busy);
    m_copyButton->setEnabled(!shown.isEmpty());
    m_shareButton->setEnabled(!shown.isEmpty());
    m_localChip->setText(u"זיכרון מקומי ("_s + QString::number(ring.size()) + u")"_s);
    m_localChip->setChecked(m_local);
    m_serverChip->setText(u"שרת ("_s + QString::number(m_serverEntries.size()) + u")"_s);
    m_serverChip->setChecked(!m_local);
    m_spinner->setVisible(m_busy);

    // Comes before the check for an empty list, so that old rows are removed in that case too.
    page_parts::clearLayout(m_list);
    if (shown.isEmpty()) {
        m_states->setCurrentWidget(m_empty);
        return;
    }
    QWidget *page = m_list->parentWidget();
    for (const QVariantMap &entry : shown)
        m_list->addWidget(row(entry, page));
    // Takes up the spare height, so a few rows stay together at the top instead of spreading over
    // the page.
    m_list->addStretch(1);
    m_states->setCurrentIndex(1);
}

QWidget *AppLogsScreen::row(const QVariantMap &entry, QWidget *parent)
{
    const QPointer<AppLogsScreen> self(this);
    // The handler holds its own copy of the entry, since m_serverEntries may be replaced while the
    // row exists.
    auto *row = new TapFrame(
        [self, entry] {
            if (self)
                self->showDetails(entry);
        },
        parent);
    row->setObjectName(u"AppLogRow"_s);
    AppTheme::setStyle(row, u"#AppLogRow { border: none; border-bottom: 1px solid @divider; background: @surface; }"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    line->setSpacing(AppTheme::Space::m);

    const QString level = entry.value(u"level"_s).isNull() || !entry.contains(u"level"_s)
        ? u"info"_s
        : entry.value(u"level"_s).toString();
    const QColor color = app_logs::levelColor(level);
    auto *badge = new QLabel(level.toUpper(), row);
    badge->setObjectName(u"AppLogLevelBadge"_s);
    // 56 wide; a longer level than the five known ones widens it rather than being cut.
    badge->setMinimumWidth(56);
    badge->setAlignment(Qt::AlignCenter);
    // The badge's background is its text colour at 15 percent. The style sheet gets the alpha as a
    // whole number out of 255, here 38, so info becomes color #0d47a1 on rgba(13, 71, 161, 38).
    QColor tint = color;
    tint.setAlphaF(0.15f);
    badge->setStyleSheet(u"QLabel { color: %1; background: rgba(%2, %3, %4, %5); font-weight: bold; font-size: 10pt;"
                         u" border-radius: 4px; padding: 2px; }"_s.arg(color.name())
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue())
                             .arg(tint.alpha()));
    line->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title =
        layouts::wrappedLabel(entry.value(u"message"_s).toString(), u"color: @text; font-size: @fs(14);"_s, row);
    title->setObjectName(u"AppLogMessage"_s);
    // Entries in English stand at the right edge like Hebrew ones.
    title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop);
    // At most three lines.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 3 + 2);
    texts->addWidget(title);
    QString subtitle =
        app_logs::formatDate(entry.value(u"created_at"_s).toString()) + u" · "_s + entry.value(u"source"_s).toString();
    // The row only marks that there is a context, as in "09/03 14:05:02 · sync · ctx"; its content
    // is in the details sheet and in the copied line.
    if (entry.contains(u"context"_s) && !entry.value(u"context"_s).isNull())
        subtitle += u" · ctx"_s;
    auto *meta = new QLabel(subtitle, row);
    meta->setObjectName(u"AppLogMeta"_s);
    meta->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    meta->setStyleSheet(u"color: #757575; font-size: 11pt;"_s);
    texts->addWidget(meta);
    line->addLayout(texts, 1);

    auto *copy = logsBarButton(u"copy"_s, u"העתק שורה"_s, u"AppLogCopyRow"_s, row);
    // Built along with the row and kept by the handler, so the button copies just this entry, with
    // its context and the time as stored, even though the row shows a shorter form.
    const QString text = app_logs::formatLogLine(entry);
    connect(copy, &QToolButton::clicked, this, [text] {
        copyText(text);
        UiBridge::snack(u"הועתק"_s, SnackKind::info, 1s);
    });
    line->addWidget(copy, 0, Qt::AlignTop);

    return row;
}

} // namespace nuvela

#include "moc_app_logs_screen.cpp"
