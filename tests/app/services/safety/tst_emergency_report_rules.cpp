// The emergency report without a window: the tabs with their subtypes and
// categories, the state a new report starts with and what a send leaves,
// the checks before sending, the entry sent, the lines of a past report,
// the staff a report is recorded under and the dossier's address.

#include "services/api/api_core.h"
#include "services/safety/emergency_report_draft.h"
#include "services/safety/emergency_report_rules.h"
#include "utils/errors.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::safety;

namespace {

// The 42 seconds keep two time formats apart: the entry's time field carries 10:15:42, while the
// date line in its content stops at 10:15.
const QDateTime kMorning(QDate(2026, 3, 5), QTime(10, 15, 42));

Child child(qint64 id, const QString &first, const QString &last)
{
    Child c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    return c;
}

// The id is a raw JSON value so that callers can pass a number, text or a fraction-typed number
// and see how each is read. An empty name leaves its key out of the object instead of storing an
// empty string, so employee(4) is just {"id": 4}.
QJsonObject employee(const QJsonValue &id, const QString &first = {}, const QString &last = {})
{
    QJsonObject e{{u"id"_s, id}};
    if (!first.isEmpty())
        e.insert(u"first_name"_s, first);
    if (!last.isEmpty())
        e.insert(u"last_name"_s, last);
    return e;
}

// A draft that can be sent: loaded, a staff member, a description.
EmergencyReportDraft ready()
{
    EmergencyReportDraft draft(kMorning);
    // The load order 1, 2, 3 matters to the entry tests, because the content lists children in it.
    // The single staff row makes 7 the reporting employee without a further call.
    draft.adoptLoad({child(1, u"נועה"_s, u"ביטון"_s), child(2, u"איתי"_s, u"פרץ"_s), child(3, u"תמר"_s, u"גולן"_s)},
                    {employee(7, u"רונית"_s, u"כהן"_s)}, {});
    // The blanks at both ends have to be gone from the content of an entry, which ends with the
    // bare text.
    draft.description = u"  נפלה מהמגלשה  "_s;
    return draft;
}

} // namespace

// Each slot builds its own draft, so no report state passes from one to the next. The site address
// set through ApiCore is the exception: dossierAddresses sets it before each group of checks and
// leaves the loopback one behind, so a new slot that depends on the address has to set its own.
class TestEmergencyReportRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabsAndSubtypes()
    {
        QCOMPARE(tabTitle(0), u"דוח חירום"_s);
        QCOMPARE(tabTitle(3), u"אירוע חריג"_s);
        // Tabs run from 0 to 3; an index past them gives an empty title.
        QCOMPARE(tabTitle(4), QString());
        QCOMPARE(subtypeOptions(3).size(), 3);
        // The order of the options carries meaning: the first one is what ensureSubtypeForTab
        // settles on for a tab nobody has chosen in.
        QCOMPARE(subtypeOptions(2).constFirst().label, u"נפילה / חבלה"_s);
        // "אחר" is looked up within its tab.
        const std::optional<QString> other = u"אחר"_s;
        // One label gives "other" in tabs 0, 1 and 3 but "incident" in tab 2, so a lookup by label
        // alone would file an accident under the wrong category.
        QCOMPARE(categoryForTab(0, other), u"other"_s);
        QCOMPARE(categoryForTab(1, other), u"other"_s);
        QCOMPARE(categoryForTab(2, other), u"incident"_s);
        QCOMPARE(categoryForTab(3, other), u"other"_s);
        // A label of another tab, or none, falls back to the tab's first.
        QCOMPARE(subtypeForTab(1, u"רפואי"_s), u"פינוי מבנה"_s);
        // With no subtype at all the category is that of the tab's first option, here the medical
        // one, hence "health".
        QCOMPARE(categoryForTab(0, std::nullopt), u"health"_s);
        // A tab that does not exist has no first option to fall back on. The subtype comes out
        // empty, yet the category still has a value, "other", as the check for -1 shows.
        QCOMPARE(subtypeForTab(7, other), QString());
        QCOMPARE(categoryForTab(-1, other), u"other"_s);
        QVERIFY(!tabOffersInsuranceForms(0) && !tabOffersInsuranceForms(1));
        QVERIFY(tabOffersInsuranceForms(2) && tabOffersInsuranceForms(3));
    }

    void newReportAndSettledTabs()
    {
        EmergencyReportDraft draft(kMorning);
        // A draft counts as loading from its construction, before adoptLoad has been called.
        QVERIFY(draft.loading && !draft.submitting && !draft.dossierBusy);
        QCOMPARE(draft.severity, u"notice"_s);
        QCOMPARE(draft.notifyTargets, (QStringList{u"parents"_s, u"employees"_s}));
        // Push being on from the start matters because both target groups are too, and a report
        // with targets but no channel is refused.
        QCOMPARE(draft.notifyChannels, QStringList{u"push"_s});
        // The result tells whether the tab has a subtype to work with, not whether something
        // changed: it is true here, where the first option is filled in, and true again further
        // down, where an earlier choice is left alone.
        QVERIFY(draft.ensureSubtypeForTab(0));
        QCOMPARE(draft.subtypeForTab(0), u"רפואי"_s);
        QCOMPARE(draft.categoryForTab(0), u"health"_s);
        // Settling tab 0 leaves tab 2 empty. Reading selectedSubtypes shows this, whereas
        // subtypeForTab would cover it up with the tab's first option.
        QVERIFY(!draft.selectedSubtypes[2]);
        draft.setSubtypeForTab(0, u"בטיחות"_s);
        QVERIFY(draft.ensureSubtypeForTab(2));
        QCOMPARE(*draft.selectedSubtypes[2], u"נפילה / חבלה"_s);
        // Coming back never replaces a choice.
        QVERIFY(draft.ensureSubtypeForTab(0));
        QCOMPARE(draft.subtypeForTab(0), u"בטיחות"_s);
        // Tab 4 has no options, so there is nothing to settle on and the answer is false.
        QVERIFY(!draft.ensureSubtypeForTab(4));
    }

    // The draft starts with all three problems at once: no reporting employee, no description, and
    // targets without a channel. Curing them one by one brings up the next message each time,
    // which pins the order of the checks.
    void sendChecksInOrder()
    {
        EmergencyReportDraft draft(kMorning);
        // Parents are already a target in a new draft, so this repeats an existing choice. One
        // later call with false must still be enough to remove it.
        draft.setTarget(u"parents"_s, true);
        draft.setChannel(u"push"_s, false);
        QCOMPARE(draft.sendRefusal(), u"נא לבחור עובד משויך לדיווח"_s);
        // An empty list of children does not hold up a report; the staff row is what clears the
        // first refusal.
        draft.adoptLoad({}, {employee(7)}, {});
        // Blanks count as no description.
        draft.description = u"   "_s;
        QCOMPARE(draft.sendRefusal(), u"נא למלא תיאור"_s);
        draft.description = u"x"_s;
        QCOMPARE(draft.sendRefusal(), u"נבחרו נמענים — יש לסמן לפחות ערוץ אחד (פוש / מייל)"_s);
        // Without a target the channels do not matter.
        draft.setTarget(u"parents"_s, false);
        draft.setTarget(u"employees"_s, false);
        QCOMPARE(draft.sendRefusal(), std::nullopt);
    }

    void entryOfTheCurrentTab()
    {
        EmergencyReportDraft draft = ready();
        draft.ensureSubtypeForTab(2);
        draft.setSubtypeForTab(2, u"אחר"_s);
        // Child 3 is chosen before child 1, against the load order, so that the two orders can be
        // told apart: the content names child 1 and then child 3, while childId is 3.
        draft.setChildSelected(3, true);
        draft.setChildSelected(1, true);
        draft.setChildSelected(3, true); // chosen once
        draft.staffInvolved = u" רונית "_s;
        draft.actionsTaken = u"חיטוי ופלסטר"_s;
        draft.titleExtra = u" ממגלשה "_s;
        draft.showTitleExtra = false; // hidden, still in the title
        draft.severity = u"urgent"_s;
        draft.setChannel(u"email"_s, true);

        const IncidentEntry entry = draft.entry(2);
        QCOMPARE(entry.employeeId, 7);
        // The field holds the date in ISO form, while the content line writes the same day as
        // 05/03/2026.
        QCOMPARE(entry.date, u"2026-03-05"_s);
        QCOMPARE(entry.time, u"10:15:42"_s);
        QCOMPARE(entry.category, u"incident"_s);
        // The title joins the tab's kind, its subtype and the trimmed extra text with dashes.
        // Without an extra text the last dash goes too, as entryWithoutChildrenOrTargets shows.
        QCOMPARE(entry.title, u"דוח תאונה — אחר — ממגלשה"_s);
        // Children in load order; only the first chosen is linked.
        QCOMPARE(entry.content,
                 u"תאריך ושעה: 05/03/2026 10:15\nילדים בתיק: נועה ביטון, תמר גולן\n"
                 u"צוות מעורב: רונית\nפעולות שבוצעו: חיטוי ופלסטר\n\nנפלה מהמגלשה"_s);
        QCOMPARE(entry.childId, 3);
        QCOMPARE(entry.severity, u"urgent"_s);
        // Channels go out in the order they were switched on: push from the start, email added
        // later.
        const QJsonObject notify{{u"targets"_s, QJsonArray{u"parents"_s, u"employees"_s}},
                                 {u"channels"_s, QJsonArray{u"push"_s, u"email"_s}}};
        QCOMPARE(entry.notify, notify);

        // The same state sent from tab 0: its own kind and subtype.
        QCOMPARE(draft.entry(0).title, u"דוח חירום — רפואי — ממגלשה"_s);
        QCOMPARE(draft.entry(0).category, u"health"_s);
    }

    void entryWithoutChildrenOrTargets()
    {
        EmergencyReportDraft draft = ready();
        draft.ensureSubtypeForTab(0);
        draft.setTarget(u"parents"_s, false);
        draft.setTarget(u"employees"_s, false);
        // Two channels are on, yet notify stays unset: without a target there is nobody to notify,
        // and the channels alone do not bring the object into the entry.
        draft.setChannel(u"email"_s, true);
        const IncidentEntry entry = draft.entry(0);
        QCOMPARE(entry.content, u"תאריך ושעה: 05/03/2026 10:15\n\nנפלה מהמגלשה"_s);
        QCOMPARE(entry.childId, std::nullopt);
        QCOMPARE(entry.notify, std::nullopt);
        QCOMPARE(entry.title, u"דוח חירום — רפואי"_s);
    }

    void aSendClearsTheTextsOnly()
    {
        EmergencyReportDraft draft = ready();
        draft.ensureSubtypeForTab(1);
        draft.setSubtypeForTab(1, u"תרגיל פינוי"_s);
        draft.setChildSelected(2, true);
        draft.titleExtra = u"x"_s;
        draft.showTitleExtra = true;
        draft.staffInvolved = u"y"_s;
        draft.severity = u"warning"_s;
        draft.setChannel(u"sms"_s, true);
        const QDateTime later = kMorning.addSecs(3600);
        // The caller supplies the time for the next report. Using one an hour later shows that
        // occurredAt is replaced and not kept from the report just sent.
        draft.clearAfterSend(later);
        QVERIFY(draft.description.isEmpty() && draft.titleExtra.isEmpty() && draft.staffInvolved.isEmpty());
        QVERIFY(draft.selectedChildIds.isEmpty() && !draft.showTitleExtra);
        QCOMPARE(draft.occurredAt, later);
        // From here on come the values that survive a send: subtype, severity, reporting employee
        // and channels, so the next report starts from the same choices.
        QCOMPARE(draft.subtypeForTab(1), u"תרגיל פינוי"_s);
        QCOMPARE(draft.severity, u"warning"_s);
        QCOMPARE(draft.reportingEmployeeId, 7);
        QCOMPARE(draft.notifyChannels, (QStringList{u"push"_s, u"sms"_s}));
    }

    void reportingEmployee()
    {
        // A first id in text becomes the chosen number; a later load keeps it.
        EmergencyReportDraft draft(kMorning);
        draft.adoptLoad({}, {employee(u" 12 "_s, u"דנה"_s), employee(4)}, {});
        QCOMPARE(draft.reportingEmployeeId, 12);
        // Row 4 comes first this time. Taking the first row again would silently switch the report
        // from employee 12 to employee 4.
        draft.adoptLoad({}, {employee(4), employee(12)}, {});
        QCOMPARE(draft.reportingEmployeeId, 12);

        // Six rows go in and three come out, in their own order. The ids 0, -3 and "abc" do not
        // give a positive number and are dropped; 9 has no name and is shown by its number; 2.0 is
        // read as 2, and its lone last name gets no leading blank.
        const QList<EmployeeOption> options = reportingEmployeeOptions(
            {employee(0, u"אפס"_s), employee(-3, u"שלילי"_s), employee(u"abc"_s, u"טקסט"_s), employee(9),
             employee(5, u"שירה"_s, u"מזרחי"_s), employee(2.0, QString(), u"לוי"_s)});
        QCOMPARE(options.size(), 3);
        QCOMPARE(options.at(0).label, u"#9"_s);
        QCOMPARE(options.at(1).label, u"שירה מזרחי"_s);
        QCOMPARE(options.at(2).label, u"לוי"_s);
        QCOMPARE(options.at(2).id, 2);
        // The drop-down shows the chosen one when offered, else the first.
        QCOMPARE(resolveReportingEmployee(options, 5), 5);
        QCOMPARE(resolveReportingEmployee(options, 77), 9);
        // With no options the stored id 5 is not handed back, so an id that cannot be shown is not
        // sent either.
        QCOMPARE(resolveReportingEmployee({}, 5), std::nullopt);

        // What is shown is what is sent.
        EmergencyReportDraft shown = ready();
        // Id 99 is not among the loaded staff, whose one row is 7. The entry goes through the same
        // fallback as the drop-down and is sent under 7.
        shown.reportingEmployeeId = 99;
        QCOMPARE(shown.entry(0).employeeId, 7);
        // A first row without a usable id leaves nothing to send under.
        EmergencyReportDraft none(kMorning);
        none.adoptLoad({}, {employee(0)}, {});
        // With a description present and push on by default, the missing employee is the one thing
        // left to refuse.
        none.description = u"x"_s;
        QCOMPARE(none.sendRefusal(), u"נא לבחור עובד משויך לדיווח"_s);
    }

    // Qt Test runs pastReportLines once for each row added here, matching the columns to QFETCH by
    // name and type.
    void pastReportLines_data()
    {
        QTest::addColumn<QJsonObject>("report");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QString>("body");
        // The body's limit is 120 characters. This text fits whole; with one more letter the first
        // 120 are kept and an ellipsis follows.
        const QString exactly(120, u'א');
        QTest::newRow("seconds cut, critical") << QJsonObject{{u"entry_date"_s, u"2026-03-01"_s},
                                                              {u"entry_time"_s, u"09:15:00"_s},
                                                              {u"severity"_s, u"critical"_s},
                                                              {u"content"_s, exactly}}
                                               << u"2026-03-01 09:15"_s << u"חומרה: קריטי"_s << exactly;
        // A time without seconds passes through unchanged and gets no leading zero. Urgent shares
        // its label with critical.
        QTest::newRow("short time, urgent, 121 characters")
            << QJsonObject{{u"entry_date"_s, u"2026-03-01"_s},
                           {u"entry_time"_s, u"9:15"_s},
                           {u"severity"_s, u"urgent"_s},
                           {u"content"_s, QString(exactly + u'ב')}}
            << u"2026-03-01 9:15"_s << u"חומרה: קריטי"_s << QString(exactly + u"…"_s);
        // An empty time leaves no blank after the date, and a report without content shows its
        // title as the body.
        QTest::newRow("no time, low, title") << QJsonObject{{u"entry_date"_s, u"2026-03-01"_s},
                                                            {u"entry_time"_s, u""_s},
                                                            {u"severity"_s, u"low"_s},
                                                            {u"title"_s, u"שער החצר"_s}}
                                             << u"2026-03-01"_s << u"חומרה: נמוך"_s << u"שער החצר"_s;
        // A report without a date has an empty heading, and a number as content is written out as
        // text. Info shares its label with low.
        QTest::newRow("info, number content")
            << QJsonObject{{u"severity"_s, u"info"_s}, {u"content"_s, 42}} << QString() << u"חומרה: נמוך"_s << u"42"_s;
        // A missing severity shows a dash, while missing content and title leave the body empty.
        QTest::newRow("missing severity")
            << QJsonObject{{u"entry_date"_s, u"2026-03-01"_s}} << u"2026-03-01"_s << u"חומרה: —"_s << QString();
        // A severity outside the known ones is shown as it came, so a new value from the server
        // stays readable.
        QTest::newRow("unknown severity")
            << QJsonObject{{u"severity"_s, u"סגול"_s}} << QString() << u"חומרה: סגול"_s << QString();
    }
    void pastReportLines()
    {
        QFETCH(QJsonObject, report);
        QFETCH(QString, heading);
        QFETCH(QString, severity);
        QFETCH(QString, body);
        QCOMPARE(pastReportHeading(report), heading);
        QCOMPARE(pastReportSeverityLine(report), severity);
        QCOMPARE(pastReportBody(report), body);
    }

    void typeLabels()
    {
        QCOMPARE(entryTypeLabel(u"health"_s), u"בריאות"_s);
        QCOMPARE(entryTypeLabel(u"incident"_s), u"אירוע"_s);
        QCOMPARE(entryTypeLabel(u"safety"_s), u"בטיחות"_s);
        QCOMPARE(entryTypeLabel(u"other"_s), u"אחר"_s);
        // JSON null is treated like a missing severity.
        QCOMPARE(severityDisplay(QJsonValue(QJsonValue::Null)), u"—"_s);
        QCOMPARE(severityDisplay(u"medium"_s), u"בינוני"_s);
        QCOMPARE(severityDisplay(u"warning"_s), u"גבוה"_s);
    }

    // The dossier opens only from an https address, or one on this machine
    // while the backend is on it too.
    void dossierAddresses()
    {
        // With the site on another machine, even a loopback address must be refused, as the list
        // of refused addresses below expects.
        ApiCore::setSiteUrl(u"https://app.nuvela.example"_s);
        QCOMPARE(dossierAddress({}), std::nullopt);
        // Absent, blank and null addresses all mean that there is no dossier, which is a normal
        // answer; a value of the wrong type, such as the number 5, is an error in the reply
        // instead.
        QCOMPARE(dossierAddress({{u"pdf_url"_s, u"  "_s}}), std::nullopt);
        QCOMPARE(dossierAddress({{u"pdf_url"_s, QJsonValue::Null}}), std::nullopt);
        QCOMPARE(dossierAddress({{u"pdf_url"_s, u"https://files.example/d.pdf"_s}}),
                 QUrl(u"https://files.example/d.pdf"_s));
        QVERIFY_THROWS_EXCEPTION(ReplyShapeError, dossierAddress({{u"pdf_url"_s, 5}}));
        for (const QString &refused : {u"http://files.example/d.pdf"_s, u"http://127.0.0.1:8779/d.pdf"_s,
                                       u"file:///etc/passwd"_s, u"javascript:alert(1)"_s}) {
            // The message matters as well as the exception, so the call is caught by hand. If
            // nothing is thrown, QFAIL names the address that got through.
            try {
                dossierAddress({{u"pdf_url"_s, refused}});
                QFAIL(qPrintable(refused));
            } catch (const AppException &e) {
                QCOMPARE(e.message(), u"הכתובת שהתקבלה מהשרת אינה מאובטחת ולא נפתחה"_s);
            }
        }
        // Moving the site to this machine is what makes the loopback address acceptable; it was
        // refused above while the site was remote.
        ApiCore::setSiteUrl(u"http://127.0.0.1:8779"_s);
        QCOMPARE(dossierAddress({{u"pdf_url"_s, u"http://127.0.0.1:8779/wp-json/nuvela/v1/emergency-dossier/ab"_s}}),
                 QUrl(u"http://127.0.0.1:8779/wp-json/nuvela/v1/emergency-dossier/ab"_s));
        // A local backend opens the way for local addresses alone: plain http to another host is
        // still refused.
        QVERIFY_THROWS_EXCEPTION(AppException, dossierAddress({{u"pdf_url"_s, u"http://files.example/d.pdf"_s}}));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the .moc include after this line has to stay;
// without it the meta-object code is not compiled in and the test does not link.
NUVELA_TEST_GUILESS_MAIN(TestEmergencyReportRules)
#include "tst_emergency_report_rules.moc"
