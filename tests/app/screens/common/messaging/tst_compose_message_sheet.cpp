// The compose sheet against the local backend: what the owner, a staff
// member and a parent are offered, the checks before a send, the request it
// sends, the outcome it tells, the guard, and what it does afterwards as a
// page and embedded. With NUVELA_SCREENSHOT_DIR set it saves pictures.

#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/employee/self_service/employee_messages_screen.h"
#include "screens/owner/children/child_detail_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "services/shell/app_lock_settings.h"
#include "widgets/base/control_policy.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_image_picker.h"
#include "support/test_main.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The role passed to signIn matters with this number: the other messaging test signs in with it as
// a parent, while the cases here pass "owner". The staff number is signed in without a role.
const QString kOwner = u"0501234567"_s;
const QString kStaff = u"0503456789"_s; // דנה אברהם, no manager flag
const QString kParent = u"0541000001"_s; // יעל ביטון

// The widgets named `name` shown within `within`, once the rows drawn
// again have been shown (that is queued).
template <typename T = QWidget>
QList<T *> visible(QWidget *within, const QString &name)
{
    QCoreApplication::processEvents();
    QList<T *> out;
    // isVisibleTo looks only at the parents up to `within`, so a row hidden by a filter or a
    // closed section is dropped, while the state of the window above `within` has no effect.
    for (T *w : within->findChildren<T *>(name))
        if (w->isVisibleTo(within))
            out.append(w);
    return out;
}

// The order is kept, so a caller can compare a whole row of buttons with one list and catch a
// missing, extra or moved one at once.
QStringList texts(const QList<QPushButton *> &buttons)
{
    QStringList out;
    for (QPushButton *button : buttons)
        out.append(button->text());
    return out;
}

} // namespace

// Each case signs in, opens a sheet, drives it through its public methods or real clicks, and then
// reads two things back: the last snack and the broadcast requests the backend recorded. One
// backend serves the whole class, while startCase and endCase frame each case. A scripted reply
// answers a single request; after it the backend answers from its own data again, which several
// cases rely on.
class TstComposeMessageSheet : public QObject, BackendScreenFixture {
    Q_OBJECT

    ComposeMessageSheet *openPage(ComposeMessageSheet *sheet, std::shared_ptr<Outcome<QVariant>> *closed = nullptr)
    {
        // The task of a push ends when the page closes, not when it is shown. It is therefore
        // started and held, and a caller that passes `closed` can later check that a send closed
        // the page and with which value.
        auto pushed = startTask(nav()->push(sheet, RouteSettings(u"/compose-message"_s)));
        if (closed)
            *closed = pushed;
        // QTRY_VERIFY leaves its function with a bare return, which does not compile in one that
        // returns a pointer, hence the void lambda. On a timeout only the lambda is left: the test
        // is marked failed, but the sheet is still returned and the case runs on.
        [&] { QTRY_VERIFY(!sheet->isLoading()); }();
        return sheet;
    }
    QList<QJsonObject> broadcasts() const { return requestsTo(u"POST"_s, u"/messaging/broadcast"_s); }
    // Needs at least one recorded broadcast, since constLast must not be called on an empty list.
    // Wait for the send to end before reading it.
    QJsonObject lastBroadcast() const { return broadcasts().constLast().value(u"body"_s).toObject(); }
    // Replaces the backend's answer to the next request with this method and path prefix. With the
    // default status of 200 it also scripts a successful reply, not just a failure. A failed
    // QVERIFY in here leaves only this helper, not the case that called it.
    void script(const QString &method, const QString &path, const QJsonObject &reply, int status = 200)
    {
        BackendFault fault;
        fault.method = method;
        fault.pathPrefix = path;
        fault.status = status;
        fault.body = reply;
        QVERIFY(backend->setFault(fault));
    }
    // Matches the exact text, count included, so "(7)" in a chip's name is checked along with it.
    // Only shown chips are searched, and null means there is none.
    static QPushButton *chipNamed(ComposeMessageSheet *sheet, const QString &name, const QString &text)
    {
        for (QPushButton *chip : visible<QPushButton>(sheet, name))
            if (chip->text() == text)
                return chip;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The root's policy writes the message from the right edge.
        ControlPolicy::install(qApp);
        // Started after the policy is installed, and kept until cleanupTestCase; the cases only
        // start and end their own session on it.
        QVERIFY(startBackend());
    }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // The refusals come first on the same sheet, so the one broadcast read at the end can only be
    // that of the class chip.
    void ownerRefusalsThenAClassGroup()
    {
        signIn(kOwner, u"owner"_s);
        showWindow();
        std::shared_ptr<Outcome<QVariant>> closed;
        ComposeMessageSheet *sheet = openPage(new ComposeMessageSheet(auth()), &closed);
        QCOMPARE(sheet->appBar()->titleLabel()->text(), u"הודעה חדשה"_s);
        QCOMPARE(texts(visible<QPushButton>(sheet, u"ComposeQuickGroup"_s)),
                 (QStringList{u"כל ההורים"_s, u"כל הצוות"_s, u"כל ההנהלה"_s}));
        QVERIFY(chipNamed(sheet, u"ComposeClassGroup"_s, u"כיתת החצבים (7)"_s));
        QVERIFY(!visible(sheet, u"ComposeManagersSection"_s).isEmpty());
        QVERIFY(visible(sheet, u"ComposePushOnly"_s).isEmpty()); // the owner is a manager
        QVERIFY(sheet->templateButton()->isVisibleTo(sheet));
        // Nobody is chosen yet, so the count is 0, and the line shows that all five channels start
        // switched on.
        QCOMPARE(sheet->summaryLabel()->text(),
                 u"הודעה תישלח עכשיו ל-0 נמען/ים בערוצים: פוש + SMS + WhatsApp + מייל + באפליקציה"_s);
        shot(u"compose_owner"_s);

        // Spaces only, even with someone chosen; then a group that reaches nobody.
        // The message is written from the right edge.
        sheet->messageField()->setPlainText(u"שלום רב"_s);
        // Gives the field time to lay out and paint the new text before its picture is taken.
        QTest::qWait(50);
        {
            // Finds the leftmost dark column of the drawn text. The text is short enough to fit in
            // half the field, so written from the right edge it must start past the middle: in a
            // picture 400 pixels wide, beyond x = 200. Both numbers are pixels of the same image,
            // so the screen's scaling does not matter.
            const QImage drawn = sheet->messageField()->viewport()->grab().toImage();
            int leftmostInk = drawn.width();
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (qGray(drawn.pixel(x, y)) < 128)
                        leftmostInk = std::min(leftmostInk, x);
            QVERIFY2(leftmostInk > drawn.width() / 2, qPrintable(QString::number(leftmostInk)));
        }
        // With a recipient ticked, the refusal that follows can only be about the message, which
        // is nothing but spaces.
        sheet->toggleRecipient(u"parent"_s, 3);
        sheet->messageField()->setPlainText(u"    "_s);
        runTask(sheet->send());
        QCOMPARE(lastSnack(), u"נא לכתוב הודעה"_s);
        sheet->messageField()->setPlainText(u"מחר יום כיף"_s);
        sheet->selectGroup(u"somebody_else"_s);
        // Choosing a group drops the people ticked before it, here parent 3. The message is now
        // valid, so the next send gets as far as the recipient check.
        QVERIFY(sheet->selection().recipients.isEmpty());
        runTask(sheet->send());
        QCOMPARE(lastSnack(), u"נא לבחור לפחות נמען אחד"_s);
        QVERIFY(broadcasts().isEmpty());

        // The class chip: the group and its class, no list of people.
        chipNamed(sheet, u"ComposeClassGroup"_s, u"כיתת החצבים (7)"_s)->click();
        // The count comes from the chosen class group; no person is ticked.
        QCOMPARE(sheet->recipientCount(), 7);
        QVERIFY(sheet->summaryLabel()->text().startsWith(u"הודעה תישלח עכשיו ל-7 נמען/ים"_s));
        sheet->sendButton()->click();
        // As a page, the sheet closes itself after a successful send and hands true to whoever
        // pushed it.
        QTRY_VERIFY(closed->finished);
        QCOMPARE(closed->value->toBool(), true);
        const QJsonObject body = lastBroadcast();
        QCOMPARE(body.value(u"group"_s).toString(), u"class_parents"_s);
        QCOMPARE(body.value(u"class_id"_s).toInt(), 1);
        // A group is sent by its name and class id alone, so the recipients key must be absent and
        // not just empty. The people case below checks the reverse.
        QVERIFY(!body.contains(u"recipients"_s));
        QCOMPARE(lastSnack(), u"ההודעה נשלחה ל-7 נמענים ✓"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::paleSuccess);
        QCOMPARE(bridge->durations.constLast(), std::chrono::milliseconds(3000));
    }

    void peopleScheduleAndImage()
    {
        signIn(kOwner, u"owner"_s);
        showWindow();
        // The second argument makes the sheet embedded, so it stays open after a send even though
        // it is pushed as a page here.
        ComposeMessageSheet *sheet = openPage(new ComposeMessageSheet(auth(), true));
        FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(7, 30)));
        // A tap on a row ticks it; the order of the ticks is the order sent.
        QWidget *dana = nullptr;
        // Rows are found by their key of type and id, which does not change with the name shown.
        for (QWidget *row : visible(sheet, u"ComposePersonRow"_s))
            if (row->property("recipientKey").toString() == u"employee:2"_s)
                dana = row;
        QVERIFY(dana);
        // The click lands in the middle of the row, not on its check box, so it proves that the
        // row itself passes the tick on.
        QTest::mouseClick(dana, Qt::LeftButton, {}, QPoint(dana->width() / 2, dana->height() / 2));
        QVERIFY(dana->findChild<QCheckBox *>()->isChecked());
        sheet->toggleRecipient(u"parent"_s, 3);
        QCOMPARE(sheet->recipientCount(), 2);

        // The send time: 30 seconds ahead is refused, a later one is kept.
        clock.setNow(QDateTime(QDate(2025, 3, 7), QTime(8, 4, 30)));
        auto picking = startTask(sheet->pickScheduledAt());
        QTRY_VERIFY(shownDatePicker(nav()));
        QCOMPARE(shownDatePicker(nav())->selectedDate(), QDate(2025, 3, 7));
        QCOMPARE(shownDatePicker(nav())->minimumDate(), QDate(2025, 3, 7));
        // The last day offered is 90 days after today: 24 days to the end of March, 30 in April,
        // 31 in May and 5 in June.
        QCOMPARE(shownDatePicker(nav())->maximumDate(), QDate(2025, 6, 5));
        // Emitting the calendar's signal stands for a double click or Enter on that day. The time
        // dialog opens only after it.
        Q_EMIT shownDatePicker(nav())->activated(QDate(2025, 3, 7));
        TimePickerDialog *time = nullptr;
        // The dialog appears some time after the date is chosen, so the lookup is inside the
        // condition and is repeated on each try.
        QTRY_VERIFY((time = nav()->findChild<TimePickerDialog *>()) && time->isVisible());
        QCOMPARE(time->time(), QTime(9, 4)); // an hour after now
        time->hourBox()->setValue(8);
        time->minuteBox()->setValue(5);
        time->okButton()->click();
        QTRY_VERIFY(picking->finished);
        // A refused time is not stored, so the sheet still counts as sending now.
        QVERIFY(!sheet->scheduledAt());
        QCOMPARE(lastSnack(), u"הזמן לתזמון חייב להיות לפחות דקה בעתיד"_s);
        // Half past seven again, so the same choice of 8:05 is now 35 minutes ahead and is
        // accepted.
        clock.setNow(QDateTime(QDate(2025, 3, 7), QTime(7, 30)));
        picking = startTask(sheet->pickScheduledAt());
        QTRY_VERIFY(shownDatePicker(nav()));
        Q_EMIT shownDatePicker(nav())->activated(QDate(2025, 3, 7));
        QTRY_VERIFY((time = nav()->findChild<TimePickerDialog *>()) && time->isVisible());
        time->hourBox()->setValue(8);
        time->minuteBox()->setValue(5);
        time->okButton()->click();
        QTRY_VERIFY(picking->finished);
        QCOMPARE(sheet->scheduledAt(), QDateTime(QDate(2025, 3, 7), QTime(8, 5)));
        QCOMPARE(sheet->scheduleButton()->text(), u"מתוזמן ל: 07/03/2025 08:05"_s);
        QVERIFY(sheet->summaryLabel()->text().startsWith(u"הודעה תישלח ב-07/03/2025 08:05 ל-2 נמען/ים"_s));

        // An image with a send time is refused until one of them goes.
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"class.png"_s);
        // A real image file, so that the sheet has something to load for its preview.
        QImage(40, 30, QImage::Format_RGB32).save(picture);
        FakeImagePicker picker;
        picker.answer = PickedImage{picture, false};
        runTask(sheet->pickImage());
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.at(0).source, ImageSource::gallery);
        QCOMPARE(picker.requests.at(0).limits.maxWidth, 1920);
        QCOMPARE(picker.requests.at(0).limits.maxHeight, 1920);
        QCOMPARE(picker.requests.at(0).limits.quality, 82);
        QCOMPARE(sheet->imagePath(), picture);
        sheet->messageField()->setPlainText(u"תמונה מהבוקר"_s);
        shot(u"compose_schedule_image"_s);
        // A message and two recipients are in place, so only the image together with the send time
        // can cause this refusal.
        runTask(sheet->send());
        QCOMPARE(lastSnack(), u"לא ניתן לצרף תמונה להודעה מתוזמנת — שלח/י עכשיו, או הסר/י את התמונה"_s);
        QVERIFY(broadcasts().isEmpty());
        // A failed pick must leave the earlier image as it was, which the path check below
        // confirms.
        picker.failure = u"no gallery"_s;
        runTask(sheet->pickImage());
        QCOMPARE(lastSnack(), u"בחירת התמונה נכשלה"_s);
        QCOMPARE(sheet->imagePath(), picture);

        // Without the image the scheduled send goes with its time.
        visible<QToolButton>(sheet, u"ComposeImageRemove"_s).constFirst()->click();
        QVERIFY(!sheet->imagePath());
        runTask(sheet->send());
        QTRY_COMPARE(broadcasts().size(), 1);
        const QJsonObject body = lastBroadcast();
        // The employee was ticked before the parent, and the array comparison depends on that
        // order.
        QCOMPARE(body.value(u"recipients"_s).toArray(),
                 (QJsonArray{QJsonObject{{u"type"_s, u"employee"_s}, {u"id"_s, 2}},
                             QJsonObject{{u"type"_s, u"parent"_s}, {u"id"_s, 3}}}));
        // The backend gets year first and with seconds, unlike the day-first text on the button.
        QCOMPARE(body.value(u"scheduled_at"_s).toString(), u"2025-03-07 08:05:00"_s);
        QVERIFY(!body.contains(u"group"_s));
    }

    void outcomesGuardAndFailures()
    {
        signIn(kOwner, u"owner"_s);
        showWindow();
        int sent = 0;
        ComposeMessageSheet *sheet = openPage(new ComposeMessageSheet(auth(), true, [&sent] { ++sent; }));
        // One channel is switched off so that the selection differs from the default. Otherwise
        // "kept after a send" could not be told from "reset to the default".
        sheet->toggleChannel(u"sms"_s);
        const QStringList channels = sheet->selection().channels;
        // A successful send empties an embedded sheet, so the form has to be filled again before
        // each further attempt.
        const auto fill = [sheet] {
            sheet->subjectField()->setText(u"נושא"_s);
            sheet->messageField()->setPlainText(u"הודעה"_s);
            sheet->selectGroup(u"all_parents"_s);
        };

        // A refused send: the failure's text, and everything stays.
        fill();
        script(u"POST"_s, u"/messaging/broadcast"_s,
               QJsonObject{{u"code"_s, u"rest_forbidden"_s},
                           {u"message"_s, u"אין הרשאה"_s},
                           {u"data"_s, QJsonObject{{u"status"_s, 403}}}},
               403);
        runTask(sheet->send());
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QCOMPARE(sheet->messageField()->toPlainText(), u"הודעה"_s);
        QCOMPARE(sheet->selection().group, u"all_parents"_s);
        QVERIFY(!sheet->isSending());
        // The callback belongs to successful sends only; a refused one must not run it.
        QCOMPARE(sent, 0);

        // Delivered 0; then a scheduled reply without its own text.
        script(u"POST"_s, u"/messaging/broadcast"_s, QJsonObject{{u"delivered"_s, 0}, {u"total_recipients"_s, 9}});
        runTask(sheet->send());
        QTRY_COMPARE(lastSnack(), u"ההודעה נשלחה ✓"_s);
        // Embedded: emptied, the channels kept, the callback run.
        QCOMPARE(sent, 1);
        QVERIFY(sheet->messageField()->toPlainText().isEmpty() && sheet->subjectField()->text().isEmpty());
        QVERIFY(!sheet->selection().group && sheet->selection().recipients.isEmpty());
        QCOMPARE(sheet->selection().channels, channels);
        // The form is drawn again after being emptied, so the image button is waited for before
        // the sheet is used further.
        QTRY_VERIFY(sheet->imageButton() && sheet->imageButton()->isVisibleTo(sheet));
        fill();
        // No time was chosen on this sheet, so it is the reply's own flag that selects the
        // "scheduled" text.
        script(u"POST"_s, u"/messaging/broadcast"_s, QJsonObject{{u"scheduled"_s, true}});
        runTask(sheet->send());
        QTRY_COMPARE(lastSnack(), u"ההודעה תוזמנה לשליחה"_s);
        QCOMPARE(sent, 2);

        // A PIN lock that guards sensitive actions: cancelling it sends nothing and says nothing.
        AppLockProvider *lock = scope->appLock();
        QVERIFY(runTask(lock->setPin(u"123456"_s)).ok());
        QVERIFY(runTask(lock->updateSettings(lock->settings().copyWith(AppLockMethod::pin))).ok());
        fill();
        // Earlier sends in this case have left requests and snacks behind, so a cancelled send is
        // judged by unchanged counts and not by empty lists.
        const int before = int(broadcasts().size());
        const int snacks = int(bridge->snacks.size());
        // Started and not awaited, because the send stays open until the dialog is answered, and
        // the lines below have to do that first.
        auto guarded = startTask(sheet->send());
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = nav()->currentPage())->objectName() == u"PinReAuthDialog"_s);
        // 12 is the sheet's own count for all_parents; the 9 in the scripted reply above plays no
        // part in it.
        QCOMPARE(dialog->findChild<QLabel *>(u"PinReAuthReason"_s)->text(), u"שליחת הודעה ל-12 נמענים"_s);
        dialog->findChild<QPushButton *>(u"PinReAuthCancel"_s)->click();
        QTRY_VERIFY(guarded->finished);
        QCOMPARE(broadcasts().size(), before);
        QCOMPARE(bridge->snacks.size(), snacks);
        QCOMPARE(sheet->messageField()->toPlainText(), u"הודעה"_s);
    }

    void optionsShapeTheSheet()
    {
        signIn(kOwner, u"owner"_s);
        showWindow();
        // No permissions: search, channels and writing only; the note for a non-manager.
        script(u"GET"_s, u"/messaging/compose-options"_s,
               QJsonObject{{u"allowed_channels"_s, QJsonArray{u"push"_s, u"sms"_s}}});
        ComposeMessageSheet *sheet = openPage(new ComposeMessageSheet(auth()));
        QVERIFY(visible(sheet, u"ComposeQuickGroup"_s).isEmpty());
        QVERIFY(visible(sheet, u"ComposePersonRow"_s).isEmpty());
        QVERIFY(sheet->searchField()->isVisibleTo(sheet));
        QCOMPARE(visible<QLabel>(sheet, u"ComposePushOnly"_s).size(), 1);
        for (QPushButton *chip : visible<QPushButton>(sheet, u"ComposeChannel"_s))
            chip->click();
        // Both offered channels have been clicked off, yet "inapp" remains, so the selection is
        // never left without a channel here. The chips are looked up again below to see that none
        // shows as checked.
        QCOMPARE(sheet->selection().channels, QStringList{u"inapp"_s});
        for (QPushButton *chip : visible<QPushButton>(sheet, u"ComposeChannel"_s))
            QVERIFY(!chip->isChecked());
        QVERIFY(sheet->summaryLabel()->text().endsWith(u"בערוצים: באפליקציה"_s));
        sheet->messageField()->setPlainText(u"שלום"_s);
        runTask(sheet->send());
        QCOMPARE(lastSnack(), u"נא לבחור לפחות נמען אחד"_s);
        nav()->pop();

        // A failed options call: the error page and no send button.
        script(u"GET"_s, u"/messaging/compose-options"_s,
               QJsonObject{{u"code"_s, u"rest_forbidden"_s},
                           {u"message"_s, u"אין לך הרשאה לשלוח הודעות."_s},
                           {u"data"_s, QJsonObject{{u"status"_s, 403}}}},
               403);
        // The refused options call leaves an error text on the sheet instead of a form. openPage
        // still returns, since loading has ended either way.
        sheet = openPage(new ComposeMessageSheet(auth()));
        QVERIFY(sheet->loadError());
        QCOMPARE(sheet->errorLabel()->text(), u"שגיאה: "_s + *sheet->loadError());
        QVERIFY(!sheet->sendButton()->isVisible());
        nav()->pop();

        // Templates: into an empty message, at the caret, after the text.
        sheet = openPage(new ComposeMessageSheet(auth()));
        QMenu *menu = sheet->templateButton()->menu();
        QVERIFY(menu && menu->actions().size() == 3);
        menu->actions().at(0)->trigger();
        QCOMPARE(sheet->messageField()->toPlainText(), sheet->templates().at(0).body);
        sheet->messageField()->setPlainText(u"אבגד"_s);
        sheet->messageField()->setFocus();
        // textCursor returns a copy, so moving it has no effect on the field until it is set back.
        // Position 2 lies between the second and third letters, which is where the X must appear.
        QTextCursor cursor = sheet->messageField()->textCursor();
        cursor.setPosition(2);
        sheet->messageField()->setTextCursor(cursor);
        sheet->insertTemplate(u"X"_s);
        QCOMPARE(sheet->messageField()->toPlainText(), u"אבXגד"_s);
    }

    void fromAChildsCardTheParentsOpenFiltered()
    {
        signIn(kOwner, u"owner"_s);
        showWindow();
        // The card's menu entry pushes the sheet as a page named for the child.
        scope->owner()->setToken(*auth()->token());
        auto *card = new ChildDetailScreen(3, scope->owner(), auth());
        nav()->push(card, RouteSettings(u"ChildDetailScreen"_s));
        QTRY_VERIFY(!card->isLoading() && card->child());
        runTask(card->handleMenu(u"message_parents"_s));
        ComposeMessageSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<ComposeMessageSheet *>(nav()->currentPage())));
        QVERIFY(!sheet->isEmbedded());
        QCOMPARE(sheet->appBar()->titleLabel()->text(), u"שלח הודעה להורי תמר גולן"_s);
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(sheet->searchField()->text(), u"תמר גולן"_s);
        ExpandableSection *parents = sheet->parentsSection();
        // The search text filled in from the child's name narrows the section to one parent. It
        // must also be open already, or the match would stay hidden.
        QVERIFY(parents && parents->isExpanded());
        QCOMPARE(parents->title(), u"הורים בודדים (1)"_s);
        QCOMPARE(visible(parents, u"ComposePersonRow"_s).size(), 1);
        // The child's id is 3 as well, so it is the prefix of the key that shows the row stands
        // for a parent.
        QCOMPARE(visible(parents, u"ComposePersonRow"_s).at(0)->property("recipientKey").toString(), u"parent:3"_s);
        QVERIFY(visible(sheet, u"ComposeManagersSection"_s).isEmpty());
        shot(u"compose_child_parents"_s);
        sheet->searchField()->setText(u"אין כזה"_s);
        // The section is asked for again after the search text changes, not taken from the pointer
        // held since before. With no match it shows a single note in place of the rows.
        QCOMPARE(visible<QLabel>(sheet->parentsSection(), u"ComposeNoParents"_s).size(), 1);
    }

    void staffAndParentTabsCompose()
    {
        signIn(kStaff);
        showWindow();
        auto *staffScreen = new EmployeeMessagesScreen(auth());
        nav()->push(staffScreen, RouteSettings(u"/employee-messages"_s));
        ComposeMessageSheet *staffSheet = staffScreen->composeTab();
        QTRY_VERIFY(!staffSheet->isLoading());
        QCOMPARE(visible<QLabel>(staffSheet, u"ComposePushOnly"_s).size(), 1);
        QVERIFY(chipNamed(staffSheet, u"ComposeClassGroup"_s, u"כיתת החצבים (7)"_s));
        // An embedded tab must not offer a way back of its own; having no button and having a
        // hidden one both count.
        QVERIFY(!staffSheet->appBar()->backButton() || !staffSheet->appBar()->backButton()->isVisible());
        shot(u"compose_staff_tab"_s);
        // The second half needs another user, so the session is closed and a new one begun by
        // hand. Don't use the staff pointers after this. The usual cleanup ends the second
        // session.
        endCase();
        QVERIFY(startCase());

        signIn(kParent, u"parent"_s);
        showWindow();
        auto *parentScreen = new ParentMessagesScreen(auth());
        nav()->push(parentScreen, RouteSettings(u"/parent-messages"_s));
        ComposeMessageSheet *sheet = parentScreen->content()->compose();
        QCOMPARE(parentScreen->content()->tabs()->currentWidget(), sheet);
        QTRY_VERIFY(!sheet->isLoading());
        QVERIFY(visible(sheet, u"ComposeQuickGroup"_s).isEmpty());
        QCOMPARE(visible(sheet, u"ComposePersonRow"_s).size(), 2); // the two managers
        // A parent addresses people by the type "manager", where the owner's sheet uses "employee"
        // and "parent".
        sheet->toggleRecipient(u"manager"_s, 1);
        sheet->messageField()->setPlainText(u"נועה תיאסף היום ב-15:00"_s);
        shot(u"compose_parent_tab"_s);
        runTask(sheet->send());
        QTRY_COMPARE(lastSnack(), u"ההודעה נשלחה ל-1 נמענים ✓"_s);
        // The tab is embedded, so the send empties the form and leaves the sheet in place.
        QVERIFY(sheet->messageField()->toPlainText().isEmpty());
    }
};

// The .moc include has to stay below the class, because a Q_OBJECT class declared in a .cpp file
// needs its meta-object code in the same file.
NUVELA_TEST_MAIN(TstComposeMessageSheet)
#include "tst_compose_message_sheet.moc"
