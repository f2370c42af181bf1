/*
 * Checks that AppVersion derives its label, version text and build number from one platform
 * string, read once and kept for later calls.
 */
#include "services/shell/app_version.h"

#include "support/fake_device_info.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestAppVersion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelReadsThePlatformOnce()
    {
        test::FakeDeviceInfo info;
        info.versionAndBuild = u"2.3.4+57"_s;
        QCOMPARE(AppVersion::label(), u"v2.3.4+57"_s);
        QCOMPARE(AppVersion::label(), u"v2.3.4+57"_s);
        QCOMPARE(AppVersion::versionWithBuild(), u"2.3.4+57"_s);
        QCOMPARE(AppVersion::packageInfo().buildNumber, u"57"_s);
        // The four calls above share one read.
        QCOMPARE(info.versionReads, 1);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAppVersion)
#include "tst_app_version.moc"
