// The in-process figures of the benchmarks and their raw floors, one per
// run (the runner, nuvela_bench, starts this program once per measurement):
//
//   nuvela_bench_client <figure> --site URL [--count N]
//
//   prepare        signs the owner in through AuthProvider (the session goes
//                  to the keyring as the program keeps it) and marks the first
//                  run, the app-lock offer and the settings wizard as done
//   prepare-staff  the same for a staff member
//   prepare-parent the same for a parent
//   requests       N sequential GETs of /daycare through one ApiService
//   requests-per-call  the same with a new ApiService for each request
//   raw-requests   the same through a bare QNetworkAccessManager
//   children       ChildrenProvider::loadChildren of /children
//   raw-children   GET /children, parsed, every element as an object
//   records        the /children reply made into Child records (in process,
//                  the best of five passes)
//   raw-records    the /children reply parsed, every element as an object
//   owner          OwnerProvider::loadAllData
//   raw-owner      the same six routes fetched at once and parsed
//
// A figure prints one line: "ms=<time> records=<n> heap_bytes=<growth>"; the
// heap growth is what the process holds after the work minus before it.

#include "models/child.h"
#include "models/reading/record_list.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/owner_provider.h"
#include "screens/auth_wrapper.h"
#include "screens/security/app_lock_setup_screen.h"
#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <vector>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char kOwnerPhone[] = "0501234567";
constexpr char kDemoOtp[] = "123456";
// A staff member with cloud storage of her own, so no storage prompt stands before her home.
constexpr char kStaffPhone[] = "0504567890";
constexpr char kParentPhone[] = "0541000001";

struct Result {
    double ms = 0;
    qint64 records = 0;
    qint64 heapBytes = 0;
};

qint64 heapInUse()
{
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

QCoro::Task<QString> signIn(ApiService &api)
{
    co_await api.requestOtp(QString::fromLatin1(kOwnerPhone), u"owner"_s);
    const QJsonObject reply = co_await api.verifyOtp(QString::fromLatin1(kDemoOtp), QString::fromLatin1(kOwnerPhone),
                                                     std::nullopt, u"owner"_s);
    co_return reply.value(u"token"_s).toString();
}

// ---- the raw client ------------------------------------------------------

struct RawClient {
    QNetworkAccessManager network;
    QString token;

    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest request(QUrl(ApiCore::baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("Accept", "application/json");
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        return request;
    }
    QCoro::Task<QByteArray> get(QString path)
    {
        QNetworkReply *reply = network.get(request(path));
        co_await qCoro(reply).waitForFinished();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        co_return body;
    }
};

// Every element of the array under `key`, as an object.
QList<QJsonObject> objectsUnder(const QByteArray &body, const QString &key)
{
    const QJsonArray array = QJsonDocument::fromJson(body).object().value(key).toArray();
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &value : array)
        out.append(value.toObject());
    return out;
}

QCoro::Task<Result> rawRequests(QString token, int count)
{
    RawClient raw;
    raw.token = token;
    co_await raw.get(u"/daycare"_s); // the connection is open, as for the client
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        (void)QJsonDocument::fromJson(co_await raw.get(u"/daycare"_s));
    co_return Result{double(timer.nsecsElapsed()) / 1e6, count, 0};
}

QCoro::Task<Result> requests(ApiService &api, QString token, int count)
{
    co_await api.getDaycareInfo(token);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        co_await api.getDaycareInfo(token);
    co_return Result{double(timer.nsecsElapsed()) / 1e6, count, 0};
}

// As a screen that makes a client for each call does.
QCoro::Task<Result> requestsPerCall(QString token, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        ApiService api;
        co_await api.getDaycareInfo(token);
    }
    co_return Result{double(timer.nsecsElapsed()) / 1e6, count, 0};
}

QCoro::Task<Result> rawChildren(QString token)
{
    RawClient raw;
    raw.token = token;
    const qint64 before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    static QList<QJsonObject> kept;
    kept = objectsUnder(co_await raw.get(u"/children"_s), u"children"_s);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    co_return Result{ms, kept.size(), heapInUse() - before};
}

QCoro::Task<Result> children(QString token, qint64 userId, qint64 daycareId)
{
    ChildrenProvider::clearCache();
    static ChildrenProvider *holder = new ChildrenProvider;
    const qint64 before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    co_await holder->loadChildren(token, ChildrenCacheOwner{u"owner"_s, userId, daycareId}, true);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    co_return Result{ms, holder->children().size(), heapInUse() - before};
}

// In process, from the reply's bytes: the best of five passes (the figure
// is the work, not the machine's noise), the memory of the last.
QCoro::Task<Result> records(QString token, bool raw)
{
    RawClient client;
    client.token = token;
    const QByteArray body = co_await client.get(u"/children"_s);
    Result best;
    for (int pass = 0; pass < 5; ++pass) {
        static QList<QJsonObject> objects;
        static QList<Child> kids;
        objects.clear();
        kids.clear();
        const qint64 before = heapInUse();
        QElapsedTimer timer;
        timer.start();
        objects = objectsUnder(body, u"children"_s);
        if (!raw) {
            kids = recordsFromObjects<Child>(objects);
            objects.clear();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (pass == 0 || ms < best.ms)
            best.ms = ms;
        best.records = raw ? objects.size() : kids.size();
        best.heapBytes = heapInUse() - before;
    }
    co_return best;
}

const QStringList &ownerRoutes()
{
    static const QStringList routes{u"/owner/dashboard"_s,
                                    u"/owner/employees?employment_status=active"_s,
                                    u"/owner/children"_s,
                                    u"/owner/classes"_s,
                                    u"/owner/registered-children"_s,
                                    u"/owner/settings"_s,
                                    u"/owner/ui-layout"_s};
    return routes;
}

QCoro::Task<Result> rawOwner(QString token)
{
    RawClient raw;
    raw.token = token;
    const qint64 before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<QByteArray>> fetches;
    for (const QString &route : ownerRoutes())
        fetches.push_back(raw.get(route));
    static QList<QJsonDocument> kept;
    for (QCoro::Task<QByteArray> &fetch : fetches)
        kept.append(QJsonDocument::fromJson(co_await std::move(fetch)));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qint64 count = 0;
    for (const QJsonDocument &doc : std::as_const(kept))
        count +=
            doc.object().value(u"children"_s).toArray().size() + doc.object().value(u"employees"_s).toArray().size();
    co_return Result{ms, count, heapInUse() - before};
}

QCoro::Task<Result> owner(QString token)
{
    static OwnerProvider *holder = new OwnerProvider;
    holder->setToken(token);
    const qint64 before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    co_await holder->loadAllData();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    co_return Result{ms, holder->children().size() + holder->employees().size(), heapInUse() - before};
}

// ---- preparing the program's session ---------------------------------------

QCoro::Task<int> prepare(QString phone, QString role)
{
    Preferences &prefs = Preferences::instance();
    prefs.setValue(u"language_selected"_s, true);
    prefs.setValue(u"consents_accepted"_s, true);
    prefs.setValue(u"consent_version"_s, 2);
    prefs.setValue(u"onboarding_complete"_s, true);
    prefs.setValue(QString::fromLatin1(AppLockSetupScreen::kOfferedKey), true);

    // A session kept from another backend is not restored: it is dropped.
    co_await SecureStorage::instance().removeAll();
    prefs.remove(AuthProvider::kInstallBindingKey);
    auto *auth = new AuthProvider;
    while (auth->isLoading())
        co_await qCoro(auth, &AuthProvider::changed);
    co_await auth->requestOtp(phone, role);
    co_await auth->verifyOtp(QString::fromLatin1(kDemoOtp), phone, role);
    if (!auth->isAuthenticated() || !auth->daycareId()) {
        std::fprintf(stderr, "prepare: the sign-in did not hold\n");
        co_return 1;
    }
    prefs.setValue(AuthWrapper::kWizardDismissedPrefix + QString::number(*auth->daycareId()), true);
    // The install binding is written after the sign-in, without waiting.
    for (int i = 0; i < 100; ++i) {
        const QString binding = prefs.value(AuthProvider::kInstallBindingKey).toString();
        if (!binding.isEmpty() && co_await SecureStorage::instance().read(AuthProvider::kInstallBindingKey) == binding)
            co_return 0;
        QTimer timer;
        timer.start(20);
        co_await timer;
    }
    std::fprintf(stderr, "prepare: the keyring did not keep the session\n");
    co_return 1;
}

QCoro::Task<int> run(QString figure, int count)
{
    try {
        if (figure == u"prepare")
            co_return co_await prepare(QString::fromLatin1(kOwnerPhone), u"owner"_s);
        if (figure == u"prepare-staff")
            co_return co_await prepare(QString::fromLatin1(kStaffPhone), u"employee"_s);
        if (figure == u"prepare-parent")
            co_return co_await prepare(QString::fromLatin1(kParentPhone), u"parent"_s);
        ApiService api;
        const QString token = co_await signIn(api);
        Result result;
        if (figure == u"requests") {
            result = co_await requests(api, token, count);
        } else if (figure == u"requests-per-call") {
            result = co_await requestsPerCall(token, count);
        } else if (figure == u"raw-requests") {
            result = co_await rawRequests(token, count);
        } else if (figure == u"children" || figure == u"records" || figure == u"raw-records"
                   || figure == u"raw-children") {
            if (figure == u"children") {
                result = co_await children(token, 1, 1);
            } else if (figure == u"raw-children") {
                result = co_await rawChildren(token);
            } else {
                result = co_await records(token, figure == u"raw-records");
            }
        } else if (figure == u"owner") {
            result = co_await owner(token);
        } else if (figure == u"raw-owner") {
            result = co_await rawOwner(token);
        } else {
            std::fprintf(stderr, "unknown figure %s\n", qPrintable(figure));
            co_return 2;
        }
        std::printf("ms=%.3f records=%lld heap_bytes=%lld\n", result.ms, static_cast<long long>(result.records),
                    static_cast<long long>(result.heapBytes));
        std::fflush(stdout);
        co_return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(figure), error.what());
    }
    co_return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(u"figure"_s, u"What to measure."_s);
    const QCommandLineOption siteOption(u"site"_s, u"The local backend's address."_s, u"url"_s);
    const QCommandLineOption countOption(u"count"_s, u"Requests to send."_s, u"n"_s, u"1000"_s);
    parser.addOptions({siteOption, countOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(siteOption))
        parser.showHelp(2);
    ApiCore::setSiteUrl(parser.value(siteOption));

    int code = 1;
    QTimer::singleShot(0, &app, [&] {
        [](QString figure, int count, int *code) -> QCoro::Task<> {
            *code = co_await run(std::move(figure), count);
            QCoreApplication::exit(0);
        }(parser.positionalArguments().constFirst(), parser.value(countOption).toInt(), &code);
    });
    app.exec();
    // Holders and clients that outlive the event loop are left to the system.
    std::fflush(stdout);
    std::_Exit(code);
}
