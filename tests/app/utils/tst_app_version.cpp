/*
 * Checks that the version texts come from the platform's package information and that it is read
 * once and then reused. A counting DeviceInfo is installed as the instance before the first call
 * to AppVersion, since a reading made earlier would not pass through the counter.
 */
#include "utils/app_version.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {
// Package information that counts how often it is read.
class CountingDeviceInfo final : public DeviceInfo {
public:
    QString appVersion() const override
    {
        ++reads;
        return u"2.3.4+57"_s;
    }
    QString packageName() const override { return u"nuvela_attendance"_s; }
    DeviceDetails device() const override { return {}; }
    QString installId() const override { return {}; }
    // Mutable because appVersion() is const yet has to count its calls.
    mutable int reads = 0;
};
} // namespace

class TestAppVersion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelReadsThePlatformOnce()
    {
        CountingDeviceInfo info;
        DeviceInfo::setInstance(&info);
        QCOMPARE(AppVersion::label(), u"v2.3.4+57"_s);
        QCOMPARE(AppVersion::label(), u"v2.3.4+57"_s);
        QCOMPARE(AppVersion::versionWithBuild(), u"2.3.4+57"_s);
        QCOMPARE(AppVersion::packageInfo().buildNumber, u"57"_s);
        QCOMPARE(info.reads, 1);
        // The instance points at a local object, so it is reset before that object goes out of
        // scope.
        DeviceInfo::setInstance(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_app_version.moc"
