/*
 * Checks how a push channel request travels from a method call on HostMessenger, through the
 * handler that RegisterPushChannel installs, to a PushChannelProvider and back as a single
 * MethodResponse. Where a test needs a certain result it uses a fake provider, whose mode and
 * outcome must be set before the call is made. Answers arrive through the event loop, so a shared
 * helper waits for the first one and then a little longer to catch a second. The tick and HRESULT
 * conversions are also checked directly, without a messenger.
 */
#include "host/host_messenger.h"
#include "host/push_channel.h"
#include "support/test_main.h"

#include <QtTest>

#include <limits>

using namespace nuvela::host;
using namespace std::chrono_literals;

namespace {

// A provider whose next answer the test chooses.
class FakePushChannelProvider : public PushChannelProvider {
public:
    // Answer calls back inside requestChannel, Throw leaves it by exception without calling back,
    // and Hold keeps the callback so that the test can call it later.
    enum class Mode { Answer, Throw, Hold };

    void requestChannel(std::function<void(PushChannelOutcome)> done) override
    {
        // Counted before the switch, so a request that ends in a throw counts too.
        ++requests;
        switch (mode) {
        case Mode::Answer:
            done(outcome);
            break;
        case Mode::Throw:
            // The outcome must hold an exception_ptr here, or std::get throws
            // std::bad_variant_access instead of the chosen failure. No break is needed, since
            // rethrow_exception does not return.
            std::rethrow_exception(std::get<std::exception_ptr>(outcome));
        case Mode::Hold:
            held = std::move(done);
            break;
        }
    }

    Mode mode = Mode::Answer;
    PushChannelOutcome outcome;
    // Empty until a request arrives in Hold mode; a further request would replace the callback
    // kept here.
    std::function<void(PushChannelOutcome)> held;
    int requests = 0;
};

constexpr qint64 kSecond = kTicksPerSecond;

} // namespace

// Qt Test runs a slot that has a _data twin once for each row the twin adds. QFETCH finds a column
// by its name, so names and types must match those given to addColumn.
class TestPushChannel : public QObject {
    Q_OBJECT

    QList<MethodResponse> call(HostMessenger &messenger, const QString &channel, const QString &method)
    {
        // The whole list goes back to the caller, which can then check the number of answers as
        // well as their content.
        QList<MethodResponse> answers;
        messenger.invokeMethod(channel, method, {}, [&answers](const MethodResponse &r) { answers.append(r); });
        // The answer never arrives inside the call.
        if (!answers.isEmpty())
            qFatal("answered synchronously");
        // qWaitFor runs the event loop while it waits. After 5 seconds without an answer the empty
        // list goes back, and the caller's size check fails the test.
        if (!QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000))
            return answers;
        QTest::qWait(20); // room for a second, wrong answer
        return answers;
    }

    QList<MethodResponse> subscribe(HostMessenger &messenger)
    {
        return call(messenger, QLatin1StringView(kPushChannelName), QLatin1StringView(kSubscribeMethod));
    }

private Q_SLOTS:
    // The expected value is the ticks less kUnixEpochTicks, divided by kTicksPerSecond and cut
    // towards zero. Half a second before 1970 is -0.5 and gives 0; 1.5 seconds before gives -1,
    // where rounding down would give -2.
    void expiryTicksBecomeUnixSeconds_data()
    {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("unix epoch") << kUnixEpochTicks << qint64(0);
        QTest::newRow("whole second") << kUnixEpochTicks + 1741503902 * kSecond << qint64(1741503902);
        QTest::newRow("fraction dropped") << kUnixEpochTicks + 5 * kSecond + 9999999 << qint64(5);
        QTest::newRow("before 1970, fraction towards zero") << kUnixEpochTicks - kSecond / 2 << qint64(0);
        QTest::newRow("before 1970, 1.5 s") << kUnixEpochTicks - kSecond * 3 / 2 << qint64(-1);
        QTest::newRow("before 1970, whole") << kUnixEpochTicks - 2 * kSecond << qint64(-2);
        // Tick 0 lies 11644473600 seconds before the Unix epoch. One tick later the exact value is
        // -11644473599.9999999, and dropping the fraction moves the result up by a whole second.
        QTest::newRow("1601") << qint64(0) << qint64(-11644473600);
        QTest::newRow("just after 1601") << qint64(1) << qint64(-11644473599);
    }
    void expiryTicksBecomeUnixSeconds()
    {
        QFETCH(qint64, ticks);
        QFETCH(qint64, seconds);
        QCOMPARE(unixSecondsFromTicks(ticks), seconds);
    }

    // Near the lower end of qint64, subtracting kUnixEpochTicks in 64 bits would overflow,
    // although the quotient, about -9.3e11, fits easily. A plain subtract and divide is therefore
    // not enough.
    void extremeTicksDoNotOverflow()
    {
        for (const qint64 ticks : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                   std::numeric_limits<qint64>::min() + 1}) {
            // The 128-bit difference cannot overflow, and C++ integer division cuts towards zero,
            // the same rule as in the rows above.
            const __int128 exact = (static_cast<__int128>(ticks) - kUnixEpochTicks) / kTicksPerSecond;
            QCOMPARE(unixSecondsFromTicks(ticks), static_cast<qint64>(exact));
        }
    }

    // The top bit of an HRESULT marks failure, so widening must keep it as the sign. 0x80070005 is
    // 2147942405 unsigned, and less 4294967296 that is -2147024891. Filling with zeros instead
    // would still pass the two middle rows but fail the first and last.
    void hresultIsWidenedSigned_data()
    {
        QTest::addColumn<quint32>("hresult");
        QTest::addColumn<qint64>("widened");
        QTest::newRow("access denied") << quint32(0x80070005) << qint64(-2147024891);
        QTest::newRow("success") << quint32(0) << qint64(0);
        QTest::newRow("largest positive") << quint32(0x7FFFFFFF) << qint64(2147483647);
        QTest::newRow("all bits") << quint32(0xFFFFFFFF) << qint64(-1);
    }
    void hresultIsWidenedSigned()
    {
        QFETCH(quint32, hresult);
        QFETCH(qint64, widened);
        QCOMPARE(widenHresult(hresult), widened);
    }

    void subscribeAnswersTheChannelMap()
    {
        HostMessenger messenger;
        FakePushChannelProvider provider;
        const QString uri = QStringLiteral("https://push.example/ch?id=ערוץ-1");
        // The extra 123 ticks are far less than a second, so the expiry must come out as exactly
        // 1800000000.
        provider.outcome = PushChannelInfo{uri, kUnixEpochTicks + 1800000000 * kSecond + 123};
        RegisterPushChannel(&messenger, &provider);

        for (int round = 0; round < 2; ++round) { // each call asks again and stands alone
            const auto answers = subscribe(messenger);
            QCOMPARE(answers.size(), 1);
            QVERIFY(answers[0].isSuccess());
            const QVariantMap map = answers[0].value.toMap();
            // A QVariantMap lists its keys in sorted order, so this does not depend on the order
            // of insertion, and it also fails on an extra key.
            QCOMPARE(map.keys(), (QStringList{QStringLiteral("channel_uri"), QStringLiteral("expires_unix")}));
            QCOMPARE(map.value(QStringLiteral("channel_uri")).toString(), uri);
            // toLongLong would also convert a string or a double, so the stored type is checked
            // separately.
            QCOMPARE(map.value(QStringLiteral("expires_unix")).typeId(), QMetaType::LongLong);
            QCOMPARE(map.value(QStringLiteral("expires_unix")).toLongLong(), qint64(1800000000));
        }
        QCOMPARE(provider.requests, 2);
    }

    // The value of which is an index into the failures array of the test below, so the rows and
    // that array must keep the same order.
    void failuresAnswerTheirErrorCodes_data()
    {
        QTest::addColumn<bool>("thrown");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("details");
        // The platform error alone carries an HRESULT; the other two kinds expect an invalid
        // QVariant as details.
        const QVariant denied = QVariantMap{{QStringLiteral("hresult"), qint64(-2147024891)}};
        // A failure handed to the callback and one thrown out of requestChannel must give the same
        // answer, so the three kinds are tried both ways, six rows in all.
        for (const bool thrown : {false, true}) {
            const char *how = thrown ? "thrown" : "reported";
            QTest::addRow("platform error, %s", how)
                << thrown << 0 << QStringLiteral("WNS_NATIVE_ERROR") << QStringLiteral("Access is denied.") << denied;
            QTest::addRow("standard exception, %s", how)
                << thrown << 1 << QStringLiteral("WNS_NATIVE_EXCEPTION") << QStringLiteral("bad channel") << QVariant();
            QTest::addRow("anything else, %s", how)
                << thrown << 2 << QStringLiteral("WNS_NATIVE_UNKNOWN")
                << QStringLiteral("Unknown native exception in WNS subscribe") << QVariant();
        }
    }
    void failuresAnswerTheirErrorCodes()
    {
        QFETCH(bool, thrown);
        QFETCH(int, which);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QVariant, details);

        HostMessenger messenger;
        FakePushChannelProvider provider;
        provider.mode = thrown ? FakePushChannelProvider::Mode::Throw : FakePushChannelProvider::Mode::Answer;
        // The line break and space that end the first message must be gone from the answer. The
        // int 42 is no std::exception and has no text to offer, so a fixed message is expected for
        // it.
        const std::exception_ptr failures[] = {
            std::make_exception_ptr(PushChannelError(0x80070005, QStringLiteral("Access is denied.\r\n "))),
            std::make_exception_ptr(std::runtime_error("bad channel")),
            std::make_exception_ptr(42),
        };
        provider.outcome = failures[which];
        RegisterPushChannel(&messenger, &provider);

        const auto answers = subscribe(messenger);
        QCOMPARE(answers.size(), 1);
        QVERIFY(answers[0].isError());
        QCOMPARE(answers[0].errorCode, code);
        QCOMPARE(answers[0].errorMessage, message);
        QCOMPARE(answers[0].errorDetails, details);
    }

    void thisMachineHasNoPushService()
    {
        HostMessenger messenger;
        LocalPushChannelProvider provider;
        RegisterPushChannel(&messenger, &provider);
        const auto answers = subscribe(messenger);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].errorCode, QStringLiteral("WNS_NATIVE_ERROR"));
        // Only the sign is checked: a failure code has its top bit set and is negative once
        // widened.
        QVERIFY(answers[0].errorDetails.toMap().value(QStringLiteral("hresult")).toLongLong() < 0);
    }

    void unansweredRequestEndsAtTheTimeLimit()
    {
        HostMessenger messenger;
        FakePushChannelProvider provider;
        provider.mode = FakePushChannelProvider::Mode::Hold;
        RegisterPushChannel(&messenger, &provider, 50ms);

        // The list lives in the test, not in the call helper, because it must still be there to
        // receive a wrong second answer after the late callback.
        QList<MethodResponse> answers;
        messenger.invokeMethod(QLatin1StringView(kPushChannelName), QLatin1StringView(kSubscribeMethod), {},
                               [&answers](const MethodResponse &r) { answers.append(r); });
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers[0].errorCode, QStringLiteral("WNS_NATIVE_ERROR"));
        QCOMPARE(answers[0].errorDetails.toMap().value(QStringLiteral("hresult")).toLongLong(),
                 widenHresult(kHresultTimeout));

        // The platform's late answer is dropped: one call, one answer.
        QVERIFY(provider.held);
        provider.held(PushChannelInfo{QStringLiteral("late"), kUnixEpochTicks});
        QTest::qWait(20);
        QCOMPARE(answers.size(), 1);
    }

    // Names are matched with their case, so "Subscribe" is as unknown as "unsubscribe".
    void otherMethodsAndChannelsAreNotImplemented_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::newRow("unsubscribe") << QString::fromLatin1(kPushChannelName) << QStringLiteral("unsubscribe");
        QTest::newRow("other case") << QString::fromLatin1(kPushChannelName) << QStringLiteral("Subscribe");
        QTest::newRow("no such channel") << QStringLiteral("nuvela/other") << QStringLiteral("subscribe");
    }
    void otherMethodsAndChannelsAreNotImplemented()
    {
        QFETCH(QString, channel);
        QFETCH(QString, method);
        HostMessenger messenger;
        FakePushChannelProvider provider;
        RegisterPushChannel(&messenger, &provider);
        const auto answers = call(messenger, channel, method);
        QCOMPARE(answers.size(), 1);
        QVERIFY(answers[0].isNotImplemented());
        // A wrong name must be turned away before the provider is asked.
        QCOMPARE(provider.requests, 0);
    }

    // The handler returns without using its reply or keeping a copy. The caller must still get one
    // answer, or it could wait for ever.
    void aHandlerThatNeverAnswersStillGetsItsCallAnswered()
    {
        HostMessenger messenger;
        messenger.setMethodCallHandler(QStringLiteral("nuvela/forgetful"),
                                       [](const MethodCall &, const MethodReply &) {});
        const auto answers = call(messenger, QStringLiteral("nuvela/forgetful"), QStringLiteral("anything"));
        QCOMPARE(answers.size(), 1);
        QVERIFY(answers[0].isNotImplemented());
    }

    // The handler stores and echoes what it receives. The caller changes k from 1 to 2 before the
    // event loop runs again, and both the handler's value and the echoed one must still be 1.
    void argumentsReachTheHandlerAsCopies()
    {
        HostMessenger messenger;
        QVariant seen;
        messenger.setMethodCallHandler(QStringLiteral("nuvela/echo"),
                                       [&seen](const MethodCall &c, const MethodReply &r) {
                                           seen = c.arguments;
                                           r.success(c.arguments);
                                       });
        QVariantMap arguments{{QStringLiteral("k"), 1}};
        QList<MethodResponse> answers;
        messenger.invokeMethod(QStringLiteral("nuvela/echo"), QStringLiteral("m"), arguments,
                               [&answers](const MethodResponse &r) { answers.append(r); });
        arguments.insert(QStringLiteral("k"), 2); // the caller's later change does not travel
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(seen.toMap().value(QStringLiteral("k")).toInt(), 1);
        QCOMPARE(answers[0].value.toMap().value(QStringLiteral("k")).toInt(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
NUVELA_TEST_GUILESS_MAIN(TestPushChannel)
#include "tst_push_channel.moc"
