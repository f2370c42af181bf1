/*
 * Turns the assistant's backend replies into plain records. Each fromJson starts from a record
 * holding its declared defaults and overwrites it field by field through the lenient readers, so
 * one bad field does not cost the others. Fields whose absence means something stay optional,
 * while the rest fall back to a plain value. The readers keep no state, and the colour is stored
 * as text and only interpreted when color() is called.
 */
#include "models/ai_assistant.h"

#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Reads a text field that must end up with some value. A missing key arrives as an undefined JSON
// value, and whenever safeString yields nothing the fallback is used, an empty string unless the
// caller passes another.
QString aiText(const QJsonObject &json, const QString &key, const QString &fallback = {})
{
    return safeString(json.value(key)).value_or(fallback);
}

// Counterpart of aiText for fields where "not given" must stay distinguishable from a text.
std::optional<QString> aiOptionalText(const QJsonValue &value)
{
    // QJsonObject::value returns undefined for a missing key, so a missing field and an explicit
    // null both end here as no value.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return safeString(value);
}

} // namespace

AiTool AiTool::fromJson(const QJsonObject &json)
{
    AiTool tool;
    tool.slug = aiText(json, u"slug"_s);
    tool.label = aiText(json, u"label"_s);
    // The member's own initial value is passed as the fallback, which keeps the default in one
    // place, the struct declaration. The colour below, and the emoji and status of a session, work
    // the same way.
    tool.emoji = aiText(json, u"emoji"_s, tool.emoji);
    tool.colorText = aiText(json, u"color"_s, tool.colorText);
    tool.description = aiText(json, u"description"_s);
    // No value_or here or on the next line: the optional keeps "not stated" apart from a stated
    // false. isNew has no such third state and becomes false.
    tool.isComplex = safeBool(json.value(u"is_complex"_s));
    tool.isStructured = safeBool(json.value(u"is_structured"_s));
    tool.isNew = safeBool(json.value(u"is_new"_s)).value_or(false);
    return tool;
}

// Worked example: "#FFE9D6" loses its "#", gains "FF" in front and is read as 0xFFFFE9D6, which is
// also the value returned for unreadable text.
quint32 AiTool::color() const
{
    QString digits = colorText;
    // Only the first "#" is taken out, wherever it stands; a second one stays in the text and
    // makes the number unreadable, which leads to the default.
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0)
        digits.remove(hash, 1);
    // Six digits carry no alpha, so full opacity is added in front. Eight digits already start
    // with their own alpha and are left alone: "80FFE9D6" stays half transparent.
    if (digits.size() == 6)
        digits.prepend(u"FF"_s);
    bool ok = false;
    // Parsed into 64 bits so that a number too large for a colour can be seen and refused;
    // "1FFFFE9D6" would otherwise lose its top digit in the cast and pass as a valid colour. Empty
    // text fails through ok.
    const quint64 value = digits.toULongLong(&ok, 16);
    if (!ok || value > 0xFFFFFFFFull)
        return 0xFFFFE9D6u;
    return quint32(value);
}

AiQuota AiQuota::fromJson(const QJsonObject &json)
{
    AiQuota quota;
    quota.periodYm = aiText(json, u"period_ym"_s);
    // The count of calls becomes 0 when absent, but the caps, costs and remaining calls stay
    // optional: a cap that was not sent must not look like a cap of 0.
    quota.callsMade = safeInt(json.value(u"calls_made"_s)).value_or(0);
    quota.tokensIn = safeInt(json.value(u"tokens_in"_s));
    quota.tokensOut = safeInt(json.value(u"tokens_out"_s));
    quota.costEstimateUsd = safeDouble(json.value(u"cost_estimate_usd"_s));
    quota.monthlyCallCap = safeInt(json.value(u"monthly_call_cap"_s));
    quota.monthlyBudgetCapUsd = safeDouble(json.value(u"monthly_budget_cap_usd"_s));
    quota.remainingCalls = safeInt(json.value(u"remaining_calls"_s));
    return quota;
}

// Gives no value for a missing, null, empty or unreadable time, so a caller has to test the result
// before showing it.
std::optional<QDateTime> AiSession::parseDate(const QJsonValue &value)
{
    const std::optional<QString> text = aiOptionalText(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    QString iso = *text;
    const qsizetype blank = iso.indexOf(u' ');
    // Replaces the blank between date and time with the "T" of ISO 8601, so a time part "
    // 10:20:30" becomes "T10:20:30". Later blanks are left as they are.
    if (blank >= 0)
        iso[blank] = u'T';
    QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid())
        return std::nullopt;
    // A text with "Z" or an offset is converted, so 10:00:00Z reads 12:00 where local time is two
    // hours ahead of UTC. A text without either was already taken as local time and keeps its
    // clock reading.
    return when.toLocalTime();
}

AiSession AiSession::fromJson(const QJsonObject &json)
{
    AiSession session;
    session.id = safeInt(json.value(u"id"_s)).value_or(0);
    session.toolSlug = aiText(json, u"tool_slug"_s);
    session.toolLabel = aiText(json, u"tool_label"_s);
    session.toolEmoji = aiText(json, u"tool_emoji"_s, session.toolEmoji);
    session.modelUsed = aiText(json, u"model_used"_s);
    session.promptExcerpt = aiText(json, u"prompt_excerpt"_s);
    session.responseExcerpt = aiText(json, u"response_excerpt"_s);
    session.status = aiText(json, u"status"_s, session.status);
    // An unreadable time leaves only createdAt empty; the session itself is still returned with
    // its other fields.
    session.createdAt = parseDate(json.value(u"created_at"_s));
    return session;
}

AiChatResult AiChatResult::fromJson(const QJsonObject &json)
{
    AiChatResult result;
    // A reply that does not state ok counts as not successful, so an empty object gives a failed
    // result with session id 0.
    result.ok = safeBool(json.value(u"ok"_s)).value_or(false);
    result.responseText = aiText(json, u"response_text"_s);
    result.sessionId = safeInt(json.value(u"session_id"_s)).value_or(0);
    result.modelUsed = aiText(json, u"model_used"_s);
    result.tokensIn = safeInt(json.value(u"tokens_in"_s));
    result.tokensOut = safeInt(json.value(u"tokens_out"_s));
    result.costEstimateUsd = safeDouble(json.value(u"cost_estimate_usd"_s));
    result.blocked = safeBool(json.value(u"blocked"_s)).value_or(false);
    result.blockReason = aiOptionalText(json.value(u"block_reason"_s));
    result.error = aiOptionalText(json.value(u"error"_s));
    // The second key is consulted only if the first gave nothing, so when both are sent `error`
    // wins and `reason` is ignored.
    if (!result.error)
        result.error = aiOptionalText(json.value(u"reason"_s));
    return result;
}

} // namespace nuvela
