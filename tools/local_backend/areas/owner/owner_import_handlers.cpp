#include "areas/owner/owner_import_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/phone_identity.h"
#include "core/record_fields.h"
#include "core/store.h"
#include "core/support_acting.h"
#include "documents/sheet_reader.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_import {

namespace {

// A sheet larger than this many data rows is refused.
constexpr qsizetype kMaxRows = 1000;
constexpr int kMaxPreview = 50;

struct Field {
    QString key;
    QString label;
    QStringList aliases; // other captions a sheet may use
};

const QList<Field> &childFields()
{
    static const QList<Field> fields{
        {u"first_name"_s, u"שם פרטי"_s, {u"שם"_s}},
        {u"last_name"_s, u"שם משפחה"_s, {}},
        {u"full_name"_s, u"שם מלא"_s, {u"שם הילד"_s}},
        {u"personal_id"_s, u"ת״ז"_s, {u"תעודת זהות"_s, u"ת.ז"_s}},
        {u"date_of_birth"_s, u"תאריך לידה"_s, {u"birth_date"_s}},
        {u"gender"_s, u"מין"_s, {u"מגדר"_s}},
        {u"class_name"_s, u"כיתה"_s, {}},
        {u"father_name"_s, u"שם אב"_s, {u"שם האב"_s}},
        {u"father_phone"_s, u"טלפון אב"_s, {u"טלפון האב"_s}},
        {u"father_email"_s, u"מייל אב"_s, {u"מייל האב"_s}},
        {u"mother_name"_s, u"שם אם"_s, {u"שם האם"_s}},
        {u"mother_phone"_s, u"טלפון אם"_s, {u"טלפון האם"_s}},
        {u"mother_email"_s, u"מייל אם"_s, {u"מייל האם"_s}},
        {u"address"_s, u"כתובת"_s, {}},
        {u"city"_s, u"עיר"_s, {u"ישוב"_s}},
        {u"parent_phone_1"_s, u"טלפון הורה 1"_s, {}},
        {u"parent_phone_2"_s, u"טלפון הורה 2"_s, {}},
        {u"status"_s, u"סטטוס"_s, {}},
        {u"monthly_payment"_s, u"תשלום חודשי"_s, {}},
        {u"notes"_s, u"הערות"_s, {}},
        {u"allergies"_s, u"אלרגיות"_s, {}},
        {u"health_issues"_s, u"הערות רפואיות"_s, {}},
        {u"emergency_contact"_s, u"איש קשר חירום"_s, {}},
        {u"emergency_first_name"_s, u"חירום: שם פרטי"_s, {}},
        {u"emergency_last_name"_s, u"חירום: שם משפחה"_s, {}},
        {u"emergency_phone"_s, u"טלפון חירום"_s, {}},
        {u"planned_entry_date"_s, u"תאריך כניסה מתוכנן"_s, {}},
        {u"registered_at"_s, u"תאריך רישום"_s, {}},
        {u"hmo"_s, u"קופת חולים"_s, {u"קופ״ח"_s}},
        {u"insurance_cost"_s, u"עלות ביטוח"_s, {}},
        {u"allergies_json"_s, u"קודי אלרגיה"_s, {}},
        {u"reg_entrance_questionnaire_ok"_s, u"רישום: שאלון כניסה"_s, {}},
        {u"reg_contract_ok"_s, u"רישום: חוזה"_s, {}},
        {u"reg_insurance_paid"_s, u"רישום: ביטוח שולם"_s, {}},
        {u"reg_epipen_provided"_s, u"רישום: אפיפן"_s, {}},
        {u"reg_payment_method"_s, u"רישום: אמצעי תשלום"_s, {}},
        {u"reg_additional_support"_s, u"רישום: תמיכה נוספת"_s, {}},
    };
    return fields;
}

const QList<Field> &employeeFields()
{
    static const QList<Field> fields{
        {u"first_name"_s, u"שם פרטי"_s, {u"שם"_s}},
        {u"last_name"_s, u"שם משפחה"_s, {}},
        {u"full_name"_s, u"שם מלא"_s, {}},
        {u"personal_id"_s, u"ת״ז"_s, {u"תעודת זהות"_s, u"ת.ז"_s}},
        {u"phone"_s, u"טלפון"_s, {u"נייד"_s}},
        {u"email"_s, u"אימייל"_s, {u"מייל"_s}},
        {u"role"_s, u"תפקיד"_s, {}},
        {u"date_of_birth"_s, u"תאריך לידה"_s, {}},
        {u"address"_s, u"כתובת"_s, {}},
        {u"city"_s, u"עיר"_s, {}},
        {u"start_date"_s, u"תחילת עבודה"_s, {u"תאריך תחילת עבודה"_s}},
        {u"notes"_s, u"הערות"_s, {}},
    };
    return fields;
}

// A caption as compared: lower case, without blanks, underscores, dashes,
// dots, colons and the quote marks that Hebrew abbreviations use.
QString normalised(const QString &caption)
{
    QString out;
    for (const QChar c : caption.toLower()) {
        if (c.isSpace() || QStringView(u"_-.:'\"״׳`").contains(c))
            continue;
        out.append(c);
    }
    return out;
}

std::optional<QString> fieldOfCaption(const QList<Field> &fields, const QString &caption)
{
    const QString wanted = normalised(caption);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Field &field : fields) {
        if (normalised(field.key) == wanted || normalised(field.label) == wanted)
            return field.key;
        for (const QString &alias : field.aliases)
            if (normalised(alias) == wanted)
                return field.key;
    }
    return std::nullopt;
}

// ---- Reading the sheet ----

// The sheet of the request's `file` part: the header row and the data rows.
sheets::Sheet readSheet(const RouteRequest &request)
{
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ לייבוא."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    sheets::Limits limits;
    limits.maxRows = kMaxRows + 1;
    const sheets::Sheet sheet = sheets::read(file->data, file->fileName, limits);
    if (!sheet.error.isEmpty())
        throw ApiError(400, sheet.error, sheet.message);
    if (sheet.rows.isEmpty())
        throw ApiError(400, u"empty_file"_s, u"הקובץ ריק או ללא שורת כותרות."_s);
    if (sheet.truncated)
        throw ApiError(400, u"too_many_rows"_s, u"הקובץ ארוך מדי (עד %1 שורות)."_s.arg(kMaxRows));
    return sheet;
}

QString formText(const RouteRequest &request, const QByteArray &field)
{
    const std::optional<FormFile> part = formFile(request, field);
    return part ? QString::fromUtf8(part->data).trimmed() : QString();
}

// ---- Matching columns ----

struct Matching {
    QStringList headers;
    QMap<QString, int> columnOf; // field key → column
};

Matching matchColumns(const RouteRequest &request, const QList<Field> &fields, const QStringList &headers)
{
    Matching m;
    for (const QString &header : headers)
        m.headers.append(header.trimmed());
    for (int i = 0; i < m.headers.size(); ++i)
        if (const std::optional<QString> key = fieldOfCaption(fields, m.headers.at(i));
            key && !m.columnOf.contains(*key))
            m.columnOf.insert(*key, i);
    const QString mappingText = formText(request, "column_mapping");
    if (mappingText.isEmpty())
        return m;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(mappingText.toUtf8(), &error);
    const auto refuse = [] {
        throw ApiError(400, u"invalid_mapping"_s, u"מיפוי העמודות אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"column_mapping"_s}}});
    };
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        refuse();
    const QJsonObject mapping = doc.object();
    for (auto it = mapping.begin(); it != mapping.end(); ++it) {
        const bool known = std::any_of(fields.begin(), fields.end(), [&](const Field &f) { return f.key == it.key(); });
        const double index = it.value().toDouble(-1);
        if (!known || !it.value().isDouble() || index != std::floor(index) || index < 0 || index >= m.headers.size())
            refuse();
        m.columnOf.insert(it.key(), int(index));
    }
    return m;
}

QStringList missingNames(const Matching &m)
{
    if (m.columnOf.contains(u"full_name"_s))
        return {};
    QStringList missing;
    for (const QString &key : {u"first_name"_s, u"last_name"_s})
        if (!m.columnOf.contains(key))
            missing.append(key);
    return missing;
}

QJsonArray unmatchedColumns(const Matching &m)
{
    const QList<int> used = m.columnOf.values();
    QJsonArray out;
    for (int i = 0; i < m.headers.size(); ++i)
        if (!m.headers.at(i).isEmpty() && !used.contains(i))
            out.append(QJsonObject{{u"index"_s, i}, {u"label"_s, m.headers.at(i)}});
    return out;
}

// ---- Rows ----

struct ParsedRow {
    int sheetRow = 0;
    QMap<QString, QString> data;
    QStringList errors;
};

std::optional<QDate> dateOf(const QString &text)
{
    for (const QString &format : {u"yyyy-MM-dd"_s, u"dd/MM/yyyy"_s, u"d/M/yyyy"_s, u"dd.MM.yyyy"_s, u"d.M.yyyy"_s}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QList<ParsedRow> parseRows(const sheets::Sheet &sheet, const Matching &m, const QStringList &dateKeys)
{
    QList<ParsedRow> out;
    for (qsizetype r = 1; r < sheet.rows.size(); ++r) {
        const QStringList &cells = sheet.rows.at(r);
        ParsedRow row;
        row.sheetRow = sheet.rowNumbers.value(r, int(r) + 1);
        for (auto it = m.columnOf.cbegin(); it != m.columnOf.cend(); ++it) {
            const QString value = it.value() < cells.size() ? cells.at(it.value()).trimmed() : QString();
            if (!value.isEmpty())
                row.data.insert(it.key(), storedText(value));
        }
        if (row.data.isEmpty())
            continue; // a blank line
        if (row.data.contains(u"full_name"_s) && !row.data.contains(u"first_name"_s)) {
            const QString full = row.data.value(u"full_name"_s);
            const qsizetype space = full.indexOf(u' ');
            row.data.insert(u"first_name"_s, space < 0 ? full : full.left(space));
            if (space > 0 && !row.data.contains(u"last_name"_s))
                row.data.insert(u"last_name"_s, full.mid(space + 1).trimmed());
        }
        if (!row.data.contains(u"first_name"_s))
            row.errors.append(u"חסר שם פרטי"_s);
        if (!row.data.contains(u"last_name"_s))
            row.errors.append(u"חסר שם משפחה"_s);
        for (const QString &key : dateKeys) {
            if (!row.data.contains(key))
                continue;
            if (const std::optional<QDate> date = dateOf(row.data.value(key)))
                row.data.insert(key, date->toString(Qt::ISODate));
            else
                row.errors.append(u"תאריך לא תקין: "_s + row.data.value(key));
        }
        out.append(row);
    }
    return out;
}

QJsonObject dataObject(const ParsedRow &row)
{
    QJsonObject data;
    for (auto it = row.data.cbegin(); it != row.data.cend(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

const QStringList kChildDates{u"date_of_birth"_s, u"planned_entry_date"_s, u"registered_at"_s};
const QStringList kEmployeeDates{u"date_of_birth"_s, u"start_date"_s};

// The classes of the daycare by name, for the `class_name` column.
QHash<QString, qint64> classesByName(Backend &backend, qint64 daycareId)
{
    QHash<QString, qint64> out;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycareId))
        out.insert(cls.value(u"name"_s).toString().trimmed(), cls.value(u"id"_s).toInteger());
    return out;
}

void checkClasses(QList<ParsedRow> &rows, const QHash<QString, qint64> &classes)
{
    for (ParsedRow &row : rows)
        if (row.data.contains(u"class_name"_s) && !classes.contains(row.data.value(u"class_name"_s)))
            row.errors.append(u"הכיתה לא נמצאה במעון: "_s + row.data.value(u"class_name"_s));
}

QString genderOf(const QString &text)
{
    const QString g = text.trimmed().toLower();
    if (QStringList{u"זכר"_s, u"ז"_s, u"בן"_s, u"m"_s, u"male"_s}.contains(g))
        return u"male"_s;
    if (QStringList{u"נקבה"_s, u"נ"_s, u"בת"_s, u"f"_s, u"female"_s}.contains(g))
        return u"female"_s;
    return text;
}

QString statusOf(const QString &text)
{
    const QString s = text.trimmed().toLower();
    if (s.isEmpty() || s == u"active" || s == u"פעיל")
        return u"active"_s;
    if (s == u"registered" || s == u"רשום")
        return u"registered"_s;
    return u"inactive"_s;
}

bool yesOf(const QString &text)
{
    return QStringList{u"כן"_s, u"1"_s, u"true"_s, u"yes"_s, u"v"_s, u"✓"_s}.contains(text.trimmed().toLower());
}

QJsonObject childDocument(const ParsedRow &row, const QHash<QString, qint64> &classes, const QString &now)
{
    QJsonObject doc{{u"parent_ids"_s, QJsonArray()}, {u"created_at"_s, now}};
    QJsonObject checklist;
    for (auto it = row.data.cbegin(); it != row.data.cend(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        if (key == u"full_name" || key == u"parent_phone_1" || key == u"parent_phone_2"
            || key == u"emergency_first_name" || key == u"emergency_last_name")
            continue;
        if (key.startsWith(u"reg_")) {
            checklist.insert(key.mid(4),
                             key == u"reg_payment_method" || key == u"reg_additional_support"
                                 ? QJsonValue(value)
                                 : QJsonValue(yesOf(value)));
        } else if (key == u"class_name") {
            doc.insert(u"class_id"_s, classes.value(value));
        } else if (key == u"gender") {
            doc.insert(key, genderOf(value));
        } else if (key == u"monthly_payment" || key == u"insurance_cost") {
            bool ok = false;
            const double amount = value.toDouble(&ok);
            doc.insert(key, ok ? QJsonValue(amount) : QJsonValue(value));
        } else {
            doc.insert(key, value);
        }
    }
    if (!doc.contains(u"father_phone"_s) && row.data.contains(u"parent_phone_1"_s))
        doc.insert(u"father_phone"_s, row.data.value(u"parent_phone_1"_s));
    if (!doc.contains(u"mother_phone"_s) && row.data.contains(u"parent_phone_2"_s))
        doc.insert(u"mother_phone"_s, row.data.value(u"parent_phone_2"_s));
    if (!doc.contains(u"emergency_contact"_s)) {
        const QString name =
            QString(row.data.value(u"emergency_first_name"_s) + u' ' + row.data.value(u"emergency_last_name"_s))
                .trimmed();
        if (!name.isEmpty())
            doc.insert(u"emergency_contact"_s, name);
    }
    if (!checklist.isEmpty())
        doc.insert(u"registration_checklist"_s, checklist);
    const QString status = statusOf(row.data.value(u"status"_s));
    doc.insert(u"status"_s, status);
    doc.insert(u"is_active"_s, status == u"inactive" ? 0 : 1);
    return doc;
}

QJsonObject importReply(int imported, const QJsonArray &errors, const QString &what)
{
    return {{u"success"_s, true},
            {u"message"_s, u"יובאו %1 %2"_s.arg(imported).arg(what)},
            {u"results"_s, QJsonObject{{u"success"_s, imported}, {u"failed"_s, errors.size()}, {u"errors"_s, errors}}}};
}

QJsonObject rowErrors(const ParsedRow &row)
{
    return {{u"sheet_row"_s, row.sheetRow}, {u"errors"_s, QJsonArray::fromStringList(row.errors)}};
}

} // namespace

RouteReply previewChildren(RouteRequest &request, Backend &backend)
{
    const sheets::Sheet rows = readSheet(request);
    const Matching m = matchColumns(request, childFields(), rows.rows.constFirst());
    QList<ParsedRow> parsed = parseRows(rows, m, kChildDates);
    checkClasses(parsed, classesByName(backend, request.who().daycareId));
    bool countOk = false;
    int count = formText(request, "max_preview").toInt(&countOk);
    count = countOk ? std::clamp(count, 1, kMaxPreview) : 5;
    QJsonArray preview;
    for (const ParsedRow &row : parsed.first(std::min<qsizetype>(count, parsed.size())))
        preview.append(QJsonObject{{u"sheet_row"_s, row.sheetRow},
                                   {u"data"_s, dataObject(row)},
                                   {u"valid"_s, row.errors.isEmpty()},
                                   {u"errors"_s, QJsonArray::fromStringList(row.errors)}});
    const bool flexible = formText(request, "flexible_import") == u"1";
    return RouteReply::ok({{u"success"_s, true},
                           {u"preview"_s,
                            QJsonObject{{u"header_row_cells"_s, QJsonArray::fromStringList(m.headers)},
                                        {u"columns_needing_mapping"_s,
                                         QJsonArray::fromStringList(flexible ? missingNames(m) : QStringList())},
                                        {u"unmapped_source_columns"_s, flexible ? unmatchedColumns(m) : QJsonArray()},
                                        {u"preview"_s, preview},
                                        {u"total_rows"_s, parsed.size()}}}});
}

RouteReply importChildren(RouteRequest &request, Backend &backend)
{
    const sheets::Sheet rows = readSheet(request);
    const Matching m = matchColumns(request, childFields(), rows.rows.constFirst());
    const qint64 daycare = request.who().daycareId;
    const QHash<QString, qint64> classes = classesByName(backend, daycare);
    QList<ParsedRow> parsed = parseRows(rows, m, kChildDates);
    checkClasses(parsed, classes);
    const QString now = Backend::formatTime(backend.now());
    int imported = 0;
    QJsonArray errors;
    for (const ParsedRow &row : std::as_const(parsed)) {
        if (!row.errors.isEmpty()) {
            errors.append(rowErrors(row));
            continue;
        }
        backend.store().insert(u"children"_s, daycare, childDocument(row, classes, now));
        ++imported;
    }
    return RouteReply::ok(importReply(imported, errors, u"ילדים"_s));
}

RouteReply importEmployees(RouteRequest &request, Backend &backend)
{
    const sheets::Sheet rows = readSheet(request);
    const Matching m = matchColumns(request, employeeFields(), rows.rows.constFirst());
    const qint64 daycare = request.who().daycareId;
    const QString now = Backend::formatTime(backend.now());
    int imported = 0;
    QJsonArray errors;
    for (const ParsedRow &row : parseRows(rows, m, kEmployeeDates)) {
        if (!row.errors.isEmpty()) {
            errors.append(rowErrors(row));
            continue;
        }
        QJsonObject doc{{u"employment_status"_s, u"active"_s}, {u"is_active"_s, 1}, {u"is_manager"_s, 0},
                        {u"profile_photo_url"_s, u""_s},       {u"photo"_s, u""_s}, {u"created_at"_s, now}};
        for (auto it = row.data.cbegin(); it != row.data.cend(); ++it)
            if (it.key() != u"full_name")
                doc.insert(it.key(), it.value());
        // A phone is a sign-in identity: a row whose phone signs in someone
        // else (an earlier row of the file too) is refused, the others go in.
        try {
            requirePhoneFreeFor(backend, UserType::Employee, 0, daycare, digitsOnly(doc.value(u"phone"_s).toString()));
        } catch (const ApiError &taken) {
            errors.append(QJsonObject{{u"sheet_row"_s, row.sheetRow},
                                      {u"errors"_s, QJsonArray{QString(u"טלפון: "_s + taken.message())}}});
            continue;
        }
        if (const std::optional<QString> stamp = actingStamp(backend, request.who()))
            doc.insert(kMadeWhileActing, *stamp);
        backend.store().insert(u"employees"_s, daycare, doc);
        ++imported;
    }
    return RouteReply::ok(importReply(imported, errors, u"עובדים"_s));
}

} // namespace nuvela::backend::owner_import
