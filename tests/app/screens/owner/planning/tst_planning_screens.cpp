// The annual work plan screen and the weekly menu screen against a scripted
// server: a failed load going back to the plan shown, creating and
// duplicating, the button and menu imports, the exports with their names;
// the menu's autosave, the save that stops on a failing day, the week
// change that saves first, the presets and the send to the parents.

#include "providers/owner_provider.h"
#include "screens/owner/planning/annual_work_plan_screen.h"
#include "screens/owner/planning/menu_presets_sheet.h"
#include "screens/owner/planning/menu_screen.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_file_picker.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_share_sink.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Text that is not a JSON object yields an empty object and no error, so a slip in the literal
// below would show up only later, as a wait in openPlans() that runs out.
QJsonObject parsePlanReply(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Two plans; reading any returns plan 1's record.
QJsonObject planReplies()
{
    // This one object answers every request that has no reply of its own queued, so the list, a
    // single plan and the templates each find their key in it. The ids come once as a string and
    // once as a number, and the list has to take both.
    return parsePlanReply(R"({"success": true,
        "plans": [{"id": "1", "title": "א", "status": "published"}, {"id": 2, "title": "ב", "status": "draft"}],
        "plan": {"id": 1, "title": "תכנית א", "plan": {"version": 1,
                 "columns": [{"id": "c1", "title": "נושא"}],
                 "tabs": {"year": {"rows": [{"id": "r1", "cells": {"c1": "חגים"}}]}}}},
        "templates": [{"key": "standard", "title": "בסיסית"}]})");
}

// A body that is empty or not an object reads as an empty object, so a comparison on a missing
// field fails the test instead of crashing it.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Opening for writing truncates, so a name can be used again within a test. The QFile is closed
// when the function returns, which puts the bytes on disk before the screen reads the path.
QString writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// Each test opens its own screen on the shared navigator, queues the replies it needs, calls the
// screen directly and waits for the signal that ends the action. Then it reads the recorded
// requests and the snack messages. QObject comes first among the bases because moc requires it.
class TstPlanningScreens : public QObject, OwnerScreenFixture {
    Q_OBJECT

    template <typename T>
    T *popup()
    {
        T *found = nullptr;
        // QTRY_VERIFY leaves its function with a bare return, which does not compile where a value
        // is due, so it runs inside a void lambda. When the wait runs out, the failure is recorded
        // and null is returned.
        [&] { QTRY_VERIFY((found = shown<T>(nav.get())) != nullptr); }();
        return found;
    }
    void confirm(bool yes)
    {
        // The dialog is waited for here, so confirm() can follow directly on the call that asks
        // the question, even when the dialog opens a little later.
        ConfirmDialog *dialog = popup<ConfirmDialog>();
        (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    }
    AnnualWorkPlanScreen *openPlans()
    {
        auto *screen = new AnnualWorkPlanScreen(owner.get(), nullptr);
        nav->push(screen, {u"AnnualWorkPlanScreen"_s});
        // The selection is part of the wait because the tests dereference selectedPlanId()
        // straight afterwards.
        [&] { QTRY_VERIFY(!screen->isLoadingList() && !screen->isLoadingPlan() && screen->selectedPlanId()); }();
        return screen;
    }
    MenuScreen *openMenu()
    {
        auto *screen = new MenuScreen(owner.get());
        nav->push(screen, {u"MenuScreen"_s});
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }
    // constLast() may not be called on an empty list, so no message at all reads as an empty
    // string.
    QString lastSnack() const { return bridge->snacks.isEmpty() ? QString() : bridge->snacks.constLast(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The dates in the menu tests hang on this day: the week around Tuesday the 15th starts on
        // Sunday the 13th and the next one on the 20th.
        startOwner(QDateTime(QDate(2026, 12, 15), QTime(9, 0))); // a Tuesday
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        // The menu tests put their own default reply in place, so it is set back to the plan data
        // before each test, and the requests of the test before are dropped.
        clearRecords();
        server->setDefaultReply(CannedReply::json(200, planReplies()));
    }
    // The window lives through the whole run, so the pages of one test have to go before the next
    // one pushes its own.
    void cleanup() { closePages(); }

    void aFailedLoadGoesBackToThePlanShown()
    {
        AnnualWorkPlanScreen *screen = openPlans();
        QCOMPARE(*screen->selectedPlanId(), 1);
        QCOMPARE(screen->titleField()->text(), u"תכנית א"_s);
        saveShot(screen, u"annual_plan_500"_s);
        // A queued reply is used up by the next request, ahead of the default one, so it must be
        // queued after openPlans() has finished its own loads.
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"x"_s}}));
        QSignalSpy loaded(screen, &AnnualWorkPlanScreen::planLoaded);
        screen->loadPlan(2);
        // planLoaded is emitted after a failed load too, which makes it the signal to wait for in
        // both cases here.
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(*screen->selectedPlanId(), 1);
        QCOMPARE(lastSnack(), u"לא ניתן לטעון את התכנית"_s);
        // A reply without a plan object also keeps plan 1, silently.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        screen->loadPlan(2);
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(*screen->selectedPlanId(), 1);
        // So a save writes plan 1 with plan 1's content.
        clearRecords();
        // If the selection had stayed on 2 while the fields still showed plan 1, this save would
        // overwrite plan 2 with the wrong content. The two checks on the PUT address rule that
        // out.
        screen->saveDraft();
        QTRY_VERIFY(!requestsTo("PUT", u"/owner/annual-work-plan/1"_s).isEmpty());
        QVERIFY(requestsTo("PUT", u"/owner/annual-work-plan/2"_s).isEmpty());
        QTRY_COMPARE(lastSnack(), u"נשמר טיוטה"_s);
    }

    void createWithDefaultsAndDuplicate()
    {
        AnnualWorkPlanScreen *screen = openPlans();
        // The spy counts through the whole test: the creation brings it to 1 and the duplicate to
        // 2.
        QSignalSpy ended(screen, &AnnualWorkPlanScreen::actionEnded);
        screen->createPlan();
        DismissibleModalCard *dialog = popup<DismissibleModalCard>();
        QCOMPARE(dialog->objectName(), u"AnnualPlanCreateDialog"_s);
        // With the title cleared and the first template entry chosen, the request carries the
        // default title and leaves template_key out altogether instead of sending it blank.
        dialog->findChild<QLineEdit *>(u"AnnualPlanCreateTitle"_s)->clear();
        dialog->findChild<QComboBox *>(u"AnnualPlanCreateTemplate"_s)->setCurrentIndex(0);
        dialog->findChild<QPushButton *>(u"AnnualPlanCreateOk"_s)->click();
        QTRY_COMPARE(ended.count(), 1);
        const QJsonObject created = bodyOf(requestsTo("POST", u"/owner/annual-work-plan"_s).first());
        QCOMPARE(created.value(u"title"_s).toString(), u"תכנית עבודה חדשה"_s);
        QVERIFY(!created.contains(u"template_key"_s));
        QCOMPARE(bridge->snacks.value(bridge->snacks.size() - 1), u"נוצרה תכנית"_s);

        // A plan may still be loading after the creation has ended, and addColumn() has to work on
        // a loaded document. The default reply makes that plan 1's record again.
        QTRY_VERIFY(!screen->isLoadingPlan());
        // Creating and duplicating post to the same address, so the first request is dropped here;
        // otherwise first() below would return the creation.
        clearRecords();
        screen->addColumn();
        screen->duplicatePlan();
        QTRY_COMPARE(ended.count(), 2);
        const QJsonObject copy = bodyOf(requestsTo("POST", u"/owner/annual-work-plan"_s).first());
        QCOMPARE(copy.value(u"title"_s).toString(), u"תכנית א (עותק)"_s);
        // The loaded plan has one column and addColumn() adds one, so two are sent: the copy is
        // made from the document on the screen and not from the stored plan.
        QCOMPARE(copy.value(u"plan"_s).toObject().value(u"columns"_s).toArray().size(), 2); // the unsaved column
        QCOMPARE(lastSnack(), u"התכנית שוכפלה"_s);
    }

    void importsFromTheButtonsAndTheMenu()
    {
        QTemporaryDir dir;
        // The picker is not handed to the screen, so it has to exist before an import starts. It
        // returns whatever path was last put in answer.
        FakeFilePicker picker;
        AnnualWorkPlanScreen *screen = openPlans();
        QSignalSpy ended(screen, &AnnualWorkPlanScreen::actionEnded);
        // An array is no document: nothing is sent.
        picker.answer = writeFile(dir, u"a.json"_s, "[1, 2]");
        clearRecords();
        screen->importFromJsonFile();
        // The import from the button asks first and goes on only after a yes. The import from the
        // menu further down runs without this step.
        confirm(true);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(lastSnack(), u"מבנה קובץ לא תקין"_s);
        QVERIFY(requestsTo("POST", u"/owner/annual-work-plan/1/import"_s).isEmpty());
        // Not JSON at all.
        picker.answer = writeFile(dir, u"b.json"_s, "not json");
        screen->importFromJsonFile();
        confirm(true);
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(lastSnack(), u"JSON לא תקין: תשובה לא תקינה מהשרת."_s);
        // Malformed UTF-8.
        picker.answer = writeFile(dir, u"c.json"_s, "{\"a\": \"\xff\"}");
        // The byte 0xFF occurs nowhere in valid UTF-8. The file is well formed as JSON apart from
        // that, so this checks that bad text is refused and not patched up.
        screen->importFromJsonFile();
        confirm(true);
        QTRY_COMPARE(ended.count(), 3);
        QVERIFY(lastSnack().startsWith(u"JSON לא תקין: "_s));

        // The menu's import wraps an array and says so only when the backend took it.
        picker.answer = writeFile(dir, u"a.json"_s, "[1, 2]");
        // The status is 200 but success is false, so the screen must go by the field in the body
        // and not by the status alone.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
        // The same [1, 2] that the button refused is sent from here as {"plan": [1, 2]}, leaving
        // the judgement to the backend.
        screen->handleExportImport(u"import_json"_s);
        QTRY_COMPARE(ended.count(), 4);
        QCOMPARE(bodyOf(requestsTo("POST", u"/owner/annual-work-plan/1/import"_s).last()),
                 (QJsonObject{{u"plan"_s, QJsonArray{1, 2}}}));
        // The holder's own error text comes first, and the general message is used only when it
        // has none.
        QCOMPARE(lastSnack(), owner->error().value_or(u"ייבוא נכשל"_s));
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        // Nothing is queued this time, so the default reply with success true answers, and the
        // picker still returns a.json.
        screen->handleExportImport(u"import_json"_s);
        QTRY_COMPARE(ended.count(), 5);
        QCOMPARE(lastSnack(), u"ייבוא הצליח"_s);
    }

    void exportsWithTheirNames()
    {
        RecordingShareSink shares;
        AnnualWorkPlanScreen *screen = openPlans();
        QSignalSpy ended(screen, &AnnualWorkPlanScreen::actionEnded);
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"content_base64"_s, u""_s}}));
        screen->exportViaRest(u"csv"_s);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(lastSnack(), u"תשובת שרת בלי תוכן"_s);
        // The busy state must be released on the failing path as well, since the next export
        // starts right after it.
        QVERIFY(!screen->isBusy());
        server->enqueue(CannedReply::json(
            200,
            QJsonObject{{u"success"_s, true}, {u"content_base64"_s, QString::fromLatin1("נושא,א"_ba.toBase64())}}));
        screen->exportViaRest(u"csv"_s);
        QTRY_COMPARE(ended.count(), 2);
        // One payload after two exports: the one that failed shared nothing.
        QCOMPARE(shares.payloads.size(), 1);
        // The reply gave no filename, so the name is built from the format asked for: csv gives
        // export.csv.
        QCOMPARE(shares.payloads.first().subject, u"export.csv"_s);
        QCOMPARE(shares.payloads.first().text, u"נושא,א"_s);
        // The menu's export names its file safely.
        server->enqueue(CannedReply::json(200,
                                          QJsonObject{{u"filename"_s, u"../../.bashrc"_s},
                                                      {u"content_base64"_s, QString::fromLatin1("{}"_ba.toBase64())}}));
        screen->handleExportImport(u"export_json"_s);
        QTRY_COMPARE(ended.count(), 3);
        QCOMPARE(shares.payloads.size(), 2);
        // The folders and the leading dot are stripped from the name the server gave, so
        // ../../.bashrc becomes bashrc and the file cannot land outside its folder. This reply has
        // no success field and is still accepted.
        QCOMPARE(shares.payloads.last().fileName, u"bashrc"_s);
        QVERIFY(!shares.payloads.last().filePath.contains(u".."_s));
        // The copy holds the document on the screen.
        screen->exportCopy();
        // Copying needs no request, so the message is there as soon as the call returns and no
        // wait is needed.
        QCOMPARE(lastSnack(), u"הועתק JSON ללוח"_s);
    }

    void theMenuAutosavesAndStopsOnAFailingDay()
    {
        QJsonObject week{{u"success"_s, true},
                         {u"menus"_s,
                          QJsonArray{QJsonObject{{u"menu_date"_s, u"2026-12-13"_s},
                                                 {u"meal_type"_s, u"breakfast"_s},
                                                 {u"description"_s, u"לחם"_s}},
                                     QJsonObject{{u"menu_date"_s, u"2026-12-14"_s},
                                                 {u"meal_type"_s, u"afternoon_snack"_s},
                                                 {u"description"_s, u"עוגה"_s}},
                                     QJsonObject{{u"menu_date"_s, u"2026-12-17"_s},
                                                 {u"meal_type"_s, u"lunch"_s},
                                                 {u"description"_s, u"קציצות"_s}}}}};
        server->setDefaultReply(CannedReply::json(200, week));
        MenuScreen *screen = openMenu();
        QCOMPARE(screen->weekStart(), QDate(2026, 12, 13));
        // The server's afternoon_snack is the screen's snack_pm, so loading has to translate the
        // meal names.
        QCOMPARE(screen->cellContent(u"2026-12-14"_s, u"snack_pm"_s), u"עוגה"_s);
        saveShot(screen, u"menu_500"_s);
        clearRecords();
        screen->setCell(u"2026-12-16"_s, u"lunch"_s, u"פסטה"_s);
        screen->setCell(u"2026-12-16"_s, u"snack_am"_s, u"תפוח"_s);
        QVERIFY(screen->isAutosavePending());
        // The autosave runs on the test's clock. At 1400 ms it must not have fired, and the 200 ms
        // added below, 1600 in all, must set it off. The short real wait gives a request sent too
        // early the time to arrive and be counted.
        clock->advance(1400);
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);
        // Wednesday (the third day sent) fails: Sunday and Monday stay saved.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}), 2);
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"נפל"_s}}));
        QSignalSpy saved(screen, &MenuScreen::saveEnded);
        clock->advance(200);
        QTRY_COMPARE(saved.count(), 1);
        const QList<RecordedRequest> posts = requestsTo("POST", u"/owner/menus"_s);
        // Days without any text are skipped, so Sunday, Monday and Wednesday make three posts.
        // Thursday has a lunch but comes after the failing day and is not tried.
        QCOMPARE(posts.size(), 3);
        QCOMPARE(bodyOf(posts.at(0)).value(u"date"_s).toString(), u"2026-12-13"_s);
        QCOMPARE(bodyOf(posts.at(2)).value(u"date"_s).toString(), u"2026-12-16"_s);
        // Both cells of Wednesday travel in one post, with snack_am under the name morning_snack.
        QCOMPARE(bodyOf(posts.at(2)).value(u"morning_snack"_s).toString(), u"תפוח"_s);
        QVERIFY(lastSnack().startsWith(u"שגיאה בשמירה: "_s));
        QCOMPARE(bridge->kinds.last(), SnackKind::destructive);
        // The week still counts as changed and the typed text stays, so a later save can send it
        // again.
        QVERIFY(screen->hasChanges());
        QCOMPARE(screen->cellContent(u"2026-12-16"_s, u"lunch"_s), u"פסטה"_s);

        // A change of week saves the week being left first, with its dates.
        clearRecords();
        QSignalSpy loaded(screen, &MenuScreen::loadEnded);
        screen->nextWeek();
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(screen->weekStart(), QDate(2026, 12, 20));
        const QList<RecordedRequest> left = requestsTo("POST", u"/owner/menus"_s);
        // All four days with text go out, the 13th, 14th, 16th and 17th, including the two already
        // stored: a save starts again from the first day.
        QCOMPARE(left.size(), 4);
        QCOMPARE(bodyOf(left.last()).value(u"date"_s).toString(), u"2026-12-17"_s);
        QCOMPARE(requestsTo("GET", u"/owner/menus"_s).last().queryValue(u"start_date"_s), u"2026-12-20"_s);
    }

    void aDayWithoutAnswerFailsTheSave()
    {
        server->setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"menus"_s, QJsonArray()}}));
        MenuScreen *screen = openMenu();
        clearRecords();
        screen->setCell(u"2026-12-15"_s, u"lunch"_s, u"אורז"_s);
        // Without a token the holder answers nothing and keeps no error text.
        owner->clearData();
        // Clearing the error text as well leaves the holder with nothing to report, so the message
        // must end in the general sentence.
        owner->_setError(std::nullopt);
        QSignalSpy saved(screen, &MenuScreen::saveEnded);
        screen->saveMenu();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(lastSnack(), u"שגיאה בשמירה: אירעה שגיאה. נסה/י שוב."_s);
        QVERIFY(screen->hasChanges());
        // With the token back, the same edit is saved without being typed again, and only then
        // does the changed mark go.
        owner->setToken(u"tok"_s);
        screen->saveMenu();
        QTRY_COMPARE(saved.count(), 2);
        QVERIFY(!screen->hasChanges());
        // An empty previous week.
        screen->copyFromPreviousWeek();
        // The default reply lists no menus, so the week before is empty and there is nothing to
        // copy.
        QTRY_COMPARE(lastSnack(), u"אין תפריט בשבוע הקודם להעתקה"_s);
    }

    void presetsAndParents()
    {
        server->setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"menus"_s, QJsonArray()}}));
        MenuScreen *screen = openMenu();
        clearRecords();
        screen->showPresetsSheet();
        MenuPresetsSheet *sheet = popup<MenuPresetsSheet>();
        QCOMPARE(sheet->copyButton()->text(), u"העתק תפריט רגיל מומלץ — שבוע 1 לתפריט הנוכחי"_s);
        saveShot(nav.get(), u"menu_presets_500"_s);
        QSignalSpy ended(screen, &MenuScreen::actionEnded);
        sheet->copyButton()->click();
        QTRY_COMPARE(ended.count(), 1);
        // Sunday the 13th to Thursday the 17th get breakfast, lunch and the afternoon snack, and
        // the morning snack stays blank. Friday the 18th is checked apart because it has a lunch
        // but no afternoon snack.
        for (int i = 0; i < 5; ++i) {
            const QString date = QDate(2026, 12, 13).addDays(i).toString(u"yyyy-MM-dd"_s);
            for (const QString &meal : {u"breakfast"_s, u"lunch"_s, u"snack_pm"_s})
                QVERIFY(!screen->cellContent(date, meal).isEmpty());
            QVERIFY(screen->cellContent(date, u"snack_am"_s).isEmpty());
        }
        QVERIFY(!screen->cellContent(u"2026-12-18"_s, u"lunch"_s).isEmpty());
        QVERIFY(screen->cellContent(u"2026-12-18"_s, u"snack_pm"_s).isEmpty());
        QCOMPARE(lastSnack(), u"התפריט המומלץ הועתק — לחץ \"שמור\" לשמירה"_s);
        // A copied preset waits for the user to press save. The clock then moves 5000 ms, well
        // past the autosave delay, to show that nothing is posted.
        QVERIFY(!screen->isAutosavePending());
        clock->advance(5000);
        QTest::qWait(50);
        QVERIFY(requestsTo("POST", u"/owner/menus"_s).isEmpty());

        // Send to the parents: only a delivered broadcast says so.
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"broadcast down"_s}}));
        screen->sendToParents();
        confirm(true);
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        QVERIFY(lastSnack() != u"התפריט נשלח להורים"_s);
        screen->sendToParents();
        confirm(true);
        QTRY_COMPARE(ended.count(), 3);
        QCOMPARE(lastSnack(), u"התפריט נשלח להורים"_s);
        // Both attempts were recorded, so last() picks the one that was delivered.
        const QJsonObject sent = bodyOf(requestsTo("POST", u"/messaging/broadcast"_s).last());
        QCOMPARE(sent.value(u"group"_s).toString(), u"all_parents"_s);
        // The server holds no menus here, so this dish can only come from the preset copied to the
        // screen: the message is made from the cells shown, saved or not.
        QVERIFY(sent.value(u"message"_s).toString().contains(u"גבינה לבנה"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it, as
// the next line does.
NUVELA_TEST_MAIN(TstPlanningScreens)

#include "tst_planning_screens.moc"
