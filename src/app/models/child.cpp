/*
 * Turns a child's JSON object into a Child, and a Child into two forms: one for the backend and
 * one for the local cache. A table of columns ties keys and aliases to members and drives the
 * reader and both writers, while members with rules of their own are handled one by one. Reading
 * first gathers the wanted values into numbered slots, then converts them into fields. The allergy
 * flag comes after the columns because it may depend on the allergy text.
 */
#include "models/child.h"

#include "models/reading/record_fields.h"
#include "utils/json_readers.h"
#include "utils/labels/allergy_catalogue.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using TextField = std::optional<QString> Child::*;
using IntField = std::optional<qint64> Child::*;
using RealField = std::optional<double> Child::*;

// The plainly read optional fields, in record order. `alias` is read only
// when `key` gives absent.
struct Column {
    QStringView key;
    // The kind of member pointer selects the reader in readColumn: safeString, safeInt or
    // safeDouble. A member of a fourth type needs an alternative here and a branch there, where
    // the last branch takes whatever is not text or integer.
    std::variant<TextField, IntField, RealField> field;
    QStringView alias = {};
};

// A row's index is also its slot in Members. Slots are computed from the table size and not
// stored, so rows can be added without renumbering; a key or alias must not occur twice, because
// the matching pass uses each table entry once.
const Column kColumns[] = {
    {u"class_id", &Child::classId},
    {u"class_name", &Child::className},
    {u"photo_id", &Child::photoId},
    {u"personal_id", &Child::personalId},
    {u"date_of_birth", &Child::dateOfBirth, u"birth_date"},
    {u"gender", &Child::gender},
    {u"profile_photo_url", &Child::profilePhotoUrl, u"photo"},
    {u"father_name", &Child::fatherName, u"parent_name"},
    {u"father_phone", &Child::fatherPhone, u"parent_phone"},
    {u"father_email", &Child::fatherEmail, u"parent_email"},
    {u"mother_name", &Child::motherName, u"second_parent_name"},
    {u"mother_phone", &Child::motherPhone, u"second_parent_phone"},
    {u"mother_email", &Child::motherEmail, u"second_parent_email"},
    {u"emergency_contact", &Child::emergencyContact},
    {u"emergency_phone", &Child::emergencyPhone},
    {u"address", &Child::address},
    {u"city", &Child::city},
    {u"health_issues", &Child::healthIssues, u"medical_notes"},
    {u"allergies", &Child::allergies},
    {u"special_needs", &Child::specialNeeds},
    {u"monthly_payment", &Child::monthlyPayment},
    {u"hmo", &Child::hmo},
    {u"insurance_cost", &Child::insuranceCost},
    {u"planned_entry_date", &Child::plannedEntryDate},
    {u"registered_at", &Child::registeredAt},
    {u"notification_method", &Child::notificationMethod},
    {u"vacation_start", &Child::vacationStart},
    {u"vacation_until", &Child::vacationUntil},
    {u"vacation_notes", &Child::vacationNotes},
    {u"sick_start", &Child::sickStart},
    {u"sick_until", &Child::sickUntil},
    {u"sick_notes", &Child::sickNotes},
    {u"notes", &Child::notes},
    {u"today_attendance_full_status", &Child::todayAttendanceFullStatus},
    {u"today_acknowledged_at", &Child::todayAcknowledgedAt},
    {u"today_received_at", &Child::todayReceivedAt},
};

// The optional fields toJson writes, in the order it writes them.
const QStringView kWrittenKeys[] = {
    u"personal_id",         u"date_of_birth", u"gender",      u"class_id",      u"photo_id",     u"father_name",
    u"father_phone",        u"father_email",  u"mother_name", u"mother_phone",  u"mother_email", u"emergency_contact",
    u"emergency_phone",     u"address",       u"city",        u"health_issues", u"allergies",    u"monthly_payment",
    u"notification_method",
};

const Column &columnFor(QStringView key)
{
    for (const Column &column : kColumns) {
        if (column.key == key)
            return column;
    }
    // Callers must pass the first key of an existing row, not an alias. Reaching this point is
    // undefined behaviour, so a name added to kWrittenKeys needs its row in kColumns.
    Q_UNREACHABLE();
}

// The members fromJson reads besides the columns; their slots follow the
// columns' keys and aliases.
enum Other {
    oId,
    oDaycareId,
    oFirstName,
    oLastName,
    oAllergiesJson,
    oIsAllergic,
    oChecklist,
    oNotifyPush,
    oNotifyInApp,
    oContacts,
    oStatus,
    oAttendanceStatus,
    oCanMark,
    oCreatedAt,
    oUpdatedAt,
    kOtherCount
};
// Indexed by Other, so both lists must keep the same order. A swapped pair would still compile and
// would feed one member's value to another.
constexpr QStringView kOtherKeys[kOtherCount] = {
    u"id",
    u"daycare_id",
    u"first_name",
    u"last_name",
    u"allergies_json",
    u"is_allergic",
    u"registration_checklist_json",
    u"notify_push",
    u"notify_in_app",
    u"contacts",
    u"status",
    u"attendance_status",
    u"can_mark_attendance",
    u"created_at",
    u"updated_at",
};
constexpr int kColumnCount = int(std::size(kColumns));
// Three blocks follow each other: keys, aliases, others. With 36 columns and 15 others that makes
// 87 slots: date_of_birth is row 4, its alias birth_date has slot 36 + 4 = 40, and oId has slot
// 72. A row without an alias still owns an alias slot, which stays undefined.
constexpr int kSlotCount = 2 * kColumnCount + kOtherCount;
constexpr int aliasSlot(int column)
{
    return kColumnCount + column;
}
constexpr int otherSlot(Other other)
{
    return 2 * kColumnCount + other;
}

struct KeySlot {
    QString key;
    int slot = 0;
};

// Every member a child is read from (a column's key, its alias, one of the
// others) with its slot, in key order.
const QList<KeySlot> &keySlots()
{
    // Built once, on the first call, and shared by all later reads.
    static const QList<KeySlot> table = [] {
        QList<KeySlot> out;
        for (int i = 0; i < kColumnCount; ++i) {
            out.append({kColumns[i].key.toString(), i});
            if (!kColumns[i].alias.isEmpty())
                out.append({kColumns[i].alias.toString(), aliasSlot(i)});
        }
        for (int i = 0; i < kOtherCount; ++i)
            out.append({kOtherKeys[i].toString(), otherSlot(Other(i))});
        // The order must come from the same QString comparison that Members uses in its pass; a
        // different one, such as ignoring case, would make the pass skip keys that are present.
        std::sort(out.begin(), out.end(), [](const KeySlot &a, const KeySlot &b) { return a.key < b.key; });
        return out;
    }();
    return table;
}

// The members of one child object, each in its slot; absent ones stay
// undefined, as QJsonObject::value gives them. An object keeps its keys in
// order, so one pass beside the ordered table finds them all, instead of a
// search of the object for each member. An object that is not in order (no
// reader makes one) is searched member by member.
struct Members {
    std::array<QJsonValue, kSlotCount> values;

    explicit Members(const QJsonObject &json)
    {
        // A default-constructed QJsonValue is null, not undefined, so without this fill a missing
        // member would look like an explicit null.
        values.fill(QJsonValue(QJsonValue::Undefined));
        const QList<KeySlot> &table = keySlots();
        qsizetype next = 0;
        QString previous;
        // Once the table is used up, the remaining keys of the object cannot match, so the loop
        // stops early.
        for (auto it = json.constBegin(), end = json.constEnd(); it != end && next < table.size(); ++it) {
            QString key = it.key();
            // A key that sorts before its predecessor may belong to a table entry already passed.
            // The partial result is therefore dropped and the slots are filled by lookup.
            if (key < previous) {
                values.fill(QJsonValue(QJsonValue::Undefined));
                for (const KeySlot &entry : table)
                    values[entry.slot] = json.value(entry.key);
                return;
            }
            // Table entries below the current key are missing from the object and keep their
            // undefined slots. For an object with only "address" and "city", the first matches at
            // once, then entries such as "allergies" and "birth_date" are passed over before
            // "city" matches.
            while (next < table.size() && table.at(next).key < key)
                ++next;
            if (next < table.size() && table.at(next).key == key)
                values[table.at(next++).slot] = it.value();
            previous = std::move(key);
        }
    }
    const QJsonValue &operator[](Other other) const { return values[otherSlot(other)]; }
};

void readColumn(Child &c, int index, const Members &members)
{
    const Column &column = kColumns[index];
    // The alias is tried when the reader gives no value, not just when the key is missing, so a
    // first key whose value the reader refuses also falls through to it. The same reader serves
    // both keys.
    auto read = [&](auto reader) {
        auto v = reader(members.values[index]);
        if (!v && !column.alias.isEmpty())
            v = reader(members.values[aliasSlot(index)]);
        return v;
    };
    // The lambda is compiled once for each pointer type, and the constexpr branches keep just the
    // assignment that fits that type.
    std::visit(
        [&](auto member) {
            using Member = std::remove_cvref_t<decltype(c.*member)>;
            if constexpr (std::is_same_v<Member, std::optional<QString>>)
                c.*member = read(safeString);
            else if constexpr (std::is_same_v<Member, std::optional<qint64>>)
                c.*member = read(safeInt);
            else
                c.*member = read(safeDouble);
        },
        column.field);
}

// Hands the column's first key and its value (an optional) to `put`.
template <typename Put>
void visitColumn(const Child &c, const Column &column, Put put)
{
    std::visit([&](auto member) { put(column.key.toString(), c.*member); }, column.field);
}

// Writes the column's value under its first key when present.
void writeColumn(const Child &c, const Column &column, OrderedJson &out)
{
    visitColumn(c, column, [&out](const QString &key, const auto &value) { out.insertIfPresent(key, value); });
}

// Accepts an object or a text that holds one. Blank text, broken JSON and valid JSON of another
// shape, such as the text "[1]", give none, so a bad checklist does not stop the rest of the child
// from being read.
std::optional<QJsonObject> parseRegistrationChecklist(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcModels).noquote() << u"[child/asMap] jsonDecode failed — treating as null: "_s + error.errorString();
        return std::nullopt;
    }
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// None means that no array was given; toCacheJson then leaves the key out.
std::optional<QList<QJsonObject>> parseContacts(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    return safeObjectList(value);
}

bool isNoAllergyText(const QString &trimmed)
{
    static const QStringList kNone{u"ללא"_s,
                                   u"אין"_s,
                                   u"לא"_s,
                                   u"none"_s,
                                   u"no"_s,
                                   u"n/a"_s,
                                   u"-"_s,
                                   u"ללא אלרגיה"_s,
                                   u"אין אלרגיה"_s,
                                   u"לא ידוע"_s,
                                   QString::fromUtf16(kNoKnownAllergiesSentence)};
    // The whole text has to match, and the caller has already trimmed it. "N/A" matches through
    // its lower-case form, while "no nuts" is not in the list and so counts as an allergy.
    return kNone.contains(trimmed) || kNone.contains(trimmed.toLower());
}

bool inferIsAllergic(const Members &members, const std::optional<QString> &allergies)
{
    // An explicit flag wins over everything else, even when it is false and an allergy text is
    // filled in.
    if (const std::optional<bool> flag = safeBool(members[oIsAllergic]))
        return *flag;
    const QString text = allergies.value_or(QString()).trimmed();
    // A filled text settles the answer, so "none" gives false even if allergy codes are listed;
    // the codes count only when the text is blank.
    if (!text.isEmpty())
        return !isNoAllergyText(text);
    return allergyCodesListAny(members[oAllergiesJson], u"[child/isAllergic]");
}

// Keeps the milliseconds, which a format in whole seconds would drop from the cached times.
QString isoText(const QDateTime &dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

} // namespace

Child Child::fromJson(const QJsonObject &json)
{
    const Members m(json);
    Child c;
    // A missing or unreadable id becomes 0, and the two cases cannot be told apart afterwards.
    c.id = safeInt(m[oId]).value_or(0);
    c.daycareId = safeInt(m[oDaycareId]).value_or(0);
    c.firstName = safeString(m[oFirstName]).value_or(QString());
    c.lastName = safeString(m[oLastName]).value_or(QString());
    for (int i = 0; i < kColumnCount; ++i)
        readColumn(c, i, m);
    c.allergiesJson = allergyCodesFromJson(m[oAllergiesJson]);
    // The allergy text as its column reads it (that column has no alias).
    c.isAllergic = inferIsAllergic(m, c.allergies);
    c.registrationChecklistJson = parseRegistrationChecklist(m[oChecklist]);
    // The fallbacks here and below equal the member initialisers in the struct; keep both in step,
    // or a child read from an empty object would differ from a default one.
    c.notifyPush = safeBool(m[oNotifyPush]).value_or(true);
    c.notifyInApp = safeBool(m[oNotifyInApp]).value_or(true);
    c.contacts = parseContacts(m[oContacts]);
    c.status = safeString(m[oStatus]).value_or(u"active"_s);
    c.attendanceStatus = safeString(m[oAttendanceStatus]).value_or(u"not_marked"_s);
    c.canMarkAttendance = safeBool(m[oCanMark]).value_or(true);
    c.createdAt = RecordTime::read(m[oCreatedAt]);
    c.updatedAt = RecordTime::read(m[oUpdatedAt]);
    return c;
}

OrderedJson Child::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"first_name"_s, firstName);
    out.insert(u"last_name"_s, lastName);
    out.insert(u"status"_s, status);
    for (QStringView key : kWrittenKeys)
        writeColumn(*this, columnFor(key), out);
    out.insert(u"notify_push"_s, notifyPush ? 1 : 0);
    out.insert(u"notify_in_app"_s, notifyInApp ? 1 : 0);
    // Written after the two flags, which is why "notes" is not in kWrittenKeys with the other
    // optional fields.
    writeColumn(*this, columnFor(u"notes"), out);
    return out;
}

QJsonObject Child::toCacheJson() const
{
    // Straight into the object: its keys are distinct and their order is
    // the object's own.
    QJsonObject out;
    // Generic because the optionals passed in hold texts, integers, real numbers and a JSON
    // object. An empty one adds no key, so it is read back as absent.
    const auto insertIfPresent = [&out](const QString &key, const auto &value) {
        if (value)
            out.insert(key, QJsonValue(*value));
    };
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insert(u"first_name"_s, firstName);
    out.insert(u"last_name"_s, lastName);
    // Values go out under the first key, so a date that was read from birth_date is cached as
    // date_of_birth.
    for (const Column &column : kColumns)
        visitColumn(*this, column, insertIfPresent);
    insertIfPresent(u"allergies_json"_s, allergiesJson);
    // Stores the answer that was worked out, so reading the cache takes the flag directly and does
    // not infer it again from text or codes.
    out.insert(u"is_allergic"_s, isAllergic ? 1 : 0);
    insertIfPresent(u"registration_checklist_json"_s, registrationChecklistJson);
    out.insert(u"notify_push"_s, notifyPush ? 1 : 0);
    out.insert(u"notify_in_app"_s, notifyInApp ? 1 : 0);
    // An empty list is still written, as an empty array, which keeps it apart from having no
    // contacts value.
    if (contacts) {
        QJsonArray array;
        for (const QJsonObject &contact : *contacts)
            array.append(contact);
        out.insert(u"contacts"_s, array);
    }
    out.insert(u"status"_s, status);
    out.insert(u"attendance_status"_s, attendanceStatus);
    out.insert(u"can_mark_attendance"_s, canMarkAttendance ? 1 : 0);
    if (createdAt)
        out.insert(u"created_at"_s, isoText(createdAt->value()));
    if (updatedAt)
        out.insert(u"updated_at"_s, isoText(updatedAt->value()));
    return out;
}

std::optional<QString> Child::allergiesNoticeForCaregivers() const
{
    // The flag alone decides whether there is a notice: a child with allergy text but the flag off
    // gets none.
    if (!isAllergic)
        return std::nullopt;
    // A missing line and one made of spaces both end up empty here and lead to the fixed reminder.
    const QString line = nuvelaFormatAllergiesLine(allergies, allergiesJson).value_or(QString()).trimmed();
    if (!line.isEmpty())
        return line;
    return u"מסומן אלרגי במערכת — לא הוזן פירוט; יש לוודא מול המנהלת או הרישום."_s;
}

Child Child::withDayAttendance(const QString &newStatus, const std::optional<QString> &fullStatus) const
{
    Child copy = *this;
    copy.attendanceStatus = newStatus;
    // Without a detailed status the old one stays beside the new short status, so a caller whose
    // change makes it outdated has to pass the new one. The acknowledged and received times are
    // carried over as they are.
    if (fullStatus)
        copy.todayAttendanceFullStatus = fullStatus;
    return copy;
}

QString Child::toString() const
{
    return u"Child(id: "_s + QString::number(id) + u", name: "_s + fullName() + u", status: "_s + status + u")"_s;
}

} // namespace nuvela
