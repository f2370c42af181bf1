/*
 * Derives what the owner's dashboard shows and saves from a data record, a layout document and
 * export replies. On the layout side, dashGridOrderFromLayout reads a tile order out of the
 * document, moveItem rearranges such a list, and layoutSaveDocument writes the orders back through
 * nodesFromModuleIds. The functions work from their arguments and share only constant lists.
 * Missing or mistyped JSON mostly falls back to a default instead of raising an error.
 */
#include "services/owner/owner_dashboard_rules.h"

#include <QLocale>
#include <QSet>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_dashboard {

// ---- Greeting ----

QString greetingForHour(int hour)
{
    if (hour < 12)
        return u"בוקר טוב"_s;
    if (hour < 17)
        return u"צהריים טובים"_s;
    return u"ערב טוב"_s;
}

QString greetingDateLine(const QDate &date)
{
    // The locale is fixed, so the names come out in Hebrew whatever language the system uses.
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(date, u"dddd, d MMMM yyyy"_s);
}

// ---- Figure tiles ----

const QStringList &defaultTileIds()
{
    static const QStringList ids{u"dash_tile_employees"_s, u"dash_tile_children"_s, u"dash_tile_sick"_s,
                                 u"dash_tile_classes"_s,   u"dash_tile_unpaid"_s,   u"dash_tile_leave"_s,
                                 u"dash_tile_messages"_s};
    return ids;
}

QStringList dashGridOrderFromLayout(const std::optional<QJsonObject> &effective)
{
    const QStringList &defaults = defaultTileIds();
    QStringList order;
    if (effective) {
        const QJsonValue surfaces = effective->value(u"surfaces");
        const QJsonValue grid = surfaces.toObject().value(u"owner_global_module_grid");
        const QJsonValue nodes = grid.toObject().value(u"nodes");
        // toObject() on a missing or mistyped value gives an empty object, so the chained reads
        // above cannot fail. A broken layout simply leaves `order` empty for the defaults to fill.
        if (surfaces.isObject() && grid.isObject() && nodes.isArray()) {
            // The position in the array decides the order; a node's own `order` number is not read
            // here.
            for (const QJsonValue &node : nodes.toArray()) {
                if (!node.isObject())
                    continue;
                const QJsonObject n = node.toObject();
                const QJsonValue id = n.value(u"module_id");
                // Only a literal false hides a node; an absent or null `visible` counts as shown.
                // A node skipped here does not lose its tile, because the loop over the defaults
                // adds its id later.
                if (n.value(u"visible") == QJsonValue(false) || !id.isString())
                    continue;
                const QString text = id.toString();
                if (defaults.contains(text) && !order.contains(text))
                    order.append(text);
            }
        }
    }
    // Completes the list, so the result holds each default id exactly once. A grid naming
    // messages, children, messages gives messages, children, then employees, sick, classes,
    // unpaid, leave.
    for (const QString &id : defaults)
        if (!order.contains(id))
            order.append(id);
    return order;
}

namespace {

// A present figure as it came: a number as its digits, a text unchanged.
QString valueText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // QString::number on a double keeps six significant digits, so 1234567 would read
        // "1.23457e+06". Whole values below 1e15 therefore go through qint64, which also keeps the
        // cast in range; 12.5 stays "12.5".
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    }
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // Arrays and objects have no short text form and read as zero.
    return u"0"_s;
}

} // namespace

QString statText(const std::optional<DashboardData> &data, const QString &key)
{
    if (!data || !data->additionalStats)
        return u"0"_s;
    const QJsonValue value = data->additionalStats->value(key);
    return value.isUndefined() || value.isNull() ? u"0"_s : valueText(value);
}

TileView tileView(const QString &id, const std::optional<DashboardData> &data)
{
    // Takes a pointer to a record field, so one helper serves all the plain counters and gives 0
    // when there is no record.
    const auto count = [&](qint64 DashboardData::*field) { return QString::number(data ? (*data).*field : 0); };
    // The two halves have different sources: the number present comes from the additional figures
    // through statText, the total from the record's own field.
    if (id == u"dash_tile_employees")
        return {id,
                u"עובדים היום"_s,
                statText(data, u"employees_present"_s) + u'/' + count(&DashboardData::totalEmployees),
                u"people"_s,
                u"dashBlueSurface"_s,
                u"dashBlue"_s,
                Target::attendanceStaff};
    // Both halves are fields of the record: 18 present of 24 reads "18/24".
    if (id == u"dash_tile_children")
        return {id,
                u"ילדים היום"_s,
                count(&DashboardData::presentToday) + u'/' + count(&DashboardData::totalChildren),
                u"profile_2user"_s,
                u"dashGreenSurface"_s,
                u"dashGreen"_s,
                Target::attendanceChildren};
    if (id == u"dash_tile_sick")
        return {id,
                u"חולים"_s,
                statText(data, u"sick_today"_s),
                u"health"_s,
                u"dashRedSurface"_s,
                u"dashRed"_s,
                Target::attendanceSick};
    if (id == u"dash_tile_classes")
        return {id,
                u"כיתות"_s,
                statText(data, u"classes_count"_s),
                u"category"_s,
                u"dashTealSurface"_s,
                u"dashTeal"_s,
                Target::classes};
    if (id == u"dash_tile_unpaid")
        return {id,
                u"חובות פתוחים"_s,
                statText(data, u"unpaid_invoices_count"_s),
                u"money"_s,
                u"dashAmberSurface"_s,
                u"dashAmber"_s,
                Target::openDebts};
    if (id == u"dash_tile_leave")
        return {id,
                u"בקשות חופשה"_s,
                statText(data, u"pending_leave_requests"_s),
                u"calendar"_s,
                u"dashOrangeSurface"_s,
                u"dashOrange"_s,
                Target::leaveRequests};
    // There is no comparison for the last tile: an id that matched nothing above also gets the
    // messages tile, carrying the id it was given. A new default id therefore needs its own branch
    // before this point.
    return {id,
            u"הודעות חדשות"_s,
            count(&DashboardData::unreadMessages),
            u"message"_s,
            u"dashPurpleSurface"_s,
            u"dashPurple"_s,
            Target::messages};
}

QList<PendingItem> pendingItems(const std::optional<DashboardData> &data)
{
    // A missing record or map reads as 0, which the tests below turn into no row.
    const auto number = [&](const QString &key) {
        return data && data->additionalStats ? DashboardData::toInt(data->additionalStats->value(key)) : 0;
    };
    QList<PendingItem> items;
    if (const qint64 leave = number(u"pending_leave_requests"_s); leave > 0)
        items.append({QString::number(leave) + u" בקשות חופשה ממתינות לאישור"_s, Target::leaveRequests});
    if (const qint64 certificates = number(u"expiring_certificates"_s); certificates > 0)
        items.append({QString::number(certificates) + u" תעודות עומדות לפוג"_s, Target::certificates});
    return items;
}

// ---- Key figures ----

QList<KpiCardView> kpiCards(const QJsonObject &kpis)
{
    // Accepts JSON numbers only; a figure sent as text reads 0.0 here.
    const auto real = [&](const char16_t *key) {
        const QJsonValue v = kpis.value(QStringView(key));
        return v.isDouble() ? v.toDouble() : 0.0;
    };
    const auto whole = [&](const char16_t *key) { return DashboardData::toInt(kpis.value(QStringView(key))); };
    // Rounding happens only for the text, while the cards below compare the unrounded value. An
    // attendance of 79.6 shows "80%" yet stays orange with a downward trend, because it is under
    // 80.
    const auto percent = [](double v) -> QString { return QString::number(std::llround(v)) + u'%'; };

    const double attendance = real(u"avg_attendance_pct");
    const double punctuality = real(u"employee_punctuality_pct");
    const qint64 unpaid = whole(u"unpaid_invoices_count");
    const double unpaidTotal = real(u"unpaid_invoices_total");
    const qint64 leave = whole(u"pending_leave_requests");
    const double occupancy = real(u"occupancy_pct");

    QList<KpiCardView> cards;
    cards.append({u"נוכחות ממוצעת"_s, percent(attendance), std::nullopt,
                  attendance >= 80       ? KpiColor::green
                      : attendance >= 60 ? KpiColor::orange
                                         : KpiColor::red,
                  attendance >= 80 ? Trend::up : Trend::down, Target::attendanceChildren, u"people"_s});
    // Unlike attendance, a value below the green limit gives a neutral trend, not a downward one:
    // 75 is orange and neutral.
    cards.append({u"דייקנות צוות"_s, percent(punctuality), std::nullopt,
                  punctuality >= 90       ? KpiColor::green
                      : punctuality >= 70 ? KpiColor::orange
                                          : KpiColor::red,
                  punctuality >= 90 ? Trend::up : Trend::neutral, Target::attendanceStaff, u"timer_1"_s});
    // The count and the sum are separate keys. The sum appears as a second line only above zero,
    // rounded to whole shekels: 1250.5 reads "1251 ₪".
    cards.append({u"חשבוניות פתוחות"_s, QString::number(unpaid),
                  unpaidTotal > 0 ? std::optional(QString::number(std::llround(unpaidTotal)) + u" ₪"_s) : std::nullopt,
                  unpaid <= 0 ? KpiColor::green : KpiColor::orange, unpaid == 0 ? Trend::up : Trend::down,
                  Target::openDebts, u"card"_s});
    cards.append({u"בקשות חופש"_s, QString::number(leave), std::nullopt, leave <= 0 ? KpiColor::green : KpiColor::amber,
                  Trend::neutral, Target::leaveRequests, u"calendar"_s});
    // Colour and trend use different limits here: 85 is blue and rising, 72 is blue and neutral,
    // and green starts at 90.
    cards.append({u"תפוסה"_s, percent(occupancy), std::nullopt,
                  occupancy >= 90       ? KpiColor::green
                      : occupancy >= 70 ? KpiColor::blue
                                        : KpiColor::orange,
                  occupancy >= 80 ? Trend::up : Trend::neutral, Target::classes, u"chart_2"_s});
    return cards;
}

QString nextKpiPeriod(const QString &period)
{
    if (period == u"week")
        return u"month"_s;
    if (period == u"month")
        return u"year"_s;
    return u"week"_s;
}

QString kpiPeriodLabel(const QString &period)
{
    if (period == u"week")
        return u"שבוע"_s;
    if (period == u"month")
        return u"חודש"_s;
    if (period == u"year")
        return u"שנה"_s;
    return period;
}

// ---- Edit mode ----

const QList<Section> &defaultSections()
{
    static const QList<Section> sections{
        {u"stats"_s, u"אריחי דשבורד"_s, u"category"_s},      {u"actions"_s, u"פעולות מהירות"_s, u"flash"_s},
        {u"insights"_s, u"תובנות וקישורים"_s, u"chart_2"_s}, {u"attendance"_s, u"נוכחות היום"_s, u"timer_1"_s},
        {u"pending"_s, u"ממתינים לטיפול"_s, u"warning_2"_s},
    };
    return sections;
}

void moveItem(QStringList &items, int from, int to)
{
    // `to` may equal the list's size, which means after the last item; `from` must name an
    // existing item.
    if (from < 0 || from >= items.size() || to < 0 || to > items.size())
        return;
    // Taking the item out shifts everything behind it by one, so a later target must drop by one
    // too. With a, b, c, d, moving 0 to 2 inserts at 1 and gives b, a, c, d: before c, which stood
    // at 2. Without this step the item would land one place too far down.
    if (from < to)
        --to;
    const QString item = items.takeAt(from);
    items.insert(to, item);
}

int layoutVersionForSave(const std::optional<QJsonObject> &effective)
{
    int version = 1;
    if (effective) {
        const QJsonValue v = effective->value(u"layout_version");
        // The range check comes before the cast because converting a double that does not fit an
        // int is undefined. 3.7 becomes 3, while 2e9 is ignored and leaves the version at 1, which
        // the minimum below raises to 2.
        if (v.isDouble() && std::isfinite(v.toDouble()) && std::abs(v.toDouble()) < 1e9)
            version = static_cast<int>(std::trunc(v.toDouble()));
    }
    return std::max(version, 2);
}

QJsonArray nodesFromModuleIds(const QStringList &ids)
{
    QJsonArray nodes;
    // `order` rises in tens along the list, so it always agrees with the array position: the ids
    // children and reports become node_children with 10 and node_reports with 20.
    int order = 10;
    for (const QString &id : ids) {
        nodes.append(QJsonObject{{u"id"_s, QString(u"node_"_s + id)},
                                 {u"node_type"_s, u"module"_s},
                                 {u"module_id"_s, id},
                                 {u"order"_s, order},
                                 {u"visible"_s, true}});
        order += 10;
    }
    return nodes;
}

QJsonObject layoutSaveDocument(const std::optional<QJsonObject> &effective, const QStringList &tabOrder,
                               const QStringList &tileOrder)
{
    // Starts from a copy of the whole layout, so keys this function does not touch survive the
    // save. Without a layout it starts from an empty document.
    QJsonObject document = effective.value_or(QJsonObject());
    QJsonObject surfaces = document.value(u"surfaces").toObject();
    // Replaces only `nodes` and keeps the surface's other keys. A surface that is missing or not
    // an object is created anew.
    const auto replaceNodes = [&](const QString &surface, const QStringList &ids) {
        QJsonObject object = surfaces.value(surface).toObject();
        object.insert(u"nodes"_s, nodesFromModuleIds(ids));
        surfaces.insert(surface, object);
    };
    replaceNodes(u"owner_bottom_nav_strip"_s, tabOrder);
    replaceNodes(u"owner_global_module_grid"_s, tileOrder);
    // A drawer that is not an object says nothing the backend can keep.
    if (surfaces.contains(u"owner_drawer") && !surfaces.value(u"owner_drawer").isObject())
        surfaces.remove(u"owner_drawer"_s);
    // `meta` is kept only as an object; any other type is dropped from the document.
    if (document.contains(u"meta") && !document.value(u"meta").isObject())
        document.remove(u"meta"_s);
    document.insert(u"layout_version"_s, layoutVersionForSave(effective));
    // `surfaces` is a separate copy, so the edits above reach the document only through this
    // insert, which must come after them.
    document.insert(u"surfaces"_s, surfaces);
    return document;
}

QString editTabLabel(const QString &moduleId, const std::optional<QJsonObject> &catalog)
{
    if (catalog) {
        const QJsonValue entry = catalog->value(moduleId);
        const QJsonValue label = entry.toObject().value(u"label_he");
        // An empty `label_he` is still text and is returned as it stands; only a missing or
        // non-text label falls through to the module id.
        if (entry.isObject() && label.isString())
            return label.toString();
    }
    return moduleId;
}

// ---- Report export ----

QList<ExportFormat> exportFormats(const QString &kind)
{
    QList<ExportFormat> formats{{u"xlsx"_s, u"Excel (.xlsx)"_s}, {u"csv"_s, u"CSV (.csv)"_s}};
    if (kind == u"attendance") {
        formats.append({u"pdf"_s, u"PDF (להדפסה)"_s});
        formats.append({u"doc"_s, u"Word (.doc)"_s});
    }
    return formats;
}

QString exportFormatSheetTitle(const QString &kind)
{
    // Every kind other than attendance gets the employees title.
    return kind == u"attendance" ? u"בחר פורמט — דוח נוכחות"_s : u"בחר פורמט — דוח עובדים"_s;
}

DateRange attendanceExportRange(const QDate &today)
{
    // For 15 December 2026 this gives "2026-12-01" to "2026-12-15"; on the first of a month both
    // ends are the same day.
    return {QDate(today.year(), today.month(), 1).toString(u"yyyy-MM-dd"_s), today.toString(u"yyyy-MM-dd"_s)};
}

QString exportFileName(const QJsonValue &filename)
{
    if (!filename.isString())
        return u"report.txt"_s;
    QString name = filename.toString();
    // Both slash styles count, and the later one wins: "a/b\c.csv" becomes "c.csv". With neither
    // present both searches give -1, so the cut keeps the whole name; a name ending in a slash
    // becomes empty and falls to the default below.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(cut + 1);
    // A name that is nothing or a folder of its own cannot be a file.
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return u"report.txt"_s;
    return name;
}

std::optional<ExportFile> exportFileFromReply(const QJsonObject &reply)
{
    ExportFile file;
    file.fileName = exportFileName(reply.value(u"filename"));
    // The content keys are tried in a fixed order and the first one holding text decides. An empty
    // text counts too and gives an empty file.
    if (const QJsonValue csv = reply.value(u"export_csv"); csv.isString()) {
        file.bytes = csv.toString().toUtf8();
        file.mimeType = u"text/csv; charset=utf-8"_s;
        return file;
    }
    if (const QJsonValue xlsx = reply.value(u"export_xlsx_base64"); xlsx.isString()) {
        // Strict decoding turns a stray character into a failure instead of skipping it and
        // producing a damaged spreadsheet. A failure ends the function; it does not go on to try
        // the HTML key.
        const auto decoded =
            QByteArray::fromBase64Encoding(xlsx.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        file.bytes = *decoded;
        file.mimeType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
        return file;
    }
    if (const QJsonValue html = reply.value(u"export_html"); html.isString()) {
        file.bytes = html.toString().toUtf8();
        // The same key carries HTML for more than one format, so the type is settled separately:
        // the reply's own `mime_type` first, then Word when `format` is "doc", otherwise plain
        // HTML.
        const QJsonValue mime = reply.value(u"mime_type");
        if (mime.isString())
            file.mimeType = mime.toString();
        else if (reply.value(u"format") == QJsonValue(u"doc"_s))
            file.mimeType = u"application/msword"_s;
        else
            file.mimeType = u"text/html"_s;
        return file;
    }
    return std::nullopt;
}

} // namespace nuvela::owner_dashboard
