/*
 * Keeps a daycare's work plans and its daily menus in the store and answers the owner's requests
 * for them. A plan document from a request, a template or a Word table is rebuilt by documentOf
 * before it is stored, so the exports read columns, tabs and cells without checking them again.
 * Handlers for an existing plan load it first through planOf; those that change its content end in
 * storeDocument, which stamps the time and replies with the record read back. Menus live in a
 * collection of their own, searched by date, and week splits each record into one entry per meal.
 */
#include "areas/planning/annual_work_plan_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/store.h"
#include "documents/docx_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::annual_work_plans {

namespace {

const QString kPlans = u"annual_work_plans"_s;
// The exports write the tabs in this order, and documentOf refuses a tab that is not listed. A key
// added here also needs a label in csvOf and in textExportOf.
const QStringList kTabs{u"year"_s, u"quarter"_s, u"month"_s, u"week"_s, u"day"_s};
// Used for plan titles and column titles alike, and counted after trimming.
constexpr qsizetype kMaxTitle = 200;
constexpr qsizetype kMaxColumns = 50;
// Counted for each tab, so a full document may hold 2500 rows.
constexpr qsizetype kMaxRows = 500;
constexpr qsizetype kMaxId = 80;
constexpr qsizetype kMaxCell = 2000;
// The size of the decoded file, not of its Base64 text; importDocx works out the matching text
// length.
constexpr qsizetype kMaxDocxBytes = 5 * 1024 * 1024;

// The 400 reply for bad input. `params` names the field, or the whole section (`columns`, `tabs`)
// when the fault lies inside it.
ApiError invalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// Reads one cell, title or id as trimmed text. Absent and null give an empty text and a number
// becomes its digits, while booleans, arrays and objects are refused with `key` in the error.
QString textOf(const QJsonValue &value, const QString &key, qsizetype max)
{
    QString text;
    // Fifteen significant digits bring a number back as it was typed: 12 gives "12" and 0.1 gives
    // "0.1", without the tail of binary rounding.
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 15);
    else if (!value.isUndefined() && !value.isNull())
        throw invalid(key, u"ערך לא תקין במסמך התכנית."_s);
    text = text.trimmed();
    // Tested after trimming, so blanks around a text do not count against the limit.
    if (text.size() > max)
        throw invalid(key, u"טקסט ארוך מדי במסמך התכנית."_s);
    return text;
}

// The document in its one shape: {version, columns[{id, title}], tabs of
// the five keys each {rows[{id, cells}]}}; anything else is refused.
QJsonObject documentOf(const QJsonValue &value)
{
    // Builds a new document instead of editing the given one: unknown fields fall away, and every
    // key the exports look up is present. A document that has already been through here comes out
    // the same, so importDocx can pass in a stored one with new columns.
    if (!value.isObject())
        throw invalid(u"plan"_s, u"מסמך התכנית אינו תקין."_s);
    const QJsonObject source = value.toObject();
    const QJsonValue version = source.value(u"version"_s);
    // Absent or null counts as version 1. toInteger gives 0 for a number with a fraction, so 2.5
    // fails the comparison and is refused, as are 0 and 1001.
    qint64 number = 1;
    if (version.isDouble() && version.toDouble() == double(version.toInteger()) && version.toInteger() >= 1
        && version.toInteger() <= 1000)
        number = version.toInteger();
    else if (!version.isUndefined() && !version.isNull())
        throw invalid(u"version"_s, u"גרסת המסמך אינה תקינה."_s);
    const QJsonValue columnsValue = source.value(u"columns"_s);
    if (!columnsValue.isUndefined() && !columnsValue.isArray())
        throw invalid(u"columns"_s, u"עמודות המסמך אינן תקינות."_s);
    // An absent list turns into an empty array here; a document without columns is valid.
    const QJsonArray columnsIn = columnsValue.toArray();
    if (columnsIn.size() > kMaxColumns)
        throw invalid(u"columns"_s, u"עד 50 עמודות בתכנית."_s);
    QJsonArray columns;
    // The column ids in their order. They decide further down which cells of a row are kept.
    QStringList ids;
    for (const QJsonValue &item : columnsIn) {
        if (!item.isObject())
            throw invalid(u"columns"_s, u"עמודות המסמך אינן תקינות."_s);
        QString id = textOf(item.toObject().value(u"id"_s), u"columns"_s, kMaxId);
        // A column without an id is named by its place: the third one becomes `c3`.
        if (id.isEmpty())
            id = u"c"_s + QString::number(ids.size() + 1);
        ids.append(id);
        columns.append(QJsonObject{{u"id"_s, id},
                                   {u"title"_s, textOf(item.toObject().value(u"title"_s), u"columns"_s, kMaxTitle)}});
    }
    const QJsonValue tabsValue = source.value(u"tabs"_s);
    if (!tabsValue.isUndefined() && !tabsValue.isObject())
        throw invalid(u"tabs"_s, u"טאבי המסמך אינם תקינים."_s);
    const QJsonObject tabsIn = tabsValue.toObject();
    // The loop after this one looks up the known keys only, so without this test a misspelt tab
    // would be dropped in silence, with its rows.
    for (const QString &key : tabsIn.keys())
        if (!kTabs.contains(key))
            throw invalid(u"tabs"_s, u"טאב לא מוכר במסמך: "_s + key);
    QJsonObject tabs;
    // All five tabs are written, with empty rows where the input has none, so readers need no case
    // for a missing tab.
    for (const QString &key : kTabs) {
        const QJsonValue tab = tabsIn.value(key);
        if (!tab.isUndefined() && !tab.isObject())
            throw invalid(u"tabs"_s, u"טאבי המסמך אינם תקינים."_s);
        const QJsonValue rowsValue = tab.toObject().value(u"rows"_s);
        if (!rowsValue.isUndefined() && !rowsValue.isArray())
            throw invalid(u"tabs"_s, u"שורות המסמך אינן תקינות."_s);
        // Tested before any row is read, so an oversized tab costs no work.
        if (rowsValue.toArray().size() > kMaxRows)
            throw invalid(u"tabs"_s, u"עד 500 שורות בכל טאב."_s);
        QJsonArray rows;
        int index = 0;
        for (const QJsonValue &item : rowsValue.toArray()) {
            if (!item.isObject())
                throw invalid(u"tabs"_s, u"שורות המסמך אינן תקינות."_s);
            const QJsonObject row = item.toObject();
            QString id = textOf(row.value(u"id"_s), u"tabs"_s, kMaxId);
            // The tab key and a place counted from 0 make the id: the first row of the year tab
            // becomes `ryear_0`. With the key in it, default ids of two tabs cannot clash.
            if (id.isEmpty())
                id = u"r"_s + key + u'_' + QString::number(index);
            const QJsonValue cellsValue = row.value(u"cells"_s);
            if (!cellsValue.isUndefined() && !cellsValue.isObject())
                throw invalid(u"tabs"_s, u"תאי המסמך אינם תקינים."_s);
            QJsonObject cells;
            // Cells are picked by column, not copied as sent: a column the row lacks gets an empty
            // text, and a cell under an unknown id is dropped. This is why the columns must be
            // read before the tabs.
            for (const QString &column : ids)
                cells.insert(column, textOf(cellsValue.toObject().value(column), u"tabs"_s, kMaxCell));
            rows.append(QJsonObject{{u"id"_s, id}, {u"cells"_s, cells}});
            ++index;
        }
        tabs.insert(key, QJsonObject{{u"rows"_s, rows}});
    }
    return {{u"version"_s, number}, {u"columns"_s, columns}, {u"tabs"_s, tabs}};
}

// Sends an empty object through the same check, which yields version 1, no columns and five tabs
// without rows.
QJsonObject emptyDocument()
{
    return documentOf(QJsonObject{});
}

// Finds the plan the request names. Handlers that change a plan call it before they read the body,
// so a plan that is not found ends the request before any input is judged.
QJsonObject planOf(Backend &backend, const RouteRequest &request)
{
    return daycareRecord(backend, request, kPlans, u"התכנית לא נמצאה במעון."_s);
}

// Only an absent or null title gives the fallback. A blank one comes back as an empty text: create
// then puts its default in place, and update stores it empty.
QString titleOf(const QJsonObject &body, const QString &fallback)
{
    const QJsonValue value = body.value(u"title"_s);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw invalid(u"title"_s, u"כותרת התכנית אינה תקינה."_s);
    const QString title = value.toString().trimmed();
    if (title.size() > kMaxTitle)
        throw invalid(u"title"_s, u"כותרת התכנית ארוכה מדי (עד 200 תווים)."_s);
    return title;
}

// The entry for lists. The document is left out because it can hold thousands of cells.
QJsonObject summaryOf(const QJsonObject &doc)
{
    return {{u"id"_s, doc.value(u"id"_s)},
            {u"title"_s, doc.value(u"title"_s)},
            {u"status"_s, doc.value(u"status"_s)},
            {u"updated_at"_s, doc.value(u"updated_at"_s)}};
}

QJsonObject recordOf(const QJsonObject &doc)
{
    QJsonObject record = summaryOf(doc);
    record.insert(u"plan"_s, doc.value(u"plan"_s));
    return record;
}

// The shared end of update and both imports. `document` is stored as given, so a caller must pass
// the result of documentOf or the plan already in the store. The reply is read back from the store
// and so shows what was kept.
RouteReply storeDocument(Backend &backend, const RouteRequest &request, QJsonObject doc, const QJsonObject &document)
{
    doc.insert(u"plan"_s, document);
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kPlans, doc.value(u"id"_s).toInteger(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"plan"_s, recordOf(planOf(backend, request))}});
}

// Writes one line for each row, with the tab's label first and then the cells in column order.
// Each field goes through csvField before the join, since a raw comma in a cell would shift the
// fields after it.
QString csvOf(const QJsonObject &document)
{
    const QJsonArray columns = document.value(u"columns"_s).toArray();
    QStringList header{csvField(u"טאב"_s)};
    for (const QJsonValue &column : columns)
        header.append(csvField(column.toObject().value(u"title"_s).toString()));
    QStringList lines{header.join(u',')};
    // For lookup only: a QHash has no fixed order, so the loop goes over kTabs instead.
    const QHash<QString, QString> labels{{u"year"_s, u"שנתי"_s},
                                         {u"quarter"_s, u"רבעוני"_s},
                                         {u"month"_s, u"חודשי"_s},
                                         {u"week"_s, u"שבועי"_s},
                                         {u"day"_s, u"יומי"_s}};
    for (const QString &key : kTabs) {
        for (const QJsonValue &row :
             document.value(u"tabs"_s).toObject().value(key).toObject().value(u"rows"_s).toArray()) {
            QStringList line{csvField(labels.value(key))};
            for (const QJsonValue &column : columns)
                line.append(csvField(row.toObject()
                                         .value(u"cells"_s)
                                         .toObject()
                                         .value(column.toObject().value(u"id"_s).toString())
                                         .toString()));
            lines.append(line.join(u','));
        }
    }
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// Writes a heading for each tab, even an empty one, and under each row a line of title and text
// for every column.
QString textExportOf(const QString &title, const QJsonObject &document)
{
    const QJsonArray columns = document.value(u"columns"_s).toArray();
    const QHash<QString, QString> labels{{u"year"_s, u"שנתי"_s},
                                         {u"quarter"_s, u"רבעוני"_s},
                                         {u"month"_s, u"חודשי"_s},
                                         {u"week"_s, u"שבועי"_s},
                                         {u"day"_s, u"יומי"_s}};
    QString out = title + u"\n"_s;
    for (const QString &key : kTabs) {
        const QJsonArray rows = document.value(u"tabs"_s).toObject().value(key).toObject().value(u"rows"_s).toArray();
        out += u"\n== "_s + labels.value(key) + u" ==\n"_s;
        // Starts again in each tab, so the rows of every tab count from 1.
        int n = 0;
        for (const QJsonValue &row : rows) {
            out += QString::number(++n) + u".\n"_s;
            for (const QJsonValue &column : columns) {
                const QString text = row.toObject()
                                         .value(u"cells"_s)
                                         .toObject()
                                         .value(column.toObject().value(u"id"_s).toString())
                                         .toString();
                out += u"  "_s + column.toObject().value(u"title"_s).toString() + u": "_s + text + u"\n"_s;
            }
        }
    }
    return out;
}

} // namespace

RouteReply list(RouteRequest &request, Backend &backend)
{
    QJsonArray plans;
    for (const QJsonObject &doc : backend.store().documents(kPlans, request.who().daycareId))
        plans.append(summaryOf(doc));
    return RouteReply::ok({{u"success"_s, true}, {u"plans"_s, plans}});
}

// Gives the key and title to choose by; create later finds the template's document in the same
// fixture by that key.
RouteReply templates(RouteRequest &, Backend &backend)
{
    QJsonArray out;
    for (const QJsonValue &item :
         backend.fixture(u"annual_work_plan_templates"_s).toObject().value(u"templates"_s).toArray())
        out.append(
            QJsonObject{{u"key"_s, item.toObject().value(u"key"_s)}, {u"title"_s, item.toObject().value(u"title"_s)}});
    return RouteReply::ok({{u"success"_s, true}, {u"templates"_s, out}});
}

// Takes the document from the template, else from `plan`, else starts empty. When both are sent
// the template wins and `plan` is not even checked.
RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString title = titleOf(body, u"תכנית עבודה חדשה"_s);
    QJsonObject document = emptyDocument();
    const QJsonValue key = body.value(u"template_key"_s);
    // An empty key, or one that is not a text, counts as no template.
    if (key.isString() && !key.toString().isEmpty()) {
        bool found = false;
        for (const QJsonValue &item :
             backend.fixture(u"annual_work_plan_templates"_s).toObject().value(u"templates"_s).toArray()) {
            if (item.toObject().value(u"key"_s).toString() == key.toString()) {
                // A template passes the same check as an owner's document, so a malformed fixture
                // is refused and not stored.
                document = documentOf(item.toObject().value(u"plan"_s));
                found = true;
            }
        }
        // An unknown key is an error; it does not fall back to an empty plan.
        if (!found)
            throw invalid(u"template_key"_s, u"התבנית לא נמצאה."_s);
    } else if (body.contains(u"plan"_s)) {
        document = documentOf(body.value(u"plan"_s));
    }
    // Read once, so a new plan has equal creation and update times.
    const QString now = Backend::formatTime(backend.now());
    const qint64 id = backend.store().insert(kPlans, request.who().daycareId,
                                             {{u"title"_s, title.isEmpty() ? u"תכנית עבודה חדשה"_s : title},
                                              {u"status"_s, u"draft"_s},
                                              {u"plan"_s, document},
                                              {u"created_at"_s, now},
                                              {u"updated_at"_s, now}});
    const std::optional<QJsonObject> doc = backend.store().document(kPlans, id);
    return RouteReply::ok({{u"success"_s, true}, {u"plan"_s, recordOf(*doc)}}, 201);
}

RouteReply plan(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok({{u"success"_s, true}, {u"plan"_s, recordOf(planOf(backend, request))}});
}

// Each field is optional, and a missing title or plan keeps the stored one. All input is checked
// before storeDocument writes, so a refused request leaves the plan as it was.
RouteReply update(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = planOf(backend, request);
    const QJsonObject body = request.bodyObject();
    const QJsonObject document =
        body.contains(u"plan"_s) ? documentOf(body.value(u"plan"_s)) : doc.value(u"plan"_s).toObject();
    doc.insert(u"title"_s, titleOf(body, doc.value(u"title"_s).toString()));
    // Publishing goes one way: true or 1 sets the status, while false or nothing leaves it alone
    // and does not bring back the draft.
    const QJsonValue publish = body.value(u"publish"_s);
    if (publish == QJsonValue(true) || publish == QJsonValue(1))
        doc.insert(u"status"_s, u"published"_s);
    return storeDocument(backend, request, doc, document);
}

RouteReply remove(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = planOf(backend, request);
    backend.store().remove(kPlans, doc.value(u"id"_s).toInteger());
    return RouteReply::ok({{u"success"_s, true}});
}

// Replaces the whole document and keeps title and status. The json export can be sent back as it
// is, since its document sits under `plan`. With none of the three keys the source is undefined,
// which documentOf refuses.
RouteReply importJson(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = planOf(backend, request);
    const QJsonObject body = request.bodyObject();
    // The document itself, or wrapped as {plan: …}.
    const QJsonValue source =
        body.contains(u"columns"_s) || body.contains(u"tabs"_s) ? QJsonValue(body) : body.value(u"plan"_s);
    return storeDocument(backend, request, doc, documentOf(source));
}

RouteReply importDocx(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = planOf(backend, request);
    const QString encoded = requiredText(request.bodyObject(), u"docx_base64"_s);
    // Four Base64 characters carry three bytes. In whole numbers 5242880 / 3 is 1747626, times 4
    // is 6990504, and 4 more for the last partial group allow 6990508 characters, just what a 5 MB
    // file needs. A longer text is refused before it is decoded.
    if (encoded.size() > kMaxDocxBytes / 3 * 4 + 4)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי (עד 5MB)."_s);
    // By default Qt skips characters outside the Base64 alphabet, and a damaged text would decode
    // to other bytes; with this flag it fails instead.
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        throw invalid(u"docx_base64"_s, u"הקובץ אינו מקודד כראוי."_s);
    const std::optional<QList<QStringList>> table = docx::firstTable(*bytes);
    if (!table)
        throw ApiError(400, u"invalid_file"_s, u"לא נמצאה טבלה בקובץ ה־Word."_s);
    // The first row names the columns; the rest fill the year tab.
    QJsonObject document = doc.value(u"plan"_s).toObject();
    QJsonArray columns;
    // The header's width holds for all rows below.
    const QStringList header = table->first();
    for (qsizetype i = 0; i < header.size(); ++i)
        columns.append(QJsonObject{
            {u"id"_s, QString(u"c"_s + QString::number(i + 1))},
            {u"title"_s, header.at(i).isEmpty() ? QString(u"עמודה "_s + QString::number(i + 1)) : header.at(i)}});
    QJsonArray rows;
    // Starts at 1 because row 0 gave the titles. A table with a header alone leaves the year tab
    // empty.
    for (qsizetype r = 1; r < table->size(); ++r) {
        QJsonObject cells;
        // A short row is filled up and a long one cut: under three headers, a row of two cells
        // gets an empty `c3`, and a fourth cell is left out.
        for (qsizetype i = 0; i < header.size(); ++i)
            cells.insert(u"c"_s + QString::number(i + 1), i < table->at(r).size() ? table->at(r).at(i) : QString());
        rows.append(QJsonObject{{u"id"_s, QString(u"r_docx_"_s + QString::number(r))}, {u"cells"_s, cells}});
    }
    document.insert(u"columns"_s, columns);
    QJsonObject tabs = document.value(u"tabs"_s).toObject();
    tabs.insert(u"year"_s, QJsonObject{{u"rows"_s, rows}});
    document.insert(u"tabs"_s, tabs);
    // The merged document is checked as a whole, so the limits on columns, rows and cell length
    // hold for a Word table too. The other four tabs keep their rows, with the cells read by the
    // new column ids.
    return storeDocument(backend, request, doc, documentOf(document));
}

RouteReply exportPlan(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = planOf(backend, request);
    // An absent and an empty `format` both mean json.
    const QString format =
        request.query.queryItemValue(u"format"_s).isEmpty() ? u"json"_s : request.query.queryItemValue(u"format"_s);
    const QJsonObject document = doc.value(u"plan"_s).toObject();
    // The csv begins with a UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding of the Hebrew text; json and txt go without one.
    QByteArray content;
    if (format == u"json")
        content = QJsonDocument(recordOf(doc)).toJson(QJsonDocument::Indented);
    else if (format == u"csv")
        content = "\xEF\xBB\xBF" + csvOf(document).toUtf8();
    else if (format == u"txt")
        content = textExportOf(doc.value(u"title"_s).toString(), document).toUtf8();
    else
        throw invalid(u"format"_s, u"פורמט הייצוא אינו נתמך (json, csv, txt)."_s);
    // By now `format` is one of the three known words, so no other text from the query reaches the
    // file name.
    const QString filename = u"annual-work-plan-"_s + QString::number(doc.value(u"id"_s).toInteger()) + u'.' + format;
    return RouteReply::ok({{u"success"_s, true},
                           {u"filename"_s, filename},
                           {u"content_base64"_s, QString::fromLatin1(content.toBase64())}});
}

} // namespace nuvela::backend::annual_work_plans

namespace nuvela::backend::owner_menus {

namespace {

const QString kMenus = u"menus"_s;
constexpr qsizetype kMaxMeal = 500;
constexpr qint64 kMaxRangeDays = 31;
// Counted from today in both directions.
constexpr qint64 kMaxDaysAway = 400;
// The backend's meal keys and the stored day record's.
const QList<std::pair<QString, QString>> kMeals{{u"breakfast"_s, u"breakfast"_s},
                                                {u"morning_snack"_s, u"snack_morning"_s},
                                                {u"lunch"_s, u"lunch"_s},
                                                {u"afternoon_snack"_s, u"snack_afternoon"_s}};

} // namespace

// Goes through all the daycare's menu records and picks by date. A meal without text gives no
// entry, so a day with no meals does not appear at all.
RouteReply week(RouteRequest &request, Backend &backend)
{
    const QDate first = dayParam(request, u"start_date"_s);
    // Both ends count, so six days after the start makes seven dates.
    const QDate last = request.query.hasQueryItem(u"end_date"_s) ? dayParam(request, u"end_date"_s) : first.addDays(6);
    if (last < first || first.daysTo(last) > kMaxRangeDays)
        throw ApiError(400, u"rest_invalid_param"_s, u"טווח התאריכים אינו תקין (עד 31 יום)."_s,
                       {{u"params"_s, QJsonArray{u"end_date"_s}}});
    QJsonArray menus;
    for (const QJsonObject &day : backend.store().documents(kMenus, request.who().daycareId)) {
        const QDate date = QDate::fromString(day.value(u"date"_s).toString(), u"yyyy-MM-dd"_s);
        if (!date.isValid() || date < first || date > last)
            continue;
        // `mealType` is the name in requests and replies, `stored` the field of the record:
        // `morning_snack` is read from `snack_morning`.
        for (const auto &[mealType, stored] : kMeals) {
            const QString text = day.value(stored).toString();
            if (text.isEmpty())
                continue;
            // Qt numbers Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0 and leaves
            // Saturday at 6.
            menus.append(QJsonObject{{u"id"_s, day.value(u"id"_s).toInteger() * 10 + menus.size() % 10},
                                     {u"menu_date"_s, day.value(u"date"_s)},
                                     {u"meal_type"_s, mealType},
                                     {u"description"_s, text},
                                     {u"menu_type"_s, day.value(u"menu_type"_s).toString(u"regular"_s)},
                                     {u"day_of_week"_s, date.dayOfWeek() % 7},
                                     {u"content"_s, text}});
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"menus"_s, menus}});
}

// A meal missing from the body is stored as an empty text, which clears it, so the caller sends
// the whole day each time.
RouteReply saveDay(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString dateText = requiredText(body, u"date"_s);
    const QDate date = QDate::fromString(dateText, u"yyyy-MM-dd"_s);
    // The date is stored and compared as text, so it must have one spelling: four, two and two
    // digits.
    static const QRegularExpression kShape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (!date.isValid() || !kShape.match(dateText).hasMatch() || std::abs(backend.today().daysTo(date)) > kMaxDaysAway)
        throw ApiError(400, u"rest_invalid_param"_s, u"התאריך אינו תקין (YYYY-MM-DD)."_s,
                       {{u"params"_s, QJsonArray{u"date"_s}}});
    const QString menuType = body.value(u"menu_type"_s).toString(u"regular"_s);
    if (menuType.size() > 30)
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג התפריט אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"menu_type"_s}}});
    QJsonObject record{{u"date"_s, dateText}, {u"menu_type"_s, menuType}};
    // All four meals are checked before the store is touched; one bad meal refuses the whole day.
    for (const auto &[mealType, stored] : kMeals) {
        const QJsonValue value = body.value(mealType);
        if (!value.isUndefined() && !value.isNull() && !value.isString())
            throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין: "_s + mealType,
                           {{u"params"_s, QJsonArray{mealType}}});
        const QString text = value.toString().trimmed();
        if (text.size() > kMaxMeal)
            throw ApiError(400, u"rest_invalid_param"_s, u"תיאור הארוחה ארוך מדי (עד 500 תווים)."_s,
                           {{u"params"_s, QJsonArray{mealType}}});
        record.insert(stored, text);
    }
    const qint64 daycareId = request.who().daycareId;
    // Looking for the date first keeps a second save from adding another record: a match is
    // updated, and only a new date is inserted, with status 201.
    for (const QJsonObject &day : backend.store().documents(kMenus, daycareId)) {
        if (day.value(u"date"_s).toString() != dateText)
            continue;
        const qint64 id = day.value(u"id"_s).toInteger();
        backend.store().update(kMenus, id, record);
        return RouteReply::ok({{u"success"_s, true}, {u"id"_s, id}});
    }
    const qint64 id = backend.store().insert(kMenus, daycareId, record);
    return RouteReply::ok({{u"success"_s, true}, {u"id"_s, id}}, 201);
}

} // namespace nuvela::backend::owner_menus
