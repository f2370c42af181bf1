// The message packages screen against the local backend, signed in as the
// daycare-2 owner: the price table, the balance cards (used credits held at
// 0, no package), a card purchase that opens the local card page and a
// balance that rises once it is paid; the bank dialog's lines, a proof
// above 5 MB refused before any upload, and an upload that closes it.

#include "providers/auth_provider.h"
#include "screens/owner/membership/packages_screen.h"

#include "app/screens/owner/membership/north_owner.h"
#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"
#include "support/owner_backend_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/sample_files.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Checks the package helpers on literal values, then PackagesScreen and BankInfoDialog against the
// running backend. The backend is reset and signed in to before each test function, so credits
// bought in one do not shift the balances read in another. A card purchase runs from buyCardcom
// through the fake launcher to a POST on the opened page, and the new credits are read after a
// further load. The bank path starts from a buy-bank reply, which fills the dialog, and goes on
// through the fake file picker.
class TstPackagesScreen : public QObject, OwnerBackendFixture {
    Q_OBJECT

    std::unique_ptr<RecordingUiBridge> bridge;

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        signInNorthOwner(*this);
        // The helper's failed check does not stop init by itself, hence the question to QTest
        // before the bridge is set up.
        if (QTest::currentTestFailed())
            return;
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        bridge.reset();
        auth.reset();
    }
    void cleanupTestCase() { stopBackend(); }

    void pricesAndBalances()
    {
        // Each price row is flattened to channel:quantity:price, so one comparison covers order,
        // quantity and shown price. Despite its name the list also holds the whatsapp rows.
        QStringList sms;
        for (const packages::Package &package : packages::priceTable())
            sms << u"%1:%2:%3"_s.arg(package.channel).arg(package.quantity).arg(packages::shownPrice(package.agorot));
        QCOMPARE(sms.mid(0, 4),
                 (QStringList{u"sms:2500:₪100"_s, u"sms:5000:₪200"_s, u"sms:7500:₪300"_s, u"sms:10000:₪400"_s}));
        // value() gives an empty string past the end, so a shorter table fails the comparison
        // instead of asserting on the index.
        QCOMPARE(sms.value(7), u"whatsapp:10000:₪1200"_s);
        // 2600 remaining of 2500 bought would make -100 used.
        const QJsonObject over =
            QJsonDocument::fromJson(R"({"sms":{"remaining":2600,"total_purchased":2500,"earliest_expiry":"31/12"}})")
                .object();
        QCOMPARE(packages::channelBalance(over, u"sms"_s).used, 0);
        QCOMPARE(packages::channelBalance(over, u"sms"_s).expiry, u"31/12"_s);
        // The object has no whatsapp entry, which reads as a total of 0.
        QCOMPARE(packages::channelBalance(over, u"whatsapp"_s).total, 0);
        QCOMPARE(packages::bankDialogTitle(u"sms"_s, 2500, u"100"_s), u"🏦 SMS · 2500 הודעות · ₪100"_s);
        QVERIFY(packages::bankLines({}).isEmpty());
    }

    void buysByCardAndSeesTheBalanceRise()
    {
        FakeUrlLauncher launcher;
        PackagesScreen screen(auth.get());
        screen.resize(1400, 900);
        screen.show();
        runTask(screen.load());
        QCOMPARE(packages::channelBalance(screen.balance(), u"sms"_s).remaining, 2000);
        // The load of the first show may still be drawing its answer: the
        // cards are read once they have settled.
        const auto remaining = [&] {
            // findChildren also returns hidden labels; isVisibleTo keeps those that show along
            // with the screen.
            QStringList shown;
            for (QLabel *label : screen.findChildren<QLabel *>(u"PackagesRemaining"_s))
                if (label->isVisibleTo(&screen))
                    shown << label->text();
            return shown;
        };
        QTRY_COMPARE(remaining(), (QStringList{u"2000 נותרו"_s, u"אין חבילה"_s}));
        saveShot(&screen, u"packages_1400"_s);
        screen.resize(500, 900);
        saveShot(&screen, u"packages_500"_s);
        runTask(screen.buyCardcom(u"sms"_s, 5000));
        QCOMPARE(launcher.opened.size(), 1);
        // send takes paths without the REST prefix, so its length is cut from the front of the
        // opened path.
        const QString page = launcher.opened.first().path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        QCOMPARE(backend->send("POST", page).status, 200);
        runTask(screen.load());
        // 2000 credits before and 5000 bought make 7000, once the page was posted and the balance
        // loaded anew.
        QCOMPARE(packages::channelBalance(screen.balance(), u"sms"_s).remaining, 7000);
    }

    void bankDialogUploadsTheProof()
    {
        const QJsonObject bank =
            backend
                ->send("POST", u"/owner/packages/buy-bank"_s,
                       QJsonObject{{u"channel"_s, u"sms"_s}, {u"quantity"_s, 2500}}, *auth->token())
                .json();
        // Counts the calls of the dialog's callback: it must stay at 0 after the refused file and
        // reach 1 after the accepted one.
        int reloaded = 0;
        BankInfoDialog dialog(
            bank.value(u"package_id"_s).toInteger(), bank.value(u"bank_info"_s).toObject(),
            bank.value(u"amount_ils"_s).toString(), u"sms"_s, 2500, [&reloaded] { ++reloaded; }, auth.get());
        dialog.resize(500, 700);
        QStringList lines;
        for (QLabel *label : dialog.findChildren<QLabel *>(u"BankInfoLine"_s))
            lines << label->text();
        QCOMPARE(lines.value(0), u"בנק: בנק הפועלים (12)"_s);
        saveShot(&dialog, u"packages_bank_dialog_500"_s);
        QTemporaryDir dir;
        FakeFilePicker files;
        QFile big(dir.filePath(u"big.pdf"_s));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 5 MB is 5 × 1024 × 1024 = 5,242,880 bytes, so this file is one byte above the limit.
        big.write(QByteArray(5'242'881, 'x'));
        big.close();
        files.answer = big.fileName();
        runTask(dialog.pickAndUpload());
        QCOMPARE(dialog.findChild<QLabel *>(u"BankInfoError"_s)->text(), u"הקובץ גדול מ-5MB"_s);
        QCOMPARE(reloaded, 0);
        QFile proof(dir.filePath(u"proof.pdf"_s));
        QVERIFY(proof.open(QIODevice::WriteOnly));
        proof.write(nuvela::test::samplePdf());
        proof.close();
        // The same dialog takes the second file, so a refusal must leave it ready for another try.
        files.answer = proof.fileName();
        runTask(dialog.pickAndUpload());
        // The extensions the dialog passed to the picker, in its order.
        QCOMPARE(files.asked, (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));
        QCOMPARE(reloaded, 1);
        QCOMPARE(bridge->snacks.last(), u"✅ האסמכתא נשלחה — תמיכה תאשר תוך 24 שעות"_s);
    }
};

NUVELA_TEST_MAIN(TstPackagesScreen)
#include "tst_packages_screen.moc"
