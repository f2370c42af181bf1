/*
 * Turns a child's record and loosely typed server replies into display texts, option tables and
 * request bodies for the detail card, the parent invitation, health declarations, documents and
 * milestones. Two private helpers do the shared reading: one makes text of a JSON value, the other
 * reads a date text, and the date functions fall back to the raw text when no format fits. A
 * development reply is first flattened into one list by allMilestones, from which forCategory then
 * picks a tab's share. The only lasting state is the constant tables, built on first use and
 * handed out by reference.
 */
#include "services/children/child_records_rules.h"

#include "utils/json_readers.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::child_records {

namespace {

// A date-time of ISO 8601 form, exactly as written (no zone change).
std::optional<QDateTime> isoDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Each further format is tried only while the result is still invalid, so the first one that
    // fits decides.
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid()) {
        // "2025-03-09 07:05:00", as some records write it.
        parsed = QDateTime::fromString(trimmed, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(trimmed, u"yyyy-MM-dd HH:mm"_s);
    }
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (day.isValid())
            parsed = QDateTime(day, QTime(0, 0));
    }
    // "2025-03-09T23:30:00Z" stays 23:30 on 9 March; converting it to local time could move it to
    // another day.
    if (!parsed.isValid())
        return std::nullopt;
    // The clock time as written, whatever zone the text named.
    return QDateTime(parsed.date(), parsed.time());
}

// Objects, arrays, null and missing values all give an empty text, so callers that must tell these
// apart check the value first.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because the default double format keeps six significant
        // digits: 1234567 would become "1.23457e+06". Below 1e15 a double holds whole numbers
        // exactly and the cast cannot overflow.
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return QString();
}

} // namespace

// ---- Detail card ----

QString relationLabel(const QString &parentType)
{
    if (parentType == u"father")
        return u"אב"_s;
    if (parentType == u"mother")
        return u"אם"_s;
    if (parentType == u"guardian")
        return u"אפוטרופוס"_s;
    return parentType;
}

// Entries that are not objects are skipped and the rest keep their order; anything but an array
// gives an empty list.
QList<Parent> parseParents(const QJsonValue &value)
{
    QList<Parent> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &item : value.toArray())
        if (item.isObject())
            out.append(Parent::fromJson(item.toObject()));
    return out;
}

std::optional<QString> monthlyPaymentText(const std::optional<double> &amount)
{
    // Written as a negated "greater than" so that NaN is turned away along with zero and negative
    // amounts. 1250.5 passes and becomes "₪1251".
    if (!amount || !(*amount > 0))
        return std::nullopt;
    // std::round takes halves away from zero.
    return u"₪"_s + QString::number(qint64(std::round(*amount)));
}

std::optional<QString> notificationLabel(const std::optional<QString> &method)
{
    if (!method)
        return std::nullopt;
    // Every method other than "none" gets the same label, even an empty text; only an absent
    // method gives no label.
    return *method == u"none" ? u"ללא"_s : u"התראה ומייל"_s;
}

std::optional<QString> genderLabel(const std::optional<QString> &gender)
{
    if (gender == u"male"_s)
        return u"זכר"_s;
    if (gender == u"female"_s)
        return u"נקבה"_s;
    return std::nullopt;
}

Invitation invitation(const Child &child)
{
    // Name, phone and email each pick their source separately. Presence decides, not content: a
    // father's name that is set but empty is still used, and the mother's is taken only when his
    // is absent.
    Invitation out;
    out.name = child.fatherName ? *child.fatherName : child.motherName.value_or(QString());
    out.phone = child.fatherPhone ? *child.fatherPhone : child.motherPhone.value_or(QString());
    out.body.insert(u"entity_type"_s, u"parent"_s);
    out.body.insert(u"name"_s, out.name);
    out.body.insert(u"phone"_s, out.phone);
    // A father's email that is present but empty leaves the key out without turning to the
    // mother's.
    if (child.fatherEmail) {
        if (!child.fatherEmail->isEmpty())
            out.body.insert(u"email"_s, *child.fatherEmail);
    } else if (child.motherEmail && !child.motherEmail->isEmpty()) {
        out.body.insert(u"email"_s, *child.motherEmail);
    }
    out.body.insert(u"child_id"_s, child.id);
    return out;
}

// ---- Health declarations and documents ----

QString childTitleName(const Child &child)
{
    const QString name = child.fullName().trimmed();
    return name.isEmpty() ? u"ילד"_s : name;
}

QList<QJsonObject> replyList(const std::optional<QJsonObject> &reply, const QString &key)
{
    if (!reply)
        return {};
    // An array under the asked key wins even when it is empty; "data" is read only when that key
    // holds no array.
    if (reply->value(key).isArray())
        return safeObjectList(reply->value(key));
    if (reply->value(u"data"_s).isArray())
        return safeObjectList(reply->value(u"data"_s));
    return {};
}

QString firstPresent(const QJsonObject &object, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        const QJsonValue value = object.value(key);
        // The first key that is neither missing nor null ends the search, even if its value turns
        // into an empty text.
        if (!value.isUndefined() && !value.isNull())
            return textOf(value);
    }
    return QString();
}

QString declarationDate(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QString();
    const QString text = textOf(value);
    if (const std::optional<QDateTime> parsed = isoDateTime(text))
        return parsed->toString(u"dd/MM/yyyy HH:mm"_s);
    return text;
}

OrderedJson declarationBody(const QString &temperature, const QString &symptoms, const QString &notes)
{
    OrderedJson body;
    body.insert(u"symptoms"_s, symptoms.trimmed());
    body.insert(u"notes"_s, notes.trimmed());
    QString number = temperature;
    number.replace(u',', u'.');
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        body.insert(u"temperature"_s, value);
    return body;
}

const QList<DocumentType> &documentTypes()
{
    static const QList<DocumentType> types{
        {u"birth_certificate"_s, u"תעודת לידה"_s},
        {u"health_form"_s, u"טופס בריאות"_s},
        {u"vaccination_card"_s, u"תיק חיסונים"_s},
        {u"id_copy"_s, u"צילום ת״ז"_s},
        {u"photo"_s, u"תמונה"_s},
        {u"other"_s, u"אחר"_s},
    };
    return types;
}

QString documentTypeLabel(const QString &key)
{
    for (const DocumentType &type : documentTypes())
        if (type.key == key)
            return type.label;
    // An unknown type is shown by its key.
    return key;
}

QString documentDate(const QJsonValue &value)
{
    const QString text = (value.isUndefined() || value.isNull()) ? QString() : textOf(value);
    // Unlike declarationDate, an empty value shows a dash here.
    if (text.isEmpty())
        return u"—"_s;
    if (const std::optional<QDateTime> parsed = isoDateTime(text))
        return parsed->toString(u"dd/MM/yyyy"_s);
    return text;
}

// ---- Milestones of parents and staff ----

const QList<MilestoneStatus> &milestoneStatuses()
{
    // The first row doubles as the fallback of milestoneStatus, so its place matters.
    static const QList<MilestoneStatus> statuses{
        {u"not_started"_s, u"לא נבדק"_s, u"🔘 לא נבדק"_s, 0xFF9E9E9E, 0xFFF5F5F5},
        {u"in_progress"_s, u"בתהליך"_s, u"🔄 בתהליך"_s, 0xFFFF9800, 0xFFFFF3E0},
        {u"achieved"_s, u"הושג ✓"_s, u"✅ הושג"_s, 0xFF4CAF50, 0xFFE8F5E9},
        {u"needs_support"_s, u"דורש תמיכה"_s, u"⚠️ דורש תמיכה"_s, 0xFFF44336, 0xFFFFEBEE},
    };
    return statuses;
}

// The match is exact, including case. The reference points into the static table and so outlives
// the call.
const MilestoneStatus &milestoneStatus(const QString &value)
{
    for (const MilestoneStatus &status : milestoneStatuses())
        if (status.value == value)
            return status;
    return milestoneStatuses().first();
}

const QList<MilestoneCategory> &milestoneCategories()
{
    // The row without a value stands for all categories.
    static const QList<MilestoneCategory> categories{
        {std::nullopt, u"הכל"_s},
        {u"motor_gross"_s, u"🏃 מוטוריקה גסה"_s},
        {u"motor_fine"_s, u"✋ מוטוריקה עדינה"_s},
        {u"language"_s, u"💬 שפה ותקשורת"_s},
        {u"social"_s, u"👥 חברתי-רגשי"_s},
        {u"cognitive"_s, u"🧠 קוגניטיבי"_s},
        {u"self_care"_s, u"🍽️ טיפול עצמי"_s},
    };
    return categories;
}

QString ageBound(const QJsonValue &value)
{
    const QString text = textOf(value).trimmed();
    // A missing, null or blank bound counts as "0"; the number 18 gives "18".
    return text.isEmpty() ? u"0"_s : text;
}

// ---- The owner's development record ----

const QList<DevelopmentTab> &developmentTabs()
{
    // The keys also serve allMilestones, both as the reply keys it reads and as the category it
    // fills in, so changing one changes what is found.
    static const QList<DevelopmentTab> tabs{
        {u"motor"_s, u"מוטוריקה"_s},      {u"language"_s, u"שפה"_s},         {u"social"_s, u"חברתי-רגשי"_s},
        {u"cognitive"_s, u"קוגניטיבי"_s}, {u"self_care"_s, u"טיפול עצמי"_s},
    };
    return tabs;
}

QList<QJsonObject> allMilestones(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return {};
    const QJsonValue milestones = reply->value(u"milestones"_s);
    // An empty "milestones" array does not end the search: "data" and then the lists per tab are
    // still tried.
    if (milestones.isArray() && !milestones.toArray().isEmpty())
        return safeObjectList(milestones);
    if (reply->value(u"data"_s).isArray())
        return safeObjectList(reply->value(u"data"_s));
    QList<QJsonObject> out;
    for (const DevelopmentTab &tab : developmentTabs()) {
        const QJsonValue list = reply->value(tab.key);
        if (!list.isArray())
            continue;
        // The loop takes a copy, so adding a category leaves the reply untouched. A category the
        // item already has is kept.
        for (QJsonObject item : safeObjectList(list)) {
            const QJsonValue own = item.value(u"category"_s);
            if (own.isUndefined() || own.isNull())
                item.insert(u"category"_s, tab.key);
            out.append(item);
        }
    }
    return out;
}

QList<QJsonObject> forCategory(const QList<QJsonObject> &all, const QString &key)
{
    QList<QJsonObject> out;
    // Only the item's side is lowered, so the key must be passed in lower case.
    for (const QJsonObject &item : all)
        if (textOf(item.value(u"category"_s)).toLower() == key)
            out.append(item);
    // When nothing matches "motor", that tab shows the whole list, items of other categories
    // included; other tabs stay empty.
    if (out.isEmpty() && key == u"motor")
        return all;
    return out;
}

DevelopmentStatus developmentStatus(const QString &value)
{
    const QString lower = value.toLower();
    if (lower == u"not_started")
        return {u"לא התחיל"_s, 0xFF718096};
    if (lower == u"in_progress")
        return {u"בתהליך"_s, 0xFF1E4A7B};
    if (lower == u"achieved")
        return {u"הושג"_s, 0xFF2D5B3F};
    // An unknown status is shown as given, in the colour of "not_started".
    return {value, 0xFF718096};
}

const QList<std::pair<QString, QString>> &developmentEditorStatuses()
{
    static const QList<std::pair<QString, QString>> statuses{
        {u"not_started"_s, u"לא התחיל"_s}, {u"in_progress"_s, u"בתהליך"_s}, {u"achieved"_s, u"הושג"_s}};
    return statuses;
}

// Blank starts at "not_started", and a known status comes back in the table's spelling: " Achieved
// " gives "achieved".
QString developmentEditorStart(const QString &stored)
{
    const QString lower = stored.trimmed().toLower();
    if (lower.isEmpty())
        return u"not_started"_s;
    for (const auto &[value, label] : developmentEditorStatuses())
        if (value == lower)
            return value;
    // A status the editor does not offer is kept as stored.
    return stored.trimmed();
}

QString developmentDate(const QString &text)
{
    if (const std::optional<QDateTime> parsed = isoDateTime(text))
        return parsed->toString(u"dd/MM/yyyy"_s);
    return text;
}

QJsonObject developmentBody(const QJsonObject &milestone, const QString &status, const QString &notes)
{
    QJsonObject body{{u"status"_s, status}, {u"notes"_s, notes.trimmed()}};
    // "id" is tried before "milestone_id", and the first one present is sent as "milestone_id"
    // with its JSON type unchanged. With id 7 and milestone_id 3, 7 is sent; with neither, the key
    // is left out.
    for (const QString &key : {u"id"_s, u"milestone_id"_s}) {
        const QJsonValue id = milestone.value(key);
        if (!id.isUndefined() && !id.isNull()) {
            body.insert(u"milestone_id"_s, id);
            break;
        }
    }
    return body;
}

} // namespace nuvela::child_records
