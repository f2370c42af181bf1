// The daycare's invitations, the leave requests and the owner's view of a
// staff member's journal against a scripted server: what each shows of a
// reply, what each sends, and what it refuses to send.

#include "providers/owner_provider.h"
#include "screens/owner/staff/invitations_screen.h"
#include "screens/owner/staff/leave_requests_screen.h"
#include "screens/owner/staff/owner_employee_journal_tab.h"
#include "services/api/api_core.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"

#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Collects the named widgets below root in the order findChildren() gives, which the text and id
// lists in the tests rely on. findChildren() also returns hidden widgets, so those hidden
// themselves or through a parent are left out. isVisibleTo() asks this relative to the window, so
// the answer does not depend on the window itself being on screen.
template <typename T>
QList<T *> shownAll(QWidget *root, const QString &name)
{
    QList<T *> out;
    for (T *widget : root->findChildren<T *>(name))
        if (widget->isVisibleTo(root->window()))
            out << widget;
    return out;
}

// Returns the first shown card whose property equals the id, or null when there is none. A missing
// or non-numeric property reads as 0, so a search for id 0 would match such a card as well.
QWidget *cardWith(QWidget *root, const QString &name, const char *property, qint64 id)
{
    for (QWidget *card : shownAll<QWidget>(root, name))
        if (card->property(property).toLongLong() == id)
            return card;
    return nullptr;
}

// Builds the child through the same fromJson() the app uses, so the field names in the literals
// must be those of the server's replies.
Child childOf(const char *json)
{
    return Child::fromJson(jsonObject(json));
}

} // namespace

// One scripted server, one owner holder and one navigator serve all the tests here; init() empties
// the records and cleanup() closes the pages in between. The server's default reply answers
// whatever is asked, so a test puts everything its screen loads into one object and replaces it
// when the next action should fare differently. Most checks follow one path: reply, shown texts,
// click, then the recorded request and the snack.
class TstStaffOfficeScreens : public QObject, OwnerScreenFixture {
    Q_OBJECT

    template <typename Dialog>
    Dialog *openedDialog() const
    {
        // A dialog may be the navigator's current page or a widget somewhere below it, so both
        // places are tried. The result is null while neither holds one, which lets QTRY_VERIFY
        // poll it.
        return qobject_cast<Dialog *>(nav->currentPage()) ? qobject_cast<Dialog *>(nav->currentPage())
                                                          : nav->findChild<Dialog *>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        // The theme is applied before the navigator and its pages are built, so they are created
        // with it in place.
        AppTheme::apply(qApp, 1.0);
        QVERIFY(showNavigator(QSize(520, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    // Several checks compare the whole list of snacks, not just its last entry, so nothing
    // recorded by an earlier test may remain.
    void init() { clearRecords(); }
    void cleanup() { closePages(); }

    // ---- invitations ----

    void parentSuggestionsAndResolutions()
    {
        // The three children cover the rules for a suggestion. Names are trimmed, so " משה " and
        // "משה" with the same phone are one person, listed with the first child. The father and
        // mother of the first child share 0501 and still count as two. The third child's
        // parent_name and parent_phone stand in for the father's fields, and the mother's empty
        // phone keeps her out. The child without a class gets no "•" part.
        const QList<Child> children{
            childOf(R"({"id": 1, "first_name": "נועה", "last_name": "כהן", "class_name": "חצבים",
                        "father_name": " משה ", "father_phone": "0501", "mother_name": "שרה", "mother_phone": "0501"})"),
            childOf(R"({"id": 2, "first_name": "איתי", "last_name": "כהן",
                        "father_name": "משה", "father_phone": "0501"})"),
            childOf(R"({"id": 3, "first_name": "דן", "last_name": "לוי", "parent_name": "אבי", "parent_phone": "0502",
                        "mother_name": "רות", "mother_phone": ""})")};
        const QList<invitations_ui::ParentSuggestion> out = invitations_ui::parentSuggestions(children);
        QStringList lines;
        for (const auto &s : out)
            lines << s.line();
        // One for the father of two (with the first child), two for one phone of a father and a mother, by name.
        QCOMPARE(lines,
                 (QStringList{u"אבי (אבא של דן לוי) — 0502"_s, u"משה (אבא של נועה כהן • חצבים) — 0501"_s,
                              u"שרה (אמא של נועה כהן • חצבים) — 0501"_s}));

        // The dialog's choice is not what the server receives. Only "approve_transfer" depends on
        // the kind of invitation; "keep_current" and "cancel" both become "mistake".
        QCOMPARE(invitations_ui::inviterResolution(u"approve_transfer"_s, u"child"_s), u"child_transfer"_s);
        QCOMPARE(invitations_ui::inviterResolution(u"approve_transfer"_s, u"employee"_s), u"employee_leaving"_s);
        QCOMPARE(invitations_ui::inviterResolution(u"keep_current"_s, u"child"_s), u"mistake"_s);
        QCOMPARE(invitations_ui::inviterResolution(u"cancel"_s, u"parent"_s), u"mistake"_s);
    }

    void sendDialogKeepsItsQuestions()
    {
        // No usable parent: manual mode and no selector.
        SendInvitationDialog manual({});
        manual.resize(500, 700);
        manual.show();
        QCOMPARE(manual.mode(), u"manual"_s);
        QVERIFY(!manual.modeBox()->isVisibleTo(&manual));
        QVERIFY(manual.nameInput()->isVisibleTo(&manual));
        // A name of spaces counts as empty, so the phone alone is not enough and the dialog stays
        // open.
        manual.nameInput()->setText(u"  "_s);
        manual.phoneInput()->setText(u"0501"_s);
        manual.sendButton()->click();
        QCOMPARE(bridge->snacks, QStringList{u"יש למלא שם וטלפון"_s});
        QVERIFY(manual.isVisible());

        // With suggestions: nothing picked is refused; switching back empties name and phone, not the e-mail.
        SendInvitationDialog pick({{u"משה"_s, u"0501"_s, u"אבא"_s, u"נועה כהן"_s, QString()}});
        // The suggestion holds name, phone, role, child and class, in that order; the class is
        // left empty.
        pick.resize(500, 700);
        pick.show();
        QVERIFY(pick.isPicking());
        QVERIFY(pick.modeBox()->isVisibleTo(&pick));
        // The manual dialog above left its own snack, and the next check compares the whole list.
        bridge->clear();
        pick.sendButton()->click();
        QCOMPARE(bridge->snacks, QStringList{u"יש לבחור הורה מהרשימה"_s});
        QVERIFY(pick.isVisible());
        pick.manualButton()->click();
        pick.nameInput()->setText(u"דנה"_s);
        pick.emailInput()->setText(u"d@x.example"_s);
        pick.existingButton()->click();
        QVERIFY(pick.nameInput()->text().isEmpty());
        QCOMPARE(pick.emailInput()->text(), u"d@x.example"_s);
        // Parents can be picked only for a parent's invitation. Choosing a staff member hides the
        // selector and brings back the name field, although picking from the list was the last
        // mode chosen.
        pick.setEntityType(u"employee"_s);
        QVERIFY(!pick.modeBox()->isVisibleTo(&pick));
        QVERIFY(pick.nameInput()->isVisibleTo(&pick));
    }

    void listSummaryResolveAndFailedSend()
    {
        // Four invitations for the fallbacks: the third has no name, the fourth has a status the
        // table does not know, and only the first carries a creation time. The success flag also
        // lets this same reply answer the resolve request further down.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "invitations": [
            {"id": 4, "entity_type": "parent", "invite_name": "דוד", "invite_phone": "0541", "status": "pending_both",
             "created_at": "2026-12-01 09:20:00"},
            {"id": 5, "entity_type": "employee", "invite_name": "הילה", "status": "conflict",
             "source_daycare_name": "גן צפון"},
            {"id": 6, "entity_type": "parent", "status": "pending_both"},
            {"id": 7, "entity_type": "contact", "invite_name": "ספק", "status": "on_hold"}]})")));
        auto *screen = new InvitationsScreen(false, owner.get());
        // The spy is set up before the page is pushed, so a load that starts with the push cannot
        // end unseen.
        QSignalSpy loaded(screen, &InvitationsScreen::loadEnded);
        nav->push(screen, {u"InvitationsScreen"_s});
        QVERIFY(loaded.wait(10000));
        QTRY_COMPARE(screen->state(), u"list"_s);
        QCOMPARE(shownTexts(screen, u"InvitationCardTitle"_s),
                 (QStringList{u"דוד"_s, u"הילה"_s, u"ללא שם"_s, u"ספק"_s}));
        // An unknown status is shown as the server wrote it, on the card and in the summary, so it
        // still gets counted.
        QCOMPARE(shownTexts(screen, u"InvitationStatusPill"_s),
                 (QStringList{u"ממתין לשני הצדדים"_s, u"קונפליקט"_s, u"ממתין לשני הצדדים"_s, u"on_hold"_s}));
        QCOMPARE(shownTexts(screen, u"InvitationsSummaryLabel"_s),
                 (QStringList{u"ממתין לשניהם"_s, u"קונפליקט"_s, u"on_hold"_s}));
        // Counts per status, in the order of the labels above: two pending_both, one conflict, one
        // on_hold.
        QCOMPARE(shownTexts(screen, u"InvitationsSummaryCount"_s), (QStringList{u"2"_s, u"1"_s, u"1"_s}));
        QCOMPARE(shownTexts(screen, u"InvitationSource"_s), QStringList{u"⚠ מ: גן צפון"_s});
        QCOMPARE(shownTexts(screen, u"InvitationCreated"_s), QStringList{u"01/12/2026 09:20"_s});
        QCOMPARE(shownAll<QPushButton>(screen, u"InvitationResend"_s).size(), 2);
        // The filter entries leave out the states the table does not offer.
        QCOMPARE(screen->statusFilterBox()->currentIndex(), -1);
        QCOMPARE(screen->statusFilterBox()->findData(u"pending_both"_s), -1);
        saveShot(nav.get(), u"staff_office_invitations"_s);

        // "אשר מעבר" on a staff member's conflict sends "employee_leaving".
        server->clearRequests();
        QSignalSpy acted(screen, &InvitationsScreen::actionEnded);
        cardWith(screen, u"InvitationCard"_s, "invitationId", 5)
            ->findChild<QPushButton *>(u"InvitationResolve"_s)
            ->click();
        QTRY_VERIFY(openedDialog<DismissibleModalCard>());
        QPushButton *approve = nullptr;
        // The choices share one object name and differ by their "choice" property, so the button
        // is found by that and not by its label.
        for (QPushButton *button : nav->findChildren<QPushButton *>(u"InvitationResolveChoice"_s))
            if (button->property("choice").toString() == u"approve_transfer")
                approve = button;
        QVERIFY(approve);
        approve->click();
        QVERIFY(acted.wait(10000));
        QCOMPARE(requestsTo("POST", u"/owner/invitations/5/resolve"_s).constFirst().json.toObject(),
                 jsonObject(R"({"resolution": "employee_leaving"})"));
        QVERIFY(bridge->snacks.contains(u"הקונפליקט נפתר"_s));

        // A failed send says why, in red.
        server->setDefaultReply(CannedReply::json(400, jsonObject(R"({"code": "rest_invalid_param",
                                                                 "message": "מספר טלפון לא תקין."})")));
        bridge->clear();
        screen->showSendDialog();
        SendInvitationDialog *dialog = nullptr;
        // The assignment is repeated on each poll until the dialog exists, so the pointer is set
        // once the check passes.
        QTRY_VERIFY((dialog = nav->findChild<SendInvitationDialog *>()));
        dialog->nameInput()->setText(u"רחל"_s);
        dialog->phoneInput()->setText(u"054"_s);
        dialog->sendButton()->click();
        QVERIFY(acted.wait(10000));
        // The body holds the default kind "parent" and only the filled fields: the blank e-mail is
        // left out, not sent as an empty string. The short phone passes the dialog and is refused
        // by the server, whose message then becomes the snack word for word.
        QCOMPARE(requestsTo("POST", u"/owner/invitations"_s).constLast().json.toObject(),
                 jsonObject(R"({"entity_type": "parent", "name": "רחל", "phone": "054"})"));
        QCOMPARE(bridge->snacks, QStringList{u"מספר טלפון לא תקין."_s});
        QCOMPARE(bridge->kinds, QList<SnackKind>{SnackKind::failure});
    }

    // ---- leave requests ----

    void leaveRequestsByStatus()
    {
        // Each request bends one rule: the first has a capitalised status, the second has no
        // status and an unreadable start date, the third gives its kind in the reason, and the
        // last has id 0 and neither type nor dates.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "leave_requests": [
            {"id": 1, "employee_id": 6, "leave_type": "vacation", "start_date": "2024-07-01", "end_date": "2024-07-03",
             "status": "Approved"},
            {"id": 2, "employee_id": 7, "leave_type": "personal", "start_date": "x", "end_date": "2024-07-09"},
            {"id": 3, "employee_id": 8, "leave_type": "vacation", "reason": "מחלה — חום", "status": "rejected"},
            {"id": 0, "employee_id": 9, "status": "pending"}]})")));
        auto *screen = new LeaveRequestsScreen(owner.get());
        QSignalSpy loaded(screen, &LeaveRequestsScreen::loadEnded);
        nav->push(screen, {u"LeaveRequestsScreen"_s});
        QVERIFY(loaded.wait(10000));
        // Status is matched without regard to case, so "Approved" gets the approved badge, and a
        // missing status is shown as pending.
        QTRY_COMPARE(shownTexts(screen, u"LeaveRequestStatus"_s),
                     (QStringList{u"אושר"_s, u"ממתין"_s, u"נדחה"_s, u"ממתין"_s}));
        QLabel *approved =
            cardWith(screen, u"LeaveRequestCard"_s, "requestId", 1)->findChild<QLabel *>(u"LeaveRequestStatus"_s);
        QCOMPARE(approved->property("badgeColor").value<QColor>(), QColor::fromRgba(AppTheme::kStatusGreen));
        // The start of the reason wins over leave_type: "מחלה — חום" shows as sick leave although
        // the type says vacation. With neither given, the last request falls back to vacation.
        QCOMPARE(shownTexts(screen, u"LeaveRequestType"_s),
                 (QStringList{u"סוג: חופשה"_s, u"סוג: אישי"_s, u"סוג: מחלה"_s, u"סוג: חופשה"_s}));
        QCOMPARE(shownTexts(screen, u"LeaveRequestDates"_s).constFirst(), u"תאריכים: 01/07/2024 – 03/07/2024"_s);
        // A date that cannot be parsed is shown as it came, while the other end of the range is
        // still formatted.
        QCOMPARE(shownTexts(screen, u"LeaveRequestDates"_s).at(1), u"תאריכים: x – 09/07/2024"_s);
        // No status: buttons; id 0: disabled ones.
        QPointer<QWidget> noStatus = cardWith(screen, u"LeaveRequestCard"_s, "requestId", 2);
        QVERIFY(noStatus->findChild<QPushButton *>(u"LeaveApprove"_s)->isEnabled());
        QWidget *zero = cardWith(screen, u"LeaveRequestCard"_s, "requestId", 0);
        QVERIFY(!zero->findChild<QPushButton *>(u"LeaveApprove"_s)->isEnabled());
        QVERIFY(!zero->findChild<QPushButton *>(u"LeaveReject"_s)->isEnabled());
        // A request already decided has no approve button at all, unlike the one with id 0, whose
        // buttons exist but are disabled.
        QVERIFY(!cardWith(screen, u"LeaveRequestCard"_s, "requestId", 1)->findChild<QPushButton *>(u"LeaveApprove"_s));
        saveShot(nav.get(), u"staff_office_leave_requests"_s);

        // Lists the ids of the shown cards in display order, so that one comparison checks both
        // the filter and the order.
        const auto ids = [&] {
            QList<qint64> out;
            for (QWidget *card : shownAll<QWidget>(screen, u"LeaveRequestCard"_s))
                out << card->property("requestId").toLongLong();
            return out;
        };
        // The filter ignores case as the badge does: "approved" finds the request stored as
        // "Approved".
        screen->setFilter(u"approved"_s);
        QTRY_COMPARE(ids(), QList<qint64>{1});
        screen->setFilter(u"pending"_s);
        QTRY_COMPARE(ids(), QList<qint64>{0}); // the one without a status is not listed
        screen->setFilter(u"all"_s);
        QTRY_COMPARE(ids(), (QList<qint64>{1, 2, 3, 0}));
        noStatus = cardWith(screen, u"LeaveRequestCard"_s, "requestId", 2);

        // Approval is judged by the reply, not by an older error text of the holder's.
        owner->_setError(u"שגיאה ישנה"_s);
        server->clearRequests();
        QSignalSpy updated(screen, &LeaveRequestsScreen::updateEnded);
        noStatus->findChild<QPushButton *>(u"LeaveApprove"_s)->click();
        QPushButton *confirm = nullptr;
        // Approving takes two steps: the card's button opens a confirmation, and the request is
        // awaited only after its own button is clicked.
        QTRY_VERIFY((confirm = nav->findChild<QPushButton *>(u"LeaveDecisionConfirm"_s)));
        QCOMPARE(confirm->text(), u"אישור בקשה"_s);
        confirm->click();
        QVERIFY(updated.wait(10000));
        // The id travels in the path and the body carries the new status alone.
        QCOMPARE(requestsTo("PUT", u"/owner/leave-requests/2"_s).constFirst().json.toObject(),
                 jsonObject(R"({"status": "approved"})"));
        QCOMPARE(bridge->snacks, QStringList{u"הבקשה אושרה"_s});
    }

    // ---- the staff member's journal ----

    void journalLoadsAddsAndArchives()
    {
        // One reply serves every list the tab loads, each reading its own key. The entries lack
        // titles, texts or dates in different ways, and the notes differ in their ids and in how
        // is_archived is written.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true,
            "employees": [{"id": 11, "first_name": "רונית", "last_name": "כהן", "employment_status": "active"},
                          {"id": 12, "first_name": "דנה", "last_name": "אברהם", "employment_status": "active"}],
            "children": [{"id": 31, "first_name": "מאיה", "last_name": "שפירא"}],
            "entries": [{"id": 1, "title": "", "description": "", "content": "", "entry_type": "health",
                         "created_at": "2024-05-01", "child_name": "מאיה שפירא"},
                        {"id": 2, "created_at": "לא תאריך"},
                        {"id": 3, "description": "תיאור", "entry_date": "2024-05-03 14:05:00"}],
            "notes": [{"id": 0, "body": "בלי מזהה"}, {"id": "x", "body": "מזהה לא מספר"},
                      {"id": 5, "body": "בארכיון", "is_archived": 1, "created_at": "2024-05-02 08:30:00"},
                      {"id": 6, "body": "פתוחה", "is_archived": false}]})")));
        auto *tab = new OwnerEmployeeJournalTab(owner.get());
        QSignalSpy booted(tab, &OwnerEmployeeJournalTab::bootstrapEnded);
        nav->push(tab, {u"journal"_s});
        QVERIFY(booted.wait(10000));
        // The tab selects the first staff member of the reply by itself. By name, id 12 would come
        // first, so the server's order decides.
        QCOMPARE(tab->selectedEmployeeId().value_or(-1), 11);
        QCOMPARE(tab->dayBanner()->role(), CalendarRole::owner);
        // Dates are compared through the application's Clock and not the system's, so the test and
        // the tab read the same source.
        QCOMPARE(tab->dayBanner()->date(), Clock::instance().now().date());
        const RecordedRequest log = requestsTo("GET", u"/owner/work-log"_s).constFirst();
        QCOMPARE(log.queryValue(u"employee_id"_s), u"11"_s);
        const QDateTime now = Clock::instance().now();
        // The log is asked for from 14 days back up to today: on 2024-05-15 that would be
        // 2024-05-01 to 2024-05-15.
        QCOMPARE(log.queryValue(u"start_date"_s), now.addDays(-14).date().toString(u"yyyy-MM-dd"_s));
        QCOMPARE(log.queryValue(u"end_date"_s), now.date().toString(u"yyyy-MM-dd"_s));
        // An entry's title falls back step by step, with empty strings treated as missing. The
        // first has only its type, "health"; the second has nothing and gets the general word; the
        // third uses its description.
        QTRY_COMPARE(shownTexts(tab, u"JournalEntryTitle"_s), (QStringList{u"health"_s, u"רשומה"_s, u"תיאור"_s}));
        // A date without a time shows as midnight, text that is no date is shown unchanged, and
        // entry_date is used when created_at is missing.
        QCOMPARE(shownTexts(tab, u"JournalEntryWhen"_s),
                 (QStringList{u"01/05/2024 00:00"_s, u"לא תאריך"_s, u"03/05/2024 14:05"_s}));
        QCOMPARE(shownTexts(tab, u"JournalEntryChild"_s), QStringList{u"ילד: מאיה שפירא"_s});
        saveShot(nav.get(), u"staff_office_journal"_s);

        // Notes: no archive button without a numeric id, a disabled one once archived.
        tab->tabBar()->setCurrentIndex(1);
        QTRY_COMPARE(tab->noteCards().size(), 4);
        QStringList archiveStates;
        for (QWidget *card : tab->noteCards()) {
            auto *button = card->findChild<QToolButton *>(u"JournalNoteArchive"_s);
            archiveStates << (button ? (button->isEnabled() ? u"on"_s : u"off"_s) : u"none"_s);
        }
        // In the order of the reply: id 0 and id "x" give no button, the archived note a disabled
        // one, the open note an enabled one. An is_archived of 1 counts the same as true.
        QCOMPARE(archiveStates, (QStringList{u"none"_s, u"none"_s, u"off"_s, u"on"_s}));
        tab->tabBar()->setCurrentIndex(0);

        // An entry with neither title nor content is not sent.
        server->clearRequests();
        bridge->clear();
        QSignalSpy added(tab, &OwnerEmployeeJournalTab::addEnded);
        QSignalSpy opened(tab, &OwnerEmployeeJournalTab::dialogOpened);
        tab->addEntryButton()->click();
        // The tests poll the spy's size instead of calling wait(), which sees only later emissions
        // and would miss a signal already sent during the click. The sizes add up over the test,
        // so the second dialog is awaited as 2.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        // The signal carries the dialog as its first argument, and the last emission belongs to
        // the dialog just opened. The QPointer turns null should the dialog be deleted after
        // closing.
        QPointer<ModalCard> dialog = opened.constLast().constFirst().value<ModalCard *>();
        dialog->findChild<QPushButton *>(u"JournalEntrySave"_s)->click(); // answered at once: nothing to send
        // addEnded comes after a refusal as well as after a save, so the signal alone does not
        // mean that anything was sent; the snack and the empty request list tell the two apart.
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 10000);
        QCOMPARE(bridge->snacks, QStringList{u"נא למלא כותרת או תוכן"_s});
        QVERIFY(requestsTo("POST", u"/owner/work-log"_s).isEmpty());

        // Only content, with a child: the title "רשומה", the child's id, shared with the supervisor.
        tab->addEntryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 10000);
        dialog = opened.constLast().constFirst().value<ModalCard *>();
        dialog->findChild<QPlainTextEdit *>(u"JournalEntryContent"_s)->setPlainText(u" חום גבוה "_s);
        auto *child = dialog->findChild<QComboBox *>(u"JournalEntryChild"_s);
        // The child is chosen by the id stored as the entry's data, so its place in the box does
        // not matter.
        child->setCurrentIndex(child->findData(31));
        saveShot(nav.get(), u"staff_office_journal_entry"_s);
        dialog->findChild<QPushButton *>(u"JournalEntrySave"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, 10000);
        QJsonObject body = requestsTo("POST", u"/owner/work-log"_s).constFirst().json.toObject();
        QCOMPARE(body.value(u"title"_s).toString(), u"רשומה"_s);
        QCOMPARE(body.value(u"content"_s).toString(), u"חום גבוה"_s);
        // The flag goes out as the number 1. A JSON true would not be equal to it.
        QCOMPARE(body.value(u"share_with_supervisor"_s), QJsonValue(1));
        QCOMPARE(body.value(u"child_id"_s), QJsonValue(31));
        QCOMPARE(body.value(u"employee_id"_s), QJsonValue(11));
        // Checked with contains() because the refusal's snack from the first attempt is still in
        // the list.
        QVERIFY(bridge->snacks.contains(u"נשמר"_s));

        // The body rules on their own: a title alone is the content too; no child, no child_id.
        const std::optional<QJsonObject> titleOnly =
            employee_journal_ui::entryBody(11, now, u"incident"_s, u" נפילה "_s, QString(), std::nullopt);
        QVERIFY(titleOnly);
        QCOMPARE(titleOnly->value(u"content"_s).toString(), u"נפילה"_s);
        QVERIFY(!titleOnly->contains(u"child_id"_s));
        QCOMPARE(titleOnly->value(u"type"_s).toString(), u"incident"_s);

        // After a switch, a failed work-log load does not show the previous staff member's entries.
        server->setDefaultReply(CannedReply::json(500, jsonObject(R"({"code": "server_error", "message": "boom"})")));
        QSignalSpy workLoaded(tab, &OwnerEmployeeJournalTab::workLoaded);
        tab->selectEmployee(12);
        // workLoaded is emitted after a failed load too, so it can be waited for here.
        QVERIFY(workLoaded.wait(10000));
        QTRY_VERIFY(tab->entryCards().isEmpty());
        // After the failure the list shows the same text as for a range without entries.
        QTRY_COMPARE(shownTexts(tab, u"JournalWorkEmpty"_s), QStringList{u"אין רשומות לטווח שנבחר"_s});
    }
};

NUVELA_TEST_MAIN(TstStaffOfficeScreens)
#include "tst_staff_office_screens.moc"
