#pragma once

// What the push settings screen offers: the kinds of notifications, in
// sections, each with a switch unless safety or security makes it
// mandatory; and how the stored switches are read from the backend's reply.
// Managers (an owner, a support administrator, a staff member with the
// manager flag) see the staff clock entry and the finance section too.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace nuvela::push_settings {

struct Item {
    QString key; // stored as "push_" + key
    QString label;
    QString description;
    bool mandatory = false;
};

struct Section {
    QString title;
    QString icon;
    QList<Item> items;
};

QList<Section> sectionsForRole(bool managerLike);
// The switches of a GET /push/preferences reply: the booleans of its
// `preferences`, then its top-level "push_enabled" and "sms_enabled" when
// they are booleans. Anything that is not true or false is left out (and so
// reads as on).
QMap<QString, bool> prefsFromReply(const QJsonObject &reply);
// A key that is not in the map reads as on.
bool isOn(const QMap<QString, bool> &prefs, const QString &key);

} // namespace nuvela::push_settings
