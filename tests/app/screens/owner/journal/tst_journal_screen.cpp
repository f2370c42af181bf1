// The journal screen against the local backend, as the demo owner and as a
// staff member: the work journal's cards, filters, last reply, failure and
// insurance forms; the sheet of a new work record; the child tab's seven
// days, today's counts and its add button; and the page of a new child
// entry with its sub-forms, its save, its failure and the AI description.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/journal/add_journal_entry_screen.h"
#include "screens/owner/journal/add_work_journal_entry.h"
#include "screens/owner/journal/journal_screen.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_image_picker.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Id 3 ties this local value to the backend's data: the child tab requests /journal/child/3 for
// it, and the staff case picks the same child by id. The first name also shows up in the title of
// the new entry page.
Child tamar()
{
    Child child;
    child.id = 3;
    child.firstName = u"תמר"_s;
    child.lastName = u"גולן"_s;
    return child;
}

// Searches the whole subtree under `within`. A label that isn't there gives a null string, so the
// caller's comparison fails with a readable message and no null pointer is dereferenced.
QString labelText(QWidget *within, const QString &name)
{
    auto *label = within->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Acts like a user's pick. QComboBox emits activated() for user interaction but not for
// setCurrentIndex(), so the signal is sent by hand after the index has changed; without it, a slot
// connected to activated() would not run.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

// The backend is started once for the whole run, while startCase() and endCase() wrap the single
// case, which signs in and opens its own screen. The requests recorded by the backend are much of
// the evidence: cases read queries and bodies back through requestsTo(). QObject has to stay the
// first base, as moc requires.
class TstJournalScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    QTemporaryDir m_files;

    // The owner holder is given the session's token by hand. token() is dereferenced, so the
    // sign-in must have succeeded by then.
    void signInOwner()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        scope->owner()->setToken(*auth()->token());
    }
    // Returns once both tabs have finished loading, so callers can read the cards at once. The
    // waits sit in a lambda because the QTRY macros leave with a plain `return;`, which would not
    // compile in a function returning a pointer. A failed wait therefore leaves just the lambda:
    // the failure is recorded and the screen is still returned.
    JournalScreen *open(std::optional<Child> child = std::nullopt, bool embedded = false, QSize size = {500, 900})
    {
        showWindow(nullptr, size);
        auto *screen = new JournalScreen(std::move(child), embedded);
        nav()->push(screen, RouteSettings(u"JournalScreen"_s));
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!screen->workTab()->loading(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!screen->childTab()->loading(), 10000);
        }();
        return screen;
    }
    // Reads the newest GET on the path. With no such request the result is an empty object, so a
    // check that a key is missing needs a companion check on a value that must be there.
    QJsonObject lastQuery(const QString &path) const
    {
        const QList<QJsonObject> all = requestsTo(u"GET"_s, path);
        return all.isEmpty() ? QJsonObject() : all.constLast().value(u"query"_s).toObject();
    }
    // Writes a small real PNG into the temporary directory, which is removed with the test object.
    // A second call overwrites the same path. The lambda serves the same purpose as the one in
    // open().
    QString photoFile()
    {
        const QString path = m_files.filePath(u"photo.png"_s);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        [&] { QVERIFY(image.save(path)); }();
        return path;
    }

private Q_SLOTS:
    // Qt Test runs none of the cases when initTestCase() fails and skips a case when its init()
    // fails, so no case starts without a backend.
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void theWorkJournalAndItsFilters()
    {
        signInOwner();
        JournalScreen *screen = open();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"יומן"_s);
        QCOMPARE(screen->tabBar()->tabText(0), u"📔 יומן עבודה"_s);
        WorkJournalTab *work = screen->workTab();
        QCOMPARE(work->shownState(), u"list"_s);
        const QList<QWidget *> cards = work->entryCards();
        QCOMPARE(cards.size(), 3);
        QVERIFY(cards.at(0)->property("pinned").toBool());
        QVERIFY(cards.at(0)->findChild<QLabel *>(u"WorkJournalPin"_s));
        // Pinned first, then the newest: the call of 11:30, the urgent task of 09:00.
        QWidget *urgent = cards.at(2);
        QVERIFY(urgent->property("urgent").toBool());
        QVERIFY(!cards.at(1)->property("urgent").toBool());
        QCOMPARE(labelText(urgent, u"WorkJournalPriority"_s), u"דחופה"_s);
        QCOMPARE(labelText(urgent, u"WorkJournalStatus"_s), u"בתהליך"_s);
        // "0" as text pins nothing.
        QVERIFY(!cards.at(1)->property("pinned").toBool());

        // The first load sends neither a type nor a staff member.
        QJsonObject query = lastQuery(u"/owner/work-journal"_s);
        // Query values are text, so the month is compared as a number: "3" and "03" would both
        // pass. The comparison also proves that a request was made, which the two missing keys
        // alone would not.
        QCOMPARE(query.value(u"month"_s).toString().toInt(), QDate::currentDate().month());
        QVERIFY(!query.contains(u"entry_type"_s) && !query.contains(u"employee_id"_s));

        // findData() finds the item by its stored value, so the order of the types does not
        // matter. Index 0, chosen afterwards, is the item that filters nothing.
        choose(work->typeBox(), work->typeBox()->findData(u"task"_s));
        // QTRY_VERIFY tests its condition at once and polls only if it fails, so loading() has to
        // be true already when choose() returns; otherwise the wait would end before the reply.
        QTRY_VERIFY(!work->loading());
        QCOMPARE(lastQuery(u"/owner/work-journal"_s).value(u"entry_type"_s).toString(), u"task"_s);
        QCOMPARE(work->entryCards().size(), 1);
        choose(work->typeBox(), 0);
        QTRY_VERIFY(!work->loading());
        QVERIFY(!lastQuery(u"/owner/work-journal"_s).contains(u"entry_type"_s));

        // The year list moves with the year chosen.
        const int year = QDate::currentDate().year();
        // Index 0 holds the year before the chosen one. If the current year is 2030, the pick
        // gives 2029 and the list then starts at 2028. The backend has no entries for the same
        // month a year earlier, hence "empty".
        choose(work->yearBox(), 0);
        QTRY_VERIFY(!work->loading());
        QCOMPARE(work->year(), year - 1);
        QCOMPARE(work->yearBox()->itemText(0), QString::number(year - 2));
        QCOMPARE(work->shownState(), u"empty"_s);
    }

    // Filters changed quickly: only the reply of the last choice is shown.
    void theLastChoiceWins()
    {
        signInOwner();
        JournalScreen *screen = open();
        WorkJournalTab *work = screen->workTab();
        // Set after open(), because the screen's first load is a GET on the same path and would
        // use the fault up. A fault serves one matching request, so the second choice is answered
        // without the delay and overtakes the first.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/work-journal"_s, .method = u"GET"_s, .delayMs = 1500}));
        choose(work->typeBox(), work->typeBox()->findData(u"call"_s)); // slow
        choose(work->typeBox(), work->typeBox()->findData(u"task"_s));
        QTRY_VERIFY(!work->loading());
        QCOMPARE(work->entryCards().size(), 1);
        // The slow request left before this wait began and is held for 1500 ms, so its reply falls
        // within the 1800 ms.
        QTest::qWait(1800); // the slow reply arrives and is dropped
        QCOMPARE(work->typeFilter(), u"task"_s);
        // The filter would read "task" even if the late reply had replaced the list, so the
        // entries themselves are checked as well.
        QCOMPARE(work->entries().constFirst().value(u"entry_type"_s).toString(), u"task"_s);
    }

    void aFailedLoadAndTheInsuranceForms()
    {
        signInOwner();
        // The fault has to be in place before open(), whose first load takes it. A failed load
        // ends loading() too, so open() returns as usual.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/work-journal"_s,
                                   .status = 500,
                                   .body = QJsonObject{{u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה בשרת"_s}}}));
        JournalScreen *screen = open();
        WorkJournalTab *work = screen->workTab();
        QCOMPARE(work->shownState(), u"error"_s);
        QVERIFY2(work->errorLabel()->text().startsWith(u"שגיאה: "_s), qPrintable(work->errorLabel()->text()));
        QVERIFY(work->errorLabel()->text().contains(u"תקלה בשרת"_s));
        // Before the settings are loaded only the two buttons are shown.
        QVERIFY(!work->insuranceBlock()->isVisible());
        // isVisible() also needs every ancestor to be shown, so this relies on the work tab being
        // in front after opening.
        QVERIFY(work->addButton()->isVisible() && work->incidentButton()->isVisible());
        // The insurance block appears through the holder's change alone: nothing on the screen is
        // reloaded between the two visibility checks.
        runTask(scope->owner()->loadSettings(true));
        QTRY_VERIFY(work->insuranceBlock()->isVisible());
        QCOMPARE(work->insuranceButtons().size(), 3);
        // A refresh retries.
        work->loadEntries();
        // The first load used up the fault, so this one gets the real entries.
        QTRY_VERIFY(!work->loading());
        QCOMPARE(work->shownState(), u"list"_s);
    }

    void aNewWorkRecord()
    {
        signInOwner();
        // Loaded before the sheet opens, so that its employee box has names after the "ללא" item
        // at index 0.
        runTask(scope->owner()->loadEmployees());
        JournalScreen *screen = open();
        WorkJournalTab *work = screen->workTab();
        work->addButton()->click();
        AddWorkJournalEntry *sheet = nullptr;
        // The sheet is searched from the window's root and not through the navigator's current
        // page. The search repeats until the sheet exists; the extra parentheses mark the
        // assignment inside the condition as intended.
        QTRY_VERIFY((sheet = window->root->findChild<AddWorkJournalEntry *>()));
        QCOMPARE(sheet->employeeBox()->itemText(0), u"ללא"_s);
        QVERIFY(sheet->employeeBox()->count() > 1);
        const auto [first, last] = std::pair{sheet->date(), sheet->date()};
        Q_UNUSED(last);
        QCOMPARE(sheet->dateLabel()->text(), first.toString(u"dd/MM/yyyy"_s));
        shot(u"journal_work_sheet_500"_s);

        // A blank title is refused.
        sheet->titleField()->setText(u"   "_s);
        // Three spaces count as blank, and the refusal comes before any request is sent.
        sheet->saveButton()->click();
        QVERIFY(sheet->titleError()->isVisible());
        QVERIFY(requestsTo(u"POST"_s, u"/owner/work-journal"_s).isEmpty());

        // Without `success` the sheet stays with its values.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/work-journal"_s,
                                   .method = u"POST"_s,
                                   .status = 200,
                                   .body = QJsonObject{{u"success"_s, false}}}));
        // The spaces around the values show which fields are trimmed: the title is sent without
        // them, while content and tags go out as typed. The title field itself keeps its spaces
        // after the refused save, so trimming touches just the sent copy.
        sheet->titleField()->setText(u"  ישיבת הורים  "_s);
        sheet->contentField()->setPlainText(u" סדר יום "_s);
        sheet->tagsField()->setText(u"הורים, "_s);
        // Created before the click so that the signal cannot be missed. It says that the attempt
        // is over; the snack tells how it ended.
        QSignalSpy failed(sheet, &AddWorkJournalEntry::submitEnded);
        sheet->saveButton()->click();
        QTRY_VERIFY(!failed.isEmpty());
        QCOMPARE(lastSnack(), u"שגיאה בשמירה"_s);
        QVERIFY(window->root->findChild<AddWorkJournalEntry *>());
        QCOMPARE(sheet->titleField()->text(), u"  ישיבת הורים  "_s);

        // Counted before the second save, so that the reload after it can be told from the earlier
        // loads.
        const int loads = int(requestsTo(u"GET"_s, u"/owner/work-journal"_s).size());
        sheet->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"רשומה נוספה בהצלחה"_s);
        const QJsonObject body =
            requestsTo(u"POST"_s, u"/owner/work-journal"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(body.value(u"title"_s).toString(), u"ישיבת הורים"_s);
        QCOMPARE(body.value(u"content"_s).toString(), u" סדר יום "_s);
        QCOMPARE(body.value(u"tags"_s).toString(), u"הורים, "_s);
        // Type and priority were not touched, so these are the sheet's initial values. With "ללא"
        // selected, the employee's key is left out of the body.
        QCOMPARE(body.value(u"entry_type"_s).toString(), u"note"_s);
        QCOMPARE(body.value(u"priority"_s).toString(), u"normal"_s);
        QVERIFY(!body.contains(u"related_employee_id"_s));
        QTRY_VERIFY(!window->root->findChild<AddWorkJournalEntry *>());
        QTRY_VERIFY(requestsTo(u"GET"_s, u"/owner/work-journal"_s).size() > loads);
        QTRY_VERIFY(!work->loading());
        // Three entries from the demo data plus the one just saved; the refused attempt added
        // none.
        QCOMPARE(work->entryCards().size(), 4);
    }

    // Tamar's last seven days: today's illness counts red, yesterday's incident is only listed.
    void aChildsJournal()
    {
        signInOwner();
        runTask(scope->owner()->loadChildren());
        JournalScreen *screen = open(tamar());
        // The chips get a real mouse click below, so their tab has to be in front.
        screen->selectTab(1);
        ChildJournalTab *tab = screen->childTab();
        QCOMPARE(tab->selectedChild()->id, 3);
        // 604800 is 7 × 86400 seconds. Subtracting seconds and subtracting calendar days can give
        // different dates around a clock change, so the unit matters here.
        QCOMPARE(lastQuery(u"/journal/child/3"_s).value(u"from"_s).toString(),
                 QDateTime::currentDateTime().addSecs(-604800).toString(u"yyyy-MM-dd"_s));
        QVERIFY(tab->entryCards().size() >= 6);
        const QList<SummaryChip *> chips = tab->summaryChips();
        QCOMPARE(chips.size(), 4);
        QCOMPARE(chips.at(3)->textLabel()->text(), u"אירועים"_s);
        // Today's illness makes the 1 under incidents. If yesterday's incident were counted too,
        // it would read 2.
        QCOMPARE(chips.at(3)->countLabel()->text(), u"1"_s);
        QVERIFY(chips.at(3)->alert());
        QCOMPARE(chips.at(0)->countLabel()->text(), u"1"_s);
        QVERIFY(!chips.at(0)->alert());
        QVERIFY(!tab->addButton()); // the full page adds through the chips
        shot(u"journal_child_tab_500"_s);

        // The incident chip opens the page set to an incident, severity info.
        QTest::mouseClick(chips.at(3), Qt::LeftButton);
        AddJournalEntryScreen *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<AddJournalEntryScreen *>(nav()->currentPage())));
        QCOMPARE(page->draft().entryType, u"incident"_s);
        QCOMPARE(page->draft().severity, u"info"_s);
        QVERIFY(page->severityBox()->isVisible());
        // The tab's chip opened the draft with "info". Choosing the same type on the page applies
        // the severity that goes with it, "warning", and the box follows the draft.
        page->typeChip(u"incident"_s)->click();
        QCOMPARE(page->draft().severity, u"warning"_s);
        QCOMPARE(page->severityBox()->currentData().toString(), u"warning"_s);
        QCOMPARE(page->appBar()->titleLabel()->text(), u"דיווח חדש: תמר"_s);
    }

    void embeddedAndWithoutAChild()
    {
        signInOwner();
        // Unlike the other cases with an owner's child tab, this one does not load the children
        // first, which is what leads to "no_child".
        JournalScreen *screen = open(std::nullopt, true);
        QVERIFY(!screen->appBar());
        ChildJournalTab *tab = screen->childTab();
        QCOMPARE(tab->shownState(), u"no_child"_s); // the holder has no children yet
        QVERIFY(tab->addButton());
        screen->selectTab(1);
        tab->addButton()->click();
        QCOMPARE(lastSnack(), u"בחר ילד קודם"_s);
        // The kind is checked next to the text: a missing child is reported as a declined action.
        QCOMPARE(bridge->kinds.constLast(), SnackKind::declined);
    }

    // A sleep entry from the page, listed in the tab after the save.
    void aNewSleepEntryAndAFailedOne()
    {
        signInOwner();
        runTask(scope->owner()->loadChildren());
        // Embedded on purpose: in this form the tab has its own add button, which the full page
        // lacks.
        JournalScreen *screen = open(tamar(), true);
        screen->selectTab(1);
        ChildJournalTab *tab = screen->childTab();
        const int before = int(tab->entryCards().size());
        tab->addButton()->click();
        AddJournalEntryScreen *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<AddJournalEntryScreen *>(nav()->currentPage())));
        QCOMPARE(page->draft().entryType, u"general"_s);

        // A general note needs its text.
        page->saveButton()->click();
        QVERIFY(page->descriptionError()->isVisible());
        QVERIFY(requestsTo(u"POST"_s, u"/journal"_s).isEmpty());
        page->descriptionField()->setPlainText(u"נרדמה מהר"_s);
        page->typeChip(u"sleep"_s)->click();
        QVERIFY(page->sleepCard()->isVisible());
        QCOMPARE(page->descriptionLabel()->text(), u"הערות (אופציונלי)"_s);
        QCOMPARE(page->descriptionField()->toPlainText(), u"נרדמה מהר"_s); // the same text
        // Emptied so that the saved content consists of the sleep summary alone.
        page->descriptionField()->clear();
        shot(u"journal_sleep_form_500"_s);

        // Refused: the holder's text, and the values stay.
        QVERIFY(backend->setFault({.pathPrefix = u"/journal"_s,
                                   .method = u"POST"_s,
                                   .status = 400,
                                   .body = QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"נדחה"_s}}}));
        QSignalSpy ended(page, &AddJournalEntryScreen::submitEnded);
        page->saveButton()->click();
        QTRY_VERIFY(!ended.isEmpty());
        QVERIFY2(lastSnack().startsWith(u"שגיאה בשמירה: "_s), qPrintable(lastSnack()));
        QCOMPARE(nav()->currentPage(), page);
        QCOMPARE(page->draft().entryType, u"sleep"_s);

        // The fault is spent, so the same draft is now accepted without being filled in again.
        page->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"דיווח נוסף בהצלחה"_s);
        const QJsonObject body = requestsTo(u"POST"_s, u"/journal"_s).constLast().value(u"body"_s).toObject();
        // Nothing was set on the sleep card, so the text is built from its initial values: 12:30,
        // 14:00 and "טובה".
        QCOMPARE(body.value(u"content"_s).toString(), u"שינה מ-12:30 עד 14:00 — טובה"_s);
        QCOMPARE(body.value(u"entry_type"_s).toString(), u"sleep"_s);
        QCOMPARE(body.value(u"child_id"_s).toInteger(), 3);
        // The page closes first and the tab's list catches up on its own time, so the two are
        // waited for separately.
        QTRY_VERIFY(nav()->currentPage() == screen);
        QTRY_COMPARE(int(tab->entryCards().size()), before + 1);
        QCOMPARE(tab->summaryChips().at(1)->countLabel()->text(), u"1"_s);
    }

    // The illness form, and a photo the AI service could not describe stays attached.
    void anIllnessAndTheAi()
    {
        signInOwner();
        // The insurance card shown for the safety type depends on the daycare's settings, so they
        // are loaded before the page is built.
        runTask(scope->owner()->loadSettings(true));
        FakeImagePicker picker;
        picker.answer = PickedImage{photoFile(), false};
        showWindow(nullptr, QSize(500, 900));
        // The page is pushed without a journal screen under it, so the callback has nothing to do.
        auto *page = new AddJournalEntryScreen(tamar(), [] {});
        nav()->push(page, RouteSettings(u"AddJournalEntryScreen"_s));
        page->typeChip(u"illness"_s)->click();
        QCOMPARE(page->draft().severity, u"urgent"_s);
        QVERIFY(page->illnessCard()->isVisible());
        QVERIFY(page->sendHomeNotice()->isVisible()); // fever
        page->sentHomeSwitch()->setChecked(true);
        QVERIFY(page->sentHomeTimeBox()->isVisible());
        shot(u"journal_illness_form_500"_s);
        page->typeChip(u"safety"_s)->click();
        QVERIFY(page->insuranceCard()->isVisible()); // the demo daycare has the preset on
        QCOMPARE(page->insuranceButtons().size(), 3);

        // The answer is a 200 whose body says `success` false: the status alone does not make a
        // description. The fault serves the first attempt, and the second reaches the backend's
        // own answer.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/journal/ai-describe"_s,
                                   .status = 200,
                                   .body = QJsonObject{{u"success"_s, false}}}));
        QSignalSpy ai(page, &AddJournalEntryScreen::aiEnded);
        page->pickPhotoWithAi();
        QTRY_VERIFY(!ai.isEmpty());
        QCOMPARE(lastSnack(), u"AI לא הצליח לתאר את התמונה"_s);
        QVERIFY(page->photo().has_value());
        QCOMPARE(picker.requests.constLast().limits.quality, std::optional<int>(80));
        QCOMPARE(picker.requests.constLast().source, ImageSource::camera);

        picker.answer = PickedImage{photoFile(), false}; // the fake hands its answer over once
        page->pickPhotoWithAi();
        // The spy still holds the first attempt's signal, so the second is over at a count of 2.
        QTRY_COMPARE(ai.size(), 2);
        // The last snack is passed as the failure message, so a refused description shows its
        // reason in the test log.
        QVERIFY2(page->draft().entryType == u"general"_s, qPrintable(lastSnack()));
        QCOMPARE(page->draft().severity, u"warning"_s); // as the safety chip left it
        QVERIFY(!page->descriptionField()->toPlainText().isEmpty());
        QVERIFY(page->aiCard()->isVisible());
    }

    // A staff member's journal reads the staff home's children with the session.
    void aStaffMembersChildJournal()
    {
        signIn(u"0503456789"_s, u"employee"_s);
        runTask(scope->children()->loadChildren(*auth()->token(), ChildrenCacheOwner::of(*auth()), true));
        // Guards the size comparison below, which would also hold for two empty lists.
        QVERIFY(!scope->children()->children().isEmpty());
        JournalScreen *screen = open();
        screen->selectTab(1);
        ChildJournalTab *tab = screen->childTab();
        QCOMPARE(tab->children().size(), scope->children()->children().size());
        // The screen was opened without a child, so child 3 is chosen by id here and its entries
        // are loaded afterwards.
        tab->selectChild(3);
        QTRY_VERIFY(!tab->loading());
        QCOMPARE(tab->selectedChild()->id, 3);
        QVERIFY(tab->entryCards().size() >= 6);
        // Without the manager flag the work journal is refused, in words
        // and never with the name of the error's kind.
        QCOMPARE(screen->workTab()->shownState(), u"error"_s);
        const QString shown = screen->workTab()->errorLabel()->text();
        QVERIFY2(shown.startsWith(u"שגיאה: "_s) && !shown.contains(u"Exception"_s), qPrintable(shown));
        // The prefix alone would satisfy the check above, so the text must also be longer than the
        // prefix.
        QVERIFY2(shown.size() > u"שגיאה: "_s.size(), qPrintable(shown));
    }
};

// The class is declared in a .cpp file, so moc's output is included after it; without that include
// its meta-object code would be missing when linking.
NUVELA_TEST_MAIN(TstJournalScreen)

#include "tst_journal_screen.moc"
