// The emergency and safety report screen against the local backend, as the
// demo owner (daycare 1, with the insurance agency's preset) and the north
// owner (daycare 2, without it): what a new report starts with and loads,
// the tabs and their insurance forms, the checks before sending, a report
// sent with two children and what it leaves, a stored reply without an
// entry id, a failed send, the date-time pickers, the dossier and its
// address, and a screen without a session.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/safety/emergency_report_screen.h"
#include "services/safety/dorvan_insurance_urls.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A widget counts as visible only when its parents are shown too, so pages and dialogs that are
// hidden but still alive are passed over. Without a name, the first visible widget of the type is
// taken.
template <typename T>
T *shown(QWidget *within, const QString &name = {})
{
    for (T *w : within->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// A label that is missing gives an empty string, so the comparison fails with both texts printed
// instead of crashing on null.
QString textOf(QWidget *card, const QString &name)
{
    QLabel *label = card->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

} // namespace

// The tests share one backend, started in initTestCase(), and sign in before they open the screen,
// because it loads with the session it is given. They work the real widgets, then read the
// backend's own record of requests and the snack messages. A fault set on the backend replaces the
// reply for one path, which is how the failing cases are made.
class TstEmergencyReportScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    QPointer<EmergencyReportScreen> m_screen;

    // The screen on top of the window, loaded.
    EmergencyReportScreen *open(QSize size = QSize(500, 900))
    {
        showWindow(nullptr, size);
        m_screen = new EmergencyReportScreen(scope->owner(), auth());
        nav()->push(m_screen, RouteSettings(u"EmergencyReportScreen"_s));
        // The loading flag is already set on a screen that has not loaded anything, so this wait
        // cannot pass too early. The lambda is there because the macro returns without a value.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!m_screen->draft().loading, 10000); }();
        return m_screen;
    }
    void signInOwner(const QString &phone = u"0501234567"_s)
    {
        // This has to come first: the token dereferenced below exists only once the sign-in has
        // gone through.
        signIn(phone, u"owner"_s);
        // The window's owner holder works with the same session.
        scope->owner()->setToken(*auth()->token());
    }
    QList<QJsonObject> posts() const { return requestsTo(u"POST"_s, u"/owner/work-log"_s); }
    QJsonObject lastPost() const
    {
        const QList<QJsonObject> all = posts();
        // With no post recorded there is no last element to take, so an empty object is returned
        // and the field comparisons fail in the normal way.
        return all.isEmpty() ? QJsonObject() : all.constLast().value(u"body"_s).toObject();
    }
    void send(EmergencyReportScreen *screen)
    {
        // The spy must be in place before the click: a refused send emits submitEnded during the
        // click itself, and a spy made afterwards would miss it.
        QSignalSpy ended(screen, &EmergencyReportScreen::submitEnded);
        screen->sendButton()->click();
        // A refused send ends at once, before any wait.
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    // When init() fails, Qt Test skips the test function, so no test runs on a case that did not
    // start.
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    // The backend is released once, after the last test, since the cases in between use the same
    // one.
    void cleanupTestCase() { backend.reset(); }

    void anewReportAndItsTabs()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"דיווחי חירום ובטיחות"_s);
        QCOMPARE(screen->tabBar()->count(), 4);
        QCOMPARE(screen->tabBar()->tabText(2), u"דוח תאונה"_s);
        QCOMPARE(screen->currentTab(), 0);
        QCOMPARE(screen->subtypeBox()->currentText(), u"רפואי"_s);
        QCOMPARE(screen->subtypeBox()->count(), 4);
        QCOMPARE(screen->severityBox()->currentText(), u"בינוני"_s);
        // Scrolling the page across the drop-downs leaves them as they were.
        for (QComboBox *box : {screen->severityBox(), screen->subtypeBox()}) {
            const QString before = box->currentText();
            const QPointF at(box->rect().center());
            // A delta of -120 is one notch down, which would move an ordinary drop-down to its
            // next entry. Here it must be ignored, or scrolling past would change the severity of
            // a report unnoticed.
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
            QCOMPARE(box->currentText(), before);
        }
        // A new report goes to parents and employees by push unless the user changes it. The tests
        // that send rely on these starting values.
        QVERIFY(screen->targetChip(u"parents"_s)->isChecked() && screen->targetChip(u"employees"_s)->isChecked());
        QVERIFY(!screen->targetChip(u"all_app_users"_s)->isChecked());
        QVERIFY(screen->channelChip(u"push"_s)->isChecked() && !screen->channelChip(u"email"_s)->isChecked());
        // The first staff member is chosen; every loaded child has its chip.
        QCOMPARE(screen->employeeBox()->currentText(), u"רונית כהן"_s);
        QVERIFY(screen->employeeBox()->isEnabled() && !screen->noEmployeesNote()->isVisible());
        QCOMPARE(screen->childChips().size(), screen->draft().children.size());
        // The comparison above would also hold for two empty lists, so a minimum number is checked
        // as well.
        QVERIFY(screen->childChips().size() >= 13);
        QVERIFY(screen->sendButton()->isEnabled());
        // Tabs 0 and 1 carry no insurance forms.
        QVERIFY(!screen->insuranceBlock()->isVisible());

        // The seed's four reports, newest first, to the minute.
        const QList<QWidget *> cards = screen->pastReportCards();
        QCOMPARE(cards.size(), 4);
        // The seeded reports are dated relative to the current day, so the expected heading is
        // worked out from today and not written as a fixed date.
        QCOMPARE(textOf(cards.at(0), u"EmergencyPastHeading"_s),
                 QDate::currentDate().addDays(-3).toString(u"yyyy-MM-dd"_s) + u" 09:15"_s);
        QCOMPARE(textOf(cards.at(0), u"EmergencyPastType"_s), u"בריאות"_s);
        QCOMPARE(textOf(cards.at(0), u"EmergencyPastSeverity"_s), u"חומרה: בינוני"_s);
        // A card keeps its severity line when there is no level to name, with a dash in its place.
        QCOMPARE(textOf(cards.at(2), u"EmergencyPastSeverity"_s), u"חומרה: —"_s);
        QCOMPARE(textOf(cards.at(3), u"EmergencyPastType"_s), u"אירוע"_s);
        shot(u"emergency_report_500"_s);

        // Settling on the accident tab chooses its first subtype and shows the agency's forms.
        screen->selectTab(2);
        QCOMPARE(screen->subtypeBox()->currentText(), u"נפילה / חבלה"_s);
        QCOMPARE(screen->draft().categoryForTab(2), u"incident"_s);
        QVERIFY(screen->insuranceBlock()->isVisible());
        // The form buttons and this notice exclude each other: this daycare has the preset and
        // sees the buttons, while the north daycare sees the notice.
        QVERIFY(!screen->insuranceNotice()->isVisible());
        const QList<QPushButton *> forms = screen->insuranceButtons();
        QCOMPARE(forms.size(), 3);
        QCOMPARE(forms.at(0)->text(), u"דיווח תאונה/צד ג"_s);
        // The visible text is shorter. The accessible name adds that this is a PDF and that it
        // opens inside the app.
        QCOMPARE(forms.at(2)->accessibleName(),
                 u"הנחיות לתביעה לגננות — קובץ PDF, נפתח בתצוגת אתר בתוך האפליקציה (אתר Dorvan)"_s);
        saveShotShowing(window->root.get(), screen->insuranceBlock(), u"emergency_report_tab2_500"_s);
        {
            // The launcher lives only in this block, so it catches the one address opened here.
            // Comparing the whole list also shows that a single click opens a single address.
            FakeUrlLauncher launcher;
            forms.at(1)->click();
            QCOMPARE(launcher.opened, QList<QUrl>{DorvanInsuranceUrls::educationInstitutionsOnlineForm()});
        }
        // "אחר" is an incident here and other elsewhere; a choice stays with its tab.
        screen->subtypeBox()->setCurrentIndex(3);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it by hand to make the screen take the choice over.
        Q_EMIT screen->subtypeBox()->activated(3);
        QCOMPARE(screen->draft().categoryForTab(2), u"incident"_s);
        screen->selectTab(3);
        QVERIFY(screen->insuranceBlock()->isVisible());
        // This tab has three subtypes, so index 3 chosen on tab 2 does not exist here. The choice
        // therefore has to be kept per tab, and it is found again below on the way back to tab 2.
        QCOMPARE(screen->subtypeBox()->count(), 3);
        screen->selectTab(1);
        QVERIFY(!screen->insuranceBlock()->isVisible());
        screen->selectTab(2);
        QCOMPARE(screen->subtypeBox()->currentText(), u"אחר"_s);

        // The wide window.
        window->root->resize(1400, 900);
        // The box takes the height of the viewport less 600, held between 380 and 700. In a window
        // 900 high that leaves at most 300, so the lower limit of 380 applies. The layout follows
        // the resize with a delay, hence the retry.
        QTRY_COMPARE(screen->formBox()->height(),
                     std::clamp(screen->bodyScroll()->viewport()->height() - 600, 380, 700));
        shot(u"emergency_report_tab2_1400"_s);
        screen->selectTab(0);
        shot(u"emergency_report_1400"_s);
    }

    void sendChecksInOrder()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        const qsizetype before = posts().size();
        // The description is checked first. At this point the targets and the push channel still
        // have their starting values, so only the missing text can stop the send.
        send(screen);
        QCOMPARE(lastSnack(), u"נא למלא תיאור"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::paleFailure);
        screen->descriptionField()->setPlainText(u"עשן במטבח"_s);
        // Push is the only channel chosen at the start, so this click leaves targets without any
        // way to reach them, which is the second check.
        screen->channelChip(u"push"_s)->click();
        QVERIFY(!screen->channelChip(u"push"_s)->isChecked());
        send(screen);
        QCOMPARE(lastSnack(), u"נבחרו נמענים — יש לסמן לפחות ערוץ אחד (פוש / מייל)"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::paleFailure);
        // Neither refused send may have reached the backend.
        QCOMPARE(posts().size(), before);
        // "כולם באפליקציה" leaves the other targets as they were.
        screen->targetChip(u"all_app_users"_s)->click();
        QVERIFY(screen->targetChip(u"parents"_s)->isChecked());
        // The new target is added at the end, after the two chosen from the start, and does not
        // replace them.
        QCOMPARE(screen->draft().notifyTargets, (QStringList{u"parents"_s, u"employees"_s, u"all_app_users"_s}));
        QCOMPARE(screen->descriptionField()->toPlainText(), u"עשן במטבח"_s);
    }

    void aReportWithTwoChildren()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        screen->selectTab(2);
        const QList<QPushButton *> chips = screen->childChips();
        QVERIFY(chips.size() >= 3);
        // Chosen out of load order: the content names them in load order.
        chips.at(2)->click();
        chips.at(0)->click();
        // The chip at index 2 was clicked first, so its child is the one expected in child_id,
        // although the content names the child at index 0 first.
        const qint64 first = chips.at(2)->property("childId").toLongLong();
        screen->descriptionField()->setPlainText(u"נפילה מהמגלשה, שריטה בברך"_s);
        screen->staffField()->setText(u"דנה"_s);
        screen->titleExtraToggle()->click();
        QVERIFY(screen->titleExtraField()->isVisible());
        screen->titleExtraField()->setPlainText(u"ממגלשה"_s);
        screen->severityBox()->setCurrentIndex(3);
        // As with the subtype, the screen learns of the choice through activated, so setting the
        // index is not enough.
        Q_EMIT screen->severityBox()->activated(3);
        const qsizetype before = posts().size();
        // send() returns after submitEnded, so the checks below see both the stored report and the
        // list loaded again after it.
        send(screen);
        QCOMPARE(posts().size(), before + 1);
        QCOMPARE(lastSnack(), u"הדיווח נשמר בהצלחה"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::paleSuccess);

        const QJsonObject body = lastPost();
        // The title is put together from the tab, the subtype and the optional addition, joined by
        // dashes.
        QCOMPARE(body.value(u"title"_s).toString(), u"דוח תאונה — נפילה / חבלה — ממגלשה"_s);
        QCOMPARE(body.value(u"type"_s).toString(), u"incident"_s);
        // The entry at index 3 is shown as קריטי and sent as urgent.
        QCOMPARE(body.value(u"severity"_s).toString(), u"urgent"_s);
        // Nobody touched the staff box in this test: the member chosen at loading is sent.
        QCOMPARE(body.value(u"employee_id"_s).toInteger(), 1);
        QCOMPARE(body.value(u"child_id"_s).toInteger(), first);
        const QString content = body.value(u"content"_s).toString();
        // Chips and children have the same order, so the children at 0 and 2 are the two that were
        // clicked.
        const Child &a = screen->draft().children.at(0);
        const Child &c = screen->draft().children.at(2);
        QVERIFY2(
            content.contains(u"\nילדים בתיק: "_s + a.fullName() + u", "_s + c.fullName() + u"\nצוות מעורב: דנה\n\n"_s),
            qPrintable(content));
        // The user's own text closes the content, after a blank line that parts it from the
        // details above.
        QVERIFY(content.endsWith(u"\n\nנפילה מהמגלשה, שריטה בברך"_s));
        // The whole object is compared, so an extra target or channel would fail as well as a
        // missing one.
        QCOMPARE(body.value(u"notify"_s).toObject(),
                 (QJsonObject{{u"targets"_s, QJsonArray{u"parents"_s, u"employees"_s}},
                              {u"channels"_s, QJsonArray{u"push"_s}}}));

        // The texts, children and the addition go; the rest stays.
        QVERIFY(screen->descriptionField()->toPlainText().isEmpty() && screen->staffField()->text().isEmpty());
        QVERIFY(!screen->titleExtraField()->isVisible() && screen->titleExtraField()->toPlainText().isEmpty());
        // The chips are asked for again and not taken from the list above, because the reload
        // after a save fetches the children too and the earlier pointers may no longer be the
        // chips on the screen.
        for (QPushButton *chip : screen->childChips())
            QVERIFY(!chip->isChecked());
        QCOMPARE(screen->severityBox()->currentText(), u"קריטי"_s);
        QCOMPARE(screen->currentTab(), 2);
        QVERIFY(screen->sendButton()->isEnabled());
        QCOMPARE(screen->sendButton()->text(), u"שלח דיווח"_s);
        // The new report heads the reloaded list.
        QCOMPARE(screen->pastReportCards().size(), 5);
        QWidget *newest = screen->pastReportCards().constFirst();
        QCOMPARE(textOf(newest, u"EmergencyPastSeverity"_s), u"חומרה: קריטי"_s);
        // The card shows the content from its first line, and that line is the date and time.
        QVERIFY(textOf(newest, u"EmergencyPastBody"_s).startsWith(u"תאריך ושעה: "_s));
    }

    // A reply that went through without an entry id is a stored report: no
    // error, the form cleared and the list reloaded, so it is not sent again.
    void storedWithoutAnEntryId()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        BackendFault fault;
        fault.pathPrefix = u"/owner/work-log"_s;
        // Only POST is replaced. Reading the list uses the same path and has to go on working for
        // the reload.
        fault.method = u"POST"_s;
        fault.status = 200;
        fault.body = QJsonObject{{u"success"_s, true}};
        QVERIFY(backend->setFault(fault));
        // Opening the screen has already read the list, so the reload is measured against this
        // count.
        const qsizetype loads = requestsTo(u"GET"_s, u"/owner/work-log"_s).size();
        screen->descriptionField()->setPlainText(u"ריח גז"_s);
        send(screen);
        QCOMPARE(lastSnack(), u"הדיווח נשמר בהצלחה"_s);
        // All messages are joined before the search, so an error shown ahead of the success
        // message would be found too.
        QVERIFY(!bridge->snacks.join(u'|').contains(u"שגיאה"_s));
        QVERIFY(screen->descriptionField()->toPlainText().isEmpty());
        // Exactly one more read: the list is loaded again, and only once.
        QCOMPARE(requestsTo(u"GET"_s, u"/owner/work-log"_s).size(), loads + 1);
    }

    // The reload after a stored report fails: its own message, then the save's.
    void aFailingReloadStillReportsTheSave()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        BackendFault fault;
        // The fault is set after open(), so the first load succeeds and only the reload after the
        // save meets it.
        fault.pathPrefix = u"/owner/children"_s;
        fault.method = u"GET"_s;
        fault.status = 500;
        QVERIFY(backend->setFault(fault));
        screen->descriptionField()->setPlainText(u"חשמל קצר בחדר השינה"_s);
        // Older messages are dropped so that positions 0 and 1 below belong to this send.
        bridge->clear();
        send(screen);
        QCOMPARE(bridge->snacks.size(), 2);
        QVERIFY2(bridge->snacks.at(0).startsWith(u"שגיאה בטעינה: "_s), qPrintable(bridge->snacks.at(0)));
        QCOMPARE(bridge->kinds.at(0), SnackKind::destructive);
        QCOMPARE(bridge->snacks.at(1), u"הדיווח נשמר בהצלחה"_s);
        // A failed load still ends the loading state. If it did not, the send button would stay
        // off after a report that had been stored.
        QVERIFY(!screen->draft().loading && screen->sendButton()->isEnabled());
    }

    void aFailedSendKeepsTheForm()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        screen->childChips().at(1)->click();
        BackendFault fault;
        fault.pathPrefix = u"/owner/work-log"_s;
        fault.method = u"POST"_s;
        fault.status = 500;
        fault.body = QJsonObject{{u"code"_s, u"db_error"_s}, {u"message"_s, u"התקלה בשרת"_s}};
        QVERIFY(backend->setFault(fault));
        screen->descriptionField()->setPlainText(u"הצפה בשירותים"_s);
        send(screen);
        QVERIFY2(lastSnack().startsWith(u"שגיאה: "_s), qPrintable(lastSnack()));
        QCOMPARE(bridge->kinds.constLast(), SnackKind::destructive);
        // Text and chosen child are both kept, so the user can press send again. The form is
        // cleared only after a report has been stored.
        QCOMPARE(screen->descriptionField()->toPlainText(), u"הצפה בשירותים"_s);
        QVERIFY(screen->childChips().at(1)->isChecked());
        QVERIFY(screen->sendButton()->isEnabled());
    }

    void pickingTheTime()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        const QDateTime before = screen->draft().occurredAt;
        // A day, then the time picker cancelled: nothing changes.
        QSignalSpy picked(screen, &EmergencyReportScreen::pickEnded);
        screen->pickDateTime();
        QTRY_VERIFY(shownDatePicker(screen));
        QCalendarWidget *calendar = shownDatePicker(screen);
        // A report can be dated from 730 days back to one day ahead.
        QCOMPARE(calendar->minimumDate(), QDate::currentDate().addDays(-730));
        QCOMPARE(calendar->maximumDate(), QDate::currentDate().addDays(1));
        calendar->setSelectedDate(QDate::currentDate().addDays(-2));
        shown<QAbstractButton>(window->root.get(), u"DatePickerConfirm"_s)->click();
        // Confirming the day only leads on to the time picker. The draft changes when the time is
        // confirmed too, so a cancel here must leave both parts as they were.
        QTRY_VERIFY(shown<TimePickerDialog>(window->root.get()));
        shown<TimePickerDialog>(window->root.get())->cancelButton()->click();
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(screen->draft().occurredAt, before);

        screen->pickDateTime();
        QTRY_VERIFY(shownDatePicker(screen));
        shownDatePicker(screen)->setSelectedDate(QDate::currentDate().addDays(-2));
        shown<QAbstractButton>(window->root.get(), u"DatePickerConfirm"_s)->click();
        QTRY_VERIFY(shown<TimePickerDialog>(window->root.get()));
        TimePickerDialog *time = shown<TimePickerDialog>(window->root.get());
        time->hourBox()->setValue(7);
        time->minuteBox()->setValue(5);
        time->okButton()->click();
        QTRY_COMPARE(picked.size(), 2);
        // The day from the first picker and the time from the second are joined in one step: two
        // days ago at 07:05.
        QCOMPARE(screen->draft().occurredAt, QDateTime(QDate::currentDate().addDays(-2), QTime(7, 5)));
        QCOMPARE(screen->dateLabel()->text(), QDate::currentDate().addDays(-2).toString(u"dd/MM/yyyy"_s) + u" 07:05"_s);
    }

    void theDossier()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        // The launcher stays for the whole test, so its list also shows that the two refused
        // replies below open nothing further.
        FakeUrlLauncher launcher;
        QSignalSpy done(screen, &EmergencyReportScreen::dossierEnded);
        screen->dossierButton()->click();
        // The button is off as soon as the click returns, which keeps a second click from asking
        // for another document while the first is being made.
        QVERIFY(!screen->dossierButton()->isEnabled());
        QCOMPARE(screen->dossierButton()->text(), u"מייצר PDF…"_s);
        // wait() looks for the next signal and not for a total, so it can be used again after each
        // click. The long limit allows for the PDF being made.
        QVERIFY(done.wait(15000));
        QCOMPARE(launcher.opened.size(), 1);
        const QUrl opened = launcher.opened.constFirst();
        QVERIFY2(opened.toString().startsWith(backend->apiUrl() + u"/emergency-dossier/"_s),
                 qPrintable(opened.toString()));
        QVERIFY(screen->dossierButton()->isEnabled());
        // The address serves the PDF without a session.
        const BackendReply pdf = backend->sendRaw("GET", opened.path(), {});
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF-"));
        // A document a PDF viewer reads, of more than one page for the demo daycare.
        QBuffer bytes;
        // The data must be set while the buffer is closed, as QBuffer ignores setData() once it is
        // open.
        bytes.setData(pdf.body);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        // The document reads from the buffer, so it is declared after it and destroyed before it.
        QPdfDocument document;
        document.load(&bytes);
        QTRY_COMPARE(document.status(), QPdfDocument::Status::Ready);
        QVERIFY(document.pageCount() >= 2);
        // The first page is drawn only when a folder for pictures is given. The factor 1.5 turns
        // points into pixels, so a page 600 points wide gives a picture 900 pixels wide.
        if (!qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            document.render(0, (document.pagePointSize(0) * 1.5).toSize())
                .save(qEnvironmentVariable("NUVELA_SCREENSHOT_DIR") + u"/emergency_dossier_page1.png"_s);

        // An address that is not https is refused (the backend is not on this machine's address).
        BackendFault insecure;
        insecure.pathPrefix = u"/owner/emergency-dossier-pdf"_s;
        // The reply itself succeeds. It is the address inside it that the screen must judge before
        // opening it.
        insecure.status = 200;
        insecure.body = QJsonObject{{u"success"_s, true}, {u"pdf_url"_s, u"http://files.example/dossier.pdf"_s}};
        QVERIFY(backend->setFault(insecure));
        screen->dossierButton()->click();
        QVERIFY(done.wait(15000));
        QCOMPARE(lastSnack(), u"שגיאה ביצירת PDF: הכתובת שהתקבלה מהשרת אינה מאובטחת ולא נפתחה"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::destructive);
        // Still one address from the first round: the refused one did not reach the launcher.
        QCOMPARE(launcher.opened.size(), 1);

        // Path and status are taken over from the fault before, and only the body differs.
        BackendFault empty = insecure;
        empty.body = QJsonObject{{u"success"_s, true}, {u"pdf_url"_s, u""_s}};
        QVERIFY(backend->setFault(empty));
        screen->dossierButton()->click();
        QVERIFY(done.wait(15000));
        QCOMPARE(lastSnack(), u"לא התקבל קישור PDF מהשרת"_s);
        QCOMPARE(launcher.opened.size(), 1);
    }

    void theDistressSheet()
    {
        signInOwner();
        EmergencyReportScreen *screen = open();
        screen->descriptionField()->setPlainText(u"טקסט שנשאר"_s);
        screen->distressButton()->click();
        // The sheet must be up before the pop below, or the pop would take the report screen away
        // instead.
        QTRY_VERIFY(shown<BottomSheet>(window->root.get()));
        nav()->pop();
        QCOMPARE(screen->descriptionField()->toPlainText(), u"טקסט שנשאר"_s);
    }

    void northDaycareWithoutThePreset()
    {
        // This number belongs to the owner of the second daycare, whose settings come without the
        // preset.
        signInOwner(u"0505678901"_s);
        EmergencyReportScreen *screen = open();
        // The settings are there, so the forms are missing because the preset is, and not because
        // nothing was loaded.
        QVERIFY(scope->owner()->settings().has_value());
        screen->selectTab(2);
        QVERIFY(screen->insuranceBlock()->isVisible());
        // The block itself stays visible on this tab, with the notice in place of the forms, so
        // the container of the forms is looked up by its name.
        QVERIFY(!shown<QWidget>(screen, u"EmergencyInsuranceForms"_s));
        QVERIFY(screen->insuranceNotice()->isVisible());
        // The buttons may be absent or just hidden; both are accepted.
        QVERIFY(screen->insuranceButtons().isEmpty() || !screen->insuranceButtons().constFirst()->isVisible());
        saveShotShowing(window->root.get(), screen->insuranceNotice(), u"emergency_report_north_tab2"_s);
    }

    void withoutASessionNothingLoads()
    {
        showWindow(nullptr, QSize(500, 900));
        // open() cannot be used here: it waits for the loading state to end, and without a session
        // that does not happen.
        auto *screen = new EmergencyReportScreen(scope->owner(), auth());
        nav()->push(screen, RouteSettings(u"EmergencyReportScreen"_s));
        // loadEnded arrives later from the event loop, so a spy made after the push still catches
        // it.
        QSignalSpy ended(screen, &EmergencyReportScreen::loadEnded);
        QVERIFY(ended.wait(5000));
        QVERIFY(screen->draft().loading);
        // The loading state stays on and keeps both buttons off, so nothing can be sent or fetched
        // without a session.
        QVERIFY(!screen->sendButton()->isEnabled() && !screen->refreshButton()->isEnabled());
        QVERIFY(screen->childChips().isEmpty());
        QVERIFY(requestsTo(u"GET"_s, u"/owner/children"_s).isEmpty());
    }
};

// The tests are the private slots of the class, run in the order they are declared, and moc has to
// see them, hence the include that follows.
NUVELA_TEST_MAIN(TstEmergencyReportScreen)
#include "tst_emergency_report_screen.moc"
