// The children report against a scripted server (its filters, summary,
// cards, exports, and the shared list left unfiltered when it closes) and
// the support administrator's form parity table.

#include "providers/owner_provider.h"
#include "screens/owner/children/children_report_screen.h"
#include "screens/owner/children/form_parity_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/fake_clock.h"
#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Today is 15 January 2026.
const QJsonObject kDaycare = jsonObject(R"({"success": true,
    "classes": [{"id": 4, "name": "כיתת החצבים"}, {"id": 9, "name": ""}],
    "children": [
      {"id": 1, "first_name": "נועה", "last_name": "כהן", "gender": "FEMALE", "status": "Active",
       "class_name": "כיתת החצבים", "date_of_birth": "2023-01-15", "father_name": "דני", "father_phone": "050"},
      {"id": 2, "first_name": "איתי", "last_name": "לוי", "gender": "Male", "status": "inactive",
       "class_name": "כיתת החצבים", "date_of_birth": "2024-01-15T08:00:00"},
      {"id": 3, "first_name": "", "last_name": "", "date_of_birth": "2027-02-01"}]})");

// Returns the labels themselves, for checks on properties as well as text. Visibility is judged
// relative to root, so labels hidden inside it are left out. The order is that of the widget tree,
// which the tests rely on when they index the result.
QList<QLabel *> shownLabels(QWidget *root, const QString &name)
{
    QList<QLabel *> out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root))
            out << label;
    return out;
}

QStringList textsShownIn(QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root)) // rows of an earlier pass wait hidden for their deletion
            out << label->text();
    return out;
}

} // namespace

// The owner, server and navigator are started once and shared by all the tests here, so data
// loaded by one test can still be in the owner when the next begins. Only the pages, the records
// and the default reply are renewed for each test.
class TstChildrenReportScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    ChildrenReportScreen *openReport()
    {
        auto *screen = new ChildrenReportScreen(owner.get());
        // The spy exists before the page is pushed, so the end of the first load cannot be missed.
        // On a timeout the result is nullptr, which callers check before using the screen.
        QSignalSpy loaded(screen, &ChildrenReportScreen::loadEnded);
        nav->push(screen, {u"ChildrenReportScreen"_s});
        return loaded.wait(10000) ? screen : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The clock is fixed because the ages, the opening month and the export's month and year
        // all depend on today.
        startOwner(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        QVERIFY(showNavigator(QSize(480, 1400)));
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        // One object holds both the classes and the children, so it can answer either request. It
        // is set again for each test because the failed-load test replaces it with an error.
        server->setDefaultReply(CannedReply::json(200, kDaycare));
        clearRecords();
    }
    void cleanup() { closePages(); }

    void monthsAndAges()
    {
        // The day is dropped: 20 January back one month gives 1 December of the previous year, not
        // 20 December.
        QCOMPARE(ChildrenReportScreen::shiftReportMonth(QDate(2026, 1, 20), -1), QDate(2025, 12, 1));
        QCOMPARE(ChildrenReportScreen::shiftReportMonth(QDate(2025, 12, 1), 1), QDate(2026, 1, 1));
        const QDate today(2026, 1, 15);
        const std::pair<const char *, int> cases[] = {
            {"2023-01-15", 3}, // the birthday today: the full new age
            {"2023-01-16", 2}, // tomorrow: a year younger
            {"2025-06-01", 0}, // under a year
            {"2026-02-01", -1}, // not born yet
            {"2020-03-04T10:00:00", 5}, // a date and time
            {"15/01/2020", -1}, // not ISO
        };
        // An age of -1 means that there is none to show. For 2020-03-04 the years differ by 6, but
        // the birthday is still ahead on 15 January, which leaves 5.
        for (const auto &[birth, age] : cases)
            QCOMPARE(ChildrenReportScreen::ageYears(QString::fromUtf8(birth), today), age);
        QCOMPARE(ChildrenReportScreen::ageYears(std::nullopt, today), -1);
    }

    void opensWithTheDaycaresChildren()
    {
        ChildrenReportScreen *screen = openReport();
        QVERIFY(screen);
        QCOMPARE(requestsTo(u"/owner/classes"_s).size(), 1);
        const RecordedRequest load = requestsTo(u"/owner/children"_s).constFirst();
        QCOMPARE(load.queryValue(u"status"_s), u"all"_s);
        QVERIFY(!load.hasQuery(u"class_id"_s));
        // A class without a name is listed by its id.
        QCOMPARE(screen->classPicker()->count(), 3);
        QCOMPARE(screen->classPicker()->itemText(1), u"9"_s);
        QCOMPARE(screen->monthLabel()->text(), QLocale(u"he"_s).toString(QDate(2026, 1, 1), u"MMMM yyyy"_s));

        QCOMPARE(textsShownIn(screen, u"ChildrenReportTotalValue"_s), QStringList{u"3"_s});
        // The average counts only children with an age: (3 + 2) / 2 = 2.5. The third child is not
        // born yet and is left out here, but still counts in the total of 3.
        QCOMPARE(textsShownIn(screen, u"ChildrenReportAverageValue"_s), QStringList{u"2.5 שנה"_s});
        // Gender is matched without regard to case, so "FEMALE" and "Male" both count. The child
        // without one falls under other.
        QCOMPARE(textsShownIn(screen, u"ChildrenReportGender"_s), QStringList{u"זכר: 1 · נקבה: 1 · אחר: 1"_s});
        QCOMPARE(textsShownIn(screen, u"ChildrenReportClassCount"_s),
                 (QStringList{u"כיתת החצבים: 2"_s, u"ללא כיתה: 1"_s}));
        // "Active" is the green badge; any other status shows as stored, in red.
        QList<QLabel *> badges = shownLabels(screen, u"ChildrenReportStatus"_s);
        QCOMPARE(badges.size(), 3);
        QCOMPARE(badges.at(0)->text(), u"פעיל"_s);
        QVERIFY(badges.at(0)->property("active").toBool());
        QCOMPARE(badges.at(1)->text(), u"inactive"_s);
        QVERIFY(!badges.at(1)->property("active").toBool());
        QCOMPARE(textsShownIn(screen, u"ChildrenReportName"_s),
                 (QStringList{u"נועה כהן"_s, u"איתי לוי"_s, u"ללא שם"_s}));
        const QStringList lines = textsShownIn(screen, u"ChildrenReportLine"_s);
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{u"כיתה: כיתת החצבים"_s, u"תאריך לידה: 15/01/2023"_s, u"גיל: 3.0"_s, u"הורה: דני"_s,
                              u"טלפון הורה: 050"_s}));
        // A card has five lines even when the parent's details are missing, so the third card
        // starts at index 10. Its birth date is still shown, but a date in the future gives a dash
        // for the age.
        QCOMPARE(lines.mid(10, 3), (QStringList{u"כיתה: —"_s, u"תאריך לידה: 01/02/2027"_s, u"גיל: —"_s}));
        saveShot(nav.get(), u"children_report"_s);

        // January back is December of the year before.
        screen->previousMonthButton()->click();
        QCOMPARE(screen->reportMonth(), QDate(2025, 12, 1));
    }

    void filtersReloadAndClosingLeavesTheListUnfiltered()
    {
        ChildrenReportScreen *screen = openReport();
        QVERIFY(screen);
        QSignalSpy loaded(screen, &ChildrenReportScreen::loadEnded);
        // Emitting the signal stands for the user's choice but does not move the box's current
        // index, so the screen has to use the index it is handed. Each choice starts its own load,
        // and the test waits for one before making the next.
        screen->classPicker()->activated(2);
        QVERIFY(loaded.wait(10000));
        screen->statusPicker()->activated(2);
        QVERIFY(loaded.wait(10000));
        const RecordedRequest filtered = requestsTo(u"/owner/children"_s).constLast();
        QCOMPARE(filtered.queryValue(u"class_id"_s), u"4"_s);
        QCOMPARE(filtered.queryValue(u"status"_s), u"inactive"_s);

        const qsizetype before = requestsTo(u"/owner/children"_s).size();
        nav->popUntilFirst();
        // Closing a filtered report sends exactly one more request, with no query at all, so that
        // the list other screens share is whole again.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"/owner/children"_s).size(), before + 1, 10000);
        QVERIFY(requestsTo(u"/owner/children"_s).constLast().queryKeys().isEmpty());

        // A report that loaded without filters leaves the list alone.
        QVERIFY(openReport());
        const qsizetype after = requestsTo(u"/owner/children"_s).size();
        nav->popUntilFirst();
        // Runs deletions that were put off, so that a page closed that way is really destroyed
        // before the requests are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(requestsTo(u"/owner/children"_s).size(), after);
    }

    void exports()
    {
        ChildrenReportScreen *screen = openReport();
        QVERIFY(screen);
        bridge->clear();
        QSignalSpy ended(screen, &ChildrenReportScreen::exportEnded);
        // Without a filter the bundle asks for every status; no file name.
        screen->bundleButton()->click();
        // Checked before the event loop runs again, so the busy text must be set by the click
        // itself.
        QCOMPARE(screen->bundleButton()->text(), u"מייצא..."_s);
        QVERIFY(ended.wait(10000));
        const RecordedRequest bundle = requestsTo(u"/owner/reports/children/export"_s).constFirst();
        QCOMPARE(bundle.queryValue(u"status"_s), u"all"_s);
        QCOMPARE(bundle.queryValue(u"month"_s), u"1"_s);
        QCOMPARE(bundle.queryValue(u"year"_s), u"2026"_s);
        QCOMPARE(bridge->snacks, QStringList{u"נתוני ייצוא התקבלו מהשרת (פורמט JSON לפי API)"_s});

        // A queued reply is used before the default one. The default had no "filename", which is
        // why the first export gave the general text.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "filename": "children_2026_01.csv"})")));
        screen->bundleButton()->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(bridge->snacks.constLast(), u"ייצוא מהשרת: children_2026_01.csv (מבנה export_data)"_s);

        // The app bar's export names the mail first, then reports a failure.
        bridge->clear();
        server->enqueue(CannedReply::json(500, jsonObject(R"({"code": "x", "message": "הייצוא נכשל"})")));
        screen->exportAction()->click();
        // Compared straight after the click, while the server's answer cannot have been handled
        // yet, so only the mail notice is there.
        QCOMPARE(bridge->snacks, QStringList{u"הדוח יישלח למייל "_s + ChildrenReportScreen::supportMail()});
        QVERIFY(ended.wait(10000));
        QCOMPARE(bridge->snacks.constLast(), u"הייצוא נכשל"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
    }

    void aFailedLoadShowsOnlyTheErrorCard()
    {
        // Drops the children that earlier tests left in the owner, so the screen starts with
        // nothing to show. The token is set again after the clearing.
        owner->clearData();
        owner->setToken(u"tok"_s);
        server->setDefaultReply(CannedReply::json(500, jsonObject(R"({"code": "x", "message": "השרת לא זמין"})")));
        ChildrenReportScreen *screen = openReport();
        QVERIFY(screen);
        QCOMPARE(textsShownIn(screen, u"ChildrenReportErrorText"_s), QStringList{u"השרת לא זמין"_s});
        QVERIFY(textsShownIn(screen, u"EmptyStateText"_s).isEmpty());
    }

    void parityTableInOrderWithoutRequests()
    {
        auto *screen = new FormParityScreen;
        nav->push(screen, {u"FormParityScreen"_s});
        QTRY_VERIFY(screen->isVisible());
        QCOMPARE(FormParityScreen::staffFormRows().size(), 29);
        QCOMPARE(FormParityScreen::childFormRows().size(), 8);
        QStringList expected;
        for (const auto *rows : {&FormParityScreen::staffFormRows(), &FormParityScreen::childFormRows()})
            for (const FormParityScreen::Row &row : *rows)
                expected << row.restKey;
        QStringList shown;
        for (QWidget *card : screen->findChildren<QWidget *>(u"FormParityRow"_s))
            if (card->isVisibleTo(screen))
                shown << card->property("restKey").toString();
        QCOMPARE(shown, expected);
        QCOMPARE(expected.at(26), u"first_aid_* / safe_conduct_*"_s);
        // The staff rows come first, so index 33 is the fifth child row: 33 - 29 = 4, counted from
        // zero.
        QCOMPARE(expected.at(33), u"father_phone / mother_phone"_s);
        QCOMPARE(textsShownIn(screen, u"FormParityHeading"_s), (QStringList{u"טופס עובד"_s, u"טופס ילד"_s}));
        QCOMPARE(server->count(), 0);
        saveShot(nav.get(), u"form_parity"_s);
    }
};

NUVELA_TEST_MAIN(TstChildrenReportScreen)
#include "tst_children_report_screen.moc"
