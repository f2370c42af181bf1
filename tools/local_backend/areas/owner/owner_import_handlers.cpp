/*
 * Turns an uploaded sheet into children or staff records of the caller's daycare, or into a
 * preview of children that stores nothing. The file is read first; then its columns are matched to
 * fields, its rows are parsed and checked, and rows without errors become documents. A fault of
 * the whole file or of the mapping is thrown as an ApiError, while a fault of one row is gathered
 * on that row, so the others still go in. The order matters: rows are read through the column
 * matches, and a child's document relies on the class and amount checks made before it.
 */
#include "areas/owner/owner_import_handlers.h"

#include "core/api_error.h"
#include "core/auth/phone_identity.h"
#include "core/auth/support_acting.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"
#include "documents/sheet_reader.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_import {

namespace {

// A sheet larger than this many data rows is refused.
constexpr qsizetype kMaxRows = 1000;
// The most rows a preview shows, whatever `max_preview` asks for.
constexpr int kMaxPreview = 50;

// One field a sheet can fill. The key names it in the row data, in the column mapping and, for
// fields stored as they are, in the record; label and aliases serve only to recognise a column.
struct Field {
    QString key;
    QString label;
    QStringList aliases; // other captions a sheet may use
};

// The fields of an import, with every caption of theirs (key, label,
// aliases) normalised once, each with the first field that has it.
struct FieldList {
    // Takes the list over and then fills `captions` from it, so the two agree from the start.
    explicit FieldList(QList<Field> list);
    QList<Field> fields;
    // Normalised caption to field key, so a header is found by one lookup instead of a walk over
    // the fields.
    QHash<QString, QString> captions;
};

// Built on the first call and shared by all later ones. The order counts where two fields share a
// caption, since the first keeps it. A field added here is stored as text under its own key,
// unless childDocument treats it specially.
const FieldList &childFields()
{
    static const FieldList fields(QList<Field>{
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
    });
    return fields;
}

// The same for staff. takeStaff copies each of these keys but `full_name` into the record as text,
// so a new field here needs no other change unless it is a date, a phone or a number.
const FieldList &employeeFields()
{
    static const FieldList fields(QList<Field>{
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
    });
    return fields;
}

// A caption as compared: lower case, without blanks, underscores, dashes,
// dots, colons and the quote marks that Hebrew abbreviations use.
QString normalised(const QString &caption)
{
    // "First_Name", "first name" and "FIRST-NAME:" all come out as "firstname", so they name the
    // same field.
    QString out;
    out.reserve(caption.size());
    for (const QChar c : caption.toLower()) {
        if (c.isSpace() || QStringView(u"_-.:'\"״׳`").contains(c))
            continue;
        out.append(c);
    }
    return out;
}

// `fields` is initialised by the move before the body runs, so the loop reads the member and not
// the emptied parameter.
FieldList::FieldList(QList<Field> list) : fields(std::move(list))
{
    for (const Field &field : std::as_const(fields)) {
        for (const QString &caption : QStringList{field.key, field.label} + field.aliases) {
            const QString normal = normalised(caption);
            // Inserting without this check would let a later field take over a caption that an
            // earlier one already has.
            if (!captions.contains(normal))
                captions.insert(normal, field.key);
        }
    }
}

// The field a column's caption names.
std::optional<QString> fieldOfCaption(const FieldList &fields, const QString &caption)
{
    // A blank header, or one made only of dropped signs such as "--", normalises to nothing and
    // names no field.
    const QString wanted = normalised(caption);
    const auto found = wanted.isEmpty() ? fields.captions.constEnd() : fields.captions.constFind(wanted);
    if (found == fields.captions.constEnd())
        return std::nullopt;
    return *found;
}

// ---- Reading the sheet ----

using SheetAnswer = std::function<RouteReply(RouteRequest &, Backend &, const sheets::Sheet &)>;

// The answer to a request whose `file` part is a sheet (its header row and
// data rows). A workbook can take seconds to read, so the file is read off
// the server's thread; `answer` then runs on it with the sheet.
RouteReply withSheet(const RouteRequest &request, SheetAnswer answer)
{
    // An absent or empty file is refused here at once, before any reading is put off to another
    // thread.
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ לייבוא."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    // The lambda holds the file's data and name itself and not the request, since it runs later
    // and on another thread. The request and the backend come back as arguments of the finishing
    // step.
    return RouteReply::later([data = file->data, name = file->fileName, answer = std::move(answer)] {
        // sheetOf runs while this inner lambda is being made, thus still off the server's thread;
        // the finishing step carries only the finished sheet.
        return RouteReply::Finish([sheet = sheetOf(data, name), answer](RouteRequest &request, Backend &backend) {
            return answer(request, backend, sheet);
        });
    });
}

// An absent part and a blank one both give an empty string, so callers treat them alike as "not
// given".
QString formText(const RouteRequest &request, const QByteArray &field)
{
    const std::optional<FormFile> part = formFile(request, field);
    return part ? QString::fromUtf8(part->data).trimmed() : QString();
}

// ---- Matching columns ----

// The sheet's columns matched to the fields: by their captions, then as the
// mapping (JSON text, field key to 0-based column) sets them.
void matchColumns(ReadSheet &m, const FieldList &fields, const QStringList &headers, const QString &mappingText)
{
    // Every header is kept, blank ones too, so that an index in `headers` is also the index of the
    // cell in a row.
    for (const QString &header : headers)
        m.headers.append(header.trimmed());
    // When two columns name the same field, the leftmost one keeps it.
    for (int i = 0; i < m.headers.size(); ++i)
        if (const std::optional<QString> key = fieldOfCaption(fields, m.headers.at(i));
            key && !m.columnOf.contains(*key))
            m.columnOf.insert(*key, i);
    if (mappingText.isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(mappingText.toUtf8(), &error);
    // Always throws, so the code after a call to it runs only with a mapping that passed the
    // check.
    const auto refuse = [] {
        throw ApiError(400, u"invalid_mapping"_s, u"מיפוי העמודות אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"column_mapping"_s}}});
    };
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        refuse();
    const QJsonObject mapping = doc.object();
    for (auto it = mapping.begin(); it != mapping.end(); ++it) {
        const bool known =
            std::any_of(fields.fields.begin(), fields.fields.end(), [&](const Field &f) { return f.key == it.key(); });
        // With three headers, {"first_name": 2} passes, while 3, 1.5, -1 and the text "2" are
        // refused. One bad entry refuses the whole mapping, so no import runs on a half-applied
        // one.
        const double index = it.value().toDouble(-1);
        if (!known || !it.value().isDouble() || index != std::floor(index) || index < 0 || index >= m.headers.size())
            refuse();
        // Replaces the column that the caption gave this field. Other fields matched to the same
        // column keep it, so one column can feed several fields.
        m.columnOf.insert(it.key(), int(index));
    }
}

// A full name column stands in for both names, because parseRows splits it into them.
QStringList missingNames(const ReadSheet &m)
{
    if (m.columnOf.contains(u"full_name"_s))
        return {};
    QStringList missing;
    for (const QString &key : {u"first_name"_s, u"last_name"_s})
        if (!m.columnOf.contains(key))
            missing.append(key);
    return missing;
}

// Columns that no field reads, with the 0-based index that a column mapping expects. Those without
// a caption are left out, as there is nothing to show for them.
QJsonArray unmatchedColumns(const ReadSheet &m)
{
    const QList<int> used = m.columnOf.values();
    QJsonArray out;
    for (int i = 0; i < m.headers.size(); ++i)
        if (!m.headers.at(i).isEmpty() && !used.contains(i))
            out.append(QJsonObject{{u"index"_s, i}, {u"label"_s, m.headers.at(i)}});
    return out;
}

// ---- Rows ----

// A date, or the date of a date-time (a workbook's date cell that carries a
// time, "2024-01-15 08:30:00", or "15/01/2024 08:30" in a CSV); day first,
// or year first as spreadsheet programs write a date cell to a CSV.
std::optional<QDate> dateOf(const QString &text)
{
    QString day = text.trimmed();
    // Finds where the time begins: in "15/01/2024 08:30" the cut is at 10, which leaves "08:30" as
    // the time and "15/01/2024" as the day.
    const auto separator = std::find_if(day.cbegin(), day.cend(), [](QChar c) { return c == u' ' || c == u'T'; });
    const qsizetype cut = separator == day.cend() ? -1 : qsizetype(separator - day.cbegin());
    if (cut > 0) {
        const QString time = day.mid(cut + 1).trimmed();
        static const QRegularExpression kTime(u"^\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?$"_s);
        // What follows the day must look like a time, otherwise "5 Jan 2024" would be cut down to
        // "5". Only its shape matters, since the time itself is dropped.
        if (!kTime.match(time).hasMatch())
            return std::nullopt;
        day = day.left(cut);
    }
    // A format reads a text only when the text holds the format's separator.
    static const std::pair<QString, QChar> kFormats[] = {
        {u"yyyy-MM-dd"_s, u'-'}, {u"dd/MM/yyyy"_s, u'/'}, {u"d/M/yyyy"_s, u'/'},
        {u"dd.MM.yyyy"_s, u'.'}, {u"d.M.yyyy"_s, u'.'},   {u"yyyy/MM/dd"_s, u'/'},
    };
    // The first format that gives a valid date wins. "03/04/2024" is therefore 3 April, "5/1/2024"
    // is read by the one-digit format, and "31/02/2024" fits none and gives no date.
    for (const auto &[format, formatSeparator] : kFormats) {
        if (!day.contains(formatSeparator))
            continue;
        const QDate date = QDate::fromString(day, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// ---- Phones and identity numbers kept as numbers ----

// A spreadsheet keeps a phone or an identity number typed into a number
// cell as a number, which drops its leading zero (0541234568 becomes
// 541234568); a CSV saved from such a sheet holds the number the same way.
// Such a cell of a phone or identity column is read back with its zeros.
enum class Digits { none, phone, identity };

// Decides by the field and not by the cell. The `_phone` ending covers the father's, mother's and
// emergency numbers; a new phone field needs a name that fits one of these patterns to get its
// zeros back.
Digits digitsKind(const QString &field)
{
    if (field == u"personal_id")
        return Digits::identity;
    return field == u"phone" || field.endsWith(u"_phone") || field.startsWith(u"parent_phone_") ? Digits::phone
                                                                                                : Digits::none;
}

// The value with the zeros a number cell dropped; the value itself when
// nothing was dropped.
QString withLeadingZeros(const QString &value, Digits kind)
{
    // Only a plain run of digits that does not start with 0 can have lost a zero. "0541234568",
    // "054-1234568" and an empty value come back as they are.
    static const QRegularExpression kDigits(u"^[1-9]\\d*$"_s);
    if (!kDigits.match(value).hasMatch())
        return value;
    // An identity number is filled up to 9 digits: "12345678" becomes "012345678", and "1234567"
    // gets two zeros. One of 9 digits or more stays.
    if (kind == Digits::identity)
        return value.size() < 9 ? value.rightJustified(9, u'0') : value;
    // A mobile (05…) or other 10-digit number (07…) without its 0, or a
    // 9-digit line number (02…, 03…, 04…, 08…, 09…) without it.
    const QChar first = value.at(0);
    if (value.size() == 9 && (first == u'5' || first == u'7'))
        return u'0' + value;
    // "31234567" becomes "031234567". Lengths and first digits that fit neither rule are returned
    // untouched, not guessed at.
    if (value.size() == 8 && QStringView(u"23489").contains(first))
        return u'0' + value;
    return value;
}

// Meant for phone and identity columns only: any kind but identity gets the phone text. parseRows
// records no other columns.
QString digitsNote(Digits kind)
{
    return kind == Digits::identity ? u"מספרי זהות שנשמרו בקובץ כמספר הושלמו באפסים מובילים ל-9 ספרות."_s
                                    : u"מספרי טלפון שנשמרו בקובץ כמספר (בלי ה-0 שבהתחלה) נקראו עם ה-0."_s;
}

// Tells the owner which columns had numbers completed, so a changed value in the preview can be
// understood. The note belongs to the column, not to its single cells.
QJsonArray columnNotes(const ReadSheet &m)
{
    QJsonArray out;
    for (auto it = m.digitNotes.cbegin(); it != m.digitNotes.cend(); ++it)
        out.append(QJsonObject{{u"index"_s, it.key()},
                               {u"field"_s, it.value()},
                               {u"label"_s, m.headers.value(it.key())},
                               {u"note"_s, digitsNote(digitsKind(it.value()))}});
    return out;
}

// Fills `rows` and `digitNotes` of `m` from the columns matched before. Rows with errors are kept
// along with the good ones, so that callers can report them by their place in the sheet.
void parseRows(ReadSheet &m, const sheets::Sheet &sheet, const QStringList &dateKeys)
{
    // The matched columns in the fields' order, each with the kind of digits it holds.
    struct Column {
        QString key;
        int index;
        Digits kind;
    };
    QList<Column> columns;
    columns.reserve(m.columnOf.size());
    for (auto it = m.columnOf.cbegin(); it != m.columnOf.cend(); ++it)
        columns.append({it.key(), it.value(), digitsKind(it.key())});
    // Row 0 is the header row, so the data starts at 1.
    for (qsizetype r = 1; r < sheet.rows.size(); ++r) {
        const QStringList &cells = sheet.rows.at(r);
        const QList<int> numberColumns = sheet.numberColumns.value(r);
        SheetRow row;
        // Without a recorded number the row's own position counts from 1: the first data row, r =
        // 1, is reported as row 2.
        row.sheetRow = sheet.rowNumbers.value(r, int(r) + 1);
        for (const Column &column : std::as_const(columns)) {
            // A row can be shorter than the header; its missing cells count as empty.
            QString value = column.index < cells.size() ? cells.at(column.index).trimmed() : QString();
            // A CSV keeps no kinds of cells: its digits are read as a number cell's.
            if (column.kind != Digits::none
                && (sheet.kind == sheets::Kind::csv || numberColumns.contains(column.index))) {
                const QString restored = withLeadingZeros(value, column.kind);
                // The column is noted only when a value really changed, so numbers that were whole
                // in the file cause no note.
                if (restored != value)
                    m.digitNotes.insert(column.index, column.key);
                value = restored;
            }
            // The fields come in the map's order: each goes in at its end.
            if (!value.isEmpty())
                row.data.insert(row.data.cend(), column.key, storedText(value));
        }
        if (row.data.isEmpty())
            continue; // a blank line
        // Splits at the first space: "A B C" gives first name "A" and last name "B C". A single
        // word fills the first name only, so the row is refused below unless the sheet has its own
        // last name column, which is never overwritten.
        if (row.data.contains(u"full_name"_s) && !row.data.contains(u"first_name"_s)) {
            const QString full = row.data.value(u"full_name"_s);
            const qsizetype space = full.indexOf(u' ');
            row.data.insert(u"first_name"_s, space < 0 ? full : full.left(space));
            if (space > 0 && !row.data.contains(u"last_name"_s))
                row.data.insert(u"last_name"_s, full.mid(space + 1).trimmed());
        }
        // Empty cells never enter `data`, so a missing key means both "no such column" and "cell
        // left blank". The check comes after the split, which may have filled the names.
        if (!row.data.contains(u"first_name"_s))
            row.errors.append(u"חסר שם פרטי"_s);
        if (!row.data.contains(u"last_name"_s))
            row.errors.append(u"חסר שם משפחה"_s);
        for (const QString &key : dateKeys) {
            if (!row.data.contains(key))
                continue;
            // A readable date replaces the cell's text in ISO form, "15/01/2024" as "2024-01-15".
            // An unreadable one stays as typed, so the preview shows it beside its error.
            if (const std::optional<QDate> date = dateOf(row.data.value(key)))
                row.data.insert(key, date->toString(Qt::ISODate));
            else
                row.errors.append(u"תאריך לא תקין: "_s + row.data.value(key));
        }
        m.rows.append(std::move(row));
    }
}

QJsonObject dataObject(const SheetRow &row)
{
    QJsonObject data;
    for (auto it = row.data.cbegin(); it != row.data.cend(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

// The child fields parseRows turns into ISO dates. A date field left out of this list would be
// stored exactly as typed.
const QStringList kChildDates{u"date_of_birth"_s, u"planned_entry_date"_s, u"registered_at"_s};
const QStringList kEmployeeDates{u"date_of_birth"_s, u"start_date"_s};

// A child's sums of money, with their captions: each held to the bounds the
// child form's are (a finite number from 0 to kMaxAmount, a decimal comma
// too), a row with another value refused with the form's message.
const std::pair<QString, QString> kChildAmounts[] = {{u"monthly_payment"_s, u"תשלום חודשי"_s},
                                                     {u"insurance_cost"_s, u"עלות ביטוח"_s}};

// Only checks: the value checkedField returns is dropped and the cell stays text, which
// childDocument converts later.
void checkAmounts(QList<SheetRow> &rows)
{
    for (SheetRow &row : rows)
        for (const auto &[key, caption] : kChildAmounts) {
            const auto cell = row.data.constFind(key);
            if (cell == row.data.cend())
                continue;
            // The refusal is caught here, so a bad sum costs its own row and not the whole import.
            try {
                checkedField(key, QJsonValue(*cell), FieldKind::Amount);
            } catch (const ApiError &refused) {
                row.errors.append(caption + u": "_s + refused.message());
            }
        }
}

// Has to run before childDocument, where an unknown name would look up as class id 0. A row
// without a class is accepted and gets no `class_id`. Names must match exactly, upper and lower
// case included.
void checkClasses(QList<SheetRow> &rows, const QHash<QString, qint64> &classes)
{
    for (SheetRow &row : rows)
        if (row.data.contains(u"class_name"_s) && !classes.contains(row.data.value(u"class_name"_s)))
            row.errors.append(u"הכיתה לא נמצאה במעון: "_s + row.data.value(u"class_name"_s));
}

// Text that is in neither list is returned unchanged and is no error, so it reaches the record as
// the sheet has it.
QString genderOf(const QString &text)
{
    static const QStringList kMale{u"זכר"_s, u"ז"_s, u"בן"_s, u"m"_s, u"male"_s};
    static const QStringList kFemale{u"נקבה"_s, u"נ"_s, u"בת"_s, u"f"_s, u"female"_s};
    const QString g = text.trimmed().toLower();
    if (kMale.contains(g))
        return u"male"_s;
    if (kFemale.contains(g))
        return u"female"_s;
    return text;
}

// A missing or blank status means active, while a text that is not recognised means inactive.
QString statusOf(const QString &text)
{
    const QString s = text.trimmed().toLower();
    if (s.isEmpty() || s == u"active" || s == u"פעיל")
        return u"active"_s;
    if (s == u"registered" || s == u"רשום")
        return u"registered"_s;
    return u"inactive"_s;
}

// Whatever is not in the list counts as no, an unknown word as well.
bool yesOf(const QString &text)
{
    static const QStringList kYes{u"כן"_s, u"1"_s, u"true"_s, u"yes"_s, u"v"_s, u"✓"_s};
    return kYes.contains(text.trimmed().toLower());
}

// `base`: what every child of the import starts with (no parents, the time it is made).
QJsonObject childDocument(const SheetRow &row, const QHash<QString, qint64> &classes, const QJsonObject &base)
{
    // Expects a row without errors: names present, class known, dates in ISO form and sums within
    // bounds. None of this is checked again here.
    QJsonObject doc = base;
    QJsonObject checklist;
    for (auto it = row.data.cbegin(); it != row.data.cend(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        // These cells are not stored under their own keys. The full name was already split into
        // first and last name, and the phones and emergency names are used as fallbacks after the
        // loop.
        if (key == u"full_name" || key == u"parent_phone_1" || key == u"parent_phone_2"
            || key == u"emergency_first_name" || key == u"emergency_last_name")
            continue;
        // The prefix is cut off inside the checklist: `reg_contract_ok` becomes `contract_ok`. Two
        // of the entries keep their text, the rest become true or false.
        if (key.startsWith(u"reg_")) {
            checklist.insert(key.mid(4),
                             key == u"reg_payment_method" || key == u"reg_additional_support"
                                 ? QJsonValue(value)
                                 : QJsonValue(yesOf(value)));
        } else if (key == u"class_name") {
            // The record refers to the class by id; the name itself is not stored.
            doc.insert(u"class_id"_s, classes.value(value));
        } else if (key == u"gender") {
            doc.insert(key, genderOf(value));
        } else if (key == u"monthly_payment" || key == u"insurance_cost") {
            // Within its bounds (checkAmounts), a decimal comma read as a point.
            doc.insert(key, QString(value).replace(u',', u'.').toDouble());
        } else {
            doc.insert(key, value);
        }
    }
    // A general parent phone only fills a gap: the first goes to the father and the second to the
    // mother, and only where the sheet gave that parent no phone.
    if (!doc.contains(u"father_phone"_s) && row.data.contains(u"parent_phone_1"_s))
        doc.insert(u"father_phone"_s, row.data.value(u"parent_phone_1"_s));
    if (!doc.contains(u"mother_phone"_s) && row.data.contains(u"parent_phone_2"_s))
        doc.insert(u"mother_phone"_s, row.data.value(u"parent_phone_2"_s));
    if (!doc.contains(u"emergency_contact"_s)) {
        // The trim lets one of the two names stand alone, and leaves an empty text when both are
        // missing.
        const QString name =
            QString(row.data.value(u"emergency_first_name"_s) + u' ' + row.data.value(u"emergency_last_name"_s))
                .trimmed();
        if (!name.isEmpty())
            doc.insert(u"emergency_contact"_s, name);
    }
    if (!checklist.isEmpty())
        doc.insert(u"registration_checklist"_s, checklist);
    // Comes after the loop, which stored the cell's raw text under the same key; this puts the
    // recognised value over it. A registered child counts as active too, only "inactive" gives 0.
    const QString status = statusOf(row.data.value(u"status"_s));
    doc.insert(u"status"_s, status);
    doc.insert(u"is_active"_s, status == u"inactive" ? 0 : 1);
    return doc;
}

// `success` at the top says that the import ran, and stays true even if rows were refused; the
// counts and errors in `results` tell how the rows fared.
QJsonObject importReply(const ImportOutcome &outcome, const QString &what)
{
    return {{u"success"_s, true},
            {u"message"_s, u"יובאו %1 %2"_s.arg(outcome.imported).arg(what)},
            {u"results"_s,
             QJsonObject{{u"success"_s, outcome.imported},
                         {u"failed"_s, outcome.errors.size()},
                         {u"errors"_s, outcome.errors}}}};
}

QJsonObject rowErrors(const SheetRow &row)
{
    return {{u"sheet_row"_s, row.sheetRow}, {u"errors"_s, QJsonArray::fromStringList(row.errors)}};
}

// Only the text "1" turns the flexible mode on. The form's other parts are read from the request
// once the sheet is ready.
RouteReply previewChildrenOf(RouteRequest &request, Backend &backend, const sheets::Sheet &sheet)
{
    ReadSheet rows = readRows(sheet, Subject::children, formText(request, "column_mapping"));
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"preview"_s,
          childrenPreview(std::move(rows), classesByName(backend, request.who().daycareId),
                          formText(request, "max_preview"), formText(request, "flexible_import") == u"1")}});
}

RouteReply importChildrenOf(RouteRequest &request, Backend &backend, const sheets::Sheet &sheet)
{
    const qint64 daycare = request.who().daycareId;
    // Parsing and the checks that can refuse the whole request come before the transaction, so
    // such a refusal happens with nothing written.
    ReadSheet rows = rowsToImport(sheet, Subject::children, formText(request, "column_mapping"));
    const QHash<QString, qint64> classes = classesByName(backend, daycare);
    ImportOutcome outcome;
    // All the rows in one commit, so a long sheet holds no other request up for long.
    backend.store().inOneTransaction([&] {
        // takeChildren hands over finished documents and does not know the store; the lambda
        // decides where they go.
        outcome =
            takeChildren(std::move(rows), classes, Backend::formatTime(backend.now()),
                         [&](const QJsonObject &child) { backend.store().insert(u"children"_s, daycare, child); });
    });
    return RouteReply::ok(importReply(outcome, u"ילדים"_s));
}

RouteReply importEmployeesOf(RouteRequest &request, Backend &backend, const sheets::Sheet &sheet)
{
    const qint64 daycare = request.who().daycareId;
    const QString now = Backend::formatTime(backend.now());
    const ReadSheet rows = rowsToImport(sheet, Subject::staff, formText(request, "column_mapping"));
    ImportOutcome outcome;
    backend.store().inOneTransaction([&] {
        // Who signs in with which phone, read once for all the rows.
        PhoneHolders holders(backend);
        // The document comes by reference, so the stamp goes into both the stored record and the
        // copy that takeStaff passes on to the phone holders.
        outcome = takeStaff(rows, holders, daycare, now, [&](QJsonObject &doc) {
            if (const std::optional<QString> stamp = actingStamp(backend, request.who()))
                doc.insert(kMadeWhileActing, *stamp);
            return backend.store().insert(u"employees"_s, daycare, doc);
        });
    });
    return RouteReply::ok(importReply(outcome, u"עובדים"_s));
}

} // namespace

// The backend stays unnamed in these three entry points because the work on it begins only in the
// finishing step, which is given its own reference.
RouteReply previewChildren(RouteRequest &request, Backend &)
{
    return withSheet(request, previewChildrenOf);
}

RouteReply importChildren(RouteRequest &request, Backend &)
{
    return withSheet(request, importChildrenOf);
}

RouteReply importEmployees(RouteRequest &request, Backend &)
{
    return withSheet(request, importEmployeesOf);
}

sheets::Sheet sheetOf(const QByteArray &data, const QString &fileName)
{
    sheets::Limits limits;
    // One more than the data rows allowed, to leave room for the header: 1000 data rows and their
    // header still fit.
    limits.maxRows = kMaxRows + 1;
    sheets::Sheet sheet = sheets::read(data, fileName, limits);
    // Checked first, so the reader's own reason is reported and not a misleading "empty file".
    if (!sheet.error.isEmpty())
        throw ApiError(400, sheet.error, sheet.message);
    if (sheet.rows.isEmpty())
        throw ApiError(400, u"empty_file"_s, u"הקובץ ריק או ללא שורת כותרות."_s);
    if (sheet.truncated)
        throw ApiError(400, u"too_many_rows"_s, u"הקובץ ארוך מדי (עד %1 שורות)."_s.arg(kMaxRows));
    return sheet;
}

// Needs a sheet with at least its header row, which sheetOf makes sure of. Class names are not
// checked here, because that takes the daycare's classes, which the callers bring.
ReadSheet readRows(const sheets::Sheet &sheet, Subject subject, const QString &columnMapping)
{
    const bool children = subject == Subject::children;
    ReadSheet rows;
    matchColumns(rows, children ? childFields() : employeeFields(), sheet.rows.constFirst(), columnMapping);
    parseRows(rows, sheet, children ? kChildDates : kEmployeeDates);
    if (children)
        checkAmounts(rows.rows);
    return rows;
}

// The preview uses readRows directly instead, and so can show a sheet that has only headers, with
// a total of 0.
ReadSheet rowsToImport(const sheets::Sheet &sheet, Subject subject, const QString &columnMapping)
{
    ReadSheet rows = readRows(sheet, subject, columnMapping);
    // An import that found no row under the header stores nothing: that is
    // an error, never a success of 0 rows.
    if (rows.rows.isEmpty())
        throw ApiError(400, u"no_rows"_s, u"לא נמצאו בקובץ שורות נתונים מתחת לשורת הכותרות."_s);
    return rows;
}

QHash<QString, qint64> classesByName(Backend &backend, qint64 daycareId)
{
    QHash<QString, qint64> out;
    // Names are trimmed as the sheet's cells are, so that stray blanks do not part them. Of two
    // classes with the same name, the one listed last is used.
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycareId))
        out.insert(cls.value(u"name"_s).toString().trimmed(), cls.value(u"id"_s).toInteger());
    return out;
}

QJsonObject childrenPreview(ReadSheet rows, const QHash<QString, qint64> &classes, const QString &maxPreview,
                            bool flexible)
{
    // Runs over all rows before the first few are picked, so each row shown as valid has passed
    // the same check as in the import.
    checkClasses(rows.rows, classes);
    bool countOk = false;
    int count = maxPreview.toInt(&countOk);
    // "0" gives 1 row and "200" gives 50; a missing or non-numeric value gives 5.
    count = countOk ? std::clamp(count, 1, kMaxPreview) : 5;
    QJsonArray preview;
    // `first` must not be asked for more rows than there are, hence the smaller of the two
    // numbers.
    for (const SheetRow &row : rows.rows.first(std::min<qsizetype>(count, rows.rows.size())))
        preview.append(QJsonObject{{u"sheet_row"_s, row.sheetRow},
                                   {u"data"_s, dataObject(row)},
                                   {u"valid"_s, row.errors.isEmpty()},
                                   {u"errors"_s, QJsonArray::fromStringList(row.errors)}});
    // `total_rows` counts all rows that are not blank, not just those shown. The two mapping lists
    // stay empty unless the caller asked for the flexible mode.
    return {{u"header_row_cells"_s, QJsonArray::fromStringList(rows.headers)},
            {u"columns_needing_mapping"_s, QJsonArray::fromStringList(flexible ? missingNames(rows) : QStringList())},
            {u"unmapped_source_columns"_s, flexible ? unmatchedColumns(rows) : QJsonArray()},
            {u"preview"_s, preview},
            {u"column_notes"_s, columnNotes(rows)},
            {u"total_rows"_s, rows.rows.size()}};
}

// Passes each good row to `take` as a finished document, in the sheet's order. An exception from
// `take` is not caught here and ends the whole run.
ImportOutcome takeChildren(ReadSheet rows, const QHash<QString, qint64> &classes, const QString &now,
                           const std::function<void(const QJsonObject &)> &take)
{
    checkClasses(rows.rows, classes);
    ImportOutcome outcome;
    const QJsonObject base{{u"parent_ids"_s, QJsonArray()}, {u"created_at"_s, now}};
    for (const SheetRow &row : std::as_const(rows.rows)) {
        if (!row.errors.isEmpty()) {
            outcome.errors.append(rowErrors(row));
            continue;
        }
        take(childDocument(row, classes, base));
        ++outcome.imported;
    }
    return outcome;
}

// `take` must store the document and return its new id. The rows are handled one by one, because
// each accepted phone has to be known before the next row is checked.
ImportOutcome takeStaff(const ReadSheet &rows, PhoneHolders &holders, qint64 daycareId, const QString &now,
                        const std::function<qint64(QJsonObject &)> &take)
{
    ImportOutcome outcome;
    // What every staff member of the import starts with, made once for all the rows.
    const QJsonObject base{{u"employment_status"_s, u"active"_s}, {u"is_active"_s, 1}, {u"is_manager"_s, 0},
                           {u"profile_photo_url"_s, u""_s},       {u"photo"_s, u""_s}, {u"created_at"_s, now}};
    for (const SheetRow &row : rows.rows) {
        if (!row.errors.isEmpty()) {
            outcome.errors.append(rowErrors(row));
            continue;
        }
        QJsonObject doc = base;
        for (auto it = row.data.cbegin(); it != row.data.cend(); ++it)
            if (it.key() != u"full_name")
                doc.insert(it.key(), it.value());
        // A phone is a sign-in identity: a row whose phone signs in someone
        // else (an earlier row of the file too) is refused, the others go in.
        try {
            holders.requireFreeFor(UserType::Employee, 0, daycareId, digitsOnly(doc.value(u"phone"_s).toString()));
        } catch (const ApiError &taken) {
            // The same shape as rowErrors gives, so the client reads both kinds of refusal alike.
            outcome.errors.append(QJsonObject{{u"sheet_row"_s, row.sheetRow},
                                              {u"errors"_s, QJsonArray{QString(u"טלפון: "_s + taken.message())}}});
            continue;
        }
        const qint64 id = take(doc);
        // Added after `take`, when the id is known, so that the entry in `holders` is complete.
        doc.insert(u"id"_s, id);
        doc.insert(u"daycare_id"_s, daycareId);
        // Makes this member count for the rows that follow: if rows 2 and 5 carry the same phone,
        // row 2 goes in and row 5 is refused.
        holders.add(UserType::Employee, doc);
        ++outcome.imported;
    }
    return outcome;
}

} // namespace nuvela::backend::owner_import
