/*
 * Decides which actions the owner gets for a month, which channels start switched on, and how the
 * outcome of a send is worded. sendChannels() ties the sending part together: channelDefaults()
 * makes a flag for each of its keys, chosenChannels() turns flags back into an ordered key list,
 * and sendOutcome() looks the same keys up in the reply. A key changed there therefore changes all
 * three.
 */
#include "services/work_hours/work_hours_actions.h"

#include "services/work_hours/work_hours_record.h"
#include "utils/json_readers.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::work_hours {

ActionArea actionAreaFor(const QString &status)
{
    // Statuses are compared exactly. "none" is what approvalStatus() gives without an approval, so
    // a month with no approval lands here too.
    if (status == u"none" || status == u"draft" || status == u"disputed")
        return ActionArea::sendForSignature;
    if (status == u"pending_employee")
        return ActionArea::waitingForEmployee;
    if (status == u"employee_signed")
        return ActionArea::managerSignature;
    if (status == u"manager_signed")
        return ActionArea::sendToAccountant;
    if (status == u"sent_to_accountant")
        return ActionArea::sentToAccountant;
    return ActionArea::nothing;
}

bool hasHoursToSave(const std::optional<QJsonObject> &approval)
{
    if (!approval)
        return false;
    const QJsonValue rows = approval->value(u"hours_json"_s);
    return rows.isArray() && !rows.toArray().isEmpty();
}

bool canSaveDraft(const std::optional<QJsonObject> &approval)
{
    const QString status = approvalStatus(approval);
    // "none" shares the action area with these two statuses but offers no draft, even when hours
    // are there.
    return hasHoursToSave(approval) && (status == u"draft" || status == u"disputed");
}

QList<QJsonObject> draftRows(const std::optional<QJsonObject> &approval)
{
    return approval ? safeObjectList(approval->value(u"hours_json"_s)) : QList<QJsonObject>();
}

const QList<SendChannel> &sendChannels()
{
    static const QList<SendChannel> channels{
        {u"push"_s, u"Push"_s, u"channelBlue"_s, u"notification"_s},
        {u"sms"_s, u"SMS"_s, u"channelBlue"_s, u"message_text"_s},
        {u"whatsapp"_s, u"WhatsApp"_s, u"channelWhatsapp"_s, u"message"_s},
        {u"email"_s, u"מייל"_s, u"channelEmail"_s, u"mail"_s},
    };
    return channels;
}

QHash<QString, bool> channelDefaults(const QJsonObject &preferences)
{
    const QJsonObject masters = preferences.value(u"masters"_s).toObject();
    const QJsonObject prefs = preferences.value(u"prefs"_s).toObject();
    QHash<QString, bool> flags;
    for (const SendChannel &channel : sendChannels()) {
        // Only a JSON true switches a channel on: 1, "true" and a missing key all leave it off.
        bool on = masters.value(channel.key) == QJsonValue(true);
        const QJsonValue own = prefs.value(channel.key);
        // The channel's own preference can only switch off. With `masters` false, an `enabled` of
        // true changes nothing; with `masters` true, a missing `enabled` keeps the channel on.
        if (on && own.isObject()) {
            const QJsonValue kind = own.toObject().value(u"report_review_request"_s);
            if (kind.isObject() && kind.toObject().value(u"enabled"_s) == QJsonValue(false))
                on = false;
        }
        flags.insert(channel.key, on);
    }
    return flags;
}

QStringList chosenChannels(const QHash<QString, bool> &flags)
{
    QStringList keys;
    // Walks the table and not the hash, since QHash has no fixed order. A key without a flag reads
    // as false.
    for (const SendChannel &channel : sendChannels()) {
        if (flags.value(channel.key))
            keys.append(channel.key);
    }
    return keys;
}

SendOutcome sendOutcome(const QJsonObject &reply, const QString &email, const QString &phone)
{
    const QJsonObject notifications = reply.value(u"notifications"_s).toObject();
    QStringList sent;
    QStringList failed;
    for (const SendChannel &channel : sendChannels()) {
        // A channel the reply does not mention goes into neither list; one that is there with
        // anything but true counts as failed. So {push: true, sms: null} gives push as sent and
        // sms as failed.
        if (!notifications.contains(channel.key))
            continue;
        (notifications.value(channel.key) == QJsonValue(true) ? sent : failed).append(channel.key);
    }
    // The copies' flags stand beside the channels; a reply may also carry them at its top.
    const auto copySent = [&](const QString &key) {
        // A flag beside the channels wins even when it is false; the top of the reply is read only
        // when the key is missing there.
        const QJsonValue flag = notifications.contains(key) ? notifications.value(key) : reply.value(key);
        return flag == QJsonValue(true);
    };
    QStringList parts{u"דוח שעות נשלח לעובד לחתימה"_s};
    if (!sent.isEmpty())
        parts.append(u"שודר: "_s + sent.join(u", "_s));
    if (!failed.isEmpty())
        parts.append(u"נכשל: "_s + failed.join(u", "_s));
    if (copySent(u"override_email_sent"_s))
        parts.append(u"עותק נשלח למייל: "_s + email);
    if (copySent(u"override_phone_sent"_s))
        parts.append(u"עותק נשלח לטלפון: "_s + phone);
    // Only failed channels make the outcome partial; a copy that was not sent just leaves its part
    // out.
    return {parts.join(u" • "_s), !failed.isEmpty()};
}

QString accountantOutcome(const QJsonObject &reply)
{
    const QJsonValue sentTo = reply.value(u"sent_to"_s);
    // Without a usable `sent_to` the brackets stay empty.
    const QString text = sentTo.isUndefined() || sentTo.isNull() ? QString() : safeString(sentTo).value_or(QString());
    return u"נשלח לרואה חשבון ("_s + text + u')';
}

} // namespace nuvela::work_hours
