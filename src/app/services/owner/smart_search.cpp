/*
 * Turns the text typed into the owner's quick search into headed rows and, once a row is picked,
 * into a destination. The caller prepares the inputs first: peopleEntries from the child and staff
 * records, homeModuleItems from the home's menu. planResults passes them to searchDynamic and
 * searchModules, which score row by row and sort, then cuts each kind to its limit and groups what
 * is left by category. A row's id ties the two halves together, since targetFor decides from that
 * string alone. Between calls nothing is kept but constant data.
 */
#include "services/owner/smart_search.h"

#include "models/child.h"
#include "models/employee.h"
#include "services/owner/owner_home_rules.h"
#include "services/owner/owner_people_rules.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::smart_search {

namespace {

const QString kChildIcon = u"child"_s;
const QString kStaffIcon = u"work"_s;
const QString kMenuIcon = u"category"_s;
// Same text as the category of the table's first rows, so grouped() puts top-level menu entries
// under the same heading as those modules.
const QString kMenuTop = u"ראשי"_s;

} // namespace

// Drops the first word only when it holds no letter or digit: "🏠 בית" gives "בית", while "לוח
// אירועים" comes back whole. Just that one word is judged, so a second emoji behind the first
// would stay in the title.
QString menuTitle(const QString &label)
{
    const QString trimmed = label.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    // After trimming, the text cannot start with a blank, so this is the case of a single word. A
    // label that is a lone emoji therefore stays as it is instead of becoming empty.
    if (blank <= 0)
        return trimmed;
    const QString first = trimmed.left(blank);
    // The loop sees UTF-16 units, not whole characters. An emoji stored as a surrogate pair counts
    // as two units, neither of them a letter or digit, so it is still recognised as decoration.
    for (const QChar c : first)
        if (c.isLetterOrNumber())
            return trimmed;
    // The second trim takes away further blanks between the emoji and the text.
    return trimmed.mid(blank + 1).trimmed();
}

namespace {

// Both scorers pass the query through here and lower the row's texts themselves; a text compared
// without toLower() would miss on any capital letter, as with the keyword "SMS".
QString normalised(const QString &query)
{
    return query.trimmed().toLower();
}

// Takes the list by value so that the rows can be moved out of it; callers hand theirs over with
// std::move.
template <typename T>
QList<T> sortedByScore(QList<std::pair<T, double>> scored)
{
    // The sort has to be stable: rows with equal scores keep the order they were collected in,
    // which is what puts table modules before menu entries and children before staff.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<T> out;
    out.reserve(scored.size());
    for (auto &[value, score] : scored)
        out.append(std::move(value));
    return out;
}

// Groups rows by category in the order each category first appears.
template <typename Group, typename Row>
QList<Group> grouped(const QList<Row> &rows)
{
    // The rows arrive best first, so the first heading is that of the best hit, and inside a group
    // the rows keep their order by score.
    QList<Group> groups;
    for (const Row &row : rows) {
        auto it =
            std::find_if(groups.begin(), groups.end(), [&row](const Group &g) { return g.category == row.category; });
        if (it == groups.end()) {
            // Appending may move the list's storage and invalidate the iterator, so it is taken
            // afresh from the new end before the row is added.
            groups.append(Group{row.category, {}});
            it = std::prev(groups.end());
        }
        it->rows.append(row);
    }
    return groups;
}

} // namespace

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. Its order matters twice: it settles ties between equal scores, and its first rows are
// what an empty query shows.
const QList<SearchItem> &allItems()
{
    static const QList<SearchItem> kItems{
        {u"dashboard"_s,
         u"דשבורד"_s,
         u"סקירה כללית של המעון"_s,
         u"home"_s,
         u"ראשי"_s,
         {u"בית"_s, u"סקירה"_s, u"ראשי"_s, u"dashboard"_s, u"home"_s, u"main"_s}},
        {u"employees"_s,
         u"צוות"_s,
         u"ניהול עובדים"_s,
         u"people"_s,
         u"ראשי"_s,
         {u"עובדים"_s, u"צוות"_s, u"גננת"_s, u"סייעת"_s, u"מנהלת"_s, u"employees"_s, u"staff"_s}},
        {u"children"_s,
         u"ילדים"_s,
         u"ניהול ילדים"_s,
         kChildIcon,
         u"ראשי"_s,
         {u"ילדים"_s, u"ילד"_s, u"ילדה"_s, u"children"_s, u"kids"_s, u"child"_s}},
        {u"attendance"_s,
         u"נוכחות"_s,
         u"נוכחות ילדים ועובדים"_s,
         u"calendar_tick"_s,
         u"ראשי"_s,
         {u"נוכחות"_s, u"הגיע"_s, u"חסר"_s, u"attendance"_s, u"clock"_s}},
        {u"classes"_s,
         u"כיתות"_s,
         u"ניהול כיתות ושיוך"_s,
         u"category"_s,
         u"ניהול"_s,
         {u"כיתה"_s, u"כיתות"_s, u"קבוצה"_s, u"classes"_s, u"groups"_s}},
        {u"finance"_s,
         u"תזרים מזומנים"_s,
         u"הכנסות, הוצאות ומאזן"_s,
         u"money"_s,
         u"ניהול"_s,
         {u"תזרים"_s, u"כסף"_s, u"הכנסה"_s, u"הוצאה"_s, u"מאזן"_s, u"finance"_s, u"cashflow"_s, u"money"_s}},
        {u"events"_s,
         u"לוח אירועים"_s,
         u"אירועים ופעילויות"_s,
         u"calendar"_s,
         u"ניהול"_s,
         {u"אירוע"_s, u"אירועים"_s, u"לוח"_s, u"פעילות"_s, u"events"_s, u"calendar"_s}},
        {u"messages"_s,
         u"הודעות"_s,
         u"שליחת וקבלת הודעות"_s,
         u"message"_s,
         u"תקשורת"_s,
         {u"הודעה"_s, u"הודעות"_s, u"שליחה"_s, u"SMS"_s, u"messages"_s, u"notification"_s}},
        {u"contracts"_s,
         u"חוזים"_s,
         u"הסכמים וחתימות"_s,
         u"document_text"_s,
         u"ניהול"_s,
         {u"חוזה"_s, u"חוזים"_s, u"הסכם"_s, u"חתימה"_s, u"contracts"_s, u"agreement"_s}},
        {u"annual_work_plan"_s,
         u"תכנית עבודה שנתית"_s,
         u"טאבים שנתי–יומי, תבניות מערכת"_s,
         u"calendar_1"_s,
         u"ניהול"_s,
         {u"תכנית"_s, u"שנתית"_s, u"עבודה"_s, u"annual"_s, u"plan"_s, u"work plan"_s}},
        {u"food_menu"_s,
         u"תפריט מזון"_s,
         u"שבועי + תפריטים מומלצים"_s,
         u"restaurant"_s,
         u"ניהול"_s,
         {u"תפריט"_s, u"מזון"_s, u"ארוחה"_s, u"menu"_s, u"food"_s}},
        {u"daily_schedule"_s,
         u"סדר יום"_s,
         u"פלחי זמן, הנחיות מעבר, תבניות"_s,
         u"clock"_s,
         u"ניהול"_s,
         {u"סדר יום"_s, u"פלחים"_s, u"תבנית"_s, u"daily"_s, u"schedule"_s, u"flow"_s}},
        {u"widget_preferences"_s,
         u"הגדרות ויג׳טים"_s,
         u"בחירת מודולים למסך בית, נעילה, ופעילות חיה"_s,
         u"desktop"_s,
         u"הגדרות"_s,
         {u"ויג׳ט"_s, u"ויגט"_s, u"widget"_s, u"home screen"_s, u"מסך בית"_s, u"הגדרות ויג׳טים"_s}},
        {u"payments"_s,
         u"תשלומים"_s,
         u"גבייה ותשלומים"_s,
         u"card"_s,
         u"כספים"_s,
         {u"תשלום"_s, u"גבייה"_s, u"חשבונית"_s, u"כרטיס"_s, u"payments"_s, u"billing"_s, u"invoice"_s}},
        {u"settings"_s,
         u"הגדרות מעון"_s,
         u"שעות, כתובת, הגדרות כלליות"_s,
         u"setting_2"_s,
         u"הגדרות"_s,
         {u"הגדרה"_s, u"הגדרות"_s, u"שעות"_s, u"כתובת"_s, u"settings"_s, u"config"_s}},
        {u"leave_requests"_s,
         u"בקשות חופשה"_s,
         u"אישור ודחיית בקשות"_s,
         u"calendar"_s,
         u"ניהול"_s,
         {u"חופשה"_s, u"בקשה"_s, u"אישור"_s, u"מחלה"_s, u"leave"_s, u"vacation"_s, u"sick"_s}},
        {u"certificates"_s,
         u"תעודות"_s,
         u"תעודות ורישיונות עובדים"_s,
         u"verified_user"_s,
         u"ניהול"_s,
         {u"תעודה"_s, u"רישיון"_s, u"תוקף"_s, u"certificate"_s, u"license"_s, u"expiry"_s}},
        {u"employment_calc"_s,
         u"מחשבון אחוזי משרה"_s,
         u"חישוב אחוזי משרה לפי שעות עבודה"_s,
         u"calculator"_s,
         u"כלים"_s,
         {u"מחשבון"_s, u"משרה"_s, u"אחוזי"_s, u"שעות"_s, u"calculator"_s, u"employment"_s}},
        {u"capacity_calc"_s,
         u"מחשבון תקינה"_s,
         u"בדיקת עמידה בתקנות תקינה למעונות"_s,
         u"shield_tick"_s,
         u"כלים"_s,
         {u"מחשבון"_s, u"תקינה"_s, u"יחס"_s, u"מטפלת"_s, u"ילדים"_s, u"calculator"_s, u"capacity"_s, u"ratio"_s}},
        {u"report_attendance"_s,
         u"דוח נוכחות"_s,
         u"דוח נוכחות לפי תאריכים"_s,
         u"calendar_tick"_s,
         u"דוחות"_s,
         {u"דוח"_s, u"נוכחות"_s, u"ייצוא"_s, u"report"_s, u"attendance"_s, u"export"_s}},
        {u"report_management"_s,
         u"דוחות ניהוליים"_s,
         u"איחורים, העדרויות, מחלות, השוואת תפקוד (כמו באתר)"_s,
         u"chart"_s,
         u"דוחות"_s,
         {u"ניהוליים"_s, u"איחורים"_s, u"העדרויות"_s, u"מחלות"_s, u"השוואה"_s, u"תפקוד"_s, u"דוח ניהול"_s,
          u"management"_s}},
        {u"report_employees"_s,
         u"דוח עובדים"_s,
         u"סיכומי עובדים ושכר — כולל דוחות ניהוליים"_s,
         u"people"_s,
         u"דוחות"_s,
         {u"דוח"_s, u"עובדים"_s, u"שעות"_s, u"שכר"_s, u"report"_s, u"employees"_s, u"hours"_s}},
        {u"report_children"_s,
         u"דוח ילדים"_s,
         u"רשימת ילדים לפי כיתה"_s,
         kChildIcon,
         u"דוחות"_s,
         {u"דוח"_s, u"ילדים"_s, u"רשימה"_s, u"כיתה"_s, u"report"_s, u"children"_s}},
        {u"report_financial"_s,
         u"דוח כספי"_s,
         u"הכנסות, הוצאות ורווח"_s,
         u"money"_s,
         u"דוחות"_s,
         {u"דוח"_s, u"כספי"_s, u"רווח"_s, u"financial"_s, u"report"_s, u"profit"_s}},
        {u"emergency_reports"_s,
         u"דיווחי חירום ובטיחות"_s,
         u"פינוי, תאונה, אירוע חריג — נרשם ביומן הצוות באתר"_s,
         u"warning_2"_s,
         u"דוחות"_s,
         {u"חירום"_s, u"פינוי"_s, u"תאונה"_s, u"אירוע חריג"_s, u"בטיחות"_s, u"emergency"_s}},
        {u"birthday_reminders"_s,
         u"ימי הולדת"_s,
         u"תזכורות וימי הולדת בקרוב"_s,
         u"cake"_s,
         u"כלים"_s,
         {u"יום הולדת"_s, u"ברכה"_s, u"birthday"_s, u"תזכורת"_s}},
        {u"accountant_report"_s,
         u"דוח לרואה חשבון"_s,
         u"דוח חודשי ושעות לרואה חשבון"_s,
         u"briefcase"_s,
         u"דוחות"_s,
         {u"רואה חשבון"_s, u"דוח חודשי"_s, u"accountant"_s, u"שעות"_s}},
        {u"insights"_s,
         u"תובנות וגרפים"_s,
         u"גרפי נוכחות, כיתות, דייקנות והכנסות"_s,
         u"chart_2"_s,
         u"כלים"_s,
         {u"תובנות"_s, u"גרפים"_s, u"סטטיסטיקה"_s, u"insights"_s, u"charts"_s, u"statistics"_s, u"pie"_s, u"bar"_s}},
        {u"invoices"_s,
         u"חשבוניות"_s,
         u"צפייה בחשבוניות"_s,
         u"document"_s,
         u"כספים"_s,
         {u"חשבונית"_s, u"חשבוניות"_s, u"קבלה"_s, u"invoice"_s, u"invoices"_s, u"receipt"_s}},
        {u"add_employee"_s,
         u"הוסף עובד"_s,
         u"הוספת עובד חדש למעון"_s,
         u"profile_2user"_s,
         u"פעולות מהירות"_s,
         {u"הוסף"_s, u"עובד"_s, u"חדש"_s, u"add"_s, u"employee"_s, u"new"_s}},
        {u"add_child"_s,
         u"הוסף ילד"_s,
         u"רישום ילד חדש"_s,
         u"add_circle"_s,
         u"פעולות מהירות"_s,
         {u"הוסף"_s, u"ילד"_s, u"רישום"_s, u"add"_s, u"child"_s, u"register"_s}},
        {u"send_message"_s,
         u"שלח הודעה"_s,
         u"שליחת הודעה להורים או לצוות"_s,
         u"sms"_s,
         u"פעולות מהירות"_s,
         {u"שלח"_s, u"הודעה"_s, u"send"_s, u"message"_s, u"notify"_s}},
    };
    return kItems;
}

// The items made here carry no subtitle or keywords, so a query can match them by title alone and
// their score for typed text is 10 at most. A table module that matches by title and keyword ranks
// above them.
QList<SearchItem> homeModuleItems(const QList<HomeModule> &modules)
{
    QSet<QString> ids;
    QSet<QString> titles;
    // Seeding the set with the table's titles lets the one check below catch both a module already
    // in the table and a repeated menu title.
    for (const SearchItem &item : allItems())
        titles.insert(item.title);
    QList<SearchItem> out;
    for (const HomeModule &module : modules) {
        const QString title = menuTitle(module.label);
        // Ids are compared only with those of entries already accepted, so of several repeats the
        // first one wins. An id that also occurs in the table is no obstacle, because the prefix
        // added below keeps the two apart.
        if (module.id.isEmpty() || title.isEmpty() || ids.contains(module.id) || titles.contains(title))
            continue;
        ids.insert(module.id);
        titles.insert(title);
        const QString group = menuTitle(module.group);
        out.append({kMenuPrefix + module.id,
                    title,
                    QString(),
                    module.icon.isEmpty() ? kMenuIcon : module.icon,
                    group.isEmpty() ? kMenuTop : group,
                    {}});
    }
    return out;
}

// The id is also the route, and targetFor recognises it by the "child:" prefix; change the prefix
// in one place and the other must follow. Child 7 becomes "child:7".
DynamicSearchEntry childEntry(const Child &child)
{
    const QString id = u"child:"_s + QString::number(child.id);
    return {id, child.firstName + u' ' + child.lastName, u"ילד/ה במעון"_s, kChildIcon, u"ילדים"_s, id};
}

// Built like childEntry, with the "employee:" prefix that targetFor looks for. The subtitle is
// searched too, so staff can be found by the label of their role.
DynamicSearchEntry employeeEntry(const Employee &employee)
{
    const QString id = u"employee:"_s + QString::number(employee.id);
    // A missing role and an empty one are treated alike and get the general subtitle.
    const QString role = employee.role.value_or(QString());
    return {id,
            employee.firstName + u' ' + employee.lastName,
            role.isEmpty() ? u"עובד/ת במעון"_s : owner_people::roleLabel(role),
            kStaffIcon,
            u"צוות"_s,
            id};
}

QList<DynamicSearchEntry> peopleEntries(const QList<Child> &children, const QList<Employee> &staff)
{
    QList<DynamicSearchEntry> people;
    people.reserve(children.size() + staff.size());
    for (const Child &child : children)
        people.append(childEntry(child));
    for (const Employee &employee : staff)
        people.append(employeeEntry(employee));
    return people;
}

// Points add up over all fields. For "child" the children module gets nothing from its Hebrew
// title and subtitle, but 5 each from the keywords "children" and "child", 10 in all; add_child
// has one such keyword and gets 5. A result of 0 means no match.
double moduleScore(const SearchItem &item, const QString &query)
{
    const QString q = normalised(query);
    double score = 0;
    if (item.title.toLower().contains(q))
        score += 10;
    if (item.subtitle.toLower().contains(q))
        score += 5;
    for (const QString &keyword : item.keywords) {
        const QString k = keyword.toLower();
        // A keyword is worth 3 when the query occurs in it and 5 when it begins with it. Each
        // matching keyword counts, so a module with several related keywords climbs.
        if (k.contains(q)) {
            score += 3;
            if (k.startsWith(q))
                score += 2;
        }
    }
    return score;
}

// The title is first name, blank, last name. A query that begins the first name earns 12 + 8 = 20,
// as a prefix is also contained; one found only in the last name earns 8. A match in the subtitle
// adds 4.
double personScore(const DynamicSearchEntry &person, const QString &query)
{
    const QString q = normalised(query);
    const QString title = person.title.toLower();
    double score = 0;
    if (title.startsWith(q))
        score += 12;
    if (title.contains(q))
        score += 8;
    if (person.subtitle.toLower().contains(q))
        score += 4;
    return score;
}

QList<SearchItem> searchModules(const QString &query, const QList<SearchItem> &extra)
{
    if (query.isEmpty())
        return allItems();
    QList<std::pair<SearchItem, double>> scored;
    // Goes through the two lists by pointer, without copying either. The table comes first, so its
    // modules win ties against the menu entries.
    for (const QList<SearchItem> *items : {&allItems(), &extra}) {
        for (const SearchItem &item : *items) {
            const double score = moduleScore(item, query);
            if (score > 0)
                scored.append({item, score});
        }
    }
    return sortedByScore(std::move(scored));
}

QList<DynamicSearchEntry> searchDynamic(const QString &query, const QList<DynamicSearchEntry> &people)
{
    if (query.isEmpty() || people.isEmpty())
        return {};
    QList<std::pair<DynamicSearchEntry, double>> scored;
    for (const DynamicSearchEntry &person : people) {
        const double score = personScore(person, query);
        if (score > 0)
            scored.append({person, score});
    }
    return sortedByScore(std::move(scored));
}

// The limit applies to people and modules separately, so a collapsed list can show up to ten rows,
// five of each kind.
ResultPlan planResults(const QString &query, const QList<DynamicSearchEntry> &people, bool showAll,
                       const QList<SearchItem> &extra)
{
    const QList<DynamicSearchEntry> matchedPeople = searchDynamic(query, people);
    const QList<SearchItem> matchedItems = searchModules(query, extra);
    ResultPlan plan;
    // Counts every match before the cut, because the header names the full number.
    plan.total = int(matchedPeople.size() + matchedItems.size());
    // An empty query does not get here with zero, since searchModules then returns the whole
    // table.
    if (plan.total == 0 && !query.isEmpty()) {
        plan.empty = true;
        plan.emptyText = u"לא נמצאו תוצאות עבור \""_s + query + u'"';
        return plan;
    }
    const qsizetype limit = showAll ? 9999 : kPerKindLimit;
    // Each kind is checked by itself: four people and four modules make eight results, yet no row
    // is held back and no button is needed.
    const bool moreHidden = !showAll && (matchedPeople.size() > limit || matchedItems.size() > limit);
    // The header doubles as the toggle's label, so it stays in the expanded list with the text for
    // collapsing. An empty query in the collapsed list gives a total of 32.
    if (plan.total > kPerKindLimit)
        plan.header = showAll ? u"הצג פחות"_s : u"הצג הכל ("_s + QString::number(plan.total) + u" תוצאות)"_s;
    // first() must not be asked for more rows than there are, hence the std::min. Cutting before
    // grouping keeps the best rows overall, not the best of each category.
    plan.people = grouped<ResultPlan::PeopleGroup>(matchedPeople.first(std::min(limit, matchedPeople.size())));
    // For an empty query the first five modules of the table remain: four under "ראשי" and one
    // under "ניהול".
    plan.modules = grouped<ResultPlan::ModuleGroup>(matchedItems.first(std::min(limit, matchedItems.size())));
    if (moreHidden)
        plan.moreButton = u"הצג עוד תוצאות ("_s + QString::number(plan.total - kPerKindLimit) + u')';
    return plan;
}

// Three outcomes: a person or one of the few pages with a screen of their own, a person id that
// leads nowhere (kind none), and everything else, menu entries included, which is left to the
// home.
SearchTarget targetFor(const QString &resultId)
{
    SearchTarget target;
    const bool person = resultId.startsWith(u"child:"_s) || resultId.startsWith(u"employee:"_s);
    const bool page =
        resultId == u"daily_schedule"_s || resultId == u"widget_preferences"_s || resultId == u"widget_settings"_s;
    if (person || page) {
        using Kind = owner_home::ModuleRoute::Kind;
        // The route supplies screen, title and id for people and pages alike; only the target's
        // kind is worked out here.
        const owner_home::ModuleRoute route = owner_home::routeForModule(resultId);
        if (route.kind == Kind::none)
            return target; // a person id whose number cannot be read
        target.screen = route.screen;
        target.title = route.title;
        target.id = route.id;
        // People are told apart by the route's kind, pages by the result id. The last branch takes
        // both widget_preferences and widget_settings.
        if (route.kind == Kind::childDetail)
            target.kind = SearchTarget::Kind::child;
        else if (route.kind == Kind::employeeDetail)
            target.kind = SearchTarget::Kind::employee;
        else if (resultId == u"daily_schedule"_s)
            target.kind = SearchTarget::Kind::dailySchedule;
        else
            target.kind = SearchTarget::Kind::widgetPreferences;
        return target;
    }
    target.kind = SearchTarget::Kind::homeOnly;
    target.message = u"פתיחת \""_s + resultId + u"\" דורשת חזרה למסך הבית"_s;
    return target;
}

} // namespace nuvela::smart_search
