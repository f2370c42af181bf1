// The weekend-parent rota screen against the local backend, as the owner of
// "גן נובלה צפון": the settings saved at each change (one save at a time,
// the latest record last, the day and templates sent back unchanged, a
// listed skip date sending nothing, both channels off saving an empty list),
// the filters (month or year reload the schedule only, a class both lists),
// an empty rotation's start button, a failed rotation load changing
// nothing, the cards of a ceremony (actions, dialogs offering only the
// right sides, a swapped side struck through in orange), generation,
// completion and certificates, and the swap reaching the staff member's
// upcoming list. With NUVELA_SCREENSHOT_DIR set it saves the three tabs at
// 500 and 1400 pixels wide.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/weekend_rota/shabbat_parents_screen.h"
#include "widgets/frame/navigator.h"

#include "support/backend_screen_fixture.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using Sides = ShabbatParentsScreen::Dialogs::Sides;

// Each case opens the screen through open(), which puts coroutines that answer at once in place of
// the dialogs, then acts through widgets or by running the screen's tasks. The answers are members
// that a case sets just before the action that asks for them, and `offered` keeps the sides each
// dialog was given. What happened is read from the signals, the last snack and the requests
// recorded by the backend, which all the cases share.
class TstShabbatParentsScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    QList<Sides> offered;
    // Read when a dialog is asked and not when open() runs, so a case can change it between two
    // actions. Without a value the dialog counts as dismissed.
    std::optional<QString> sideAnswer;
    std::optional<QString> weeksAnswer;
    std::optional<QDate> dateAnswer;

    // Signs in, builds the screen by its route name, replaces its dialogs and returns it after the
    // first load. That load may also have failed: the wait is only for isLoading to end, which the
    // error view's case relies on.
    ShabbatParentsScreen *open()
    {
        signIn(u"0505678901"_s, u"owner"_s);
        showWindow();
        auto *screen = qobject_cast<ShabbatParentsScreen *>(
            owner_screens::create(u"ShabbatParentsScreen"_s, u"⭐ אבא ואמא של שבת"_s));
        // QVERIFY leaves with a plain return, which this function's return type does not allow, so
        // it sits in a void lambda.
        [&] { QVERIFY(screen); }();
        // Works on a copy of the screen's own set and puts it back below, so a dialog that is not
        // replaced here keeps its usual behaviour.
        ShabbatParentsScreen::Dialogs d = screen->dialogs();
        // A lambda's coroutine reaches its captures through the closure, so the closure has to
        // outlive the task; the set handed to the screen keeps it.
        d.askWeeks = [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return weeksAnswer; };
        d.confirmComplete = [](QWidget *) -> QCoro::Task<bool> { co_return true; };
        d.pickSkipDate = [this](QWidget *, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return dateAnswer; };
        // Both parts are below ten, so the saved "07:05:00" and the shown "07:05" also prove the
        // zero padding.
        d.pickTime = [](QWidget *, QTime) -> QCoro::Task<std::optional<QTime>> { co_return QTime(7, 5); };
        // Swap and certificate share this one, so the last entry of `offered` belongs to whichever
        // of the two was asked last. The sides are noted before the answer is given, and so are
        // kept for a dismissed dialog too.
        const auto sides = [this](QWidget *, Sides s) -> QCoro::Task<std::optional<QString>> {
            offered.append(s);
            co_return sideAnswer;
        };
        d.askSwap = sides;
        d.askCertificate = sides;
        screen->setDialogs(d);
        nav()->push(screen, RouteSettings(u"/owner/ShabbatParentsScreen"_s));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000); }();
        return screen;
    }
    QJsonObject lastSaved()
    {
        // Needs at least one earlier save, as constLast may not be called on an empty list.
        return requestsTo(u"PUT"_s, u"/owner/shabbat-parents/settings"_s).constLast().value(u"body"_s).toObject();
    }
    // The card of the turn in the backend's seed with week offset 0 (the boy done, the girl due).
    QWidget *cardOf(ShabbatParentsScreen *screen, qint64 id)
    {
        // Looks the card up afresh by its turn's id and gives null if the month has none. Callers
        // ask again after an action, because a reload may replace the cards.
        for (QWidget *card : screen->cards())
            if (card->property("turnId").toLongLong() == id)
                return card;
        return nullptr;
    }
    void wide(const QString &name)
    {
        // Without the directory the method ends here, which spares a plain run the resizing and
        // the waits.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        shot(name);
        window->root->resize(1400, 900);
        shot(name + u"_wide"_s, 300);
        // Back to the narrow size, so that the steps after a picture run in the same layout
        // whether or not pictures are taken.
        window->root->resize(500, 900);
        QTest::qWait(100);
    }
    // Shows the month that holds the seed's first turn (this week's Friday).
    void showFirstTurnsMonth(ShabbatParentsScreen *screen)
    {
        // Qt counts Monday as 1 and Sunday as 7, so % 7 makes Sunday 0 and the week run from
        // Sunday to Saturday. On a Wednesday this is -3 + 5, two days ahead; on a Saturday -6 + 5,
        // the day before.
        const QDate friday = QDate::currentDate().addDays(-(QDate::currentDate().dayOfWeek() % 7) + 5);
        QSignalSpy loaded(screen, &ShabbatParentsScreen::scheduleLoaded);
        // Each choice loads the schedule even when the value was already chosen, which the counts
        // 1 and 2 rest on. Waiting in between keeps the two loads apart.
        screen->chooseYear(friday.year());
        QTRY_COMPARE(loaded.size(), 1);
        screen->chooseMonth(friday.month());
        QTRY_COMPARE(loaded.size(), 2);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        QVERIFY(startCase());
        // Qt Test runs all the cases on one object, so answers and records left by one would reach
        // the next.
        offered.clear();
        sideAnswer.reset();
        weeksAnswer.reset();
        dateAnswer.reset();
    }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // Covers how changes made during a running save are gathered into one more save, then the
    // channels, the time and the skip dates, each adding one to the count of saveEnded.
    void settingsAreSavedOneAtATime()
    {
        ShabbatParentsScreen *screen = open();
        QVERIFY(!screen->settings().enabled);
        QVERIFY(!screen->generateAction()->isVisible());
        QVERIFY(screen->findChild<QLabel *>(u"ShabbatOffNotice"_s)->isVisible());
        screen->selectTab(2);
        wide(u"shabbat_settings"_s);

        // A slow first save: two more changes meanwhile go out once, as the latest record.
        BackendFault slow;
        slow.method = u"PUT"_s;
        slow.pathPrefix = u"/owner/shabbat-parents/settings"_s;
        slow.delayMs = 800;
        QVERIFY(backend->setFault(slow));
        QSignalSpy saved(screen, &ShabbatParentsScreen::saveEnded);
        // This click sends the first record, whose reply is held for 800 ms. The next two clicks
        // only change the settings meanwhile; when the reply is in, a single second request
        // carries both.
        screen->findChild<QCheckBox *>(u"ShabbatEnabled"_s)->click();
        screen->findChild<QCheckBox *>(u"ShabbatEmail"_s)->click();
        screen->findChild<QCheckBox *>(u"ShabbatPush"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 5000);
        // Two requests but one saveEnded: the signal comes when nothing is left to save, not after
        // each request.
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/shabbat-parents/settings"_s).size(), 2);
        const QJsonObject body = lastSaved();
        QCOMPARE(body.value(u"shabbat_parents_enabled"_s).toBool(), true);
        // The clicks toggle, so email was off and push on at the start; the list now names email
        // alone.
        QCOMPARE(body.value(u"shabbat_parents_channels"_s).toArray(), QJsonArray{u"email"_s});
        QCOMPARE(body.value(u"shabbat_parents_day"_s).toInt(), 5); // as loaded
        QCOMPARE(body.value(u"shabbat_parents_template"_s).toString(),
                 u"שלום {parent}, השבוע {child} אבא/אמא של שבת!"_s);
        // The whole record goes out at each save, with the members that were not touched, so a
        // member dropped on loading would show here.
        QCOMPARE(body.size(), 12);
        QVERIFY(screen->generateAction()->isVisible());

        // Both channels off saves an empty list; a time; a skip date once.
        screen->findChild<QCheckBox *>(u"ShabbatEmail"_s)->click();
        QTRY_COMPARE(saved.size(), 2);
        QCOMPARE(lastSaved().value(u"shabbat_parents_channels"_s).toArray(), QJsonArray{});
        QVERIFY(runTask(screen->pickTime()).ok());
        // The task only changes the setting; its save is awaited by the signal.
        QTRY_COMPARE(saved.size(), 3);
        QCOMPARE(lastSaved().value(u"shabbat_parents_time"_s).toString(), u"07:05:00"_s);
        QCOMPARE(screen->findChild<QLabel *>(u"ShabbatTimeSubtitle"_s)->text(), u"07:05"_s);
        dateAnswer = QDate::currentDate().addDays(30);
        QVERIFY(runTask(screen->addSkipDate()).ok());
        QTRY_COMPARE(saved.size(), 4);
        const int puts = int(requestsTo(u"PUT"_s, u"/owner/shabbat-parents/settings"_s).size());
        QVERIFY(runTask(screen->addSkipDate()).ok()); // already listed
        // A request that must not happen has no signal to wait for, so one sent by mistake gets
        // 100 ms to show up in the record.
        QTest::qWait(100);
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/shabbat-parents/settings"_s).size(), puts);
        QCOMPARE(screen->findChild<QLabel *>(u"ShabbatSkipSubtitle"_s)->text(), u"1 תאריכים"_s);
        wide(u"shabbat_settings_changed"_s);
    }

    // Counts requests from the state after opening, since the first load has already asked for
    // both lists.
    void filtersRotationAndLoads()
    {
        ShabbatParentsScreen *screen = open();
        QCOMPARE(screen->classes().size(), 2);
        QCOMPARE(screen->selectedClass(), std::optional<qint64>(3));
        QCOMPARE(screen->boys().size(), 2);
        QCOMPARE(screen->girls().size(), 2);
        screen->selectTab(1);
        wide(u"shabbat_rotation"_s);

        const qsizetype schedules = requestsTo(u"GET"_s, u"/owner/shabbat-parents/schedule"_s).size();
        const qsizetype rotations = requestsTo(u"GET"_s, u"/owner/shabbat-parents/rotation"_s).size();
        QSignalSpy loaded(screen, &ShabbatParentsScreen::scheduleLoaded);
        // December wraps to January. The year is left as it is, which does not matter here because
        // only the number of requests is checked.
        screen->chooseMonth(screen->month() == 12 ? 1 : screen->month() + 1);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(requestsTo(u"GET"_s, u"/owner/shabbat-parents/schedule"_s).size(), schedules + 1);
        QCOMPARE(requestsTo(u"GET"_s, u"/owner/shabbat-parents/rotation"_s).size(), rotations);

        // The second class has no rotation yet.
        QSignalSpy rotated(screen, &ShabbatParentsScreen::rotationLoaded);
        QComboBox *classes = screen->classBox(1);
        // Found by the class's id and not by its place in the box.
        classes->setCurrentIndex(classes->findData(8));
        // setCurrentIndex does not emit activated, so the user's choice is finished by hand.
        Q_EMIT classes->activated(classes->currentIndex());
        QTRY_COMPARE(rotated.size(), 1);
        QCOMPARE(requestsTo(u"GET"_s, u"/owner/shabbat-parents/schedule"_s).size(), schedules + 2);
        QVERIFY(screen->boys().isEmpty() && screen->girls().isEmpty());
        QCOMPARE(screen->findChild<QLabel *>(u"ShabbatRotationEmptyText"_s)->text(), u"הרוטציה טרם אותחלה לכיתה זו"_s);
        QVERIFY(screen->findChild<QPushButton *>(u"ShabbatInitRotation"_s)->isVisibleTo(screen));
        wide(u"shabbat_rotation_empty"_s);
        screen->findChild<QPushButton *>(u"ShabbatInitRotation"_s)->click();
        // Starting the rotation loads it again, hence the second signal before the lists are read.
        QTRY_COMPARE(rotated.size(), 2);
        QCOMPARE(screen->boys().size(), 1);
        QCOMPARE(screen->girls().size(), 2);
        QVERIFY(screen->boys().at(0).isNextInLine);

        // A failed rotation load leaves the lists.
        BackendFault fault;
        fault.method = u"GET"_s;
        fault.pathPrefix = u"/owner/shabbat-parents/rotation"_s;
        fault.status = 500;
        QVERIFY(backend->setFault(fault));
        // The task ends well although its request got a 500: the failure neither empties the lists
        // nor sets the screen's error.
        QVERIFY(runTask(screen->loadRotation()).ok());
        QCOMPARE(screen->girls().size(), 2);
        QVERIFY(!screen->error());
    }

    // Follows turn 9 of the seed, whose boy is done and whose girl is still due, through a
    // certificate and a swap, and then tries completion and generation.
    void ceremoniesAreGeneratedDoneSwappedAndCertified()
    {
        ShabbatParentsScreen *screen = open();
        // This week's Friday can lie in another month or year than today, so the month shown at
        // the start may not hold the turn.
        showFirstTurnsMonth(screen);
        QWidget *card = cardOf(screen, 9);
        QVERIFY(card);
        QVERIFY(card->findChild<QToolButton *>(u"ShabbatCompleteButton"_s));
        QVERIFY(card->findChild<QToolButton *>(u"ShabbatSwapButton"_s));
        QVERIFY(card->findChild<QToolButton *>(u"ShabbatCertificateButton"_s));
        QCOMPARE(card->findChild<QLabel *>(u"ShabbatBoyStatus"_s)->text(), u"בוצע"_s);
        QCOMPARE(card->findChild<QLabel *>(u"ShabbatGirlStatus"_s)->text(), u"מתוזמן"_s);
        wide(u"shabbat_schedule"_s);

        // The certificate offers the boy only, the swap the girl only.
        ShabbatSchedule turn;
        // A copy taken before the swap, used again further down for the certificate without an
        // address; the boy is done in it, so his side can still be chosen.
        for (const ShabbatSchedule &t : screen->schedule())
            if (t.id == 9)
                turn = t;
        QSignalSpy ended(screen, &ShabbatParentsScreen::actionEnded);
        // Set before the click, because the replaced dialog answers as soon as it is asked.
        sideAnswer = u"male"_s;
        card->findChild<QToolButton *>(u"ShabbatCertificateButton"_s)->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(offered.constLast(), (Sides{{u"עומרי ביטון"_s, u"male"_s}}));
        QCOMPARE(lastSnack(), u"תעודה נוצרה!"_s);
        sideAnswer = u"female"_s;
        // Looked up again and not taken from `card`, which may be gone if the first action rebuilt
        // the cards.
        cardOf(screen, 9)->findChild<QToolButton *>(u"ShabbatSwapButton"_s)->click();
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(offered.constLast(), (Sides{{u"שירה אלון"_s, u"female"_s}}));
        QVERIFY(lastSnack().startsWith(u"הוחלף: "_s));
        // The swap's new card may come after actionEnded, so its existence and its struck name are
        // polled together.
        QTRY_VERIFY(cardOf(screen, 9)
                    && cardOf(screen, 9)->findChild<QLabel *>(u"ShabbatGirlName"_s)->property("struck").toBool());
        QLabel *girl = cardOf(screen, 9)->findChild<QLabel *>(u"ShabbatGirlName"_s);
        QCOMPARE(girl->text(), u"נוי כץ"_s); // the replacement's name
        // Qt writes the alpha first here: ff for opaque, then the orange ff9800.
        QCOMPARE(cardOf(screen, 9)->findChild<QLabel *>(u"ShabbatGirlStatus"_s)->property("pillColor").toString(),
                 u"#ffff9800"_s);
        wide(u"shabbat_schedule_swapped"_s);
        // The staff member of the class sees the swap in her upcoming list.
        const QString staff = backend->signIn(u"0506789012"_s, u"employee"_s).value(u"token"_s).toString();
        bool swapped = false;
        // Asked straight from the backend with the employee's own token, so the owner's session in
        // the app is left alone.
        for (const QJsonValue &row :
             backend->send("GET", u"/employee/shabbat-parents/upcoming"_s, {}, staff).json()[u"schedule"_s].toArray())
            swapped =
                swapped || (row[u"id"_s].toInteger() == 9 && row[u"girl_status"_s].toString() == u"absent_swapped"_s);
        QVERIFY(swapped);

        // A certificate reply without an address says "בוצע".
        BackendFault bare;
        bare.method = u"POST"_s;
        bare.pathPrefix = u"/owner/shabbat-parents/schedule/"_s;
        bare.status = 200;
        bare.body = QJsonObject{{u"success"_s, true}};
        QVERIFY(backend->setFault(bare));
        sideAnswer = u"male"_s;
        QVERIFY(runTask(screen->showCertificateDialog(turn)).ok());
        QCOMPARE(lastSnack(), u"בוצע"_s);

        // Completing a ceremony with a side still due.
        ShabbatSchedule next;
        for (const ShabbatSchedule &t : screen->schedule())
            if (t.boyStatus == u"scheduled"_s && t.girlStatus == u"scheduled"_s)
                next = t;
        // Which turns are listed depends on today's date, so the month may have none with both
        // sides due; the step is then left out.
        if (next.id > 0) {
            QVERIFY(runTask(screen->completeCeremony(next)).ok());
            QCOMPARE(lastSnack(), u"הטכס סומן כבוצע"_s);
        }

        // Generation: an empty field sends nothing, "abc" sends 12, "0" is refused by the backend.
        weeksAnswer = QString();
        // An empty text is an answer, unlike a dismissed dialog, and still must not send a
        // request.
        QVERIFY(runTask(screen->generateSchedule()).ok());
        QVERIFY(requestsTo(u"POST"_s, u"/owner/shabbat-parents/generate"_s).isEmpty());
        // Text that is no number falls back to 12 weeks.
        weeksAnswer = u"abc"_s;
        QVERIFY(runTask(screen->generateSchedule()).ok());
        QCOMPARE(requestsTo(u"POST"_s, u"/owner/shabbat-parents/generate"_s)
                     .constLast()
                     .value(u"body"_s)[u"weeks_ahead"_s]
                     .toInt(),
                 12);
        QVERIFY(lastSnack().startsWith(u"נוצרו "_s));
        // "0" is a number, so it is sent as it stands and not replaced by 12. The backend's 400
        // reaches the user as a snack, while the task itself ends well.
        weeksAnswer = u"0"_s;
        QVERIFY(runTask(screen->generateSchedule()).ok());
        QCOMPARE(requestsTo(u"POST"_s, u"/owner/shabbat-parents/generate"_s)
                     .constLast()
                     .value(u"body"_s)[u"weeks_ahead"_s]
                     .toInt(),
                 0);
        QCOMPARE(requestsTo(u"POST"_s, u"/owner/shabbat-parents/generate"_s).constLast().value(u"status"_s).toInt(),
                 400);
        QVERIFY(lastSnack().startsWith(u"שגיאה: "_s));
    }

    // Calls the dialogs' methods with a turn made by hand, so names and statuses can be left out
    // freely. No side is chosen, as init has cleared sideAnswer.
    void unnamedSidesAndAMessagelessGeneration()
    {
        ShabbatParentsScreen *screen = open();
        ShabbatSchedule nameless;
        nameless.id = 10;
        QVERIFY(runTask(screen->showSwapDialog(nameless)).ok());
        // Without names the sides are called "הבן" and "הבת", and a side whose status is empty is
        // still offered; only "completed" takes the boy out below.
        QCOMPARE(offered.constLast(), (Sides{{u"הבן"_s, u"male"_s}, {u"הבת"_s, u"female"_s}}));
        nameless.boyStatus = u"completed"_s;
        QVERIFY(runTask(screen->showSwapDialog(nameless)).ok());
        QCOMPARE(offered.constLast(), (Sides{{u"הבת"_s, u"female"_s}}));
        BackendFault bare;
        bare.method = u"POST"_s;
        bare.pathPrefix = u"/owner/shabbat-parents/generate"_s;
        bare.status = 200;
        // The reply has no message, so the screen has to show its own text.
        bare.body = QJsonObject{{u"success"_s, true}};
        QVERIFY(backend->setFault(bare));
        weeksAnswer = u"4"_s;
        QVERIFY(runTask(screen->generateSchedule()).ok());
        QCOMPARE(lastSnack(), u"נוצר בהצלחה"_s);
    }

    // The fault is set before the screen opens, so that it meets the very first load of the
    // settings.
    void aSettingsMemberThatIsNoTextShowsTheErrorView()
    {
        signIn(u"0505678901"_s, u"owner"_s);
        BackendFault odd;
        odd.method = u"GET"_s;
        odd.pathPrefix = u"/owner/shabbat-parents/settings"_s;
        odd.status = 200;
        // A number stands where a channel's name is expected. The reply's status is 200, so it is
        // the reading of the body that must fail.
        odd.body = QJsonObject{{u"settings"_s, QJsonObject{{u"shabbat_parents_channels"_s, QJsonArray{1}}}}};
        QVERIFY(backend->setFault(odd));
        ShabbatParentsScreen *screen = open();
        QVERIFY(screen->error());
        QVERIFY(screen->findChild<QLabel *>(u"ShabbatError"_s)->isVisibleTo(screen));
        // The fault was used up by the first load, so the retry gets the real settings and the
        // error goes away.
        screen->findChild<QPushButton *>(u"ShabbatRetry"_s)->click();
        QTRY_VERIFY(!screen->isLoading() && !screen->error());
    }
};

NUVELA_TEST_MAIN(TstShabbatParentsScreen)
#include "tst_shabbat_parents_screen.moc"
