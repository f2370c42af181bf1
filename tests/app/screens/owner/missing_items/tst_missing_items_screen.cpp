// The owner's missing-items screen against the local backend: opened from a
// child's card on the form, the checks before a send, a report with a photo
// that comes first in the reports tab, the whole class, the next child, a
// refused send; the reports' badges, close, resend and delete; the
// templates and the reminders with their questions; and the load without a
// session or with a broken list.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/missing_items/missing_items_screen.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/backend_screen_fixture.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A missing label reads as an empty string, so a comparison fails with a message instead of
// crashing; the card itself must not be null.
QString labelIn(QWidget *card, const QString &name)
{
    auto *label = card->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Finds a card by the id it carries as a dynamic property. Null means that no card has the id,
// which the cases also use to show that a report has left the list.
QWidget *cardWith(const QList<QWidget *> &cards, const char *property, qint64 id)
{
    for (QWidget *card : cards)
        if (card->property(property).toLongLong() == id)
            return card;
    return nullptr;
}

} // namespace

// Runs the screen's four tabs (0 reports, 1 form, 2 reminders, 3 templates) against a backend
// shared by the whole run. A case signs in, opens the screen on a tab, acts through its widgets,
// waits for submitEnded or actionEnded, and then compares the widgets with the requests recorded.
// Most expected counts start from the seed's five open reports and two reminders, so they rely on
// each case starting from that state.
class TstMissingItemsScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    QTemporaryDir m_files;

    // The owner provider gets the token before its two loads, and both finish before this returns,
    // so a screen opened afterwards finds the classes and children there. loadsThatFail() calls it
    // late on purpose.
    void signInOwner()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        scope->owner()->setToken(*auth()->token());
        runTask(scope->owner()->loadClasses());
        runTask(scope->owner()->loadChildren());
    }
    // By default opens the form as from the card of child 3 in class 1; nullopt for both opens it
    // with nobody chosen. Returns once the first load has ended, whether it succeeded or failed.
    MissingItemsScreen *open(int tab = 1, std::optional<qint64> child = 3, std::optional<qint64> cls = 1,
                             QSize size = {500, 900})
    {
        showWindow(nullptr, size);
        auto *screen = new MissingItemsScreen(child, cls, tab);
        nav()->push(screen, RouteSettings(u"MissingItemsScreen"_s));
        // The void lambda is there because the macro returns without a value, which this function
        // cannot do.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), 10000); }();
        return screen;
    }
    // Waits for the end of the attempt, not for success: submitEnded also comes when a check stops
    // the send, so the caller has to look at the snack or the requests.
    void send(MissingItemsScreen *screen)
    {
        QSignalSpy ended(screen, &MissingItemsScreen::submitEnded);
        screen->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    }
    // Needs at least one create to have been sent, since constLast() may not be called on an empty
    // list. A resend posts to the same path, so it is found here as well.
    QJsonObject lastCreate() const
    {
        return requestsTo(u"POST"_s, u"/owner/missing-items"_s).constLast().value(u"body"_s).toObject();
    }
    // Answers the next question with `yes`.
    void answer(bool yes)
    {
        const QString name = yes ? u"MissingItemsConfirmYes"_s : u"MissingItemsConfirmCancel"_s;
        // Looks the button up afresh on each poll, because the dialog may not exist yet, and
        // passes over a button of that name that is in the tree but hidden.
        const auto shownButton = [&]() -> QPushButton * {
            for (QPushButton *button : window->root->findChildren<QPushButton *>(name))
                if (button->isVisible())
                    return button;
            return nullptr;
        };
        QTRY_VERIFY(shownButton());
        shownButton()->click();
    }
    // Null when no chip has the key; the callers click the result directly, so the key must be one
    // of the templates on the form.
    QPushButton *chipFor(MissingItemsScreen *screen, const QString &key)
    {
        for (QPushButton *chip : screen->templateChips())
            if (chip->property("templateKey").toString() == key)
                return chip;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup()
    {
        // The chooser is set through a free function, not on the screen, so without this reset the
        // next case would still pick this case's photo.
        setProfilePhotoChooserForTests({});
        endCase();
    }
    void cleanupTestCase() { backend.reset(); }

    // The checks come one at a time: first the items, then a class for a whole-class report or a
    // child for a single one. Each step mends one thing and meets the next message.
    void theChecksBeforeASend()
    {
        signInOwner();
        MissingItemsScreen *screen = open(1, std::nullopt, std::nullopt);
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"דיווח חוסרים"_s);
        QCOMPARE(screen->tabBar()->tabText(0), u"דיווחים (5)"_s);
        QCOMPARE(screen->tabBar()->tabText(3), u"תבניות"_s);
        send(screen);
        QCOMPARE(lastSnack(), u"יש לבחור לפחות פריט אחד"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::paleFailure);
        chipFor(screen, u"diapers"_s)->click();
        // The second click on the same template neither adds it twice nor takes it off: one item
        // remains.
        chipFor(screen, u"diapers"_s)->click();
        QCOMPARE(screen->draft().items.size(), 1);
        // A whole-class report needs no child, so the child box is switched off and the missing
        // class is what stops the send.
        screen->wholeClassBox()->setChecked(true);
        QVERIFY(!screen->childBox()->isEnabled());
        send(screen);
        QCOMPARE(lastSnack(), u"דיווח לכיתה דורש בחירת כיתה"_s);
        screen->wholeClassBox()->setChecked(false);
        send(screen);
        QCOMPARE(lastSnack(), u"יש לבחור ילד/ה"_s);
        // Three presses, and none of them reached the backend.
        QVERIFY(requestsTo(u"POST"_s, u"/owner/missing-items"_s).isEmpty());
        // With no class chosen the child list holds the children without one.
        QVERIFY(screen->childBox()->findText(u"הדר סויסה"_s) > 0);
        QCOMPARE(screen->childBox()->findText(u"תמר גולן"_s), -1);
    }

    // From Tamar's card: a report with a photo, first in the reports tab.
    void aReportWithAPhoto()
    {
        signInOwner();
        // A real image file, since this case goes as far as uploading it.
        const QString photo = m_files.filePath(u"shoes.png"_s);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(photo));
        setProfilePhotoChooserForTests([photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return photo; });
        MissingItemsScreen *screen = open();
        QCOMPARE(screen->currentTab(), 1);
        QCOMPARE(screen->classBox()->currentData().toLongLong(), 1);
        QCOMPARE(screen->childBox()->currentText(), u"תמר גולן"_s);
        // Spaces around the name are cut and a blank name adds nothing, but the same name twice
        // gives two items, unlike a template chip. Three presses therefore leave two chips.
        screen->customField()->setText(u" נעלי בית "_s);
        screen->customAddButton()->click();
        screen->customField()->setText(u"נעלי בית"_s);
        screen->customAddButton()->click();
        screen->customField()->setText(u"   "_s);
        screen->customAddButton()->click();
        QCOMPARE(screen->selectedChips().size(), 2);
        screen->selectedChips().at(1)->click(); // removes the second
        QCOMPARE(screen->draft().items.size(), 1);
        // Two spaces, to show below that typed notes go out as they are, untrimmed; notes left
        // untouched are not sent at all.
        screen->notesField()->setPlainText(u"  "_s);
        screen->photoButton()->click();
        QTRY_VERIFY(screen->photoPath().has_value());
        QCOMPARE(screen->photoButton()->text(), u"תמונה נבחרה ✓"_s);
        shot(u"missing_items_form_500"_s);

        send(screen);
        QCOMPARE(lastSnack(), u"הדיווח נשלח להורים"_s);
        const QJsonObject body = lastCreate();
        QCOMPARE(body.value(u"child_id"_s).toInteger(), 3);
        // The form has class 1 chosen, yet a report on one child names the child alone.
        QVERIFY(!body.contains(u"class_id"_s));
        QCOMPARE(body.value(u"notes"_s).toString(), u"  "_s);
        // Nobody touched the channels: both are on from the start.
        QCOMPARE(body.value(u"channels"_s).toArray(), (QJsonArray{u"inapp"_s, u"push"_s}));
        // An item typed by hand gets the key "free" and the trimmed name as its label.
        QCOMPARE(body.value(u"items"_s).toArray(),
                 (QJsonArray{QJsonObject{{u"key"_s, u"free"_s}, {u"label"_s, u"נעלי בית"_s}}}));
        // The new report has the largest id (the seed's of today may lie later in the day).
        qint64 id = 0;
        for (const MissingItemReport &report : screen->reports())
            id = std::max(id, report.id);
        // The photo travels in a second request, whose path needs the id from the reply to the
        // create.
        QCOMPARE(requestsTo(u"POST"_s, u"/owner/missing-items/%1/photo"_s.arg(id)).size(), 1);
        QCOMPARE(screen->currentTab(), 0);
        // Five from the seed and the new one; a successful send also moves to the reports tab.
        QCOMPARE(screen->tabBar()->tabText(0), u"דיווחים (6)"_s);
        QWidget *card = nullptr;
        for (QWidget *each : screen->reportCards())
            if (each->property("reportId").toLongLong() == id)
                card = each;
        QVERIFY(card);
        QVERIFY(card->findChild<QWidget *>(u"MissingReportThumb"_s));
        // The form is clear again; the child stays.
        QVERIFY(screen->draft().items.isEmpty() && !screen->photoPath());
        QCOMPARE(screen->draft().childId, std::optional<qint64>(3));
        shot(u"missing_items_reports_500"_s);

        // Her parent sees it.
        const QString parent = backend->signIn(u"0541000003"_s, u"parent"_s).value(u"token"_s).toString();
        const QJsonArray reports =
            backend->send("GET", u"/parent/missing-items"_s, QJsonValue(), parent).json().value(u"reports"_s).toArray();
        bool seen = false;
        for (const QJsonValue &report : reports)
            seen = seen || report[u"id"_s].toInteger() == id;
        QVERIFY(seen);
    }

    // Three sends to different ends: a whole class, a round through the children, and a refusal. A
    // send that succeeds outside a round, or ends one, lands on the reports tab, so the case goes
    // back to the form before going on.
    void aWholeClassTheNextChildAndARefusal()
    {
        signInOwner();
        MissingItemsScreen *screen = open();
        screen->channelChip(u"push"_s)->click(); // off
        // With push off, in-app is the last channel left and can't be turned off, so a report has
        // at least one channel.
        QVERIFY(!screen->channelChip(u"inapp"_s)->isEnabled());
        chipFor(screen, u"hat"_s)->click();
        screen->wholeClassBox()->setChecked(true);
        send(screen);
        QJsonObject body = lastCreate();
        // The screen was opened on child 3, but the whole-class tick decides: class_id goes out
        // and child_id does not.
        QCOMPARE(body.value(u"class_id"_s).toInteger(), 1);
        QVERIFY(!body.contains(u"child_id"_s));
        QVERIFY(!body.contains(u"notes"_s));
        QCOMPARE(body.value(u"channels"_s).toArray(), QJsonArray{u"inapp"_s});
        QCOMPARE(labelIn(screen->reportCards().constFirst(), u"MissingReportTitle"_s), u"כיתה"_s);

        // The next child of the class after each send; the last one ends the round.
        screen->selectTab(1);
        screen->wholeClassBox()->setChecked(false);
        screen->nextChildBox()->setChecked(true);
        const QList<Child> kids = screen->classChildren();
        QVERIFY(kids.size() >= 2);
        // Starts at the last child but one, so that one send moves to the last child and the next
        // finds nobody after. With two children that is index 0, then 1.
        screen->childBox()->setCurrentIndex(screen->childBox()->findData(kids.at(kids.size() - 2).id));
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by
        // the user, so the case emits it to stand for one.
        Q_EMIT screen->childBox()->activated(screen->childBox()->currentIndex());
        chipFor(screen, u"wipes"_s)->click();
        send(screen);
        // During a round the form stays open and the child moves on by itself; the snack gives the
        // name of the next one.
        QCOMPARE(lastSnack(), u"עברנו ל: "_s + kids.constLast().fullName());
        QCOMPARE(screen->currentTab(), 1);
        QCOMPARE(screen->draft().childId, std::optional<qint64>(kids.constLast().id));
        chipFor(screen, u"wipes"_s)->click();
        // No child follows, so this send closes the round and shows the reports instead of the
        // form.
        send(screen);
        QCOMPARE(lastSnack(), u"סיימת את כל הילדים בכיתה"_s);
        QCOMPARE(screen->currentTab(), 0);

        // Refused: the message, and nothing is cleared.
        screen->selectTab(1);
        chipFor(screen, u"hat"_s)->click();
        screen->notesField()->setPlainText(u"מחר"_s);
        // Refuses the next create with a code and a message; the message must reach the owner
        // within the snack.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/missing-items"_s,
                                   .method = u"POST"_s,
                                   .status = 400,
                                   .body = QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"נדחה"_s}}}));
        send(screen);
        QVERIFY2(lastSnack().startsWith(u"שגיאה: "_s) && lastSnack().contains(u"נדחה"_s), qPrintable(lastSnack()));
        // The one item is the hat: the wipes went with the send before, while the refused send
        // keeps its item and its notes for another try.
        QCOMPARE(screen->draft().items.size(), 1);
        QCOMPARE(screen->notesField()->toPlainText(), u"מחר"_s);
    }

    // A reply without `report`: nothing to upload, sent all the same; a reminder saved beside it.
    void aReplyWithoutAReportAndAReminder()
    {
        signInOwner();
        setProfilePhotoChooserForTests(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return m_files.filePath(u"none.png"_s); });
        MissingItemsScreen *screen = open();
        chipFor(screen, u"diapers"_s)->click();
        screen->photoButton()->click();
        QTRY_VERIFY(screen->photoPath().has_value());
        screen->recurringToggle()->click();
        screen->saveAsRecurringBox()->setChecked(true);
        QVERIFY(screen->recurringDayBox()->isVisible());
        // Row 7 goes out as day_of_week 6, so the rows run one ahead of the day numbers. As with
        // the child box, activated() has to be emitted by hand.
        screen->recurringDayBox()->setCurrentIndex(7); // Saturday
        Q_EMIT screen->recurringDayBox()->activated(7);
        QCOMPARE(screen->recurringTimeButton()->text(), u"07:00"_s);
        // The reminder's path starts with the same prefix, but the fault is spent on one request.
        // The create comes first and takes it, and the reminder reaches the backend itself.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/missing-items"_s,
                                   .method = u"POST"_s,
                                   .status = 200,
                                   .body = QJsonObject{{u"success"_s, true}}}));
        send(screen);
        QCOMPARE(lastSnack(), u"הדיווח נשלח להורים"_s);
        const QList<QJsonObject> reminders = requestsTo(u"POST"_s, u"/owner/missing-items/recurring"_s);
        QCOMPARE(reminders.size(), 1);
        const QJsonObject reminder = reminders.constFirst().value(u"body"_s).toObject();
        QCOMPARE(reminder.value(u"day_of_week"_s).toInt(), 6);
        // The button shows hours and minutes; the request adds the seconds.
        QCOMPARE(reminder.value(u"schedule_time"_s).toString(), u"07:00:00"_s);
        QCOMPARE(reminder.value(u"child_id"_s).toInteger(), 3);
        // Two from the seed and the one just saved.
        QCOMPARE(screen->recurring().size(), 3);
        // The box is off after the send; the day stays.
        QVERIFY(!screen->saveAsRecurringBox()->isChecked());
        QCOMPARE(screen->draft().recurringDay, std::optional<int>(6));
        // Goes through all the requests, since with no report id there is no exact upload path to
        // ask for.
        for (const QJsonValue &request : backend->requests())
            QVERIFY(!request[u"path"_s].toString().endsWith(u"/photo"_s));
    }

    // Goes through the card's three actions on different reports. The cards are looked up by id
    // again before each step, because the actions change the list.
    void theReportsTab()
    {
        signInOwner();
        MissingItemsScreen *screen = open(0);
        QWidget *acked = nullptr;
        // The acknowledged one is not open and not listed; the seed's open ones are.
        QCOMPARE(screen->reportCards().size(), 5);
        QWidget *twice = cardWith(screen->reportCards(), "reportId", 53);
        QCOMPARE(labelIn(twice, u"MissingReportReminders"_s), u"🔁 2"_s);
        QCOMPARE(labelIn(twice, u"MissingReportBadge"_s), u"פתוח"_s);
        QCOMPARE(labelIn(cardWith(screen->reportCards(), "reportId", 56), u"MissingReportTitle"_s), u"כיתה"_s);
        // A report with no reminders has no label for them at all, rather than one that reads 0.
        QVERIFY(!cardWith(screen->reportCards(), "reportId", 50)->findChild<QLabel *>(u"MissingReportReminders"_s));
        Q_UNUSED(acked);

        // Close: no question, the count follows.
        QSignalSpy done(screen, &MissingItemsScreen::actionEnded);
        cardWith(screen->reportCards(), "reportId", 52)->findChild<QToolButton *>(u"MissingReportClose"_s)->click();
        QTRY_COMPARE(done.size(), 1);
        // Closing changes the status alone; no other field is sent.
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/missing-items/52"_s).constLast().value(u"body"_s).toObject(),
                 (QJsonObject{{u"status"_s, u"closed"_s}}));
        QCOMPARE(screen->tabBar()->tabText(0), u"דיווחים (4)"_s);
        QVERIFY(!cardWith(screen->reportCards(), "reportId", 52));

        // Resend: the same create, without channels.
        cardWith(screen->reportCards(), "reportId", 51)->findChild<QToolButton *>(u"MissingReportResend"_s)->click();
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(lastSnack(), u"תזכורת נשלחה שוב"_s);
        const QJsonObject again = lastCreate();
        // The missing key is what tells a resend from a create made on the form, where the
        // channels are listed.
        QVERIFY(!again.contains(u"channels"_s));
        QCOMPARE(again.value(u"child_id"_s).toInteger(), 4);
        // Polled, as the badge may follow a little after the action has ended.
        QTRY_COMPARE(labelIn(cardWith(screen->reportCards(), "reportId", 51), u"MissingReportReminders"_s), u"🔁 2"_s);

        // Delete asks first; "ביטול" does nothing.
        cardWith(screen->reportCards(), "reportId", 50)->findChild<QToolButton *>(u"MissingReportDelete"_s)->click();
        answer(false);
        // actionEnded comes for a "no" as well, so the case can wait for it before checking that
        // no DELETE was sent.
        QTRY_COMPARE(done.size(), 3);
        QVERIFY(requestsTo(u"DELETE"_s, u"/owner/missing-items/50"_s).isEmpty());
        cardWith(screen->reportCards(), "reportId", 50)->findChild<QToolButton *>(u"MissingReportDelete"_s)->click();
        answer(true);
        QTRY_COMPARE(done.size(), 4);
        QVERIFY(!cardWith(screen->reportCards(), "reportId", 50));
        // Five at first, four after the close, three now: the resend added no report of its own.
        QCOMPARE(screen->tabBar()->tabText(0), u"דיווחים (3)"_s);
    }

    // The texts of the seed's two reminders, a delete that fails, and then deletes down to the
    // empty state.
    void theReminders()
    {
        signInOwner();
        MissingItemsScreen *screen = open(2);
        QCOMPARE(screen->recurringCards().size(), 2);
        QWidget *first = screen->recurringCards().constFirst();
        // The items are joined with commas, and an amount follows only the item that has one: the
        // wipes show x3, the diapers nothing.
        QCOMPARE(labelIn(first, u"MissingRecurringTitle"_s), u"חיתולים, מגבונים x3"_s);
        QCOMPARE(labelIn(first, u"MissingRecurringSubtitle"_s), u"יום ראשון · 07:30 · הופעל לאחרונה"_s);
        // The second reminder has no fixed day and no last run, so its line stops after the time.
        QCOMPARE(labelIn(screen->recurringCards().at(1), u"MissingRecurringSubtitle"_s), u"כל יום · 07:00"_s);
        shot(u"missing_items_reminders_500"_s);

        // A failed delete keeps the card and says why.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/missing-items/recurring/1"_s,
                                   .method = u"DELETE"_s,
                                   .status = 500,
                                   .body = QJsonObject{{u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה"_s}}}));
        QSignalSpy done(screen, &MissingItemsScreen::actionEnded);
        first->findChild<QToolButton *>(u"MissingRecurringDelete"_s)->click();
        answer(true);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY2(lastSnack().startsWith(u"שגיאה: "_s) && lastSnack().contains(u"תקלה"_s), qPrintable(lastSnack()));
        QCOMPARE(bridge->kinds.constLast(), SnackKind::paleFailure);
        QCOMPARE(screen->recurringCards().size(), 2);

        // Deletes the first card each time and waits for the count, 1 and then 0, before the next
        // turn, so that a card about to go is not clicked again.
        for (int left = 2; left > 0; --left) {
            screen->recurringCards().constFirst()->findChild<QToolButton *>(u"MissingRecurringDelete"_s)->click();
            answer(true);
            QTRY_COMPARE(int(screen->recurringCards().size()), left - 1);
        }
        QVERIFY(screen->recurringEmpty()->isVisible());
    }

    // Adds one template and deletes another, with the blank name and the blank icon in between.
    void theTemplates()
    {
        signInOwner();
        MissingItemsScreen *screen = open(3);
        QVERIFY(screen->ownTemplatesHeader()->isVisible());
        shot(u"missing_items_templates_500"_s);
        // Taken before the press with a blank name: the count must stay the same, so the check
        // does not depend on earlier requests.
        const int before = int(requestsTo(u"POST"_s, u"/owner/missing-items/templates"_s).size());
        screen->templateNameField()->setText(u"   "_s);
        screen->templateAddButton()->click();
        QCOMPARE(int(requestsTo(u"POST"_s, u"/owner/missing-items/templates"_s).size()), before);
        screen->templateNameField()->setText(u" סינר "_s);
        screen->templateIconField()->setText(u"  "_s);
        QSignalSpy done(screen, &MissingItemsScreen::actionEnded);
        screen->templateAddButton()->click();
        QTRY_VERIFY(!done.isEmpty());
        const QJsonObject body =
            requestsTo(u"POST"_s, u"/owner/missing-items/templates"_s).constLast().value(u"body"_s).toObject();
        // The name is trimmed, and a blank icon is left out of the body instead of being sent
        // empty.
        QCOMPARE(body, (QJsonObject{{u"label"_s, u"סינר"_s}}));
        QVERIFY(screen->templateNameField()->text().isEmpty());
        QCOMPARE(screen->templates().constLast().label, u"סינר"_s);

        // Deleting asks, and goes by the own template's id.
        done.clear();
        QList<QToolButton *> deletes;
        // Tiles without a delete button are skipped. The two found are the owner's own templates:
        // one that was there before and the one just added.
        for (QWidget *tile : screen->templateTiles())
            if (auto *button = tile->findChild<QToolButton *>(u"MissingTemplateDelete"_s))
                deletes.append(button);
        QCOMPARE(deletes.size(), 2);
        deletes.constFirst()->click();
        // The dialog opens after the click, so its text is waited for before it is read.
        QTRY_VERIFY(window->root->findChild<QLabel *>(u"MissingItemsConfirmText"_s));
        QCOMPARE(window->root->findChild<QLabel *>(u"MissingItemsConfirmText"_s)->text(), u"למחוק את התבנית?"_s);
        answer(true);
        QTRY_VERIFY(!done.isEmpty());
        QCOMPARE(requestsTo(u"DELETE"_s, u"/owner/missing-items/templates/20"_s).size(), 1);
    }

    // The same screen goes through three loads: without a session, with a broken reply and with a
    // good one. open() is called before signInOwner() here, so the first load finds no session.
    void loadsThatFail()
    {
        // Without a session: "אין חיבור" and a retry.
        MissingItemsScreen *screen = open(0, std::nullopt, std::nullopt);
        QCOMPARE(screen->errorLabel()->text(), u"אין חיבור"_s);
        QVERIFY(screen->retryButton()->isVisible());

        signInOwner();
        // A reply with status 200 whose reminders are a string and not a list. That one bad part
        // fails the load and brings the error and the retry button back.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/missing-items/recurring"_s,
                                   .status = 200,
                                   .body = QJsonObject{{u"success"_s, true}, {u"recurring"_s, u"x"_s}}}));
        screen->retryButton()->click();
        QTRY_VERIFY(!screen->loading());
        QVERIFY(screen->error().has_value());
        QVERIFY(screen->retryButton()->isVisible());
        // The fault was spent on the load before, so this retry gets the real lists, clears the
        // error and shows the seed's five reports.
        screen->retryButton()->click();
        QTRY_VERIFY(!screen->loading());
        QVERIFY(!screen->error());
        QCOMPARE(screen->reportCards().size(), 5);
    }
};

NUVELA_TEST_MAIN(TstMissingItemsScreen)

#include "tst_missing_items_screen.moc"
