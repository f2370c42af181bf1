// The owner's vacation-calendar screens against a scripted server: where
// an import from the list goes, the recommended calendar's answers, the
// event form's body and paths, publishing and copying, the picture import
// and its preview, and every write kept from a second tap while it runs.

#include "providers/owner_provider.h"
#include "screens/common/calendars/vacation_calendar_detail_screen.h"
#include "screens/common/calendars/vacation_calendars_screen.h"
#include "screens/common/calendars/vacation_import_sheet.h"
#include "widgets/base/expansion_card.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_file_picker.h"
#include "support/fake_image_picker.h"
#include "support/owner_screen_fixture.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Malformed text, or text whose root is an array, gives an empty object here and not an error,
// because fromJson is called without an error argument. A typo in one of the JSON literals
// therefore shows up later, as a screen without data.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The reply every request gets unless a case says otherwise: one draft
// calendar with two events (one without a readable id), the recommended
// template, three suggestions.
QJsonObject everything()
{
    // The keys for several endpoints sit side by side in one object, so the same reply can serve
    // the list, the template, the detail page and the writes. The value types are mixed, and the
    // cases rely on that: ids come as numbers, as digits in text and as "x", and flags as 1, "1"
    // and "true". Changing a value here changes what several cases expect.
    return parse(R"({"success": true,
        "calendars": [{"id": "17", "title": "לוח א", "status": "draft", "academic_year_label": "תשפ״ו"}],
        "template": {"title": "מומלץ ארצי", "events_count": 11, "sector_label": "פרטי", "audience_label": "כללי"},
        "calendar": {"id": 17, "title": "לוח א", "status": "draft", "academic_year_label": "תשפ״ו"},
        "events": [
            {"id": "40", "title": "חנוכה", "start_date": "2026-12-14", "end_date": "2026-12-21", "public_note": "סגור",
             "affects_hours_delta": -30, "skip_schedule": 1, "affects_opening": "true", "affects_closing": "1"},
            {"id": "x", "title": "בלי מזהה", "start_date": "2026-12-30", "end_date": "2026-12-30"}],
        "suggestions": [
            {"title": "פורים", "start": "2026-03-03", "end": "2026-03-03", "skip_schedule": "1"},
            {"title": "יום הזיכרון", "start_date": "14/05/2026", "skip_schedule": "true"},
            {"title": "שבועות", "start_date": "2026-05-22", "end_date": null, "affects_hours_delta": 45}],
        "id": 33, "added": 2, "created_new": true, "events_added": 11, "calendar_id": 0})");
}

} // namespace

// The server, owner, navigator and bridge come from the privately inherited fixture and are shared
// by all cases. A case may replace the default reply or clear the owner's data, because init()
// sets both again. QObject has to stay the first base, as moc requires.
class TstVacationCalendarScreens : public QObject, OwnerScreenFixture {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        // The cast gives null when the current page has another type. Comparing the result with a
        // known screen therefore also shows that nothing was pushed over it.
        return qobject_cast<T *>(nav->currentPage());
    }
    // The newest page of type T on the stack: a calendar opened for an
    // import soon has the import's sheet above it.
    template <typename T>
    T *opened() const
    {
        // Going down from the highest index makes the first match the newest page. An empty stack
        // starts at -1 and falls through to null.
        for (int i = nav->depth() - 1; i >= 0; --i)
            if (auto *page = qobject_cast<T *>(nav->pageAt(i)))
                return page;
        return nullptr;
    }
    VacationCalendarsScreen *openList()
    {
        auto *screen = new VacationCalendarsScreen(owner.get());
        nav->push(screen, {u"VacationCalendarsScreen"_s});
        // A failing QTRY_VERIFY does a bare return, which would not compile in a function that
        // returns a pointer, so it sits in a lambda. A timeout is recorded as a failure, but only
        // the lambda is left and the helper still returns the screen.
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }
    VacationCalendarDetailScreen *openDetail(bool openImport = false)
    {
        // The 17 matches the calendar in everything() and is the number in the request paths that
        // the detail cases check. With openImport set, the import chooser is expected to appear
        // without a tap.
        auto *screen = new VacationCalendarDetailScreen(owner.get(), 17, openImport);
        nav->push(screen, {u"VacationCalendarDetailScreen"_s});
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }
    void answer(bool yes)
    {
        // The dialog is polled for, since it need not be there as soon as the action's click
        // returns. Callers then wait for their own signal or request, because this helper stops at
        // the click on the answer.
        [&] { QTRY_VERIFY(shown<ConfirmDialog>(nav.get())); }();
        ConfirmDialog *dialog = shown<ConfirmDialog>(nav.get());
        (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    }
    QList<RecordedRequest> sent(const QByteArray &verb, const QString &path) const { return requestsTo(verb, path); }

private Q_SLOTS:
    void initTestCase()
    {
        // One 500 by 900 window serves every case. Its height matters to
        // aSaveKeepsThePageInPlace(), which needs the detail page to overflow by more than 200
        // pixels.
        startOwner();
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        // This runs before each case and each data row, so request counts and snack lists start
        // empty. The token is set again because withoutATokenTheListSaysSo() wipes it.
        clearRecords();
        server->setDefaultReply(CannedReply::json(200, everything()));
        owner->setToken(u"tok"_s);
    }
    // QtTest calls this after a failed case too. Pages left behind would otherwise be found by the
    // next case, since many lookups search the whole navigator.
    void cleanup() { closePages(); }

    void listShowsTheRecommendedCardAndTheCalendars()
    {
        VacationCalendarsScreen *screen = openList();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"לוח חופשות"_s);
        QVERIFY(shown<QWidget>(screen, u"VacationRecommendedCard"_s));
        QCOMPARE(shown<QLabel>(screen, u"VacationRecommendedCount"_s)->text(), u"כ־11 אירועים בלוח"_s);
        // A line that starts with the Latin status still reads right to left.
        QCOMPARE(shown<QLabel>(screen, u"VacationCalendarSubtitle"_s)->text(), u"\u200Fdraft · תשפ״ו"_s);
        // Qt takes the direction from the first strong character. That is the mark U+200F here;
        // without it the "d" of "draft" would make the line read left to right.
        QVERIFY(shown<QLabel>(screen, u"VacationCalendarSubtitle"_s)->text().isRightToLeft());
        saveShot(nav.get(), u"vacation_calendars_list"_s);

        // A template call that fails leaves the list without the card, and says nothing.
        server->enqueue(CannedReply::json(200, everything()));
        // Queued replies are used in order, ahead of the default one. The calendars must be asked
        // for first to get the 200, and the template second to get the 500, so this case depends
        // on the order of the calls in load().
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"x"_s}}));
        // Messages from the first opening are dropped, so the check for an empty list below is
        // about the failed template call alone.
        bridge->clear();
        runTask(screen->load());
        QVERIFY(!screen->recommended());
        QVERIFY(!shown<QWidget>(screen, u"VacationRecommendedCard"_s));
        QCOMPARE(screen->calendars().size(), 1);
        QVERIFY(bridge->snacks.isEmpty());
    }

    void withoutATokenTheListSaysSo()
    {
        // The token has to go before the screen opens, because the request count of zero covers
        // the first load as well as the tap on the draft button.
        owner->clearData();
        VacationCalendarsScreen *screen = openList();
        QCOMPARE(screen->errorText(), std::optional<QString>(u"אין אסימון"_s));
        QCOMPARE(server->count(), 0);
        screen->newDraftButton()->click();
        QCOMPARE(server->count(), 0);
    }

    void oneCalendarOpensWithTheChooserWithoutAQuestion()
    {
        VacationCalendarsScreen *screen = openList();
        screen->smartImportButton()->click();
        QTRY_VERIFY(opened<VacationCalendarDetailScreen>());
        // The list carries this id as the text "17", and the page must end up with the number 17.
        QCOMPARE(opened<VacationCalendarDetailScreen>()->calendarId(), 17);
        QTRY_VERIFY(shown<VacationImportSourceSheet>(nav.get()));
        // With a single calendar the target is clear, so neither the question sheet nor a newly
        // made calendar may appear on the way to the chooser.
        QVERIFY(!shown<QWidget>(nav.get(), u"VacationImportTargetSheet"_s));
        QVERIFY(sent("POST", u"/owner/vacation-calendars"_s).isEmpty());
    }

    void noCalendarMakesOneForTheImport()
    {
        QJsonObject reply = everything();
        // An empty list is the only change to the reply. The import then has no target and has to
        // create a calendar before it can open one.
        reply.insert(u"calendars"_s, QJsonArray());
        server->setDefaultReply(CannedReply::json(200, reply));
        VacationCalendarsScreen *screen = openList();
        screen->importAction()->click();
        QTRY_VERIFY(opened<VacationCalendarDetailScreen>());
        QCOMPARE(bridge->snacks.first(), u"יוצר לוח חדש לייבוא…"_s);
        const QList<RecordedRequest> made = sent("POST", u"/owner/vacation-calendars"_s);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().json.toObject(),
                 (QJsonObject{{u"title"_s, u"לוח חופשות (ייבוא AI)"_s}, {u"status"_s, u"draft"_s}}));
        // 33 is the reply's top-level "id". The nested "calendar" object in the same reply has id
        // 17, so this also shows which of the two is read after a creation.
        QCOMPARE(opened<VacationCalendarDetailScreen>()->calendarId(), 33);
    }

    void aNewIdOfZeroOpensNothing()
    {
        QJsonObject reply = everything();
        reply.insert(u"calendars"_s, QJsonArray());
        // The server still answers 200 with success true, so only the id tells that there is
        // nothing to open. Zero has to count as a failed creation.
        reply.insert(u"id"_s, 0);
        server->setDefaultReply(CannedReply::json(200, reply));
        VacationCalendarsScreen *screen = openList();
        // The spy must exist before the click, or a signal sent early would be missed and the wait
        // below would time out.
        QSignalSpy ended(screen, &VacationCalendarsScreen::actionEnded);
        screen->importAction()->click();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(bridge->snacks.contains(u"שגיאה ביצירת לוח חדש"_s));
        QCOMPARE(top<VacationCalendarsScreen>(), screen);
    }

    void severalCalendarsAskWhere()
    {
        QJsonObject reply = everything();
        // The two entries differ in what can be read: the first has a numeric id and a title, the
        // second an id that is not a number and an empty title. Both are still listed, and only
        // the first can be opened.
        reply.insert(u"calendars"_s,
                     QJsonArray{parse(R"({"id": 5, "title": "א", "status": "draft"})"),
                                parse(R"({"id": "x", "title": "", "status": "published"})")});
        server->setDefaultReply(CannedReply::json(200, reply));
        VacationCalendarsScreen *screen = openList();
        // The card without a readable id does not open.
        QList<QWidget *> cards;
        for (QWidget *card : screen->findChildren<QWidget *>(u"VacationCalendarCard"_s))
            cards.append(card);
        QCOMPARE(cards.size(), 2);
        QTest::mouseClick(cards.at(1), Qt::LeftButton, {}, QPoint(20, 10));
        // Nothing signals that a page did not open, so the event loop gets 50 ms in which a wrong
        // push could happen before the stack is checked.
        QTest::qWait(50);
        QCOMPARE(top<VacationCalendarsScreen>(), screen);

        screen->importAction()->click();
        QTRY_VERIFY(shown<QWidget>(nav.get(), u"VacationImportTargetSheet"_s));
        saveShot(nav.get(), u"vacation_import_target_sheet"_s);
        QList<QPushButton *> rows;
        for (QPushButton *row : nav->findChildren<QPushButton *>(u"VacationImportTargetRow"_s))
            rows.append(row);
        QCOMPARE(rows.size(), 2);
        QStringList texts;
        for (QLabel *label : rows.at(1)->findChildren<QLabel *>())
            texts.append(label->text());
        // The label is built from fallbacks: the empty title gives way to the calendar's number,
        // and the id "x" reads as 0, which makes "#0".
        QVERIFY2(texts.contains(u"לוח #0"_s), qPrintable(texts.join(u" | "_s)));
        rows.first()->click();
        QTRY_VERIFY(opened<VacationCalendarDetailScreen>());
        QCOMPARE(opened<VacationCalendarDetailScreen>()->calendarId(), 5);
    }

    void theRecommendedCalendarReportsWhatTheBackendDid()
    {
        QJsonObject reply = everything();
        reply.insert(u"created_new"_s, u"true"_s); // a text is not the boolean
        server->setDefaultReply(CannedReply::json(200, reply));
        VacationCalendarsScreen *screen = openList();
        QSignalSpy ended(screen, &VacationCalendarsScreen::actionEnded);
        screen->applyButton()->click();
        answer(true);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(sent("POST", u"/owner/vacation-calendar/apply-recommended"_s).first().json.toObject(), QJsonObject());
        // Since "created_new" is the text "true" here, it must not count as a new calendar. The
        // expected message is the one saying that a draft already exists.
        QVERIFY(bridge->snacks.contains(u"כבר קיים לוח טיוטה לפי המומלץ — הועברת אליו (לא נדרסו עריכות)."_s));
        QCOMPARE(top<VacationCalendarsScreen>(), screen); // calendar_id 0 opens nothing

        // Cancelled: nothing is sent.
        server->clearRequests();
        // The log was emptied just above, so the accepted request from the first half cannot hide
        // one sent after the cancel.
        screen->applyButton()->click();
        answer(false);
        QTest::qWait(50);
        QVERIFY(sent("POST", u"/owner/vacation-calendar/apply-recommended"_s).isEmpty());
    }

    // A second tap on "טיוטה חדשה" while the first runs makes no second draft.
    void aNewDraftIsMadeOnce()
    {
        VacationCalendarsScreen *screen = openList();
        QSignalSpy ended(screen, &VacationCalendarsScreen::actionEnded);
        // The 300 ms delay keeps the first creation in flight while the second tap and the direct
        // call are tried. With an instant answer both could run after it had ended, and a second
        // draft would then be legitimate.
        server->enqueue(CannedReply::json(200, everything()).delayed(300));
        screen->newDraftButton()->click();
        QTRY_VERIFY(!screen->newDraftButton()->isEnabled());
        screen->newDraftButton()->click();
        // A click on a disabled button does nothing, so the tap above tests only the button.
        // Calling newDraft() directly tests that the method itself refuses to run twice.
        QMetaObject::invokeMethod(screen, [screen] { screen->newDraft(); });
        QTRY_COMPARE(ended.size(), 1);
        // A second request could still be on its way when the first action ends. The pause lets it
        // arrive and be counted.
        QTest::qWait(50);
        const QList<RecordedRequest> drafts = sent("POST", u"/owner/vacation-calendars"_s);
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts.first().json.toObject(),
                 (QJsonObject{{u"title"_s, u"לוח חופשות"_s}, {u"status"_s, u"draft"_s}}));
        QVERIFY(screen->newDraftButton()->isEnabled());
    }

    void theEventFormSendsItsBodyToTheRightPaths()
    {
        VacationCalendarDetailScreen *screen = openDetail();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"לוח א"_s);
        QCOMPARE(screen->statusLabel()->text(), u"סטטוס: draft"_s);
        // isVisibleTo() asks whether the action would show if the screen did, so the answer
        // depends on the action's own state and not on the window's.
        QVERIFY(screen->publishAction()->isVisibleTo(screen));
        QCOMPARE(screen->calendarTitleField()->text(), u"לוח א"_s);
        saveShot(nav.get(), u"vacation_calendar_detail"_s);

        // An empty form.
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::actionEnded);
        screen->saveEventButton()->click();
        QTRY_COMPARE(ended.size(), 1);
        const QList<RecordedRequest> added = sent("POST", u"/owner/vacation-calendars/17/events"_s);
        QCOMPARE(added.size(), 1);
        // The body is compared byte for byte, so the order of the keys counts too. An empty title
        // is sent as the default one, empty dates stay empty texts, and an empty minutes field
        // leaves "affects_hours_delta" out altogether.
        QCOMPARE(added.first().body,
                 QByteArray(R"({"title":"אירוע","start_date":"","end_date":"","skip_schedule":false,)"
                            R"("affects_opening":false,"affects_closing":false,"public_note":"","source":"manual"})"));
        QVERIFY(bridge->snacks.contains(u"נשמר"_s));

        // Editing the first event fills the form from it and updates it in place.
        const QList<QWidget *> cards = screen->findChildren<QWidget *>(u"VacationEventCard"_s);
        QCOMPARE(cards.size(), 2);
        QTest::mouseClick(cards.first(), Qt::LeftButton, {}, QPoint(30, 10));
        // The id arrives as the text "40" and is held as a number. It decides the next save: with
        // an id the form sends a PUT to that event, without one a POST to the calendar.
        QCOMPARE(screen->editedId(), std::optional<qint64>(40));
        QCOMPARE(screen->formHeading()->text(), u"עריכת אירוע מספר 40"_s);
        QCOMPARE(screen->minutesField()->text(), u"-30"_s);
        QVERIFY(screen->skipSwitch()->isChecked());
        QVERIFY(!screen->openingSwitch()->isChecked()); // the text true is not a flag
        QVERIFY(screen->closingSwitch()->isChecked());
        QCOMPARE(screen->saveEventButton()->text(), u"עדכן אירוע"_s);
        // Blanks count as no end date, and the start date is sent in its place: the event ended on
        // 2026-12-21, but the PUT carries 2026-12-14. The spaces around -30 are likewise ignored.
        screen->endField()->setText(u"  "_s);
        screen->minutesField()->setText(u" -30 "_s);
        screen->saveEventButton()->click();
        QTRY_COMPARE(ended.size(), 2);
        const QList<RecordedRequest> put = sent("PUT", u"/owner/vacation-calendar/events/40"_s);
        QCOMPARE(put.size(), 1);
        QCOMPARE(put.first().json[u"end_date"].toString(), u"2026-12-14"_s);
        QCOMPARE(put.first().json[u"affects_hours_delta"].toInt(), -30);
        QVERIFY(!screen->editedId());

        // The card without an id neither edits nor deletes.
        QTest::mouseClick(screen->findChildren<QWidget *>(u"VacationEventCard"_s).at(1), Qt::LeftButton, {},
                          QPoint(30, 10));
        QVERIFY(!screen->editedId());
        const QList<QToolButton *> bins = screen->findChildren<QToolButton *>(u"VacationEventDelete"_s);
        // This event's id is "x", so no delete path could be built for it. Its card stays visible
        // with the bin disabled.
        QVERIFY(!bins.at(1)->isEnabled());

        // Deleting the edited event empties the form.
        QTest::mouseClick(screen->findChildren<QWidget *>(u"VacationEventCard"_s).first(), Qt::LeftButton, {},
                          QPoint(30, 10));
        QCOMPARE(screen->editedId(), std::optional<qint64>(40));
        screen->findChildren<QToolButton *>(u"VacationEventDelete"_s).first()->click();
        answer(true);
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(sent("DELETE", u"/owner/vacation-calendar/events/40"_s).size(), 1);
        // A form that still held id 40 would send its next save as a PUT to an event that has just
        // been deleted.
        QVERIFY(!screen->editedId());
        QVERIFY(screen->eventTitleField()->text().isEmpty());
    }

    void aFailedSaveKeepsTheForm()
    {
        VacationCalendarDetailScreen *screen = openDetail();
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::actionEnded);
        screen->eventTitleField()->setText(u"טיול"_s);
        screen->startField()->setText(u"15/01/2026"_s);
        // The refusal is queued only after openDetail() has finished, so that the page's own load
        // does not use it up. The slashed date is not stopped on the page; the server refuses it
        // and its message is shown as it came.
        server->enqueue(CannedReply::json(400,
                                          QJsonObject{{u"code"_s, u"rest_invalid_param"_s},
                                                      {u"message"_s, u"תאריך ההתחלה אינו תקין (YYYY-MM-DD)."_s}}));
        screen->saveEventButton()->click();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(bridge->snacks.contains(u"תאריך ההתחלה אינו תקין (YYYY-MM-DD)."_s));
        QCOMPARE(screen->eventTitleField()->text(), u"טיול"_s);
        QCOMPARE(screen->startField()->text(), u"15/01/2026"_s);
    }

    // A save, kept or refused, leaves the page where it was: the form under
    // the pointer, not the top of the page.
    void aSaveKeepsThePageInPlace_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 400;
    }
    void aSaveKeepsThePageInPlace()
    {
        QFETCH(int, status);
        QJsonObject reply = everything();
        QJsonArray events;
        // Eight events make the page taller than the window, so there is something to scroll. The
        // one event with a fixed short list would not guarantee that.
        for (int i = 0; i < 8; ++i)
            events.append(QJsonObject{{u"id"_s, 60 + i},
                                      {u"title"_s, QString(u"חופשה "_s + QString::number(i))},
                                      {u"start_date"_s, u"2026-12-14"_s}});
        reply[u"events"_s] = events;
        server->setDefaultReply(CannedReply::json(200, reply));
        nav->activateWindow();
        // Keyboard focus takes effect only in an active window, and a QScrollArea can scroll to
        // follow the focus. In an inactive window a jump caused by a focus change might not show
        // up.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        VacationCalendarDetailScreen *screen = openDetail();
        auto *scroll = screen->findChild<QScrollArea *>(u"VacationDetailBody"_s);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The range is zero until the layout has run, hence the wait. More than 200 pixels of room
        // make a jump to the top plain to see.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum());
        const int value = bar->value();
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::actionEnded);
        screen->eventTitleField()->setText(u"טיול"_s);
        if (status != 200)
            server->enqueue(CannedReply::json(
                status,
                QJsonObject{{u"code"_s, u"rest_invalid_param"_s}, {u"message"_s, u"תאריך ההתחלה אינו תקין."_s}}));
        // A simulated press and release can move the focus to the button as a real pointer would;
        // click() would skip that part.
        QTest::mouseClick(screen->saveEventButton(), Qt::LeftButton);
        QTRY_COMPARE(ended.size(), 1);
        QTRY_VERIFY(!screen->isLoading());
        // Layout work can still be queued when loading ends. It is handled first, so the
        // comparison sees the final position and not one about to change.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), value);
    }

    // Save, delete, publish and copy each wait for their answer before they take another tap.
    void everyWriteWaitsForItsAnswer()
    {
        VacationCalendarDetailScreen *screen = openDetail();
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::actionEnded);
        server->enqueue(CannedReply::json(200, everything()).delayed(300));
        screen->saveEventButton()->click();
        // There is no waiting here: the button has to be disabled before click() returns,
        // otherwise a quick second tap would get through.
        QVERIFY(!screen->saveEventButton()->isEnabled());
        screen->saveEventButton()->click();
        QMetaObject::invokeMethod(screen, [screen] { screen->saveEvent(); });
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(sent("POST", u"/owner/vacation-calendars/17/events"_s).size(), 1);

        screen->publishAction()->click();
        answer(true);
        QTRY_COMPARE(sent("PUT", u"/owner/vacation-calendars/17"_s).size(), 1);
        QCOMPARE(sent("PUT", u"/owner/vacation-calendars/17"_s).first().json.toObject(),
                 (QJsonObject{{u"status"_s, u"published"_s}}));
        // Publishing has to end before the next reply is queued, or one of its own requests could
        // take the delayed answer meant for the delete.
        QTRY_COMPARE(ended.size(), 2);

        server->enqueue(CannedReply::json(200, everything()).delayed(300));
        screen->findChildren<QToolButton *>(u"VacationEventDelete"_s).first()->click();
        answer(true);
        QTRY_VERIFY(!screen->findChildren<QToolButton *>(u"VacationEventDelete"_s).first()->isEnabled());
        // The first delete is still waiting for its answer. This call must end without a second
        // request, although it bypasses the disabled bin.
        QMetaObject::invokeMethod(screen, [screen] { screen->deleteEvent(40); });
        QTRY_COMPARE(ended.size(), 3);
        QTest::qWait(50);
        QCOMPARE(sent("DELETE", u"/owner/vacation-calendar/events/40"_s).size(), 1);

        // QPointer turns null when the screen is destroyed, which is how the closing is noticed.
        // After that the raw pointer must not be used, so the remaining checks read only the
        // server's log and the bridge.
        QPointer<VacationCalendarDetailScreen> guard(screen);
        server->enqueue(CannedReply::json(200, everything()).delayed(300));
        screen->duplicateAction()->click();
        answer(true);
        QTRY_VERIFY(!screen->duplicateAction()->isEnabled());
        QMetaObject::invokeMethod(screen, [screen] { screen->duplicateYear(); });
        QTRY_VERIFY(!guard); // a copy closes the page
        QCOMPARE(sent("POST", u"/owner/vacation-calendars/17/duplicate"_s).size(), 1);
        QCOMPARE(sent("POST", u"/owner/vacation-calendars/17/duplicate"_s).first().json.toObject(),
                 (QJsonObject{{u"shift_years"_s, 1}, {u"status"_s, u"draft"_s}}));
        QVERIFY(bridge->snacks.contains(u"נוצר עותק"_s));
    }

    void aPublishedCalendarHasNoPublishAction()
    {
        QJsonObject reply = everything();
        // The calendar has no title this time. The bar then shows the short fallback "לוח", while
        // saving an empty title sends the longer "לוח חופשות"; the two defaults are separate.
        reply.insert(u"calendar"_s, parse(R"({"id": 17, "status": "published"})"));
        server->setDefaultReply(CannedReply::json(200, reply));
        VacationCalendarDetailScreen *screen = openDetail();
        QVERIFY(!screen->publishAction()->isVisibleTo(screen));
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"לוח"_s);
        // The details saved with an empty title send the default title.
        screen->calendarTitleField()->clear();
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::actionEnded);
        screen->saveMetaButton()->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(sent("PUT", u"/owner/vacation-calendars/17"_s).first().json[u"title"].toString(), u"לוח חופשות"_s);
    }

    void noSuggestionsSaySo()
    {
        QJsonObject reply = everything();
        // Neither a number nor a text is a suggestion object, so both are dropped and the import
        // must end as if the list were empty.
        reply.insert(u"suggestions"_s, QJsonArray{1, u"x"_s});
        server->setDefaultReply(CannedReply::json(200, reply));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"luach.pdf"_s);
        {
            // The inner block closes the file, and so flushes it, before the import reads it. The
            // content need not be a real document, because the scripted server does not parse it.
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 test");
        }
        FakeFilePicker files;
        files.answer = pdf;
        VacationCalendarDetailScreen *screen = openDetail();
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::importEnded);
        screen->importAction()->click();
        QTRY_VERIFY(shown<VacationImportSourceSheet>(nav.get()));
        saveShot(nav.get(), u"vacation_import_source_sheet"_s);
        shown<QPushButton>(nav.get(), u"VacationImportFromFile"_s)->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(files.asked, (QStringList{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"pdf"_s}));
        const QList<RecordedRequest> uploads = sent("POST", u"/owner/vacation-calendars/17/import-image"_s);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().part(u"file"_s)->fileName, std::optional<QString>(u"luach.pdf"_s));
        // The whole list is compared, so any extra message would fail the case as well.
        QCOMPARE(bridge->snacks, (QStringList{u"מעלה ומנתח…"_s, u"לא חולצו אירועים מהקובץ — נסו קובץ ברור יותר"_s}));
        QVERIFY(screen->importAction()->isEnabled());
    }

    void aGalleryPictureIsScaledAndItsCopyRemoved()
    {
        QTemporaryDir dir;
        const QString wide = dir.filePath(u"wide.png"_s);
        // The picture is wider than the 2400 pixels expected in the upload, so it has to be
        // scaled: 3000 becomes 2400. A narrower one would not show that scaling happens.
        QImage picture(3000, 1500, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(wide));
        FakeImagePicker pictures;
        pictures.answer = PickedImage{wide, false};
        QJsonObject reply = everything();
        // Without suggestions the import ends by itself and importEnded comes. With some, the
        // preview sheet would open and wait for an answer.
        reply.insert(u"suggestions"_s, QJsonArray());
        server->setDefaultReply(CannedReply::json(200, reply));
        VacationCalendarDetailScreen *screen = openDetail();
        QSignalSpy ended(screen, &VacationCalendarDetailScreen::importEnded);
        screen->importAction()->click();
        QTRY_VERIFY(shown<VacationImportSourceSheet>(nav.get()));
        shown<QPushButton>(nav.get(), u"VacationImportFromGallery"_s)->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(pictures.requests.first().source, ImageSource::gallery);
        // The request is copied because sent() returns a temporary list. The part pointer below
        // points into this copy, which has to outlive it.
        const RecordedRequest upload = sent("POST", u"/owner/vacation-calendars/17/import-image"_s).first();
        const RecordedPart *file = upload.part(u"file"_s);
        QVERIFY(file->fileName->endsWith(u".jpg"_s));
        QImage uploaded;
        QVERIFY(uploaded.loadFromData(file->data, "JPEG"));
        QCOMPARE(uploaded.width(), 2400);
        // The uploaded name is also looked for in the temporary folder, where the scaled copy
        // would lie if it had not been removed.
        QVERIFY(!QFile::exists(QDir::temp().filePath(*file->fileName))); // the copy is gone
        QVERIFY(QFile::exists(wide)); // the owner's own picture stays
    }

    void thePreviewSendsOnlyWhatIsValid()
    {
        VacationCalendarDetailScreen *screen = openDetail(true);
        // Opened for an import: the chooser comes by itself, once.
        QTRY_VERIFY(shown<VacationImportSourceSheet>(nav.get()));
        QTemporaryDir dir;
        const QString png = dir.filePath(u"luach.png"_s);
        QImage(10, 10, QImage::Format_RGB32).save(png);
        FakeFilePicker files;
        files.answer = png;
        shown<QPushButton>(nav.get(), u"VacationImportFromFile"_s)->click();
        QTRY_VERIFY(shown<VacationImportPreviewSheet>(nav.get()));
        VacationImportPreviewSheet *sheet = shown<VacationImportPreviewSheet>(nav.get());
        saveShot(nav.get(), u"vacation_import_preview_sheet"_s);
        QCOMPARE(shown<QLabel>(sheet, u"VacationImportHeader"_s)->text(), u"3 הצעות — עריכה, סימון ואישור"_s);
        QCOMPARE(sheet->rows().size(), 3);
        QVERIFY(sheet->rows().at(0).card->isExpanded());
        QVERIFY(!sheet->rows().at(1).card->isExpanded());
        QCOMPARE(sheet->rows().at(0).start->text(), u"2026-03-03"_s); // from `start`
        QCOMPARE(sheet->rows().at(0).end->text(), u"2026-03-03"_s);
        QVERIFY(sheet->rows().at(0).skipSchedule->isChecked());
        QVERIFY(!sheet->rows().at(1).skipSchedule->isChecked()); // the text true
        QCOMPARE(sheet->rows().at(2).minutes->text(), u"45"_s);
        QCOMPARE(sheet->rows().at(0).card->titleLabel()->text(), u"2026-03-03 · פורים"_s);

        // Nothing marked: neither button sends anything.
        sheet->clearButton()->click();
        QCOMPARE(sheet->selection(), (QList<bool>{false, false, false}));
        bridge->clear();
        // Add and replace each refuse with a message of their own, add first. Replace must refuse
        // before it asks for confirmation, since there is nothing to confirm.
        sheet->addButton()->click();
        sheet->replaceButton()->click();
        QCOMPARE(bridge->snacks,
                 (QStringList{u"אין שורות תקינות: סמנו לפחות אחת והזינו תאריך התחלה בפורמט YYYY-MM-DD"_s,
                              u"אין שורות תקינות ליישום — בדקו תאריכים"_s}));
        QVERIFY(sent("POST", u"/owner/vacation-calendars/17/import-apply"_s).isEmpty());

        // Three marked, one with a slashed date: two of three are sent.
        sheet->selectAllButton()->click();
        sheet->replaceButton()->click();
        [&] { QTRY_VERIFY(shown<ConfirmDialog>(nav.get())); }();
        QStringList texts;
        for (QLabel *label : shown<ConfirmDialog>(nav.get())->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join(u'|').contains(u"רק את 2 השורות המסומנות והתקינות (מתוך 3 מסומנות)"_s),
                 qPrintable(texts.join(u'|')));
        // While the apply runs neither button takes a tap.
        server->enqueue(CannedReply::json(200, parse(R"({"success": true})")).delayed(300));
        QPointer<VacationImportPreviewSheet> guard(sheet);
        shown<ConfirmDialog>(nav.get())->confirmButton()->click();
        QTRY_VERIFY(sheet->isApplying());
        QVERIFY(!sheet->addButton()->isEnabled());
        QVERIFY(!sheet->replaceButton()->isEnabled());
        // A direct call for the add variant while the replace is running. It must send nothing:
        // the log below holds one request, and its "replace_all" of 1 shows that it came from the
        // replace.
        QMetaObject::invokeMethod(sheet, [sheet] { sheet->apply(false); });
        QTRY_VERIFY(!guard);
        QTest::qWait(50);
        const QList<RecordedRequest> applied = sent("POST", u"/owner/vacation-calendars/17/import-apply"_s);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().json[u"replace_all"].toInt(), 1);
        const QJsonArray rows = applied.first().json[u"events"].toArray();
        QCOMPARE(rows.size(), 2);
        // Index 1 is the third suggestion, as the second was left out. Its end date was null, so
        // the start date 2026-05-22 is sent for both.
        QCOMPARE(rows.at(1)[u"end_date"].toString(), u"2026-05-22"_s);
        QVERIFY(!rows.at(0).toObject().contains(u"source"_s));
        QVERIFY(applied.first().body.startsWith(R"({"events":[{"title":"פורים","start_date":"2026-03-03",)"));
        // No `added` in the reply: the rows sent are counted.
        QVERIFY(bridge->snacks.contains(u"הלוח עודכן (נוספו 2 אירועים)"_s));
        // The calendar is read again after the apply, and the chooser does not come back.
        QTRY_VERIFY(!screen->isLoading());
        // The page was opened for an import, so a reload could bring the chooser up again. The
        // pause gives it the chance before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!shown<VacationImportSourceSheet>(nav.get()));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
NUVELA_TEST_MAIN(TstVacationCalendarScreens)

#include "tst_vacation_calendar_screens.moc"
