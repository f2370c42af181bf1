// The association membership screen against the local backend, signed in
// as the daycare-2 owner: the documents of the opening year with the
// standing order's status and the raw panel, the filters over the loaded
// rows, one document downloaded into a folder that goes with the share,
// mail to one address with the rows lacking a number left out, the bank
// debit's values, a recorded cancellation, and no daycare.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/membership/quorvel_membership_screen.h"
#include "services/membership/association_document_readers.h"

#include "app/screens/owner/membership/north_owner.h"
#include "support/fake_url_launcher.h"
#include "support/owner_backend_fixture.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Runs the association membership screen through its fields, its awaitable actions and its
// accessors, against a backend that is reset for each test function. Most tests get a shown and
// loaded screen from openScreen; backend state that the load has to see, such as a cancellation or
// a delayed reply, is put in place beforehand. What the user would read is gathered here by object
// name, hidden labels left out. Snacks, opened addresses and shared files end up in recording
// fakes, which a test creates before the action that uses them.
QStringList quorvelLabels(QWidget *root, const QString &name)
{
    // Widgets added to a shown page appear once the posted events have run.
    QCoreApplication::sendPostedEvents();
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root))
            out << label->text();
    return out;
}

} // namespace

// The screens get raw pointers to owner and auth. They are locals of the test functions, so they
// are gone before cleanup resets those providers; a screen kept as a member would have to be reset
// first.
class TstQuorvelMembershipScreen : public QObject, OwnerBackendFixture {
    Q_OBJECT

    std::unique_ptr<OwnerProvider> owner;
    std::unique_ptr<RecordingUiBridge> bridge;

    // Shows the screen and returns after its load has ended, so callers can read rows and labels
    // at once. The caller owns the screen.
    std::unique_ptr<QuorvelMembershipScreen> openScreen(int width = 1400)
    {
        auto screen = std::make_unique<QuorvelMembershipScreen>(owner.get(), auth.get());
        screen->resize(width, 900);
        screen->show();
        runTask(screen->load());
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        signInNorthOwner(*this);
        // Without a sign-in there may be no token to dereference below, and a failed check in the
        // helper does not leave init.
        if (QTest::currentTestFailed())
            return;
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(*auth->token());
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        bridge.reset();
        owner.reset();
        auth.reset();
    }
    void cleanupTestCase() { stopBackend(); }

    void loadsTheYearAndTheStatus()
    {
        auto screen = openScreen();
        QVERIFY(!screen->error());
        QCOMPARE(screen->rows().size(), 6);
        // The opening range ends today; both dates are compared in their text form.
        QCOMPARE(membership::toYmd(screen->range().to), membership::toYmd(QDate::currentDate()));
        // With no filter set, the filtered count and the loaded count are both 6.
        QCOMPARE(quorvelLabels(screen.get(), u"QuorvelCount"_s),
                 QStringList{u"נמצאו 6 מסמכים (מסוננים) מתוך 6 שנטענו"_s});
        const QStringList status = quorvelLabels(screen.get(), u"QuorvelStatusValue"_s);
        // The account is shown by its last four digits, the rest masked.
        QCOMPARE(status.value(0), u"הוראת קבע בנקאית — בנק 12 סניף 600 חשבון ****6789"_s);
        QCOMPARE(status.value(1), u"₪150"_s);
        QCOMPARE(status.value(3), u"3 / 12"_s);
        QCOMPARE(status.value(4), u"🟢 פעיל"_s);
        // The raw panel holds indented JSON: a brace, a line break, two blanks and the first key.
        QVERIFY(screen->findChild<QLabel *>(u"QuorvelRawText"_s)->text().startsWith(u"{\n  \""_s));
        // Newest first; the amount filter reads the typed comma away.
        QCOMPARE(membership::docNumStr(screen->visibleRows().first()), u"9101"_s);
        screen->findChild<QLineEdit *>(u"QuorvelFilterAmount"_s)->setText(u"2,750"_s);
        QCOMPARE(screen->visibleRows().size(), 1);
        saveShot(screen.get(), u"quorvel_membership_1400"_s);
        // Cleared so that the narrow picture shows the full list again.
        screen->findChild<QLineEdit *>(u"QuorvelFilterAmount"_s)->clear();
        screen->resize(500, 900);
        saveShot(screen.get(), u"quorvel_membership_500"_s);
    }

    void downloadGoesWithItsFolder()
    {
        RecordingShareSink sink;
        auto screen = openScreen();
        const QJsonObject first = screen->visibleRows().first();
        // The newest row is shared, so its number 9101 returns in both the file name and the
        // subject.
        runTask(screen->shareOne(first));
        QCOMPARE(sink.payloads.size(), 1);
        const SharePayload payload = sink.payloads.first();
        QCOMPARE(payload.fileName, u"cardcom-9101.pdf"_s);
        // Only the start of the folder's name is compared; what follows it is left open.
        QVERIFY(QFileInfo(payload.filePath).dir().dirName().startsWith(u"quorvel_mdoc"_s));
        QCOMPARE(payload.subject, u"מסמך Cardcom 9101"_s);
        // The sink kept the content while the share ran, which is why it can be read here although
        // the file no longer exists.
        QVERIFY(sink.bytes.first().startsWith("%PDF"));
        // The folder is gone once the share ended.
        QVERIFY(!QFileInfo::exists(QFileInfo(payload.filePath).absolutePath()));
        QVERIFY(!screen->documentBusy());
    }

    void mailsTheTickedRowsToOneAddress()
    {
        auto screen = openScreen();
        // Ticks go by row key, not by position, so they outlast the filtering further down.
        for (const QJsonObject &row : screen->visibleRows())
            screen->setSelected(membership::rowKey(row), true);
        auto *mail = screen->findChild<QLineEdit *>(u"QuorvelMailField"_s);
        // Two addresses in the field are refused with the same text that asks for an address.
        mail->setText(u"a@north.example, b@north.example"_s);
        runTask(screen->sendEmailSelected());
        QCOMPARE(bridge->snacks.last(), u"הקלידו כתובת מייל לשליחה."_s);
        mail->setText(u" owner@north.example "_s);
        // Narrowed to two rows, one of which has no number: one reference goes.
        screen->findChild<QLineEdit *>(u"QuorvelFilterText"_s)->setText(u"הודעת"_s);
        // One row is left in view and gives no document to send. The rows hidden by the filter are
        // still ticked, yet they do not count: a send covers ticked rows that are visible.
        QCOMPARE(screen->visibleRows().size(), 1);
        runTask(screen->sendEmailSelected());
        QCOMPARE(bridge->snacks.last(), u"בחרו מסמכים תקינים (סמן שורות)."_s);
        screen->findChild<QLineEdit *>(u"QuorvelFilterText"_s)->clear();
        // With the filter cleared the earlier ticks count again, without being set anew.
        runTask(screen->sendEmailSelected());
        QCOMPARE(bridge->snacks.last(), u"המייל נשלח."_s);
        // The surrounding blanks did not stop the mail, and the field keeps the text as typed.
        QCOMPARE(mail->text(), u" owner@north.example "_s);
    }

    void bankDebitAndCardPage()
    {
        FakeUrlLauncher launcher;
        auto screen = openScreen();
        auto *bankChoice = screen->findChild<QComboBox *>(u"QuorvelBankChoice"_s);
        // Saved with nothing filled in, to get the message that names the bank, branch and account
        // as required.
        runTask(screen->saveBankInfo());
        QCOMPARE(screen->findChild<QLabel *>(u"QuorvelBankMessage"_s)->text(), u"נדרשים בנק, סניף ומספר חשבון"_s);
        // Chosen by the item's data, 12, so the order of the banks in the list does not matter.
        bankChoice->setCurrentIndex(bankChoice->findData(12));
        screen->findChild<QLineEdit *>(u"QuorvelBranch"_s)->setText(u"600"_s);
        // Dashes in the account number are accepted.
        screen->findChild<QLineEdit *>(u"QuorvelAccount"_s)->setText(u"98-765-432"_s);
        runTask(screen->saveBankInfo());
        QCOMPARE(screen->findChild<QLabel *>(u"QuorvelBankMessage"_s)->text(), u"✅ נשמר, ממתין לאישור הרשאת בנק"_s);
        screen->findChild<QLineEdit *>(u"QuorvelCity"_s)->setText(u"חיפה"_s);
        runTask(screen->saveAccountDetails());
        QCOMPARE(screen->findChild<QLabel *>(u"QuorvelDetailsMessage"_s)->text(), u"✅ עודכן בקארדקום ובאתר"_s);
        // The details field is emptied after a successful save.
        QVERIFY(screen->findChild<QLineEdit *>(u"QuorvelCity"_s)->text().isEmpty());
        runTask(screen->startCardUpdate());
        QCOMPARE(launcher.opened.size(), 1);
        QVERIFY(launcher.opened.first().path().contains(u"/quorvel-files/"_s));
    }

    void recordedCancellationHidesTheButton()
    {
        // Recorded before the screen exists, so the screen can learn of the cancellation only from
        // its load.
        const BackendReply done =
            backend->send("POST", u"/quorvel-association/cancel-subscription"_s,
                          QJsonObject{{u"store_id"_s, 2}, {u"confirmation"_s, true}}, *auth->token());
        QCOMPARE(done.status, 200);
        auto screen = openScreen();
        // Visibility is read right below, so the widgets added by the load must have been shown by
        // then.
        QCoreApplication::sendPostedEvents();
        QVERIFY(screen->findChild<QWidget *>(u"QuorvelCancelRecorded"_s)->isVisibleTo(screen.get()));
        QVERIFY(!screen->findChild<QPushButton *>(u"QuorvelCancelButton"_s)->isVisibleTo(screen.get()));
        QVERIFY(quorvelLabels(screen.get(), u"QuorvelCancelRecordedLine"_s).value(0).contains(u"חיובים מתוכננים: 4"_s));
    }

    void aLaterLoadIsTheOneShown()
    {
        // The first load's documents come back last, and empty: the later
        // load's rows and status stay on the screen.
        QVERIFY(backend->setFault({.pathPrefix = u"/quorvel-association/documents"_s,
                                   .method = u"POST"_s,
                                   .status = 200,
                                   .body = QJsonObject{{u"documents"_s, QJsonArray{}}},
                                   .delayMs = 1500}));
        // openScreen would wait for the first load, but here a second one has to start while the
        // first is still under way.
        auto screen = std::make_unique<QuorvelMembershipScreen>(owner.get(), auth.get());
        bool firstEnded = false;
        // The screen and the flag are passed as parameters because a coroutine copies these into
        // its frame. Captures would live in the temporary lambda, which is destroyed at the end of
        // this statement while the coroutine is still suspended.
        [](QuorvelMembershipScreen *s, bool *ended) -> QCoro::Task<> {
            co_await s->load();
            *ended = true;
        }(screen.get(), &firstEnded);
        runTask(screen->load());
        // Checked now and again after the first load has ended: the late empty reply must change
        // neither the rows nor the count line.
        QCOMPARE(screen->rows().size(), 6);
        // The reply is held back 1500 ms; the ten seconds leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(firstEnded, 10000);
        QCOMPARE(screen->rows().size(), 6);
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->findChild<QLabel *>(u"QuorvelCount"_s)->text(), u"נמצאו 6 מסמכים (מסוננים) מתוך 6 שנטענו"_s);
    }

    void withoutADaycare()
    {
        // With a null AuthProvider, load must end with an error text rather than fail on the
        // pointer.
        auto screen = std::make_unique<QuorvelMembershipScreen>(owner.get(), nullptr);
        runTask(screen->load());
        // error() is an optional, so the expected text is wrapped in the same type for QCOMPARE.
        QCOMPARE(screen->error(), std::optional<QString>(u"חסר מזהה מעון או התחברות."_s));
    }
};

NUVELA_TEST_MAIN(TstQuorvelMembershipScreen)
#include "tst_quorvel_membership_screen.moc"
