// App links: the route table, what reaches the window and the login screen,
// and that codes and invitation tokens never reach a log line.

#include "services/shell/app_link_source.h"
#include "services/shell/deep_link_service.h"
#include "support/test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// "kind|key=value,key=value", or "" when not recognised.
QString describe(const std::optional<DeepLinkResult> &result)
{
    // An unrecognised link becomes a null string, which is what the rows mean by QString().
    if (!result)
        return {};
    QStringList items;
    // Parameters are joined in the order parse gives them, and the rows depend on it: year comes
    // before month, daycare_id before child_id.
    for (const auto &[key, value] : result->parameters)
        items.append(key + u"="_s + value);
    return result->kind + u"|"_s + items.join(u',');
}

// Collects the warning and info lines of the app-link category.
QStringList g_lines;
// While installed, this replaces the normal handler, and messages of other categories are dropped.
// The category pointer can be null, hence the test before the comparison.
void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "nuvela.deeplink")
        g_lines.append(message);
}

} // namespace

// The service is a process-wide singleton, so tests that call init on it end with init(nullptr,
// {}) to let go of their local source. The table tests call static functions and need no such
// step.
class TstDeepLinkService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // g_lines is global, so lines of an earlier test would otherwise count in the next.
    void init() { g_lines.clear(); }

    void routeTable_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code with role") << u"nuvela://otp/407815?user_type=parent"_s
                                        << u"otp_login|otp_code=407815,user_type=parent"_s;
        // Codes have exactly six digits; five or seven make the whole link unrecognised.
        QTest::newRow("five-digit code") << u"nuvela://otp/40781"_s << QString();
        QTest::newRow("seven-digit code") << u"nuvela://otp/4078155"_s << QString();
        // Six Arabic-Indic digits: a QChar::isDigit test would accept them, but a code must be
        // written in 0 to 9.
        QTest::newRow("code of other digits") << u"nuvela://otp/٤٠٧٨١٥"_s << QString();
        QTest::newRow("payment") << u"nuvela://payment/12"_s << u"payment|payment_id=12"_s;
        QTest::newRow("web gallery, trailing slash")
            << u"https://site.example/app/gallery/5/9/"_s << u"gallery|daycare_id=5,child_id=9"_s;
        // The app segment is optional in web links, and so is the child in a gallery link.
        QTest::newRow("web gallery without app") << u"https://site.example/gallery/5"_s << u"gallery|daycare_id=5"_s;
        QTest::newRow("web link, slashes before app")
            << u"https://site.example//app/payment/3"_s << u"payment|payment_id=3"_s;
        // The app prefix is stripped only as a whole path segment. Cutting the bare letters would
        // turn appotp/407815 into a valid code link.
        QTest::newRow("web link, app glued to a code") << u"https://site.example/appotp/407815"_s << QString();
        QTest::newRow("web link, app glued to an invitation")
            << u"https://site.example/appinvitation/tok"_s << QString();
        // Nothing is left after app, so there is no route to match.
        QTest::newRow("web link, app alone") << u"https://site.example/app"_s << QString();
        QTest::newRow("contract word") << u"nuvela://contract/sign/AB-12.x_y"_s
                                       << u"contract_sign|contract_number=AB-12.x_y"_s;
        // The escape %20 stands for a space, which a contract number may not hold; letters,
        // digits, dot, dash and underscore pass in the row above.
        QTest::newRow("contract bad word") << u"nuvela://contract/sign/a%20b"_s << QString();
        QTest::newRow("daily report with date")
            << u"nuvela://child/4/report?date=2025-03-01"_s << u"daily_report|child_id=4,date=2025-03-01"_s;
        QTest::newRow("invitation") << u"nuvela://invitation/tok_9.x-Y"_s << u"invitation_accept|token=tok_9.x-Y"_s;
        QTest::newRow("event rsvp") << u"nuvela://event/8/rsvp"_s << u"event_rsvp|event_id=8"_s;
        QTest::newRow("documents upload") << u"nuvela://documents/upload/7"_s << u"documents_upload|child_id=7"_s;
        QTest::newRow("attendance respond") << u"nuvela://attendance/respond/7"_s << u"attendance_respond|child_id=7"_s;
        // A kind without parameters ends in a bare bar.
        QTest::newRow("schedule") << u"nuvela://schedule"_s << u"daily_schedule|"_s;
        QTest::newRow("schedule today") << u"nuvela://schedule/today"_s << u"daily_schedule|"_s;
        QTest::newRow("panic") << u"nuvela://panic"_s << u"panic_trigger|"_s;
        QTest::newRow("panic, web") << u"https://site.example/app/panic/"_s << u"panic_trigger|"_s;
        // Month is read as a number, so 03 becomes 3.
        QTest::newRow("approve hours") << u"nuvela://approve-hours?year=2025&month=03"_s
                                       << u"employee_approve_hours|year=2025,month=3"_s;
        // A month that isn't a number is left out and the link is still recognised. This row also
        // shows a second path with the same kind.
        QTest::newRow("approve hours, bad month")
            << u"nuvela://work-hours-approval?year=2025&month=abc"_s << u"employee_approve_hours|year=2025"_s;
        QTest::newRow("parent") << u"nuvela://parent"_s << u"parent_home|"_s;
        QTest::newRow("gate") << u"nuvela://gate/waiting"_s << u"owner_waiting_at_gate|"_s;
        QTest::newRow("attendance today") << u"nuvela://attendance/today"_s << u"owner_attendance_today|"_s;
        QTest::newRow("route is case-sensitive") << u"nuvela://journal/Today"_s << QString();
        QTest::newRow("unknown") << u"nuvela://nothing/here"_s << QString();
        QTest::newRow("not a link") << u"hello"_s << QString();
    }
    void routeTable()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QCOMPARE(describe(DeepLinkService::parse(link)), expected);
    }

    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("code") << u"nuvela://otp/407815?user_type=parent"_s << u"nuvela://otp/***?user_type=parent"_s;
        // Masking doesn't wait for a recognised link: routeTable refuses this five-digit code, and
        // it is hidden all the same.
        QTest::newRow("short code") << u"nuvela://otp/40781"_s << u"nuvela://otp/***"_s;
        QTest::newRow("web invitation") << u"https://site.example/app/invitation/abc123"_s
                                        << u"https://site.example/app/invitation/***"_s;
        // The value of code is hidden even on an unknown path, while month stays readable.
        QTest::newRow("unknown query") << u"nuvela://x/y?code=998877&month=3"_s << u"nuvela://x/y?code=***&month=3"_s;
        // User name and password are removed outright rather than starred.
        QTest::newRow("user info") << u"https://me:pw@site.example/app/x"_s << u"https://site.example/app/x"_s;
    }
    void secretsAreMasked()
    {
        QFETCH(QString, link);
        QFETCH(QString, redacted);
        QCOMPARE(DeepLinkService::redactedLink(link), redacted);
    }

    // Every link of the corpus (one a line, kept for fuzzing too) carries a
    // code 482913 or a token with S3CRET where a secret sits; neither may
    // reach the redacted form or any log line, recognised link or not.
    void secretsNeverReachALogLine()
    {
        QFile corpus(QStringLiteral(NUVELA_TEST_SOURCE_DIR "/app/services/shell/deep_link_secret_links.txt"));
        QVERIFY(corpus.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList links = QString::fromUtf8(corpus.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Guards against a corpus so short that the loop below would prove little.
        QVERIFY(links.size() > 10);

        const QtMessageHandler previous = qInstallMessageHandler(collect);
        // Info lines of the category are switched on, so the log check covers them as well as
        // warnings.
        QLoggingCategory::setFilterRules(u"nuvela.deeplink.info=true"_s);
        DeepLinkService &service = DeepLinkService::instance();
        AppLinkSource source;
        // Returning false plays a window that can't open the link, which adds another log line to
        // inspect.
        service.init(&source, [](const DeepLinkResult &) { return false; });
        for (const QString &link : links) {
            const QString redacted = DeepLinkService::redactedLink(link);
            QVERIFY2(!redacted.contains(u"482913"_s) && !redacted.contains(u"S3CRET"_s), qPrintable(redacted));
            source.deliver(link);
        }
        service.init(nullptr, {});
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        const QString log = g_lines.join(u'\n');
        QVERIFY(g_lines.size() >= links.size()); // at least one line a link
        QVERIFY2(!log.contains(u"482913"_s) && !log.contains(u"S3CRET"_s), qPrintable(log));
    }

    void resultTextMasksSecrets()
    {
        const auto invitation = DeepLinkService::parse(u"nuvela://invitation/abc123"_s);
        QVERIFY(invitation);
        QCOMPARE(invitation->toString(), u"DeepLinkResult(invitation_accept, {token: ***})"_s);
        const auto gallery = DeepLinkService::parse(u"nuvela://gallery/5/9"_s);
        QCOMPARE(gallery->toString(), u"DeepLinkResult(gallery, {daycare_id: 5, child_id: 9})"_s);
    }

    // A code link goes to the listeners and never to the window; other links
    // go to the window; nothing secret is logged on the way.
    void linksReachTheirListeners()
    {
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QLoggingCategory::setFilterRules(u"nuvela.deeplink.info=true"_s);
        // A link given to the constructor plays the one the app was started with.
        AppLinkSource source(u"nuvela://otp/407815?user_type=parent"_s);
        QList<DeepLinkResult> opened;
        DeepLinkService &service = DeepLinkService::instance();
        // The spy is connected before init, so the start-up event can't slip by unseen.
        QSignalSpy codes(&service, &DeepLinkService::otpEvent);
        service.init(&source, [&](const DeepLinkResult &result) {
            opened.append(result);
            return true;
        });
        QCOMPARE(codes.count(), 0); // the start-up link waits for the event loop
        QTRY_COMPARE(codes.count(), 1);
        const auto event = codes.first().first().value<OtpDeepLinkEvent>();
        QCOMPARE(event.otpCode, u"407815"_s);
        QCOMPARE(event.userType, std::optional<QString>(u"parent"_s));
        QVERIFY(opened.isEmpty());

        source.deliver(u"nuvela://otp/123456"_s);
        QCOMPARE(codes.count(), 2);
        // No user_type in the link gives nullopt, not an empty string.
        QCOMPARE(codes.last().first().value<OtpDeepLinkEvent>().userType, std::nullopt);
        // One digit short: neither a signal nor a window call, just the unrecognized line checked
        // below.
        source.deliver(u"nuvela://otp/12345"_s);
        source.deliver(u"nuvela://invitation/secret-token"_s);
        source.deliver(u"nuvela://payment/12"_s);
        QCOMPARE(codes.count(), 2);
        QCOMPARE(opened.size(), 2);
        // The window gets the real token; masking applies to text made for logs.
        QCOMPARE(opened.at(0).value(u"token"_s), u"secret-token"_s);
        QCOMPARE(opened.at(1).kind, u"payment"_s);

        // A second init replaces the source: the old one is no longer heard.
        AppLinkSource other;
        service.init(&other, [&](const DeepLinkResult &result) {
            opened.append(result);
            return false;
        });
        // If the old source were still connected, the new handler would raise the count to 3.
        source.deliver(u"nuvela://payment/1"_s);
        QCOMPARE(opened.size(), 2);
        other.deliver(u"nuvela://payment/2"_s);
        // The handler ran and recorded the payment, then returned false, which leads to the
        // no-window line checked at the end.
        QCOMPARE(opened.size(), 3);
        other.reportError(u"broken pipe"_s);
        service.init(nullptr, {});

        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        const QString log = g_lines.join(u'\n');
        // All the secrets delivered above; 12345 is also the start of 123456, so that one search
        // covers both.
        QVERIFY2(!log.contains(u"407815"_s) && !log.contains(u"123456"_s) && !log.contains(u"12345"_s)
                     && !log.contains(u"secret-token"_s),
                 qPrintable(log));
        // The logged links keep route and ordinary ids readable and star the code.
        QVERIFY(log.contains(u"DeepLinkService: unrecognized URI nuvela://otp/***"_s));
        QVERIFY(log.contains(u"DeepLink: navigating to payment with {payment_id: 12}"_s));
        QVERIFY(log.contains(u"DeepLinkService stream error: broken pipe"_s));
        QVERIFY(log.contains(u"DeepLinkService: no window to open nuvela://payment/2"_s));
    }

    void linkFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << QStringList() << QString();
        // Arguments beginning with a dash are skipped.
        QTest::newRow("options only") << QStringList{u"--some-argument"_s, u"-x"_s} << QString();
        QTest::newRow("after an option") << QStringList{u"--kiosk"_s, u"nuvela://panic"_s} << u"nuvela://panic"_s;
        QTest::newRow("web link") << QStringList{u"https://site.example/app/payment/1"_s}
                                  << u"https://site.example/app/payment/1"_s;
        // Neither a path nor an ftp address qualifies; the rows accept nuvela and web links.
        QTest::newRow("a file path is no link") << QStringList{u"/tmp/file"_s, u"ftp://x/y"_s} << QString();
    }
    void linkFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        // The arguments go in as UTF-8 bytes, the form linkFromArguments takes.
        QList<QByteArray> utf8;
        for (const QString &argument : arguments)
            utf8.append(argument.toUtf8());
        // No link and an empty one compare alike here, as value_or turns nullopt into an empty
        // string.
        QCOMPARE(AppLinkSource::linkFromArguments(utf8).value_or(QString()), link);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstDeepLinkService)
#include "tst_deep_link_service.moc"
