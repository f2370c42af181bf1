/*
 * Rates settings sections from the stored record, the raw reply and the app-lock flag, and derives
 * counts, navigation targets and meter texts from the ratings. statusOf is the single source of a
 * section's status; compute, nextIncomplete, firstIncompleteRequired and missingRequiredRows all
 * call it. The ratio, percent, palette and text functions work on the result of compute, so that
 * has to be calculated first and again whenever the inputs change. Nothing is cached apart from
 * constant lists.
 */
#include "services/settings/owner_settings_completion.h"

#include "utils/json_readers.h"
#include "utils/number_text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

bool notBlank(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// A key of the raw reply: at its top, or in its `settings` object when the
// top does not hold it.
QJsonValue rawValue(const std::optional<QJsonObject> &raw, const QString &key)
{
    if (!raw)
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue top = raw->value(key);
    // A null at the top still counts as held and hides the inner value: with "mission" null at the
    // top and filled in `settings`, the result is null.
    if (!top.isUndefined())
        return top;
    const QJsonValue inner = raw->value(u"settings");
    return inner.isObject() ? inner.toObject().value(key) : QJsonValue(QJsonValue::Undefined);
}

std::optional<QString> rawText(const std::optional<QJsonObject> &raw, const QString &key)
{
    const QJsonValue value = rawValue(raw, key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return safeString(value);
}

// A whole number, or a text that reads as one.
std::optional<qint64> wholeOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Rejects 2.5 and NaN by the first test, since NaN differs from itself. Infinity equals
        // its own truncation and needs the second test before the cast.
        if (number != std::trunc(number) || !std::isfinite(number))
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString())
        return strictWholeNumber(value.toString());
    return std::nullopt;
}

// The flag affects just the text "true"; a JSON boolean true, the number 1 and the text "1" count
// either way. Text is trimmed, and the comparison is case-sensitive.
bool isOne(const QJsonValue &value, bool textTrueCounts)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        return text == u"1" || (textTrueCounts && text == u"true");
    }
    return false;
}

// Sector and audience are both needed, but each may come from either source: a sector in the raw
// reply and an audience in the record together count as set.
bool calendarTypeSet(const DaycareSettings &record, const std::optional<QJsonObject> &raw)
{
    const bool sector =
        notBlank(rawText(raw, u"vacation_calendar_sector"_s)) || notBlank(record.vacationCalendarSector);
    const bool audience =
        notBlank(rawText(raw, u"vacation_calendar_audience"_s)) || notBlank(record.vacationCalendarAudience);
    return sector && audience;
}

SectionStatus filledOr(bool filled, SectionStatus otherwise)
{
    return filled ? SectionStatus::filled : otherwise;
}

// Keeps the ratio within bounds even for a result built by hand with more filled than total.
double clamped(double ratio)
{
    return std::clamp(ratio, 0.0, 1.0);
}

} // namespace

QString sectionStatusText(SectionStatus status)
{
    switch (status) {
    case SectionStatus::filled:
        return u"SectionStatus.filled"_s;
    case SectionStatus::required:
        return u"SectionStatus.required"_s;
    case SectionStatus::optional:
        return u"SectionStatus.optional"_s;
    case SectionStatus::readonly:
        break;
    }
    return u"SectionStatus.readonly"_s;
}

const QStringList &OwnerSettingsCompletion::sectionOrder()
{
    // The order matters: it decides which section nextIncomplete and firstIncompleteRequired find
    // first. An id that statusOf knows but this list lacks, such as app_lock, is neither counted
    // nor reached by those searches.
    static const QStringList ids{
        u"basic_info"_s,        u"vacation_calendars"_s,
        u"employee_app_info"_s, u"working_hours"_s,
        u"friday_settings"_s,   u"leave_settings"_s,
        u"holiday_pay"_s,       u"break_policy"_s,
        u"staffing"_s,          u"gps"_s,
        u"bell_sound"_s,        u"sms"_s,
        u"reminders_parents"_s, u"reminders_birthday"_s,
        u"payment_providers"_s, u"invoice_automation"_s,
        u"document_sync"_s,     u"accountant"_s,
        u"inspector"_s,         u"insurance_agent"_s,
        u"google_calendar"_s,   u"permissions"_s,
    };
    return ids;
}

const QStringList &OwnerSettingsCompletion::requiredIds()
{
    // These have to be the same ids for which statusOf falls back to required. compute groups a
    // filled section by this list but a missing one by its status, so a mismatch would move the
    // section between the required and optional totals as it is filled.
    static const QStringList ids{u"basic_info"_s, u"working_hours"_s, u"gps"_s, u"sms"_s};
    return ids;
}

SectionStatus OwnerSettingsCompletion::statusOf(const QString &id, const Record &record, const Raw &raw,
                                                bool appLockSet)
{
    using S = SectionStatus;
    // Comes before every other test, so without a record even the read-only ids are required, and
    // compute reports 22 required sections, all missing.
    if (!record)
        return S::required;
    const DaycareSettings &r = *record;
    if (id == u"store_linkage" || id == u"firebase" || id == u"qr_codes")
        return S::readonly;
    if (id == u"basic_info")
        return filledOr(notBlank(r.daycareName) && notBlank(r.daycareAddress) && notBlank(r.managerName), S::required);
    if (id == u"working_hours") {
        // Sunday to Thursday each need an opening and a closing time; one missing time leaves the
        // section required. Friday is rated separately through friday_settings.
        static const QStringList fiveDays{u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s};
        const bool all = std::all_of(fiveDays.cbegin(), fiveDays.cend(), [&r](const QString &day) {
            return notBlank(r.openTimes.value(day)) && notBlank(r.closeTimes.value(day));
        });
        return filledOr(all, S::required);
    }
    if (id == u"gps")
        return filledOr(r.gpsRadius > 0, S::required);
    if (id == u"sms")
        return filledOr(notBlank(r.smsSenderName) && notBlank(r.smsSenderPhone), S::required);
    if (id == u"friday_settings")
        return filledOr(notBlank(r.fridayMode), S::optional);
    if (id == u"break_policy")
        return filledOr(notBlank(r.breakPolicy), S::optional);
    if (id == u"staffing")
        return filledOr(notBlank(r.staffingStandard), S::optional);
    if (id == u"leave_settings")
        return filledOr(r.vacationDaysPerYear > 0 && r.sickDaysPerYear > 0, S::optional);
    if (id == u"holiday_pay") {
        const QJsonValue lookback = rawValue(raw, u"holiday_pay_lookback_days"_s);
        const QJsonValue tenure = rawValue(raw, u"holiday_pay_min_tenure_days"_s);
        // The values need to be readable, not positive: a tenure of 0 or "0" counts as filled,
        // unlike the leave days above, which have to exceed zero.
        return filledOr(wholeOf(lookback).has_value() && wholeOf(tenure).has_value(), S::optional);
    }
    if (id == u"bell_sound")
        return filledOr(notBlank(rawText(raw, u"bell_sound_url"_s)), S::optional);
    if (id == u"employee_app_info")
        return filledOr(notBlank(rawText(raw, u"mission"_s)) || notBlank(rawText(raw, u"public_info"_s))
                            || notBlank(rawText(raw, u"policy_url"_s)),
                        S::optional);
    if (id == u"accountant")
        return filledOr(notBlank(r.accountantEmail) || notBlank(r.accountantPhone), S::optional);
    if (id == u"inspector")
        return filledOr(notBlank(r.inspectorName) || notBlank(r.educationalAdvisorName), S::optional);
    if (id == u"insurance_agent")
        return filledOr(r.insuranceAgent && !r.insuranceAgent->isEmpty(), S::optional);
    if (id == u"reminders_parents")
        return filledOr(r.autoReminderEnabled, S::optional);
    if (id == u"reminders_birthday")
        return filledOr(isOne(rawValue(raw, u"birthday_reminder_enabled"_s), true), S::optional);
    if (id == u"payment_providers")
        return filledOr(notBlank(r.defaultPaymentProvider), S::optional);
    if (id == u"invoice_automation")
        return filledOr(r.autoInvoiceEnabled, S::optional);
    if (id == u"document_sync")
        return filledOr(r.documentSyncEnabled, S::optional);
    if (id == u"google_calendar")
        return filledOr(notBlank(rawText(raw, u"google_calendar_id"_s)), S::optional);
    if (id == u"permissions") {
        // An empty JSON object or array means no permissions are set. This is a text comparison
        // after trimming; the JSON is not parsed.
        const QString text = r.rolePermissions.value_or(QString()).trimmed();
        return filledOr(!text.isEmpty() && text != u"{}" && text != u"[]", S::optional);
    }
    if (id == u"vacation_calendars") {
        const std::optional<qint64> active = wholeOf(rawValue(raw, u"active_calendar_id"_s));
        // One of three signs is enough: a positive active calendar id, the active flag, or a
        // calendar type with both sector and audience. An id of 0 does not count.
        const bool filled = (active && *active > 0) || isOne(rawValue(raw, u"has_active_vacation_calendar"_s), false)
            || calendarTypeSet(r, raw);
        return filledOr(filled, S::optional);
    }
    if (id == u"vacation_calendar_sector")
        return filledOr(calendarTypeSet(r, raw), S::optional);
    if (id == u"app_lock")
        return filledOr(appLockSet, S::optional);
    // An unrecognised id lands here too, so a section added to sectionOrder without a rule above
    // would count as optional and stay unfilled.
    return S::optional;
}

OwnerSettingsCompletionResult OwnerSettingsCompletion::compute(const Record &record, const Raw &raw, bool appLockSet)
{
    OwnerSettingsCompletionResult result;
    for (const QString &id : sectionOrder()) {
        // With three required and five optional sections filled, the result is 3 of 4 required, 1
        // missing, and 5 of 18 optional, as 22 sections less the 4 required leave 18.
        switch (statusOf(id, record, raw, appLockSet)) {
        case SectionStatus::filled:
            if (requiredIds().contains(id)) {
                ++result.requiredFilled;
                ++result.requiredTotal;
            } else {
                ++result.optionalFilled;
                ++result.optionalTotal;
            }
            break;
        case SectionStatus::required:
            ++result.requiredTotal;
            ++result.requiredMissing;
            break;
        case SectionStatus::optional:
            ++result.optionalTotal;
            break;
        case SectionStatus::readonly:
            break;
        }
    }
    return result;
}

std::optional<QString> OwnerSettingsCompletion::nextIncomplete(const Record &record, const QString &id, const Raw &raw,
                                                               bool appLockSet)
{
    const QStringList &order = sectionOrder();
    const qsizetype at = order.indexOf(id);
    if (at < 0)
        return std::nullopt;
    // The search does not wrap round: from permissions, the last id, the result is none even if
    // earlier sections are incomplete.
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        const SectionStatus status = statusOf(order.at(i), record, raw, appLockSet);
        if (status == SectionStatus::required || status == SectionStatus::optional)
            return order.at(i);
    }
    return std::nullopt;
}

std::optional<QString> OwnerSettingsCompletion::firstIncompleteRequired(const Record &record, const Raw &raw,
                                                                        bool appLockSet)
{
    // Follows sectionOrder, so basic_info comes before working_hours, gps and sms; without a
    // record the answer is basic_info.
    for (const QString &id : sectionOrder())
        if (statusOf(id, record, raw, appLockSet) == SectionStatus::required)
            return id;
    return std::nullopt;
}

double OwnerSettingsCompletion::requiredRatio(const OwnerSettingsCompletionResult &result)
{
    // Avoids a division by zero and treats "nothing required" as complete; optionalRatio answers
    // 0.0 in the same situation.
    if (result.requiredTotal == 0)
        return 1.0;
    // The cast has to precede the division: 3 / 4 in whole numbers would be 0 instead of 0.75.
    return clamped(double(result.requiredFilled) / result.requiredTotal);
}

int OwnerSettingsCompletion::requiredPercent(const OwnerSettingsCompletionResult &result)
{
    // Rounds to the nearest whole percent: 2 of 3 gives 67, where a plain cast would give 66.
    return int(std::lround(requiredRatio(result) * 100));
}

double OwnerSettingsCompletion::optionalRatio(const OwnerSettingsCompletionResult &result)
{
    if (result.optionalTotal == 0)
        return 0.0;
    return clamped(double(result.optionalFilled) / result.optionalTotal);
}

int OwnerSettingsCompletion::optionalPercent(const OwnerSettingsCompletionResult &result)
{
    return int(std::lround(optionalRatio(result) * 100));
}

SettingsMeterPalette OwnerSettingsCompletion::palette(const OwnerSettingsCompletionResult &result)
{
    const int percent = requiredPercent(result);
    // Tested from the top down, so the second test covers 30 to 69. With four required sections,
    // three filled (75) is green, two (50) orange and one (25) red.
    if (percent >= 70)
        return {0xFFC8E6C9, 0xFFA5D6A7, 0xFF1B5E20};
    if (percent >= 30)
        return {0xFFFFE0B2, 0xFFFFCC80, 0xFFE65100};
    return {0xFFFFCDD2, 0xFFEF9A9A, 0xFFB71C1C};
}

QString OwnerSettingsCompletion::filledLine(const OwnerSettingsCompletionResult &result)
{
    return QString::number(result.requiredFilled) + u" מתוך "_s + QString::number(result.requiredTotal)
        + u" קטעים מולאו"_s;
}

std::optional<QString> OwnerSettingsCompletion::missingChip(const OwnerSettingsCompletionResult &result)
{
    if (result.requiredMissing <= 0)
        return std::nullopt;
    // One missing section has its own singular wording without a digit; larger counts put the
    // number in front.
    if (result.requiredMissing == 1)
        return u"חובה אחת חסרה"_s;
    return QString::number(result.requiredMissing) + u" חובה חסרים"_s;
}

QString OwnerSettingsCompletion::optionalLine(const OwnerSettingsCompletionResult &result)
{
    return QString::number(result.optionalFilled) + u" / "_s + QString::number(result.optionalTotal) + u" · "_s
        + QString::number(optionalPercent(result)) + u'%';
}

bool OwnerSettingsCompletion::dashboardShowsCard(const Record &record, const OwnerSettingsCompletionResult &result)
{
    // Has to be checked separately: without a record compute reports missing sections, and the
    // test below would show the card.
    if (!record)
        return false;
    // The total of at least 1 keeps an all-zero result from passing as complete, since 0 >= 0
    // holds; the card is shown for it.
    return !(result.requiredTotal >= 1 && result.requiredFilled >= result.requiredTotal);
}

QList<MissingRequiredRow> OwnerSettingsCompletion::missingRequiredRows(const Record &record, const Raw &raw,
                                                                       bool appLockSet)
{
    // Fixes the ids, labels and order of the rows. An entry added here appears only when statusOf
    // returns required for its id, so an optional section would not be listed.
    static const QList<MissingRequiredRow> candidates{
        {u"basic_info"_s, u"פרטי מעון"_s},
        {u"working_hours"_s, u"שעות פעילות"_s},
        {u"gps"_s, u"מיקום ו-GPS"_s},
    };
    QList<MissingRequiredRow> rows;
    for (const MissingRequiredRow &row : candidates)
        if (statusOf(row.id, record, raw, appLockSet) == SectionStatus::required)
            rows.append(row);
    return rows;
}

QString OwnerSettingsCompletion::missingRequiredHint(const QList<MissingRequiredRow> &rows)
{
    // Decided by the list alone, so it has to be the one missingRequiredRows returned for the
    // sheet being shown.
    return rows.isEmpty() ? u"כל שדות החובה מולאו — תודה!"_s : u"לחצו על שורה כדי לעבור אליה."_s;
}

} // namespace nuvela
