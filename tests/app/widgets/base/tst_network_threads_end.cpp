// The network clients kept for the whole run (the backend client's and the
// pictures') are gone, with their threads, before the application object
// goes. A thread still handling a connection then (one the backend closed
// as the program ended) would deliver its events into an application that
// is being taken apart.

#include "services/api/api_core.h"
#include "support/network_threads.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"
#include "widgets/base/network_image_cache.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Added before any client was made, so it runs after the routines the
// clients added, at the last moment the application still stands. A thread
// that was told to end and waited for may still be leaving the system's
// list for a moment; one that was never told stays.
void failWhenANetworkThreadIsLeft()
{
    QDeadlineTimer deadline(5000);
    while (networkThreads() && !deadline.hasExpired())
        QThread::msleep(10);
    if (const int left = networkThreads()) {
        std::fprintf(stderr, "FAIL!  : %d network threads were still running as the application went\n", left);
        std::_Exit(1);
    }
}

QByteArray pngPicture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

class TstNetworkThreadsEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(networkThreads(), 0);
        qAddPostRoutine(failWhenANetworkThreadIsLeft);
    }

    void clientsKeptForTheRunEndBeforeTheApplication()
    {
        RecordingServer server;
        ApiCore::setSiteUrl(server.siteUrl());
        ApiCore api;
        QVERIFY(runTask(api.send(ApiRequest::get(u"/x"_s))).ok());

        server.setDefaultReply(CannedReply::text(200, pngPicture(), "image/png"));
        bool shown = false;
        QVERIFY(NetworkImageCache::fetch(server.siteUrl() + u"/logo.png"_s, this,
                                         [&](const QPixmap &picture) { shown = !picture.isNull(); }));
        QTRY_VERIFY(shown);
        // Both clients now hold a thread of their own, kept past this test.
        QCOMPARE(networkThreads(), 2);
    }
};

NUVELA_TEST_MAIN(TstNetworkThreadsEnd)
#include "tst_network_threads_end.moc"
