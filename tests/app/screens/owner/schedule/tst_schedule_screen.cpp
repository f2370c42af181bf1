// The weekly staff schedule against the local backend with its demo data:
// the grid of the shown week, the shift editor with an availability
// exception that is approved and saved, the week that reads back as saved,
// a week change that clears the cells, the copy and the generator with its
// messages, and the setup gate of a daycare without hours.

#include "providers/app_lock_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/common/calendars/combined_calendar_screen.h"
#include "screens/owner/schedule/schedule_dialogs.h"
#include "screens/owner/schedule/schedule_screen.h"
#include "services/api_service.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/person_avatar.h"
#include "widgets/frame/confirm_dialog.h"

#include "support/backend_screen_fixture.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives one ScheduleScreen at a time over a live backend and checks the widgets, the last snack
// and the requests that reached the server. Each case signs in an owner, hands the session's token
// to the owner provider and pushes the screen on the navigator, in that order. The backend is
// started once for the class, while session and window belong to a single case. open() waits for a
// week that can be saved, so the two gate cases push the screen themselves and wait for the dialog
// instead.
class TstScheduleScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    ScheduleScreen *open(const QString &phone, QSize size = QSize(500, 900))
    {
        // Sign-in comes first because the next line dereferences the token, and the provider needs
        // it before the screen starts its reads.
        signIn(phone, u"owner"_s);
        scope->owner()->setToken(*auth()->token());
        showWindow(nullptr, size);
        auto *screen = new ScheduleScreen(scope->owner(), auth());
        nav()->push(screen, {u"ScheduleScreen"_s});
        // The QTRY macros leave the enclosing function with a bare return, which does not compile
        // in a function that returns a pointer, so the wait sits in a lambda. A timeout therefore
        // ends only the lambda: the failure is recorded, but the screen is still returned and the
        // case goes on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->canSave(), 15000); }();
        return screen;
    }

private Q_SLOTS:
    // Qt Test calls these four slots by name. A failed check in initTestCase() keeps every case
    // from running, one in init() skips just the case about to start.
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // One long case whose steps build on each other: the shift saved on Tuesday is what the second
    // screen reads back, and that screen then changes weeks, copies and generates. Moving a step
    // changes what the later ones find.
    void anApprovedExceptionIsSavedAndReadBack()
    {
        ScheduleScreen *screen = open(u"0501234567"_s, QSize(1400, 900));
        QVERIFY(screen->setup().ok);
        QVERIFY(screen->calendarTab()->flags().isEmbedded);
        QCOMPARE(screen->banners().size(), 6);
        QVERIFY(screen->statusLine()->text().startsWith(u"נטענו: "_s));
        // The cell widgets are waited for on their own, as the end of loading does not promise
        // that the grid is already built.
        QTRY_VERIFY(screen->cellWidget(2, u"sunday"_s));
        shot(u"schedule_grid_1400"_s, 800);

        // Dana (id 2) is "Off" on Tuesday: the editor asks for the manager's approval.
        QWidget *cell = screen->cellWidget(2, u"tuesday"_s);
        QVERIFY(cell);
        screen->editCell(2, u"tuesday"_s);
        ShiftEditorDialog *editor = nullptr;
        // QTRY_VERIFY evaluates its expression again on each pass, so the assignment inside it
        // looks the dialog up anew until there is one. The extra parentheses mark the assignment
        // as intended.
        QTRY_VERIFY((editor = shown<ShiftEditorDialog>(nav())));
        // The place is chosen by its stored data, not its label. findData() gives -1 for an
        // unknown value, which would clear the choice. The same "1" is expected as classId after
        // the week is read back.
        editor->placeBox()->setCurrentIndex(editor->placeBox()->findData(u"1"_s));
        QVERIFY(editor->warningDue());
        QCOMPARE(editor->warning()->text(), u"העובד/ת אינו/ה עובד/ת בשלישי לפי הגדרת הזמינות בכרטיס."_s);
        // The warning alone blocks saving; the approval box ticked next is what lifts the block.
        QVERIFY(!editor->saveButton()->isEnabled());
        editor->approval()->setChecked(true);
        // The spaces around the note are deliberate: the posted row is compared with the bare
        // word, so the note has to be trimmed on its way out.
        editor->note()->setText(u"  החלפה  "_s);
        QCOMPARE(editor->saveButton()->text(), u"שמור עם אישור חריגה"_s);
        shot(u"schedule_editor_1400"_s);
        // click() does nothing on a disabled button, so the editor closing below also shows that
        // the approval enabled it.
        editor->saveButton()->click();
        QTRY_VERIFY(!shown<ShiftEditorDialog>(nav()));
        // Saving in the editor only changes the week held by the screen. It counts as unsaved
        // until the screen's own save button has posted it.
        QVERIFY(screen->hasUnsavedChanges());
        QVERIFY(screen->unsavedTag()->isVisibleTo(screen));
        screen->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"הסידור נשמר בהצלחה!"_s);
        QVERIFY(!screen->hasUnsavedChanges());
        // constLast() needs a non-empty list, so the request is read only after the success
        // message has been seen.
        const QJsonArray sent = requestsTo(u"POST"_s, u"/owner/schedule"_s).constLast()[u"body"][u"schedule"].toArray();
        bool approved = false;
        // The rows may come in any order, so all are scanned. The flag and the note must sit in
        // the same row to count.
        for (const QJsonValue &row : sent)
            approved =
                approved || (row[u"override_availability"].toBool() && row[u"override_note"].toString() == u"החלפה");
        QVERIFY(approved);

        // Leave and come back: the week reads as saved.
        nav()->popUntilFirst();
        // A second screen object on the same provider has to load the week itself, so the check
        // below does not look at the first screen's cells.
        auto *again = new ScheduleScreen(scope->owner(), auth());
        nav()->push(again, {u"ScheduleScreen"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!again->isLoading() && again->canSave(), 15000);
        // A missing staff member or day would yield a default value here, so the comparison fails
        // with an empty class instead of crashing.
        QCOMPARE(again->cells().value(2).value(u"tuesday"_s).classId, u"1"_s);

        // Another week clears the cells until its own read.
        again->changeWeek(1);
        // Checked straight after changeWeek() with no event loop in between: the clearing and the
        // save lock must both happen inside the call. Otherwise the old week's cells could be
        // saved under the new week.
        QVERIFY(again->cells().isEmpty());
        QVERIFY(!again->canSave());
        QTRY_VERIFY_WITH_TIMEOUT(again->canSave(), 15000);
        again->changeWeek(-1);
        QTRY_VERIFY_WITH_TIMEOUT(again->canSave(), 15000);

        // Copy the previous week (empty) and generate.
        again->copyButton()->click();
        // Copying replaces a week, so nothing is posted until the dialog is confirmed.
        QTRY_VERIFY(shown<ConfirmDialog>(nav()));
        shown<ConfirmDialog>(nav())->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            !lastSnack().isEmpty() && requestsTo(u"POST"_s, u"/owner/schedule/copy-from-week"_s).size() == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(again->canSave(), 15000);
        again->tabs()->setCurrentIndex(1);
        // generateButton() can be null, as the case without active staff shows, so the wait tests
        // the pointer before asking for visibility.
        QTRY_VERIFY(again->generateButton() && again->generateButton()->isVisible());
        shot(u"schedule_generator_1400"_s, 800);
        QVERIFY(again->generateButton());
        again->generateButton()->click();
        // Both conditions are needed: before the run starts isGenerating() is false as well, and
        // the warnings appear only with its result.
        QTRY_VERIFY_WITH_TIMEOUT(!again->isGenerating() && !again->generatorWarnings().isEmpty(), 20000);
        // The case opened tab 1 itself, so being back on tab 0 is the screen's own doing after a
        // finished run.
        QCOMPARE(again->tabs()->currentIndex(), 0);
        QTRY_VERIFY(shown<GeneratorMessagesSheet>(nav()));
        shot(u"schedule_messages_1400"_s);
        shown<GeneratorMessagesSheet>(nav())->copyButton()->click();
        // The copied text opens with a heading that counts the warnings, here one.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"אזהרות (1):"_s));
        shown<GeneratorMessagesSheet>(nav())->closeButton()->click();
        QTRY_VERIFY(!shown<GeneratorMessagesSheet>(nav()));
        // A lower bound only: the request must carry the generator's preferences, but their names
        // and exact number are left open.
        QVERIFY(
            requestsTo(u"POST"_s, u"/owner/schedule/generate"_s).constLast()[u"body"][u"preferences"].toObject().size()
            >= 4);
        QVERIFY(sw_cells_nonempty(again));
    }

    // Repeats the grid, editor and generator at the default width of 500, and leaves the editor
    // without saving.
    void aNarrowWindowKeepsTheStaffColumn()
    {
        ScheduleScreen *screen = open(u"0501234567"_s);
        QTRY_VERIFY(screen->cellWidget(2, u"sunday"_s));
        // The day area scrolls sideways; the staff column stays.
        QTRY_VERIFY(screen->cellWidget(2, u"sunday"_s) && screen->cellWidget(2, u"sunday"_s)->isVisibleTo(screen));
        shot(u"schedule_grid_500"_s, 800);
        screen->editCell(2, u"sunday"_s);
        ShiftEditorDialog *editor = nullptr;
        QTRY_VERIFY((editor = shown<ShiftEditorDialog>(nav())));
        editor->placeBox()->setCurrentIndex(editor->placeBox()->findData(u"opening"_s));
        editor->setTimes(u"07:00"_s, u"16:00"_s);
        // The chosen window starts 30 minutes before 07:30 and ends two hours after 14:00. Both
        // ranges are quoted in the text, so a change to the demo availability of this employee
        // breaks the comparison.
        QCOMPARE(editor->warning()->text(),
                 u"חלון השעות (07:00–16:00) חורג מזמינות העובד/ת בראשון (07:30–14:00). דרוש אישור מנהל לחריגה."_s);
        shot(u"schedule_editor_500"_s);
        // finish() closes the editor without its save button, so the place and times entered above
        // must be dropped and the week stay unchanged.
        editor->finish();
        QTRY_VERIFY(!shown<ShiftEditorDialog>(nav()));
        QVERIFY(!screen->hasUnsavedChanges());
        screen->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(screen->generateButton() && screen->generateButton()->isVisible());
        shot(u"schedule_generator_500"_s, 800);
    }

    // Follows one run from idle through busy to its messages, then empties the staff list to see
    // the tab without its form.
    void theGeneratorIsHeldWhileItRunsAndSaysWhatIsMissing()
    {
        ScheduleScreen *screen = open(u"0501234567"_s, QSize(1400, 900));
        screen->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(screen->generateButton() && screen->generateButton()->isVisible());
        auto *note = screen->generatorContent()->findChild<QLabel *>(u"ScheduleEngineNote"_s);
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().startsWith(u"המנוע: מספר ילדים בכיתה ויחס ילדים/מטפלת מהכיתה;"_s));
        QVERIFY(note->text().endsWith(u"עריכה ב־«הגדרות מעון»."_s));

        // A slow generation: the thin bar and the dim layer hold the tab until the week is read again.
        QVERIFY(!screen->generatorBusyLayer()->isVisible());
        // Holding the answer back for 1.5 seconds gives the checks below time to see the busy
        // state, which could otherwise pass between two polls. The 20 second wait that follows
        // leaves room for the delay.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/schedule/generate"_s, .delayMs = 1500}));
        screen->generateButton()->click();
        QTRY_VERIFY(screen->isGenerating());
        QVERIFY(screen->generatorBusyLayer()->isVisible());
        QVERIFY(screen->generatorBusyBar()->isVisible());
        // The content is really disabled, not just covered, so the keyboard cannot reach it during
        // a run either.
        QVERIFY(!screen->generatorContent()->isEnabled());
        shot(u"schedule_generating_1400"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isGenerating(), 20000);
        QVERIFY(!screen->generatorBusyLayer()->isVisibleTo(screen));
        QVERIFY(!screen->generatorBusyBar()->isVisibleTo(screen));

        // The messages bar's close button says what it closes.
        QTRY_VERIFY(shown<GeneratorMessagesSheet>(nav()));
        shown<GeneratorMessagesSheet>(nav())->closeButton()->click();
        QTRY_VERIFY(!shown<GeneratorMessagesSheet>(nav()));
        // The bar on the screen stays after the sheet is closed, and its button is found by object
        // name.
        auto *dismiss = screen->findChild<QToolButton *>(u"GeneratorMessagesDismiss"_s);
        QVERIFY(dismiss);
        QCOMPARE(dismiss->toolTip(), u"סגור הודעות"_s);

        // Without active staff there is nothing to generate for: only the warning.
        runTask(scope->owner()->loadEmployees(u"left"_s, false));
        // The staff list was replaced through the provider and the screen was not reopened, so the
        // tab has to follow the provider's new list.
        screen->tabs()->setCurrentIndex(1);
        QLabel *missing = nullptr;
        QTRY_VERIFY((missing = screen->generatorContent()->findChild<QLabel *>(u"ScheduleGeneratorMissing"_s)));
        QCOMPARE(missing->text(), u"יש להגדיר כיתות ועובדים לפני השימוש במחולל האוטומטי"_s);
        // The form is not built at all in this state: the button is null and there are no cards,
        // rather than both being hidden.
        QVERIFY(!screen->generateButton());
        QVERIFY(screen->generatorContent()->findChildren<ExpansionCard *>().isEmpty());
        shot(u"schedule_generator_missing_1400"_s);
    }

    // The photo is uploaded before the screen is opened, so the screen's first staff read already
    // carries it. That is why the case signs in once itself, and open() then signs in again.
    void theGridShowsPhotosAndTheBusyStates()
    {
        // Dana (id 2) gets a photo; the others keep their initial.
        signIn(u"0501234567"_s, u"owner"_s);
        // The folder is deleted when the case returns. The upload has finished by then, as
        // runTask() hands back its result.
        QTemporaryDir folder;
        const QString picture = QDir(folder.path()).filePath(u"dana.png"_s);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0x43, 0xA0, 0x47));
        QVERIFY(image.save(picture));
        const auto uploaded = runTask(scope->api()->uploadEmployeePhoto(*auth()->token(), 2, picture));
        QVERIFY2(uploaded.ok(), qPrintable(uploaded.message()));
        QVERIFY(!uploaded.value->value(u"profile_photo_url"_s).toString().isEmpty());
        ScheduleScreen *screen = open(u"0501234567"_s);
        // Finds an avatar by its object name and its employeeId property. A missing property reads
        // as 0 and matches neither id used here. It searches afresh on each call, so the waits
        // also work if the rows are rebuilt.
        const auto photoOf = [screen](qint64 id) -> PersonAvatar * {
            for (auto *avatar : screen->findChildren<PersonAvatar *>(u"ScheduleStaffPhoto"_s))
                if (avatar->property("employeeId").toLongLong() == id)
                    return avatar;
            return nullptr;
        };
        // The picture may arrive after the row is built, so this is a wait. Once it holds, the
        // avatar without a photo can be checked at once.
        QTRY_VERIFY(photoOf(2) && photoOf(2)->hasPhoto());
        QVERIFY(photoOf(1) && !photoOf(1)->hasPhoto());
        QCOMPARE(photoOf(1)->initial(), u"ר"_s);
        QCOMPARE(photoOf(2)->size(), QSize(32, 32));

        // The week bar keeps to 240 pixels.
        QVERIFY(screen->weekBarFrame()->height() <= 240);
        // The limit is checked as well as the present height, so the bar cannot outgrow it with
        // longer content.
        QVERIFY(screen->weekBarFrame()->maximumHeight() == 240);

        // A slow read shows the thin bar; a slow copy turns the copy button's icon.
        QVERIFY(!screen->weeklyBusyBar()->isVisible());
        // The delayed answer keeps the copy running long enough for the turning icon and the
        // disabled button to be seen.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/schedule/copy-from-week"_s, .delayMs = 1500}));
        screen->copyButton()->click();
        QTRY_VERIFY(shown<ConfirmDialog>(nav()));
        shown<ConfirmDialog>(nav())->confirmButton()->click();
        QTRY_VERIFY(screen->copyIconSpins());
        QVERIFY(screen->weeklyBusyBar()->isVisible());
        QVERIFY(!screen->copyButton()->isEnabled());
        shot(u"schedule_copying_500"_s);
        // The copied week has to be read again before it can be saved, so the wait covers the icon
        // and canSave() together.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->copyIconSpins() && screen->canSave(), 15000);
        QVERIFY(!screen->weeklyBusyBar()->isVisible());
        QVERIFY(screen->copyButton()->isEnabled());
        shot(u"schedule_photos_500"_s);
    }

    void anEmptyWeekShowsWhatIsMissing()
    {
        ScheduleScreen *screen = open(u"0501234567"_s, QSize(1400, 900));
        // A week ahead that no one planned: every day reads 0 of what it needs, in red.
        screen->changeWeek(3);
        // The staffing figures are waited for too, since an empty grid alone could also mean that
        // the week has not been read yet.
        QTRY_VERIFY_WITH_TIMEOUT(screen->canSave() && !screen->staffing().isEmpty(), 15000);
        QVERIFY(screen->cells().isEmpty());
        QList<QLabel *> figures;
        // The list must not be empty, or the loop below would pass without checking a single
        // figure.
        QTRY_VERIFY(!(figures = screen->findChildren<QLabel *>(u"ScheduleStaffingFigure"_s)).isEmpty());
        for (QLabel *figure : figures) {
            // The colon and space are part of the match: a text with ": 0/3" passes, while ":
            // 10/3" does not.
            QVERIFY2(figure->text().contains(u": 0/"_s), qPrintable(figure->text()));
            QVERIFY2(figure->styleSheet().contains(u"#D32F2F"_s), qPrintable(figure->text()));
        }
        shot(u"schedule_empty_week_1400"_s);
    }

    // Signs in as another owner, whose setup is incomplete, and follows the gate's button to the
    // settings page.
    void theGateListsTheMissingHours()
    {
        signIn(u"0505678901"_s, u"owner"_s);
        scope->owner()->setToken(*auth()->token());
        showWindow();
        auto *screen = new ScheduleScreen(scope->owner(), auth());
        nav()->push(screen, {u"ScheduleScreen"_s});
        ScheduleSetupDialog *gate = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((gate = shown<ScheduleSetupDialog>(nav())), 15000);
        shot(u"schedule_gate_500"_s);
        QPushButton *settings = nullptr;
        // The button is picked by its target property, so its label can then be checked
        // separately.
        for (QPushButton *button : gate->itemButtons())
            if (button->property("target").toString() == u"settings")
                settings = button;
        QVERIFY(settings);
        QCOMPARE(settings->text(), u"הגדרות מעון"_s);
        settings->click();
        QTRY_COMPARE(nav()->currentPage()->objectName(), u"OwnerSettingsScreen"_s);
    }

    // Four gates appear in all: the first comes up by itself, and the generate button at the end
    // of each of the three rounds brings up another.
    void theGateCanAlwaysBeClosed()
    {
        signIn(u"0505678901"_s, u"owner"_s);
        scope->owner()->setToken(*auth()->token());
        showWindow();
        auto *screen = new ScheduleScreen(scope->owner(), auth());
        nav()->push(screen, {u"ScheduleScreen"_s});
        // Escape, a tap outside its box and its "סגור" each leave the week on screen.
        const std::function<void(ScheduleSetupDialog *)> closers[] = {
            [](ScheduleSetupDialog *gate) { QTest::keyClick(gate, Qt::Key_Escape); },
            [](ScheduleSetupDialog *gate) { QTest::mouseClick(gate, Qt::LeftButton, {}, QPoint(4, 4)); },
            [](ScheduleSetupDialog *gate) { gate->closeButton()->click(); },
        };
        // Each round uses one way of closing. The click at (4, 4) is in the dialog widget's own
        // coordinates, so that widget reaches beyond the box it draws.
        for (const auto &close : closers) {
            // A QPointer turns null when its object is deleted, so the wait below proves that the
            // gate is gone and not merely hidden.
            QPointer<ScheduleSetupDialog> gate;
            QTRY_VERIFY_WITH_TIMEOUT((gate = shown<ScheduleSetupDialog>(nav())), 15000);
            close(gate);
            QTRY_VERIFY(!gate);
            QCOMPARE(nav()->currentPage(), screen);
            // The generator asks for the gate again while the setup is missing.
            screen->tabs()->setCurrentIndex(1);
            QTRY_VERIFY(screen->generateButton() && screen->generateButton()->isVisible());
            screen->generateButton()->click();
        }
        // The last round has opened one more gate, which is closed here so that the case does not
        // end with a dialog open.
        QPointer<ScheduleSetupDialog> last;
        QTRY_VERIFY_WITH_TIMEOUT((last = shown<ScheduleSetupDialog>(nav())), 15000);
        QTest::keyClick(last, Qt::Key_Escape);
        QTRY_VERIFY(!last);
    }

private:
    // Looks at the outer map only: a single staff entry is enough, whatever its days hold.
    static bool sw_cells_nonempty(ScheduleScreen *screen) { return !screen->cells().isEmpty(); }
};

// The class with Q_OBJECT is defined in this source file, so moc's output is included below, after
// the definition it needs. Without it the meta-object code would be missing at link time.
NUVELA_TEST_MAIN(TstScheduleScreen)

#include "tst_schedule_screen.moc"
