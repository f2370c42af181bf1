/*
 * Reads classes and pipeline children from backend JSON, writes classes back, and puts a list of
 * classes in the backend's order. Both fromJson methods lean on the shared field readers: plain
 * fields get a default, optional ones stay absent, so that an unset capacity or age differs from
 * 0. toOrderedJson keeps that difference by leaving absent fields out. Sorting works on the
 * records already read, through ageGroupRank and then the name.
 */
#include "models/daycare_class.h"

#include "models/reading/record_fields.h"
#include "utils/natural_compare.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

DaycareClass DaycareClass::fromJson(const QJsonObject &json)
{
    DaycareClass c;
    c.id = integer(json, u"id"_s);
    c.daycareId = integer(json, u"daycare_id"_s);
    c.name = text(json, u"name"_s);
    // The two calls name the same keys in opposite order, so each field prefers its own key and
    // takes the other one as a substitute. A reply with just `age_group` "15_24" therefore fills
    // both fields, and ageGroupRank can work from either.
    c.ageGroupType = optTextEither(json, u"age_group_type"_s, u"age_group"_s);
    c.ageGroup = optTextEither(json, u"age_group"_s, u"age_group_type"_s);
    c.minAge = optInt(json, u"min_age"_s);
    c.maxAge = optInt(json, u"max_age"_s);
    c.capacity = optInt(json, u"capacity"_s);
    c.regulationType = optText(json, u"regulation_type"_s);
    c.roomSizeSqm = optReal(json, u"room_size_sqm"_s);
    c.overrideCompliance = flag(json, u"override_compliance"_s);
    c.licensedStaff = optInt(json, u"licensed_staff"_s);
    c.minStaff = optInt(json, u"min_staff"_s);
    c.childrenPerStaff = optInt(json, u"children_per_staff"_s);
    c.mixedCount0_15 = optInt(json, u"mixed_count_0_15"_s);
    c.mixedCount15_24 = optInt(json, u"mixed_count_15_24"_s);
    c.mixedCount24Plus = optInt(json, u"mixed_count_24_plus"_s);
    c.notes = optText(json, u"notes"_s);
    c.sortOrder = optInt(json, u"sort_order"_s);
    // A class without a status counts as active, the same default as the field's initialiser;
    // toOrderedJson then writes it out explicitly.
    c.status = text(json, u"status"_s, u"active"_s);
    c.childrenCount = optInt(json, u"children_count"_s);
    c.registeredChildrenCount = optInt(json, u"registered_children_count"_s);
    c.staffCount = optInt(json, u"staff_count"_s);
    return c;
}

OrderedJson DaycareClass::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insert(u"name"_s, name);
    out.insertIfPresent(u"age_group_type"_s, ageGroupType);
    out.insertIfPresent(u"age_group"_s, ageGroup);
    out.insertIfPresent(u"min_age"_s, minAge);
    out.insertIfPresent(u"max_age"_s, maxAge);
    out.insertIfPresent(u"capacity"_s, capacity);
    out.insertIfPresent(u"regulation_type"_s, regulationType);
    out.insertIfPresent(u"room_size_sqm"_s, roomSizeSqm);
    // Written as a number and not as a JSON boolean, unlike the field's own type; a reader of this
    // output has to accept 1 and 0.
    out.insert(u"override_compliance"_s, overrideCompliance ? 1 : 0);
    out.insertIfPresent(u"licensed_staff"_s, licensedStaff);
    out.insertIfPresent(u"min_staff"_s, minStaff);
    out.insertIfPresent(u"children_per_staff"_s, childrenPerStaff);
    out.insertIfPresent(u"mixed_count_0_15"_s, mixedCount0_15);
    out.insertIfPresent(u"mixed_count_15_24"_s, mixedCount15_24);
    out.insertIfPresent(u"mixed_count_24_plus"_s, mixedCount24Plus);
    out.insertIfPresent(u"notes"_s, notes);
    out.insertIfPresent(u"sort_order"_s, sortOrder);
    out.insert(u"status"_s, status);
    out.insertIfPresent(u"registered_children_count"_s, registeredChildrenCount);
    return out;
}

namespace {

// Gives the sort position of the class's age group, 1 to 5. The type key is looked at first, and
// `ageGroup` counts just when the type is absent: an unknown type beside an `ageGroup` of "0_15"
// still ranks 5.
int ageGroupRank(const DaycareClass &c)
{
    const QString key = c.ageGroupType.value_or(c.ageGroup.value_or(QString()));
    if (key == u"0_15")
        return 1;
    if (key == u"15_24")
        return 2;
    if (key == u"24_plus")
        return 3;
    if (key == u"mixed")
        return 4;
    return 5;
}

} // namespace

void DaycareClass::sortListLikeWp(QList<DaycareClass> &classes)
{
    // std::sort needs a strict ordering, so the comparison must give false for equal classes; `<
    // 0` on the names does that, where `<= 0` would break the sort. In natural order "Group 2"
    // comes before "Group 10", but a "24_plus" class follows both if they are "0_15", whatever its
    // name.
    std::sort(classes.begin(), classes.end(), [](const DaycareClass &a, const DaycareClass &b) {
        const int ra = ageGroupRank(a);
        const int rb = ageGroupRank(b);
        if (ra != rb)
            return ra < rb;
        return naturalCompareStrings(a.name, b.name) < 0;
    });
}

QString DaycareClass::toString() const
{
    return u"DaycareClass(id: "_s + QString::number(id) + u", name: "_s + name + u", status: "_s + status + u")"_s;
}

RegisteredPipelineChild RegisteredPipelineChild::fromJson(const QJsonObject &json)
{
    RegisteredPipelineChild c;
    c.id = integer(json, u"id"_s);
    c.firstName = text(json, u"first_name"_s);
    c.lastName = text(json, u"last_name"_s);
    c.fullName = text(json, u"full_name"_s);
    c.plannedEntryDate = optText(json, u"planned_entry_date"_s);
    c.registeredAt = optText(json, u"registered_at"_s);
    c.classId = optInt(json, u"class_id"_s);
    c.className = optText(json, u"class_name"_s);
    c.classMinAgeMonths = optInt(json, u"class_min_age_months"_s);
    c.classMaxAgeMonths = optInt(json, u"class_max_age_months"_s);
    c.ageMonthsNow = optInt(json, u"age_months_now"_s);
    c.ageMonthsAtEntry = optInt(json, u"age_months_at_entry"_s);
    // Kept optional so that "not known" stays apart from "does not match", for instance when the
    // reply has no such key.
    c.ageMatchesClass = optFlag(json, u"age_matches_class"_s);
    // toObject gives an empty object when the key is missing, null or not an object, so an absent
    // checklist and an empty one look the same here.
    c.registrationChecklist = json.value(u"registration_checklist").toObject();
    c.documentsCount = integer(json, u"documents_count"_s);
    c.documentsVerifiedCount = integer(json, u"documents_verified_count"_s);
    c.documentsPendingCount = integer(json, u"documents_pending_count"_s);
    return c;
}

} // namespace nuvela
