#pragma once

// What a backend-client test needs around it: a fake clock, an in-memory
// preferences store (the local error log lives there), a recording server
// that the client points at, an empty breadcrumb trail and a folder for the
// files that uploads send.
//
//   std::unique_ptr<test::ApiTestFixture> fx;
//   void init() { fx = std::make_unique<test::ApiTestFixture>(); }
//   void cleanup() { fx.reset(); }
//   ...
//   fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
//   auto out = runTask(api.someCall(u"tok"_s), fx->clock);
//   QCOMPARE(fx->server.last().apiPath(), u"/some/path"_s);
//   QCOMPARE(fx->localLog().size(), 0);

#include "services/api/api_core.h"
#include "services/shell/app_log_service.h"
#include "services/shell/local_error_log.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/recording_server.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace nuvela::test {

// The texts of the two failures every call can end with.
inline const QString kParseFailure = QStringLiteral("שגיאה בפענוח הנתונים מהשרת");
inline const QString kCommunicationFailure = QStringLiteral("שגיאה בתקשורת עם השרת");

// Writes `data` to `path` (for file parts of forms); false when it cannot.
inline bool writeTestFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

struct ApiTestFixture {
    FakeClock clock;
    FakePreferences preferences;
    RecordingServer server;
    QTemporaryDir dir;

    ApiTestFixture()
    {
        ApiCore::setSiteUrl(server.siteUrl());
        AppLogService::instance().resetForTesting();
    }
    ~ApiTestFixture()
    {
        // Let queued log tasks and deferred deletions run while the fakes live.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Writes a file below the folder (making its subfolders) and answers its
    // path.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeTestFile(path, data))
            qWarning("could not write the test file %s", qPrintable(path));
        return path;
    }

    // The data of every "api" breadcrumb so far, oldest first.
    static QList<QVariantMap> apiBreadcrumbs()
    {
        QList<QVariantMap> out;
        for (const QVariantMap &crumb : AppLogService::instance().breadcrumbs())
            if (crumb.value(QStringLiteral("type")).toString() == QStringLiteral("api"))
                out.append(crumb.value(QStringLiteral("data")).toMap());
        return out;
    }
    // Those of one phase ("request", "response", "error").
    static QList<QVariantMap> apiBreadcrumbs(const QString &phase)
    {
        QList<QVariantMap> out;
        for (const QVariantMap &data : apiBreadcrumbs())
            if (data.value(QStringLiteral("phase")).toString() == phase)
                out.append(data);
        return out;
    }

    // The local error log, newest first, after queued entries were written.
    QList<QVariantMap> localLog()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto out = runTask(LocalErrorLog::load());
        return out.value.value_or(QList<QVariantMap>());
    }
    // Empties the local error log once the entries queued so far are in.
    void clearLocalLog()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        (void)runTask(LocalErrorLog::clear());
    }
};

} // namespace nuvela::test
