#pragma once

// The owner's actions on a staff member's month, without any widget: which
// controls each approval status offers, the channels of the sending sheet
// and their defaults from the daycare's preferences, and the texts of the
// outcomes.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::work_hours {

enum class ActionArea {
    sendForSignature, // none, draft, disputed: "שמור טיוטה" (when allowed) and "שלח לאישור עובד"
    waitingForEmployee, // pending_employee: the waiting box and "שלח שוב"
    managerSignature, // employee_signed: the tick and "חתימת מנהל"
    sendToAccountant, // manager_signed: "שלח לרואה חשבון"
    sentToAccountant, // sent_to_accountant: the done box
    nothing, // any other status
};
ActionArea actionAreaFor(const QString &status);

// The approval's `hours_json` is a list that is not empty.
bool hasHoursToSave(const std::optional<QJsonObject> &approval);
// Whether "שמור טיוטה" is offered: hours to save and the status is draft or disputed.
bool canSaveDraft(const std::optional<QJsonObject> &approval);
// The approval's day rows as they came (elements that are not objects skipped).
QList<QJsonObject> draftRows(const std::optional<QJsonObject> &approval);

struct SendChannel {
    QString key; // on the wire
    QString label; // on the chip
    QString color; // theme token
    QString icon; // bundled glyph of the chip while off
};
// Push, SMS, WhatsApp and mail, in this order.
const QList<SendChannel> &sendChannels();

// The chips' flags from the daycare's channel preferences: a channel is on
// when `masters` holds exactly true for it, unless `prefs` turns its
// `report_review_request` off (`enabled` exactly false).
QHash<QString, bool> channelDefaults(const QJsonObject &preferences);
// The keys that are on, in the order of the channels.
QStringList chosenChannels(const QHash<QString, bool> &flags);

struct SendOutcome {
    QString text;
    bool partial = false; // a channel failed: the amber bar
};
// "דוח שעות נשלח לעובד לחתימה • שודר: push • נכשל: sms • עותק נשלח למייל: …"
SendOutcome sendOutcome(const QJsonObject &reply, const QString &email, const QString &phone);
// "נשלח לרואה חשבון (" + `sent_to` + ")".
QString accountantOutcome(const QJsonObject &reply);

} // namespace nuvela::work_hours
