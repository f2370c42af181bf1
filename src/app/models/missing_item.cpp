/*
 * Reads missing-item reports, the item catalogue and the recurring reminders from the backend's
 * JSON. Reports and reminders both read their item lines through MissingItemEntry::listFromJson,
 * so the two treat a line alike. An entry keeps its quantity as sent, and the quantity matters
 * only from 2 up, both when shown and when written back. A report uses its entries' display labels
 * to build a summary when none was sent.
 */
#include "models/missing_item.h"
#include "utils/json_readers.h"

#include "models/reading/record_fields.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

MissingItemEntry MissingItemEntry::fromJson(const QJsonObject &json)
{
    MissingItemEntry e;
    e.key = text(json, u"key"_s, u"free"_s);
    e.label = text(json, u"label"_s);
    e.qty = optInt(json, u"qty"_s);
    return e;
}

OrderedJson MissingItemEntry::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"key"_s, key);
    out.insert(u"label"_s, label);
    // A quantity of 1 or less is dropped, so an entry read with qty 1 and written out comes back
    // with qty unset. Both forms display the same.
    if (qty && *qty > 1)
        out.insert(u"qty"_s, *qty);
    return out;
}

QString MissingItemEntry::displayLabel() const
{
    // The same limit as in toOrderedJson: "Wipes" with 2 gives "Wipes x2", and with 1 or no
    // quantity just "Wipes".
    if (!qty || *qty < 2)
        return label;
    return label + u" x"_s + QString::number(*qty);
}

QList<MissingItemEntry> MissingItemEntry::listFromJson(const QJsonValue &items)
{
    QList<MissingItemEntry> out;
    for (const QJsonObject &item : safeObjectList(items))
        out.append(fromJson(item));
    return out;
}

MissingItemReport MissingItemReport::fromJson(const QJsonObject &json)
{
    MissingItemReport r;
    r.id = integer(json, u"id"_s);
    r.daycareId = integer(json, u"daycare_id"_s);
    r.childId = optInt(json, u"child_id"_s);
    r.classId = optInt(json, u"class_id"_s);
    // Has to be read before the summary below, which may be built from these entries.
    r.items = MissingItemEntry::listFromJson(json.value(u"items"));
    if (const std::optional<QString> summary = optText(json, u"items_summary"_s)) {
        r.itemsSummary = *summary;
    } else {
        QStringList labels;
        // as_const keeps the loop from detaching the shared list, which a range-for over a
        // non-const QList can do.
        for (const MissingItemEntry &item : std::as_const(r.items))
            labels.append(item.displayLabel());
        // Wipes with quantity 2 and a Hat without one give "Wipes x2, Hat". With no items the
        // summary is empty.
        r.itemsSummary = labels.join(u", "_s);
    }
    r.notes = optText(json, u"notes"_s);
    r.photoAttachmentId = optInt(json, u"photo_attachment_id"_s);
    r.photoUrl = optText(json, u"photo_url"_s);
    r.status = text(json, u"status"_s, u"open"_s);
    r.reportedByUserId = integer(json, u"reported_by_user_id"_s);
    r.reportedAt = optText(json, u"reported_at"_s);
    r.acknowledgedAt = optText(json, u"acknowledged_at"_s);
    r.acknowledgedByParentId = optInt(json, u"acknowledged_by_parent_id"_s);
    r.closedAt = optText(json, u"closed_at"_s);
    r.closedByUserId = optInt(json, u"closed_by_user_id"_s);
    r.reminderCount = integer(json, u"reminder_count"_s);
    r.lastReminderAt = optText(json, u"last_reminder_at"_s);
    r.messageId = optInt(json, u"message_id"_s);
    r.childName = optText(json, u"child_name"_s);
    return r;
}

MissingItemTemplate MissingItemTemplate::fromJson(const QJsonObject &json)
{
    MissingItemTemplate t;
    t.key = text(json, u"key"_s, u"free"_s);
    t.label = text(json, u"label"_s);
    t.icon = optText(json, u"icon"_s);
    t.category = optText(json, u"category"_s);
    t.isCustom = flag(json, u"is_custom"_s);
    t.customId = optInt(json, u"custom_id"_s);
    return t;
}

MissingItemRecurring MissingItemRecurring::fromJson(const QJsonObject &json)
{
    MissingItemRecurring r;
    r.id = integer(json, u"id"_s);
    r.items = MissingItemEntry::listFromJson(json.value(u"items"));
    r.dayOfWeek = optInt(json, u"day_of_week"_s);
    r.scheduleTime = text(json, u"schedule_time"_s, u"07:00:00"_s);
    r.lastFiredAt = optText(json, u"last_fired_at"_s);
    return r;
}

} // namespace nuvela
