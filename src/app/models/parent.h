#pragma once

// One parent or guardian linked to a child.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

struct Parent {
    qint64 id = 0;
    std::optional<qint64> childId;
    qint64 daycareId = 0;
    QString parentType = QStringLiteral("guardian");
    QString firstName;
    QString lastName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<qint64> photoId;
    std::optional<QString> profilePhotoUrl; // profile_photo_url, then photo
    bool isPrimary = false;
    bool canPickup = true;
    bool receiveNotifications = true;
    std::optional<QString> notificationMethod;
    std::optional<QString> childFirstName;
    std::optional<QString> childLastName;
    std::optional<qint64> classId;

    static Parent fromJson(const QJsonObject &json);

    // The trimmed names joined by one blank; either alone when the other is
    // empty; empty when both are.
    QString fullName() const;

    // A copy with the photo id and address replaced where given.
    Parent copyWith(std::optional<qint64> photoId = std::nullopt, std::optional<QString> photoUrl = std::nullopt) const;

    bool operator==(const Parent &) const = default;
};

} // namespace nuvela
