// nuvela_local_backend: the local stand-in for the backend REST service.
// Serves /wp-json/nuvela/v1/… on 127.0.0.1 from an SQLite file seeded from
// seed/*.json. The first line on standard output is "listening on port N".

#include "areas/messaging/messaging_handlers.h"
#include "areas/session/attendance_handlers.h"
#include "core/backend.h"
#include "core/backend_settings.h"
#include "core/console.h"
#include "core/http/http_frontend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela::backend;

namespace {

// Compares with '0' to '9' because QChar::isDigit would also accept the digits of other scripts.
// Leading zeros are fine: "012345" passes.
bool isDemoCode(const QString &code)
{
    return code.size() == 6 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Returns the exit code, so main can report and stop in a single return statement.
int fail(const QString &message)
{
    console::printError(u"nuvela_local_backend: "_s + message);
    return 2;
}

} // namespace

// Settings are completed and checked first, then the backend starts, then the server listens, and
// only then is the port announced. A bad option therefore ends the program before the data file is
// opened by the backend.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"nuvela_local_backend"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Local stand-in for the Nuvela backend service."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port on 127.0.0.1 (0: any free port)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption dataOption(u"data"_s, u"SQLite data file (default: in memory)."_s, u"file"_s);
    const QCommandLineOption seedOption(u"seed-dir"_s, u"Folder of the seed documents."_s, u"dir"_s);
    const QCommandLineOption resetOption(u"reset"_s, u"Load the seed again into an existing data file."_s);
    const QCommandLineOption demoOption(
        u"demo-otp"_s, u"Six-digit code every sign-in request gets (empty: random codes)."_s, u"code"_s);
    const QCommandLineOption controlsOption(u"test-controls"_s, u"Serve the /__test/ controls."_s);
    const QCommandLineOption quietOption(u"quiet"_s, u"No access log on the console."_s);
    const QCommandLineOption scaleOption(
        u"seed-scale"_s, u"Fill the first daycare up to N generated children and N/5 staff members."_s, u"N"_s);
    const QCommandLineOption otpLimitOption(
        u"otp-request-limit"_s, u"Code requests allowed per phone and per address in the window (measuring runs)."_s,
        u"N"_s);
    const QCommandLineOption latestBuildOption(u"latest-build"_s,
                                               u"The newest build GET /app/version announces (0: none)."_s, u"N"_s);
    const QCommandLineOption daysAheadOption(
        u"days-ahead"_s, u"Run the clock N days ahead of the machine's; the seed is dated then (0 to 366)."_s, u"N"_s);
    parser.addOptions({portOption, dataOption, seedOption, resetOption, demoOption, controlsOption, quietOption,
                       scaleOption, otpLimitOption, latestBuildOption, daysAheadOption});
    // Prints the help or an error and exits by itself on --help or an unknown option, so the code
    // below sees known options only.
    parser.process(app);

    BackendSettings settings;
    settings.seedDir = parser.isSet(seedOption) ? parser.value(seedOption) : defaultSeedDir();
    QString error;
    // This runs before the environment and the options are read, so what they set below replaces
    // anything loaded here.
    if (!settings.loadSeedConfig(&error))
        return fail(error);
    // A variable that is set but empty counts too, and clears the code. The option is read after
    // it and so wins over both.
    if (qEnvironmentVariableIsSet("NUVELA_DEMO_OTP"))
        settings.demoOtp = qEnvironmentVariable("NUVELA_DEMO_OTP");
    if (parser.isSet(demoOption))
        settings.demoOtp = parser.value(demoOption);
    // Trimming comes before the test, so a value of spaces means random codes and not an error.
    settings.demoOtp = settings.demoOtp.trimmed();
    if (!settings.demoOtp.isEmpty() && !isDemoCode(settings.demoOtp))
        return fail(u"the demo code must be six digits"_s);

    if (parser.isSet(otpLimitOption)) {
        bool limitOk = false;
        const int limit = parser.value(otpLimitOption).toInt(&limitOk);
        // Both checks are needed: limitOk catches text that is no number, the comparison catches 0
        // and negative numbers.
        if (!limitOk || limit < 1)
            return fail(u"--otp-request-limit takes a number above 0"_s);
        // One option sets both limits; raising just one would leave the other to stop a run that
        // signs in many phones from one address.
        settings.otpRequestsPerPhone = limit;
        settings.otpRequestsPerAddress = limit;
    }

    // The option replaces the environment variable even when its value is blank, and a blank value
    // leaves the setting as it was.
    const QString latestBuild =
        parser.isSet(latestBuildOption) ? parser.value(latestBuildOption) : qEnvironmentVariable("NUVELA_LATEST_BUILD");
    if (!latestBuild.trimmed().isEmpty()) {
        bool buildOk = false;
        settings.latestBuild = latestBuild.trimmed().toLongLong(&buildOk);
        if (!buildOk || settings.latestBuild < 0)
            return fail(u"--latest-build takes a whole number from 0"_s);
    }

    bool portOk = false;
    // Read as a wider type so that the range check sees the real number: 70000 cast straight to
    // quint16 would become port 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(u"--port takes a number from 0 to 65535"_s);
    settings.port = quint16(port);
    if (parser.isSet(scaleOption)) {
        bool scaleOk = false;
        settings.seedScale = parser.value(scaleOption).toInt(&scaleOk);
        if (!scaleOk || settings.seedScale < 0 || settings.seedScale > 100000)
            return fail(u"--seed-scale takes a number from 0 to 100000"_s);
    }
    if (parser.isSet(daysAheadOption)) {
        bool aheadOk = false;
        settings.daysAhead = parser.value(daysAheadOption).toInt(&aheadOk);
        if (!aheadOk || settings.daysAhead < 0 || settings.daysAhead > 366)
            return fail(u"--days-ahead takes a number from 0 to 366"_s);
    }
    settings.dataPath = parser.value(dataOption);
    settings.reset = parser.isSet(resetOption);
    settings.testControls = parser.isSet(controlsOption);
    settings.quiet = parser.isSet(quietOption);

    Backend backend(settings);
    // Starting comes before listening, so no request can reach a backend that failed to start.
    if (!backend.start(&error))
        return fail(error);
    // Only this server writes to its store, so what it has read stays true
    // until its next write: the owner's lists at a few thousand children are
    // read again by every screen, and parsing them again costs more than
    // answering.
    backend.store().keepParsedDocuments();

    HttpFrontend server(backend, settings.testControls, settings.quiet);
    // listen returns the port in use, or 0 on failure. With port 0 requested the system picks a
    // free one, so from here on use listening and not settings.port.
    const quint16 listening = server.listen(QHostAddress::LocalHost, settings.port);
    if (listening == 0)
        return fail(u"cannot listen on 127.0.0.1:%1"_s.arg(settings.port));
    // The base address needs the real port and so has to wait for listen. It is still set in time
    // for the first request, as requests are served from the event loop started at the end.
    backend.setApiBase(u"http://127.0.0.1:%1"_s.arg(listening) + HttpFrontend::kNamespace);
    // Printed only once the port is open, so a script that waits for this line can connect at
    // once.
    console::printLine(u"listening on port %1"_s.arg(listening));
    // The door codes, for a printed code or a test camera.
    for (const QString &line : attendance::doorCodes(backend))
        console::printLine(line);
    // Scheduled messages go out once their time has come.
    QTimer scheduledMessages;
    QObject::connect(&scheduledMessages, &QTimer::timeout, [&backend] { messaging::deliverDueMessages(backend); });
    // A pass runs every 30 seconds, the first one 30 seconds after start, so a message can go out
    // about that much later than its time.
    scheduledMessages.start(30000);
    if (!settings.quiet) {
        console::printError(u"[backend] data: %1; seed: %2"_s.arg(
            settings.dataPath.isEmpty() ? u"in memory"_s : settings.dataPath, settings.seedDir));
        console::printError(
            settings.demoOtp.isEmpty()
                ? u"[backend] sign-in codes are random; each one is printed here as [otp] lines"_s
                : u"[backend] sign-in codes are the demo code; each request is printed here as [otp] lines"_s);
        if (settings.testControls)
            console::printError(u"[backend] test controls are on under /__test/"_s);
    }
    // On return the locals are destroyed in reverse order: the timer and the server go before the
    // backend they refer to.
    return QCoreApplication::exec();
}
