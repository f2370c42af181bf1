/*
 * Tops up one daycare of the seed with made-up children and staff until it reaches a requested
 * size, changing the collections in place. The daycare is that of the first class listed, and the
 * new records go only to its classes. Each record is worked out from its running number n without
 * randomness, so the same seed and target give the same documents. Ids are counted apart from n,
 * because they run over the whole collection while n counts within the one daycare.
 */
#include "core/store/seed_scale.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

const QString kFirstNames[] = {u"נועה"_s, u"איתי"_s,  u"תמר"_s, u"יונתן"_s, u"מאיה"_s, u"אורי"_s,
                               u"שירה"_s, u"דניאל"_s, u"ליה"_s, u"עידו"_s,  u"הילה"_s, u"רון"_s};
const QString kLastNames[] = {u"כהן"_s,   u"לוי"_s,    u"מזרחי"_s, u"פרץ"_s,  u"ביטון"_s,
                              u"אברהם"_s, u"פרידמן"_s, u"דהן"_s,   u"גולן"_s, u"ברק"_s};
const QString kCities[] = {u"תל אביב"_s, u"חיפה"_s, u"ירושלים"_s, u"רמת גן"_s, u"פתח תקווה"_s};

// One past the highest id in the list, whichever daycare it belongs to; an empty list gives 1.
// Gaps below the highest are not filled.
qint64 nextId(const QList<QJsonObject> &docs)
{
    qint64 last = 0;
    for (const QJsonObject &doc : docs)
        last = std::max(last, doc.value(u"id"_s).toInteger());
    return last + 1;
}

// Pads n with zeros to seven digits after the prefix: "052" and 42 give 0520000042. The remainder
// keeps the length fixed, so numbers repeat after ten million.
QString phone(const char *prefix, qint64 n)
{
    return QString::fromLatin1(prefix) + u"%1"_s.arg(n % 10000000, 7, 10, QLatin1Char('0'));
}

// The three allergy fields share one test and so agree with each other: n = 0, 7, 14 and so on are
// allergic, the rest are not. The monthly payment goes through five steps, 3200 to 3600.
QJsonObject generatedChild(qint64 id, qint64 daycareId, qint64 classId, const QString &className, qint64 n)
{
    const QString first = kFirstNames[n % std::size(kFirstNames)];
    // Each last name is held for three children in a row while the first name changes every time,
    // so full names repeat only after 60 children.
    const QString last = kLastNames[(n / 3) % std::size(kLastNames)];
    // Days stop at 28, so the date exists in every month: n = 30 gives 2024-07-03.
    const QString date =
        u"2024-%1-%2"_s.arg(1 + n % 12, 2, 10, QLatin1Char('0')).arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    return QJsonObject{
        {u"id"_s, id},
        {u"daycare_id"_s, daycareId},
        {u"class_id"_s, classId},
        {u"class_name"_s, className},
        {u"first_name"_s, first},
        {u"last_name"_s, last},
        {u"personal_id"_s, u"%1"_s.arg(300000000 + n)},
        {u"date_of_birth"_s, date},
        {u"gender"_s, n % 2 ? u"male"_s : u"female"_s},
        {u"profile_photo_url"_s, QString()},
        {u"father_name"_s, QString(u"אבי "_s + last)},
        {u"father_phone"_s, phone("052", n)},
        {u"father_email"_s, u"father%1@example.com"_s.arg(n)},
        {u"mother_name"_s, QString(u"אמא "_s + last)},
        {u"mother_phone"_s, phone("053", n)},
        {u"mother_email"_s, u"mother%1@example.com"_s.arg(n)},
        {u"emergency_contact"_s, QString(u"סבתא "_s + last)},
        {u"emergency_phone"_s, phone("054", n)},
        {u"address"_s, u"רחוב הדקל %1"_s.arg(1 + n % 120)},
        {u"city"_s, kCities[n % std::size(kCities)]},
        {u"health_issues"_s, QString()},
        {u"allergies"_s, n % 7 == 0 ? u"בוטנים"_s : QString()},
        {u"allergies_json"_s, n % 7 == 0 ? u"[\"peanuts\"]"_s : u"[]"_s},
        {u"is_allergic"_s, n % 7 == 0 ? 1 : 0},
        {u"special_needs"_s, QString()},
        {u"monthly_payment"_s, 3200 + (n % 5) * 100},
        {u"hmo"_s, u"כללית"_s},
        {u"insurance_cost"_s, 120},
        {u"planned_entry_date"_s, date},
        {u"registered_at"_s, QString(date + u" 09:00:00"_s)},
        {u"notification_method"_s, u"push"_s},
        {u"notify_push"_s, 1},
        {u"notify_in_app"_s, 1},
        {u"contacts"_s, QJsonArray{QJsonObject{{u"name"_s, QString(u"סבא "_s + last)}, {u"phone"_s, phone("055", n)}}}},
        {u"notes"_s, QString()},
        {u"status"_s, u"active"_s},
        {u"is_active"_s, 1},
        {u"attendance_status"_s, u"not_marked"_s},
        {u"can_mark_attendance"_s, 1},
        {u"parent_ids"_s, QJsonArray{}},
        {u"created_at"_s, QString(date + u" 09:00:00"_s)},
        {u"updated_at"_s, QString(date + u" 09:00:00"_s)},
    };
}

QJsonObject generatedStaff(qint64 id, qint64 daycareId, qint64 classId, qint64 n)
{
    // The shift by 5 gives a staff member another first name than the child with the same n.
    const QString first = kFirstNames[(n + 5) % std::size(kFirstNames)];
    const QString last = kLastNames[(n / 2) % std::size(kLastNames)];
    return QJsonObject{
        {u"id"_s, id},
        {u"daycare_id"_s, daycareId},
        {u"first_name"_s, first},
        {u"last_name"_s, last},
        {u"phone"_s, phone("058", n)},
        {u"email"_s, u"staff%1@example.com"_s.arg(n)},
        {u"role"_s, u"caregiver"_s},
        {u"job_title"_s, u"מטפלת"_s},
        {u"is_manager"_s, 0},
        {u"class_id"_s, classId},
        {u"position_percent"_s, 100},
        {u"phone_secondary"_s, QString()},
        {u"address"_s, u"רחוב האלון %1"_s.arg(1 + n % 90)},
        {u"city"_s, kCities[n % std::size(kCities)]},
        {u"profile_photo_url"_s, QString()},
        {u"photo"_s, QString()},
        {u"app_prominent_staff_clock"_s, 0},
        {u"employment_status"_s, u"active"_s},
        {u"is_active"_s, 1},
    };
}

} // namespace

void scaleSeed(QHash<QString, QList<QJsonObject>> &collections, int children)
{
    QList<QJsonObject> &kids = collections[u"children"_s];
    QList<QJsonObject> &staff = collections[u"employees"_s];
    const QList<QJsonObject> &allClasses = collections.value(u"classes"_s);
    if (allClasses.isEmpty())
        return;
    const qint64 daycareId = allClasses.first().value(u"daycare_id"_s).toInteger();
    // Holds at least the first class, which matches its own daycare, so the remainders by its size
    // further down never divide by zero.
    QList<QJsonObject> classes;
    for (const QJsonObject &cls : allClasses)
        if (cls.value(u"daycare_id"_s).toInteger() == daycareId)
            classes.append(cls);

    auto countIn = [daycareId](const QList<QJsonObject> &docs) {
        return std::count_if(docs.cbegin(), docs.cend(), [daycareId](const QJsonObject &doc) {
            return doc.value(u"daycare_id"_s).toInteger() == daycareId;
        });
    };
    qint64 id = nextId(kids);
    // n starts at the number already there: with 8 children and a target of 10 the loop adds n = 8
    // and 9, and with 10 or more it adds none. The remainder hands the new children to the classes
    // in turn.
    for (qint64 n = countIn(kids); n < children; ++n, ++id) {
        const QJsonObject &cls = classes.at(n % classes.size());
        kids.append(generatedChild(id, daycareId, cls.value(u"id"_s).toInteger(), cls.value(u"name"_s).toString(), n));
    }
    id = nextId(staff);
    // The division rounds down: a target of 14 children asks for 2 staff members, and one below 5
    // for none.
    for (qint64 n = countIn(staff); n < children / 5; ++n, ++id)
        staff.append(generatedStaff(id, daycareId, classes.at(n % classes.size()).value(u"id"_s).toInteger(), n));
}

} // namespace nuvela::backend
