/*
 * Turns journal values from the backend or the entry form into labels, icons, tones and the fields
 * of a request. The choice lists are function-local statics, built on first use and shared by
 * reference; lookups go through findChoice, and a value outside a list gets a fallback instead of
 * an error. Work records are read through textOr, so a missing or null field takes a default.
 * ChildEntryDraft holds the state of one new child entry: chooseType sets type and severity
 * together, content() words the entry from the fields of that type, and extraFields() adds that
 * wording and may override the severity.
 */
#include "services/journal/journal_rules.h"

#include <QDateTime>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::journal {

namespace {

// Shared by the "other" row and by the fallback in workTypeIcon, so an unknown type looks the same
// as "other".
const QString kOtherIcon = u"\U0001F4CB"_s;

// The text form of a backend value: a text as it is, a whole number in decimal.
QString textForm(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // The 'g' format drops trailing zeros, so 1.0 becomes "1", which isPinned relies on. With 15
    // significant digits 1234567 stays "1234567", while larger magnitudes switch to exponent form.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // Null, missing, array and object values have no text form and come out empty.
    return QString();
}

// The fallback covers only a missing or null key. An empty string from the backend stays empty, so
// callers that also want a default for that must test for it.
QString textOr(const QJsonObject &entry, const QString &key, const QString &fallback)
{
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return textForm(value);
}

// Returns a pointer into the list passed in, so that list must outlive the result; the callers
// here pass the static lists or use the pointer at once. The match is exact and case-sensitive,
// and the first one wins.
const Choice *findChoice(const QList<Choice> &choices, const QString &value)
{
    for (const Choice &choice : choices)
        if (choice.value == value)
            return &choice;
    return nullptr;
}

} // namespace

const QList<Choice> &workEntryTypes()
{
    static const QList<Choice> kTypes{
        {u"note"_s, u"הערה"_s, u"\U0001F4DD"_s},       {u"meeting"_s, u"פגישה"_s, u"\U0001F465"_s},
        {u"reminder"_s, u"תזכורת"_s, u"\U0001F514"_s}, {u"task"_s, u"משימה"_s, u"\u2705"_s},
        {u"idea"_s, u"רעיון"_s, u"\U0001F4A1"_s},      {u"call"_s, u"שיחה"_s, u"\U0001F4DE"_s},
        {u"decision"_s, u"החלטה"_s, u"\u2696"_s},      {u"other"_s, u"אחר"_s, kOtherIcon},
    };
    return kTypes;
}

QList<Choice> workTypeFilterRows()
{
    // Only the filter has the "all" row. It is kept out of workEntryTypes so that it is not
    // offered or looked up as a record type.
    QList<Choice> rows{{u"all"_s, u"כל הסוגים"_s, QString()}};
    for (const Choice &type : workEntryTypes())
        rows.append({type.value, type.icon + u' ' + type.label, type.icon});
    return rows;
}

QString workTypeIcon(const QString &type)
{
    const Choice *found = findChoice(workEntryTypes(), type);
    return found ? found->icon : kOtherIcon;
}

QString workTypeLabel(const QString &type)
{
    const Choice *found = findChoice(workEntryTypes(), type);
    // An unknown type is shown as its raw value, unlike labelOf, which gives an empty text.
    return found ? found->label : type;
}

const QList<Choice> &workPriorities()
{
    static const QList<Choice> kPriorities{{u"low"_s, u"נמוכה"_s, {}},
                                           {u"normal"_s, u"רגילה"_s, {}},
                                           {u"high"_s, u"גבוהה"_s, {}},
                                           {u"urgent"_s, u"דחופה"_s, {}}};
    return kPriorities;
}

QString workPriorityLabel(const QString &priority)
{
    const Choice *found = findChoice(workPriorities(), priority);
    return found ? found->label : priority;
}

Tone workPriorityTone(const QString &priority)
{
    if (priority == u"low")
        return Tone::grey;
    if (priority == u"high")
        return Tone::orange;
    if (priority == u"urgent")
        return Tone::red;
    // "normal" and unknown priorities share this tone.
    return Tone::blue;
}

QString workStatusLabel(const QString &status)
{
    if (status == u"completed")
        return u"הושלם"_s;
    if (status == u"in_progress")
        return u"בתהליך"_s;
    if (status == u"cancelled")
        return u"בוטל"_s;
    // Covers "pending" and unknown statuses alike; workStatusTone has the matching default in
    // blue, so the two functions must change together.
    return u"ממתין"_s;
}

Tone workStatusTone(const QString &status)
{
    if (status == u"completed")
        return Tone::green;
    if (status == u"in_progress")
        return Tone::orange;
    if (status == u"cancelled")
        return Tone::grey;
    return Tone::blue;
}

bool isPinned(const QJsonValue &value)
{
    // JSON true becomes "true" and a missing value becomes empty, so neither counts as pinned.
    return textForm(value) == u"1";
}

WorkEntryView workEntryView(const QJsonObject &entry)
{
    WorkEntryView view;
    // The type is settled first because the label, the icon and possibly the heading are derived
    // from it.
    view.type = textOr(entry, u"entry_type"_s, u"note"_s);
    view.typeLabel = workTypeLabel(view.type);
    view.icon = workTypeIcon(view.type);
    const QString title = textOr(entry, u"title"_s, QString());
    // Covers both a missing title and one sent as an empty string, since textOr lets the latter
    // through.
    view.heading = title.isEmpty() ? view.typeLabel : title;
    view.content = textOr(entry, u"content"_s, QString());
    view.priority = textOr(entry, u"priority"_s, u"normal"_s);
    view.status = textOr(entry, u"status"_s, u"pending"_s);
    view.date = textOr(entry, u"entry_date"_s, QString());
    view.tags = textOr(entry, u"tags"_s, QString());
    view.pinned = isPinned(entry.value(u"is_pinned"_s));
    // Read from the view and not from the entry, so it must follow the line that sets the
    // priority.
    view.urgent = view.priority == u"urgent";
    return view;
}

QJsonObject workEntryBody(const QString &type, const QString &title, const QString &content, const QDate &date,
                          const QString &priority, const QString &tags, std::optional<qint64> relatedEmployeeId)
{
    QJsonObject body{{u"entry_type"_s, type},   {u"title"_s, title.trimmed()},
                     {u"content"_s, content},   {u"entry_date"_s, date.toString(u"yyyy-MM-dd"_s)},
                     {u"priority"_s, priority}, {u"tags"_s, tags}};
    // Tests whether an id was given, not its value, so an id of 0 would still be sent. Without one
    // the key is left out entirely instead of being sent as null.
    if (relatedEmployeeId)
        body.insert(u"related_employee_id"_s, *relatedEmployeeId);
    return body;
}

std::pair<QDate, QDate> workDateRange(const QDate &date)
{
    // For 10 June 2025 this gives 1 January 2024 to 31 December 2026.
    return {QDate(date.year() - 1, 1, 1), QDate(date.year() + 1, 12, 31)};
}

QString childJournalFrom(const QDateTime &now)
{
    // 604800 is 7 × 86400 seconds. 10 March at 09:00 gives 3 March; the time of day is dropped by
    // the format.
    return now.addSecs(-604800).toString(u"yyyy-MM-dd"_s);
}

DailySummary dailySummary(const QList<JournalEntry> &entries, const QDate &today)
{
    const QString day = today.toString(u"yyyy-MM-dd"_s);
    DailySummary summary;
    for (const JournalEntry &entry : entries) {
        // Dates are compared as text, so an entryDate must be exactly in the "yyyy-MM-dd" form to
        // count; one with a time appended does not match.
        if (entry.entryDate.value_or(QString()) != day)
            continue;
        // A missing type becomes empty and, like "general" or an unknown type, adds to no counter.
        const QString type = entry.entryType.value_or(QString());
        if (type == u"meal")
            ++summary.meals;
        else if (type == u"sleep")
            ++summary.sleeps;
        else if (type == u"diaper")
            ++summary.diapers;
        else if (type == u"incident" || type == u"illness" || type == u"safety")
            ++summary.incidents;
    }
    return summary;
}

std::optional<Pill> severityPill(const std::optional<QString> &severity)
{
    // No severity and "info" both mean no pill, so ordinary entries stay unmarked.
    if (!severity || *severity == u"info")
        return std::nullopt;
    if (*severity == u"notice")
        return Pill{u"לתשומת לב"_s, Tone::blue};
    if (*severity == u"warning")
        return Pill{u"אזהרה"_s, Tone::orange};
    if (*severity == u"urgent")
        return Pill{u"דחוף"_s, Tone::red};
    // Reached by an unknown value and also by an empty string, which is not the same as no
    // severity here.
    return Pill{u"רגיל"_s, Tone::grey};
}

const QList<Choice> &childEntryTypes()
{
    // The values are compared literally in dailySummary and throughout ChildEntryDraft. Renaming
    // one here without those places would drop its counter, its wording or its extra fields.
    static const QList<Choice> kTypes{
        {u"general"_s, u"כללי"_s, u"\U0001F4DD"_s},     {u"meal"_s, u"ארוחה"_s, u"\U0001F37D\uFE0F"_s},
        {u"sleep"_s, u"שינה"_s, u"\U0001F634"_s},       {u"diaper"_s, u"חיתול"_s, u"\U0001F476"_s},
        {u"incident"_s, u"אירוע"_s, u"\u26A0\uFE0F"_s}, {u"safety"_s, u"בטיחות"_s, u"\U0001F6E1\uFE0F"_s},
        {u"illness"_s, u"מחלה"_s, u"\U0001F912"_s},
    };
    return kTypes;
}

const QList<Choice> &severities()
{
    static const QList<Choice> kSeverities{{u"info"_s, u"רגיל"_s, {}},
                                           {u"notice"_s, u"לתשומת לב"_s, {}},
                                           {u"warning"_s, u"אזהרה"_s, {}},
                                           {u"urgent"_s, u"דחוף"_s, {}}};
    return kSeverities;
}

const QList<Choice> &mealKinds()
{
    static const QList<Choice> kKinds{{u"bottle"_s, u"\U0001F37C בקבוק"_s, {}},
                                      {u"solid"_s, u"\U0001F963 מזון מוצק"_s, {}}};
    return kKinds;
}

const QList<Choice> &mealAmounts()
{
    // The labels also end up in the entry's content through labelOf, so changing one changes the
    // text that is sent, not only the form.
    static const QList<Choice> kAmounts{{u"none"_s, u"לא אכל"_s, {}},
                                        {u"little"_s, u"מעט"_s, {}},
                                        {u"half"_s, u"חצי"_s, {}},
                                        {u"most"_s, u"רוב"_s, {}},
                                        {u"all"_s, u"הכל"_s, {}}};
    return kAmounts;
}

const QList<Choice> &diaperKinds()
{
    static const QList<Choice> kKinds{{u"wet"_s, u"שתן"_s, {}},
                                      {u"regular"_s, u"צואה תקינה"_s, {}},
                                      {u"diarrhea"_s, u"שלשול"_s, {}},
                                      {u"dry"_s, u"יבש"_s, {}}};
    return kKinds;
}

const QList<Choice> &sleepQualities()
{
    static const QList<Choice> kQualities{{u"good"_s, u"טובה"_s, {}},
                                          {u"restless"_s, u"לא רגועה"_s, {}},
                                          {u"short"_s, u"קצרה"_s, {}},
                                          {u"no_sleep"_s, u"לא ישן/ה"_s, {}}};
    return kQualities;
}

const QList<Choice> &illnessKinds()
{
    static const QList<Choice> kKinds{
        {u"fever"_s, u"\U0001F321\uFE0F חום (38°C+)"_s, {}},
        {u"vomiting"_s, u"\U0001F92E הקאות"_s, {}},
        {u"diarrhea"_s, u"\U0001F4A9 שלשול"_s, {}},
        {u"eye_infection"_s, u"\U0001F441\uFE0F דלקת עיניים"_s, {}},
        {u"rash"_s, u"\U0001F534 פריחה"_s, {}},
        {u"lice"_s, u"\U0001FAB2 כינים"_s, {}},
        {u"hand_foot_mouth"_s, u"\U0001F590\uFE0F יד-רגל-פה"_s, {}},
        {u"chickenpox"_s, u"\U0001F414 אבעבועות רוח"_s, {}},
        {u"cold"_s, u"\U0001F927 שפעת/צינון"_s, {}},
        {u"strep"_s, u"\U0001F9A0 סטרפטוקוק"_s, {}},
        {u"ear_infection"_s, u"\U0001F442 דלקת אוזניים"_s, {}},
        {u"other_illness"_s, u"\u2753 מחלה אחרת"_s, {}},
    };
    return kKinds;
}

QString labelOf(const QList<Choice> &choices, const QString &value)
{
    // An unknown value yields an empty label, so the wording built in content() then simply ends
    // after its dash.
    const Choice *found = findChoice(choices, value);
    return found ? found->label : QString();
}

const QStringList &timeSlots()
{
    static const QStringList kSlots = [] {
        QStringList slots;
        // The last index is 44, and 44 × 15 = 660 minutes, or 11 hours after 07:00, which gives
        // 18:00 as the final slot.
        for (int i = 0; i < 45; ++i)
            slots.append(QTime(7, 0).addSecs(i * 15 * 60).toString(u"HH:mm"_s));
        return slots;
    }();
    return kSlots;
}

bool illnessRequiresSendingHome(const QString &illness)
{
    // Only a subset of illnessKinds; an unknown or empty kind answers false.
    return illness == u"fever" || illness == u"vomiting" || illness == u"chickenpox" || illness == u"strep";
}

QString millilitres(int amount)
{
    return QString::number(amount) + u" מ\"ל"_s;
}

// An absent and an empty preset both mean "general". The preset does not pass through chooseType,
// so the severity keeps its "info" default even for "incident"; for "illness" extraFields() still
// sends "urgent".
ChildEntryDraft::ChildEntryDraft(const std::optional<QString> &initialType)
    : entryType(initialType && !initialType->isEmpty() ? *initialType : u"general"_s)
{
}

// Overwrites the severity each time, so one picked by hand is lost when a type chip is tapped,
// even the same one. The other fields keep their values when switching back and forth.
void ChildEntryDraft::chooseType(const QString &type)
{
    entryType = type;
    if (type == u"illness")
        severity = u"urgent"_s;
    else if (type == u"incident" || type == u"safety")
        severity = u"warning"_s;
    else
        severity = u"info"_s;
}

void ChildEntryDraft::adoptAiDescription(const QString &text)
{
    description = text;
    // Set directly and not through chooseType, which would reset the severity to "info".
    entryType = u"general"_s;
}

bool ChildEntryDraft::needsDescription() const
{
    // These types have no wording of their own in content(): the description is their whole
    // content.
    return entryType == u"general" || entryType == u"incident" || entryType == u"safety";
}

bool ChildEntryDraft::showsSeverity() const
{
    return entryType == u"incident" || entryType == u"safety";
}

bool ChildEntryDraft::showsDiarrheaWarning() const
{
    // The threshold of 3 is repeated in extraFields(), where it raises the severity to "urgent".
    // Keep the two equal, or the warning and the severity sent will disagree.
    return entryType == u"diaper" && diaperType == u"diarrhea" && diarrheaCount >= 3;
}

// Words the entry from the fields of the current type only; values left over from another type are
// ignored, except the description, which is shared by several types.
QString ChildEntryDraft::content() const
{
    if (entryType == u"meal") {
        // A bottle is described by its amount and other meals by how much was eaten, so bottleMl
        // and mealRating are never used together.
        if (mealType == u"bottle")
            return u"בקבוק — "_s + millilitres(bottleMl);
        return u"ארוחה — "_s + labelOf(mealAmounts(), mealRating);
    }
    if (entryType == u"diaper") {
        if (diaperType == u"diarrhea")
            return u"שלשול — פעם "_s + QString::number(diarrheaCount);
        return u"חיתול — "_s + labelOf(diaperKinds(), diaperType);
    }
    if (entryType == u"illness") {
        // Builds up to three lines: the illness label, the description if there is one, and the
        // time the child was sent home. sentHomeTime counts only while sentHome is set, since it
        // has a default of "12:00".
        QString text = labelOf(illnessKinds(), illnessType);
        if (!description.isEmpty())
            text += u'\n' + description;
        if (sentHome)
            text += u"\nנשלח/ה הביתה בשעה "_s + sentHomeTime;
        return text;
    }
    if (entryType == u"sleep") {
        // With the defaults this reads as sleep from 12:30 to 14:00, followed by the label of
        // "good". The times are plain texts and their order is not checked.
        QString text =
            u"שינה מ-"_s + sleepStart + u" עד "_s + sleepEnd + u" — "_s + labelOf(sleepQualities(), sleepQuality);
        if (!description.isEmpty())
            text += u'\n' + description;
        return text;
    }
    return description;
}

QJsonObject ChildEntryDraft::extraFields() const
{
    // The chosen severity goes in first. Inserting an existing key into a QJsonObject replaces its
    // value, so the branches below can override it.
    QJsonObject fields{{u"share_with_parents"_s, shareWithParents},
                       {u"follow_up_required"_s, followUpRequired},
                       {u"severity"_s, severity}};
    if (entryType == u"meal") {
        fields.insert(u"meal_type"_s, mealType);
        // A bottle has no rating. Its amount has no field of its own either and travels only
        // inside the content text.
        if (mealType != u"bottle")
            fields.insert(u"meal_rating"_s, mealRating);
    } else if (entryType == u"diaper") {
        fields.insert(u"diaper_type"_s, diaperType);
        // The third diarrhea diaper and later ones are sent as "urgent" whatever was chosen; a
        // count of 2 keeps the draft's severity.
        if (diaperType == u"diarrhea" && diarrheaCount >= 3)
            fields.insert(u"severity"_s, u"urgent"_s);
    } else if (entryType == u"illness") {
        // Illness is sent as "urgent" regardless of the draft's severity, which the form does not
        // show for this type.
        fields.insert(u"severity"_s, u"urgent"_s);
    } else if (entryType == u"sleep") {
        fields.insert(u"sleep_start"_s, sleepStart);
        fields.insert(u"sleep_end"_s, sleepEnd);
        fields.insert(u"sleep_quality"_s, sleepQuality);
    }
    // For the remaining types content() is just the description, and the key is left out here, so
    // a caller must take their content from elsewhere in the draft.
    if (entryType == u"meal" || entryType == u"diaper" || entryType == u"illness" || entryType == u"sleep")
        fields.insert(u"content"_s, content());
    return fields;
}

} // namespace nuvela::journal
