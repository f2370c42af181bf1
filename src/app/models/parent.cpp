/*
 * Reads a parent record from the backend's JSON, builds the name to show and makes a copy with a
 * new photo. A missing first or last name becomes empty text, which fullName then leaves out.
 * copyWith changes only the two photo fields and leaves the original as it was.
 */
#include "models/parent.h"

#include "models/reading/record_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

Parent Parent::fromJson(const QJsonObject &json)
{
    using namespace fields;
    Parent p;
    p.id = integer(json, u"id"_s);
    p.childId = optInt(json, u"child_id"_s);
    p.daycareId = integer(json, u"daycare_id"_s);
    p.parentType = text(json, u"parent_type"_s, u"guardian"_s);
    p.firstName = text(json, u"first_name"_s);
    p.lastName = text(json, u"last_name"_s);
    p.phone = optText(json, u"phone"_s);
    p.email = optText(json, u"email"_s);
    p.photoId = optInt(json, u"photo_id"_s);
    p.profilePhotoUrl = optTextEither(json, u"profile_photo_url"_s, u"photo"_s);
    p.isPrimary = flag(json, u"is_primary"_s, false);
    // Pickup and notifications fall back to true, while is_primary falls back to false.
    p.canPickup = flag(json, u"can_pickup"_s, true);
    p.receiveNotifications = flag(json, u"receive_notifications"_s, true);
    p.notificationMethod = optText(json, u"notification_method"_s);
    p.childFirstName = optText(json, u"child_first_name"_s);
    p.childLastName = optText(json, u"child_last_name"_s);
    p.classId = optInt(json, u"class_id"_s);
    return p;
}

QString Parent::fullName() const
{
    // Each part is trimmed before joining, so " Ann " and "Lee" give "Ann Lee", and a name of
    // blanks counts as empty. If both are empty, the result is too.
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    if (first.isEmpty())
        return last;
    if (last.isEmpty())
        return first;
    return first + QLatin1Char(' ') + last;
}

Parent Parent::copyWith(std::optional<qint64> newPhotoId, std::optional<QString> newPhotoUrl) const
{
    Parent copy = *this;
    // An unset argument means keep the old value, so this method cannot clear a photo id or URL.
    if (newPhotoId)
        copy.photoId = newPhotoId;
    if (newPhotoUrl)
        copy.profilePhotoUrl = std::move(newPhotoUrl);
    return copy;
}

} // namespace nuvela
