/*
 * Reads two daycare replies into plain structs, tolerating fields that are absent or of the wrong
 * type. Both readers share one test for success and one for text.
 */
#include "services/parent/parent_daycare_choice.h"

#include "utils/json_readers.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_daycares {

namespace {

bool succeeded(const QJsonObject &reply)
{
    // A missing key, the number 1 or the string "true" all compare unequal.
    return reply.value(u"success"_s) == QJsonValue(true);
}

QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

} // namespace

std::optional<QList<DaycareChoice>> fromReply(const std::optional<QJsonObject> &reply)
{
    // No value means the reply failed; a successful reply without a daycares array gives an empty
    // list instead.
    if (!reply || !succeeded(*reply))
        return std::nullopt;
    QList<DaycareChoice> out;
    for (const QJsonValue &value : reply->value(u"daycares"_s).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject daycare = value.toObject();
        DaycareChoice choice;
        // An id that cannot be read becomes 0, and the row is still listed.
        choice.id = safeInt(daycare.value(u"id"_s)).value_or(0);
        choice.name = textOf(daycare.value(u"name"_s));
        choice.title = choice.name.isEmpty() ? u"גן "_s + QString::number(choice.id) : choice.name;
        QStringList names;
        for (const QJsonValue &child : daycare.value(u"children"_s).toArray()) {
            const QJsonObject fields = child.toObject();
            // Trimming removes the stray blank when one of the names is missing, and leaves
            // nothing when both are.
            const QString name =
                QString(textOf(fields.value(u"first_name"_s)) + u' ' + textOf(fields.value(u"last_name"_s))).trimmed();
            if (!name.isEmpty())
                names.append(name);
        }
        if (!names.isEmpty())
            choice.childrenLine = names.join(u", "_s);
        out.append(choice);
    }
    return out;
}

bool offersSwitch(const std::optional<QList<DaycareChoice>> &daycares)
{
    return daycares && daycares->size() >= 2;
}

SwitchResult switchResultOf(const QJsonObject &reply)
{
    SwitchResult result;
    result.switched = succeeded(reply);
    result.daycareName = textOf(reply.value(u"daycare_name"_s));
    result.parentId = safeInt(reply.value(u"parent_id"_s));
    return result;
}

} // namespace nuvela::parent_daycares
