/*
 * Turns children's birth dates into a sorted list of coming birthdays, and converts the owner's
 * three message tracks between stored settings, editable values and a save body. The list path
 * parses each birth date, finds its next occurrence, works out the age reached and picks a
 * section. The settings path reads values leniently, using defaults instead of failing, and
 * saveBody writes the track keys back in one fixed form. The preview path fills template
 * placeholders, starting from a built-in text while the editor is blank. Nothing but constant
 * tables lives between calls, so the functions can be called in any order.
 */
#include "services/children/birthday_reminders_rules.h"

#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::birthday_reminders {

namespace {

constexpr qint64 kWeekSeconds = 7 * 24 * 60 * 60;

// The date of `month`/`day` in `year`; a day the month lacks rolls over.
QDate rolledDate(int year, int month, int day)
{
    // Counting days from the first of the month keeps the result valid where QDate(year, 2, 29)
    // would not be: for 2023 it is 1 February plus 28 days, 1 March.
    return QDate(year, month, 1).addDays(day - 1);
}

// Base ten only, and the whole trimmed text must be a number that fits an int: " 07 " gives 7,
// while "7.5", an empty text or an overflow gives none, so each caller picks its own default.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// An empty text does not count as missing, so readOnOff reads it as off instead of using its
// fallback.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// An element without a readable text becomes the word "null" instead of being dropped, so the
// result has as many entries as the list.
QStringList textsOf(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &item : list)
        out.append(safeString(item).value_or(u"null"_s));
    return out;
}

// Each array element is one line and an empty literal makes a blank line. Adjacent literals
// without a comma between them join into a single line, so a comma in the templates below decides
// where a line ends.
QString joinedLines(std::initializer_list<const char16_t *> lines)
{
    QStringList out;
    for (const char16_t *line : lines)
        out.append(QString::fromUtf16(line));
    return out.join(u'\n');
}

} // namespace

// ---- The list ----

std::optional<QDate> parseBirthDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid())
        return date;
    // A date and time: the date as written, whatever its zone.
    const QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (moment.isValid())
        return moment.date();
    return std::nullopt;
}

QDate nextBirthday(const QDate &born, const QDate &today)
{
    const QDate thisYear = rolledDate(today.year(), born.month(), born.day());
    if (thisYear >= today)
        return thisYear;
    return rolledDate(today.year() + 1, born.month(), born.day());
}

// The year difference, less one when `on` falls before the birthday in its year. Born 29 February
// 2020 and rolled to 1 March 2023, the child turns 3, because March is already past February.
int turningAgeOn(const QDate &born, const QDate &on)
{
    int age = on.year() - born.year();
    if (on.month() < born.month() || (on.month() == born.month() && on.day() < born.day()))
        --age;
    return age;
}

QList<Row> upcomingBirthdays(const QList<Child> &children, const QDateTime &now)
{
    const QDate today = now.date();
    // Midnight rather than `now` is the start, so the sections do not shift during the day.
    const QDateTime midnight(today, QTime(0, 0), now.timeSpec());
    // The limit is 168 elapsed hours, not seven calendar days. Normally a birthday on the 17th is
    // still within the week on the 10th, but when local clocks go back in between, the limit falls
    // at 23:00 on the 16th and the 17th counts as later this month.
    const QDateTime weekEnd = midnight.addSecs(kWeekSeconds);
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    QList<Row> rows;
    for (const Child &child : children) {
        const std::optional<QDate> born = parseBirthDate(child.dateOfBirth);
        if (!born)
            continue;
        const QDate coming = nextBirthday(*born, today);
        const QDateTime comingAt(coming, QTime(0, 0), now.timeSpec());
        Section section;
        // The tests run from the narrowest range to the widest, so each child gets the first
        // section that fits. The week may cross into the next month: on the 28th, a birthday on
        // the 2nd is still within the week.
        if (coming == today)
            section = Section::today;
        else if (comingAt <= weekEnd)
            section = Section::thisWeek;
        else if (coming <= monthEnd)
            section = Section::thisMonth;
        else
            continue;
        rows.append(Row{child, coming, turningAgeOn(*born, coming), section});
    }
    // Ordering by date also keeps each section's rows together, since the sections cover
    // successive date ranges. The stable sort leaves children who share a date in their input
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.date < b.date; });
    return rows;
}

// ---- The three tracks ----

bool readOnOff(const QJsonValue &value, bool fallback)
{
    if (isMissing(value))
        return fallback;
    if (value.isBool())
        return value.toBool();
    // Numbers and texts meet here as text, so 1, "1" and " TRUE " are on, while 0, "yes" and an
    // empty text are off.
    const QString text = safeString(value).value_or(QString()).trimmed();
    return text == u"1"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

QTime parseTimeLabel(const QJsonValue &value, const QTime &fallback)
{
    if (isMissing(value))
        return fallback;
    const QString text = safeString(value).value_or(QString());
    // The length is taken before trimming: "7:05" just passes, "7:5" gives the fallback.
    if (text.size() < 4)
        return fallback;
    static const QRegularExpression kSpaces(u"\\s+"_s);
    // Colons become spaces first, so "7:05", "7 05" and "7 : 05" split alike. The copy is needed
    // because replace changes the string in place.
    const QStringList parts = QString(text).replace(u':', u' ').trimmed().split(kSpaces, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return fallback;
    // Parts after the second, such as seconds, are ignored. Out-of-range parts are clamped, so
    // "25:70" becomes 23:59, and an unreadable part becomes 6 or 30 whatever the fallback is.
    const int hour = std::clamp(wholeNumber(parts.at(0)).value_or(6), 0, 23);
    const int minute = std::clamp(wholeNumber(parts.at(1)).value_or(30), 0, 59);
    return QTime(hour, minute);
}

QStringList parseChannels(const QJsonValue &value)
{
    const QStringList pushOnly{u"push"_s};
    if (isMissing(value))
        return pushOnly;
    // A real list is taken as it is, so an empty one stays empty and does not turn into push.
    if (value.isArray())
        return textsOf(value.toArray());
    const QString text = safeString(value).value_or(QString());
    QJsonParseError error;
    const QJsonDocument decoded = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcOwner).noquote() << u"[birthdayReminders/parseChannels] cannot read"_s << text
                                     << u"- push only is used:"_s << error.errorString();
        return pushOnly;
    }
    // Text that is valid JSON but not a list, such as an object, also means push only, without a
    // warning.
    return decoded.isArray() ? textsOf(decoded.array()) : pushOnly;
}

int readDaysBefore(const QJsonValue &value)
{
    if (isMissing(value))
        return 3;
    // Out-of-range numbers are clamped, not replaced: 0 gives 1 and 45 gives 30, while "abc" gives
    // 3.
    const std::optional<int> days = wholeNumber(safeString(value).value_or(QString()));
    return days ? std::clamp(*days, 1, 30) : 3;
}

QString timeLabel(const QTime &time)
{
    return time.toString(u"HH:mm"_s);
}

Settings Settings::fromJson(const QJsonObject &json)
{
    Settings s;
    // The track's own initial values serve as the fallbacks, so the defaults live only in the
    // Settings struct. The prefix must end with its underscore, because the key names are appended
    // directly.
    auto readTrack = [&json](Track &track, const QString &prefix) {
        track.enabled = readOnOff(json.value(prefix + u"enabled"_s), track.enabled);
        track.sendTime = parseTimeLabel(json.value(prefix + u"send_time"_s), track.sendTime);
        track.messageTemplate = safeString(json.value(prefix + u"template"_s)).value_or(QString());
        // Only the presence of email is kept; any other channel name read here is not carried into
        // saveBody.
        track.email = parseChannels(json.value(prefix + u"channels"_s)).contains(u"email"_s);
    };
    readTrack(s.greeting, u"birthday_reminder_"_s);
    readTrack(s.celebration, u"birthday_celebration_"_s);
    readTrack(s.staff, u"staff_birthday_reminder_"_s);
    s.daysBefore = readDaysBefore(json.value(u"birthday_celebration_days_before"_s));
    s.daycareName = safeString(json.value(u"daycare_name"_s)).value_or(QString());
    s.managerName = safeString(json.value(u"manager_name"_s)).value_or(QString());
    return s;
}

OrderedJson saveBody(const Settings &s)
{
    auto channels = [](const Track &track) {
        // Push is written for every track, whatever channels were read, and email follows it when
        // chosen.
        QJsonArray out{u"push"_s};
        if (track.email)
            out.append(u"email"_s);
        return out;
    };
    OrderedJson body;
    auto putTrack = [&](const Track &track, const QString &prefix, bool withDays) {
        body.insert(prefix + u"enabled"_s, track.enabled ? 1 : 0);
        // The days are clamped again because the field can be changed after readDaysBefore has
        // limited it.
        if (withDays)
            body.insert(prefix + u"days_before"_s, std::clamp(s.daysBefore, 1, 30));
        body.insert(prefix + u"send_time"_s, timeLabel(track.sendTime));
        // A template of only spaces is saved as an empty text, which the previews treat as blank.
        body.insert(prefix + u"template"_s, track.messageTemplate.trimmed());
        body.insert(prefix + u"channels"_s, channels(track));
    };
    putTrack(s.greeting, u"birthday_reminder_"_s, false);
    putTrack(s.celebration, u"birthday_celebration_"_s, true);
    putTrack(s.staff, u"staff_birthday_reminder_"_s, false);
    return body;
}

// ---- Shortcodes and previews ----

const QList<Shortcode> &childShortcodes()
{
    // The order is a contract with applyShortcodes, which pairs its values with these entries by
    // position. Adding, removing or moving an entry here needs the same change there.
    static const QList<Shortcode> codes{
        {u"{father_name}"_s, u"שם אבא"_s},
        {u"{mother_name}"_s, u"שם אמא"_s},
        {u"{child_name}"_s, u"שם פרטי ילד"_s},
        {u"{child_first_name}"_s, u"שם פרטי ילד"_s},
        {u"{child_full_name}"_s, u"שם מלא ילד"_s},
        {u"{daycare_name}"_s, u"שם המעון"_s},
        {u"{birthday_of_phrase}"_s, u"ניסוח יום הולדת (בן/בת)"_s},
        {u"{your_child_phrase}"_s, u"בנכם/בתכם/ילדכם"_s},
        {u"{class_name}"_s, u"שם כיתה"_s},
        {u"{manager_name}"_s, u"שם מנהל/ת מהגדרות"_s},
    };
    return codes;
}

const QList<Shortcode> &staffShortcodes()
{
    static const QList<Shortcode> codes{
        {u"{employee_first_name}"_s, u"שם פרטי"_s},
        {u"{employee_last_name}"_s, u"שם משפחה"_s},
        {u"{employee_full_name}"_s, u"שם מלא"_s},
        {u"{daycare_name}"_s, u"שם המעון"_s},
        {u"{manager_name}"_s, u"מנהל/ת"_s},
        {u"{role_label}"_s, u"תפקיד"_s},
        {u"{class_name}"_s, u"כיתה"_s},
    };
    return codes;
}

QString builtInGreeting()
{
    return joinedLines({u"שלום {father_name} ו-{mother_name},", u"", u"יום הולדת שמח ל{child_name}!",
                        u"רצינו לאחל לכם מזל טוב {birthday_of_phrase} {child_name}.",
                        u"שמחים לציין את {your_child_phrase} ומאחלים לכם את כל הטוב שבעולם — המון נחת, אושר, "
                        u"שמחה וים של אהבה.",
                        u"", u"בברכה,", u"{manager_name} וצוות {daycare_name}"});
}

QString builtInCelebration()
{
    return joinedLines({u"שלום {father_name} ו-{mother_name},", u"",
                        u"רצינו לברך אתכם לקראת יום ההולדת של {child_name} ולהזכיר לכם שנחגוג {birthday_of_phrase} "
                        u"{child_name} עם החברים בתאריך הקרוב אצלנו בגן, בכיתת {class_name}.",
                        u"", u"לצורך הצלחת החגיגה, אבקשכם להכין ל{child_name}:", u"- עוגה טעימה",
                        u"- נרות וקישוטים לעוגה", u"- בלונים", u"- מתנה לילדי הגן", u"- חטיפים ללא אלרגנים",
                        u"- ברכה מההורים", u"", u"בברכה,", u"{manager_name} וצוות {daycare_name}"});
}

QString builtInStaff()
{
    return joinedLines({u"שלום {employee_first_name},", u"יום הולדת שמח! צוות {daycare_name} מאחל לך יום מלא בשמחה."});
}

QString applyShortcodes(const QString &text, const Child &child, const QString &daycareName, const QString &managerName)
{
    const QString gender = child.gender.value_or(QString()).toLower();
    const bool male = gender == u"male"_s;
    const bool female = gender == u"female"_s;
    const QString className = child.className.value_or(QString()).trimmed();
    const QString manager = managerName.trimmed();
    // One value per entry of childShortcodes, in the same order. A parent's placeholder name
    // appears only when the name is absent, while the class and manager labels also replace blank
    // texts.
    const QStringList values{
        child.fatherName.value_or(u"שם אבא"_s),
        child.motherName.value_or(u"שם אמא"_s),
        child.firstName,
        child.firstName,
        child.fullName(),
        daycareName.isEmpty() ? u"שם המעון"_s : daycareName,
        male         ? u"ליוום הולדתו של"_s
            : female ? u"ליוום הולדתה של"_s
                     : u"ליוום הולדתו/ה של"_s,
        male         ? u"בנכם"_s
            : female ? u"בתכם"_s
                     : u"ילדכם"_s,
        className.isEmpty() ? u"כיתה"_s : className,
        manager.isEmpty() ? u"מנהל/ת"_s : manager,
    };
    QString out = text;
    const QList<Shortcode> &codes = childShortcodes();
    // Each pass runs over the result of the previous ones, so a filled-in value that contains a
    // later code is expanded too. The braces belong to the code, so {child_name} does not match
    // inside {child_first_name}.
    for (qsizetype i = 0; i < codes.size(); ++i)
        out.replace(codes.at(i).code, values.at(i));
    return out;
}

QString previewForChild(const QString &editorText, const QString &builtIn, const Child &child,
                        const QString &daycareName, const QString &managerName)
{
    // Trimming only decides whether the editor is blank; the text itself keeps its outer spaces
    // and line breaks.
    return applyShortcodes(editorText.trimmed().isEmpty() ? builtIn : editorText, child, daycareName, managerName);
}

QString staffPreview(const QString &editorText, const QString &daycareName, const QString &managerName)
{
    const QString first = u"דנה"_s;
    const QString last = u"כהן"_s;
    const QString manager = managerName.trimmed();
    // Unlike the children's preview, the owner's text is shown trimmed, as saveBody would store
    // it.
    QString out = editorText.trimmed().isEmpty() ? builtInStaff() : editorText.trimmed();
    out.replace(u"{employee_first_name}"_s, first);
    out.replace(u"{employee_last_name}"_s, last);
    out.replace(u"{employee_full_name}"_s, first + u' ' + last);
    out.replace(u"{daycare_name}"_s, daycareName.isEmpty() ? u"שם המעון"_s : daycareName);
    out.replace(u"{manager_name}"_s, manager.isEmpty() ? u"מנהל/ת"_s : manager);
    out.replace(u"{role_label}"_s, u"גננת"_s);
    out.replace(u"{class_name}"_s, u"פרחים"_s);
    return out;
}

QString plainGreeting(const Child &child)
{
    return u"יום הולדת שמח ל"_s + child.firstName + u"! 🎂🎉"_s;
}

} // namespace nuvela::birthday_reminders
