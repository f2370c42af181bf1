/*
 * Holds the fixed choice tables of a quick daily log and turns a filled form into an entry to save
 * or a message saying what to fill in. A key from kTypes selects the branch in buildEntry, and the
 * chosen option keys are copied into the entry's fields unchanged, so renaming a key changes the
 * data sent. Labels are for display only. The tables live as long as the program, which keeps the
 * spans and string views handed out valid.
 */
#include "services/staff/caregiver_quick_log.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::quick_log {

namespace {

// Each key here is also spelled out in buildEntry; a kind added only to this table would yield an
// entry without extra fields.
const EntryType kTypes[] = {
    {u"meal", u"ארוחה", u"restaurant", 0xFFFB8C00}, {u"sleep", u"שינה", u"moon", 0xFF5C6BC0},
    {u"mood", u"מצב רוח", u"smile", 0xFFEC407A},    {u"diaper", u"חיתול", u"diaper", 0xFF8D6E63},
    {u"drink", u"שתייה", u"cup", 0xFF00ACC1},
};

const LabelRow kMealTypes[] = {
    {u"breakfast", u"בוקר"}, {u"lunch", u"צהריים"}, {u"snack", u"נשנוש"}, {u"dinner", u"ערב"}};
const LabelRow kMealRatings[] = {{u"ate_well", u"אכל היטב"}, {u"ate_partial", u"אכל חלקית"}, {u"refused", u"סירב"}};
const LabelRow kSleepQualities[] = {{u"good", u"טובה"}, {u"restless", u"חסרת מנוחה"}, {u"short", u"קצרה"}};
const LabelRow kMoods[] = {
    {u"happy", u"😊 שמח"}, {u"calm", u"😌 רגוע"}, {u"tired", u"😴 עייף"}, {u"fussy", u"😣 בכייני"}, {u"sad", u"😢 עצוב"}};
const LabelRow kStoolTypes[] = {
    {u"normal", u"רגילה"}, {u"soft", u"רכה"}, {u"watery", u"מימית"}, {u"diarrhea", u"שלשול"}, {u"hard", u"קשה"}};
const LabelRow kDrinkTypes[] = {{u"water", u"מים"}, {u"juice", u"מיץ"}, {u"milk", u"חלב"}, {u"other", u"אחר"}};
const LabelRow kDrinkAmounts[] = {{u"little", u"מעט"}, {u"half_cup", u"חצי כוס"}, {u"cup", u"כוס"}, {u"lots", u"הרבה"}};

// A note of nothing but spaces counts as no note, so no blank content is sent.
std::optional<QString> contentOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

std::span<const EntryType> entryTypes()
{
    return kTypes;
}

QString typeLabel(const QString &key)
{
    for (const EntryType &type : kTypes) {
        if (type.key == key)
            return type.label.toString();
    }
    return key;
}

// This and the lists below return views of the tables, so no rows are copied.
OptionList mealTypes()
{
    return {u"סוג ארוחה", kMealTypes};
}
OptionList mealRatings()
{
    return {u"איך אכל", kMealRatings};
}
OptionList sleepQualities()
{
    return {u"איכות שינה", kSleepQualities};
}
OptionList moods()
{
    return {u"מצב רוח", kMoods};
}
OptionList stoolTypes()
{
    return {u"סוג צואה", kStoolTypes};
}
OptionList drinkTypes()
{
    return {u"סוג שתייה", kDrinkTypes};
}
OptionList drinkAmounts()
{
    return {u"כמות", kDrinkAmounts};
}

// Has three outcomes: none without a type, an entry with `missing` set, or a complete entry. Check
// `missing` before saving, because on that path the fields are still empty.
std::optional<Entry> buildEntry(const Choices &c)
{
    if (!c.type)
        return std::nullopt;
    Entry entry;
    entry.entryType = *c.type;
    const QString &type = *c.type;
    if (type == u"meal"_s) {
        if (!c.mealType || !c.mealRating) {
            entry.missing = u"בחר סוג ארוחה ודירוג"_s;
            return entry;
        }
        entry.fields = {{u"meal_type"_s, *c.mealType}, {u"meal_rating"_s, *c.mealRating}};
        entry.content = contentOf(c.note);
    } else if (type == u"sleep"_s) {
        // Both times are required but are passed on as trimmed text, without being parsed.
        const QString start = c.sleepStart.trimmed();
        const QString end = c.sleepEnd.trimmed();
        if (start.isEmpty() || end.isEmpty()) {
            entry.missing = u"הזן שעת התחלה וסיום שינה"_s;
            return entry;
        }
        entry.fields = {{u"sleep_start"_s, start}, {u"sleep_end"_s, end}};
        // Quality is optional: left out when not chosen, it doesn't block the save.
        if (c.sleepQuality)
            entry.fields.insert(u"sleep_quality"_s, *c.sleepQuality);
    } else if (type == u"mood"_s) {
        if (!c.mood) {
            entry.missing = u"בחר מצב רוח"_s;
            return entry;
        }
        entry.fields = {{u"mood_rating"_s, *c.mood}};
        // Mood has its own note, so text typed for a meal or diaper doesn't end up here.
        entry.content = contentOf(c.moodNote);
    } else if (type == u"diaper"_s) {
        // The flags go out as the numbers 1 and 0, not as JSON booleans. Nothing is required, so
        // both may be 0.
        entry.fields = {{u"has_urine"_s, c.urine ? 1 : 0}, {u"has_stool"_s, c.stool ? 1 : 0}};
        // A type picked before the stool flag was switched off is dropped.
        if (c.stool && c.stoolType)
            entry.fields.insert(u"stool_type"_s, *c.stoolType);
        entry.content = contentOf(c.note);
    } else if (type == u"drink"_s) {
        // Both choices are required, and the note isn't read, so a drink has no content.
        if (!c.drinkType || !c.drinkAmount) {
            entry.missing = u"בחר סוג שתייה וכמות"_s;
            return entry;
        }
        entry.fields = {{u"drink_type"_s, *c.drinkType}, {u"drink_amount"_s, *c.drinkAmount}};
    }
    return entry;
}

QString savedMessage(const QString &typeKey)
{
    return u"נשמר: "_s + typeLabel(typeKey);
}

} // namespace nuvela::quick_log
