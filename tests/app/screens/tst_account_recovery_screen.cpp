// Account recovery against the local backend: the phone goes out as the
// login field showed it, the two request failure texts, the empty code, a
// wrong code and the release that closes the page with true.

#include "screens/auth/account_recovery_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Runs the recovery screen against a LocalBackend process state built from seed files, from the
// code request through a wrong code to the release. Each test starts its own backend and points
// ApiCore at it before the screen sends anything. The first test pushes the screen on a Navigator
// and waits for the value it closes with; the refusal rows show the screen alone and read its
// error. Button clicks start asynchronous work, so the checks wait for codeSent, isBusy or error
// to change.
const QString kOwnerPhone = u"050-123-4567"_s;

// The backend's seed with the owner's mail address removed.
QString seedWithoutOwnerEmail(const QTemporaryDir &dir)
{
    // The whole seed is copied to the temporary directory and changed there, so the shared source
    // files stay as they are for other tests.
    const QDir source(QStringLiteral(NUVELA_TEST_SOURCE_DIR) + u"/../tools/local_backend/seed"_s);
    QDir().mkpath(dir.filePath(u"fixtures"_s));
    for (const QString &name : source.entryList({u"*.json"_s}, QDir::Files))
        QFile::copy(source.filePath(name), dir.filePath(name));
    for (const QString &name : QDir(source.filePath(u"fixtures"_s)).entryList({u"*.json"_s}, QDir::Files))
        QFile::copy(source.filePath(u"fixtures/"_s + name), dir.filePath(u"fixtures/"_s + name));
    QFile owners(dir.filePath(u"owners.json"_s));
    owners.open(QIODevice::ReadOnly);
    QJsonArray list = QJsonDocument::fromJson(owners.readAll()).array();
    owners.close();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject doc = list.at(i).toObject();
        doc.remove(u"email"_s);
        // list.at(i).toObject() returns a copy, so removing the field changes nothing in the array
        // until the object is put back.
        list.replace(i, doc);
    }
    // QFile::copy carries over the permissions, so a read-only source gives a read-only copy.
    // Without this the following open for writing would fail.
    owners.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    owners.open(QIODevice::WriteOnly | QIODevice::Truncate);
    owners.write(QJsonDocument(list).toJson());
    // Only the path is returned; the caller's QTemporaryDir deletes the files when it goes and
    // therefore has to outlive the backend.
    return dir.path();
}

} // namespace

class TstAccountRecoveryScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;

private Q_SLOTS:
    void initTestCase() { ensureBundledAssets(); }
    void init()
    {
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
    }
    void cleanup()
    {
        // Pages waiting for deletion are destroyed while the fake storage and preferences are
        // still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        secure.reset();
        prefs.reset();
    }

    void releaseClosesThePageWithTrue()
    {
        LocalBackend backend;
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        ApiCore::setSiteUrl(backend.siteUrl());
        Navigator nav;
        nav.resize(420, 820);
        auto *bottom = new QWidget;
        // A page below is needed so that the recovery screen has something to return to when it
        // closes.
        nav.push(bottom, {u"login"_s});
        auto *screen = new AccountRecoveryScreen(kOwnerPhone, u"owner"_s);
        QVariant result;
        bool closed = false;
        // The references go in as arguments: a coroutine keeps its arguments,
        // not the captures of a lambda that is gone once it first suspends.
        [](Navigator &nav, AccountRecoveryScreen *screen, QVariant &result, bool &closed) -> QCoro::Task<> {
            result = co_await nav.push(screen, {u"account_recovery"_s});
            closed = true;
        }(nav, screen, result, closed);
        nav.show();
        saveShot(&nav, u"recovery_1_request"_s);

        screen->requestButton()->click();
        QTRY_VERIFY(screen->codeSent());
        QTRY_VERIFY(!screen->isBusy());
        const QJsonArray requests = backend.requests();
        const QJsonObject sent = requests.last().toObject();
        // The number is looked for exactly as typed, dashes included; a screen that reduced it to
        // digits would fail here.
        QVERIFY2(QJsonDocument(sent).toJson().contains(kOwnerPhone.toUtf8()), "the phone goes out with its dashes");
        QVERIFY(screen->sentToLabel()->text().startsWith(u"קוד אימות נשלח ל-m***@"_s));

        screen->verifyButton()->click(); // empty code
        QCOMPARE(screen->error(), std::optional<QString>(u"יש להזין את הקוד שנשלח למייל."_s));
        // The backend keeps codes under the digits alone, so the lookup uses the number without
        // dashes although the request carried them.
        const QString code = backend.otpFor(u"0501234567"_s);
        QCOMPARE(code.size(), 6);
        // The wrong code must never equal the real one: if the backend happened to issue 000000,
        // 111111 is typed instead.
        const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
        QTest::keyClicks(screen->codeField(), wrong);
        screen->verifyButton()->click();
        QTRY_VERIFY(screen->error().has_value());
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(*screen->error(), u"הקוד שגוי או שפג תוקפו. בדקו ונסו שוב."_s);
        QVERIFY(screen->codeSent());
        saveShot(&nav, u"recovery_2_wrong_code"_s);

        screen->resendButton()->click();
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(screen->codeSent());
        // Read again after the resend, because the code fetched earlier may no longer be the valid
        // one.
        const QString fresh = backend.otpFor(u"0501234567"_s);
        screen->codeField()->setText(fresh);
        screen->verifyButton()->click();
        // The flag is set after co_await returns, so once it is true the result has been assigned
        // too.
        QTRY_VERIFY(closed);
        QCOMPARE(result, QVariant(true));
    }

    void noEmailAndOtherRefusals_data()
    {
        QTest::addColumn<bool>("noEmail");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::newRow("no_email") << true << kOwnerPhone << u"אין כתובת מייל רשומה לחשבון. לשחזור פנו למנהל המעון."_s;
        // The reply for a phone without an account gives the general text, unlike the missing mail
        // address, which has a message of its own.
        QTest::newRow("unknown phone") << false << u"059-999-9999"_s
                                       << u"לא ניתן לשלוח קוד כעת. נסו שוב או פנו למנהל."_s;
    }
    void noEmailAndOtherRefusals()
    {
        QFETCH(bool, noEmail);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        // Declared before the backend so that it is destroyed after it, and the seed files exist
        // for as long as the backend runs.
        QTemporaryDir seed;
        LocalBackend::Options options;
        if (noEmail)
            options.seedDir = seedWithoutOwnerEmail(seed);
        LocalBackend backend(options);
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        ApiCore::setSiteUrl(backend.siteUrl());
        AccountRecoveryScreen screen(phone, u"owner"_s);
        screen.resize(420, 820);
        screen.show();
        screen.requestButton()->click();
        QTRY_VERIFY(screen.error().has_value());
        QCOMPARE(*screen.error(), message);
        // A refusal must leave the screen on its first step and free for another try.
        QVERIFY(!screen.codeSent());
        QVERIFY(!screen.isBusy());
        if (noEmail)
            saveShot(&screen, u"recovery_3_no_email"_s);
    }
};

NUVELA_TEST_MAIN(TstAccountRecoveryScreen)
#include "tst_account_recovery_screen.moc"
