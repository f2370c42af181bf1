#include "services/platform/device_info.h"
#include "support/fake_preferences.h"
#include "support/test_main.h"

#include <QUuid>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestDeviceInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::newRow("version and build") << u"1.0.1+6"_s << u"1.0.1"_s << u"6"_s;
        QTest::newRow("longer build") << u"1.4.2+57"_s << u"1.4.2"_s << u"57"_s;
        QTest::newRow("no build") << u"2.3.4"_s << u"2.3.4"_s << QString();
        QTest::newRow("empty build") << u"2.3.4+"_s << u"2.3.4"_s << QString();
        QTest::newRow("first plus splits") << u"1.0.0+6+beta"_s << u"1.0.0"_s << u"6+beta"_s;
        QTest::newRow("spaces around") << u" 1.0+7 "_s << u"1.0"_s << u"7"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void versionSplit()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QFETCH(QString, build);
        const auto parts = DeviceInfo::splitVersion(text);
        QCOMPARE(parts.version, version);
        QCOMPARE(parts.buildNumber, build);
    }

    void buildDefinitionGivesTheVersion()
    {
        const DeviceInfo &info = DeviceInfo::instance();
        QCOMPARE(info.appVersion(), QStringLiteral(NUVELA_APP_VERSION));
        QVERIFY(!info.version().isEmpty());
        QCOMPARE(info.version() + u'+' + info.buildNumber(), info.appVersion());
        QCOMPARE(info.packageName(), u"nuvela_attendance"_s);
        QCOMPARE(DeviceInfo::backendDeviceType(), u"windows"_s);
    }

    void installIdIsMadeOnceAndKept()
    {
        test::FakePreferences preferences;
        const QString id = DeviceInfo::instance().installId();
        QVERIFY(!QUuid::fromString(id).isNull());
        QVERIFY(!id.startsWith(u'{'));
        QCOMPARE(preferences.string(u"nuvela_install_id"_s), id);
        QCOMPARE(DeviceInfo::instance().installId(), id);

        // A damaged value is replaced by a new id.
        preferences.setValue(u"nuvela_install_id"_s, u"not-a-uuid"_s);
        const QString replaced = DeviceInfo::instance().installId();
        QVERIFY(!QUuid::fromString(replaced).isNull());
        QCOMPARE(preferences.string(u"nuvela_install_id"_s), replaced);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestDeviceInfo)
#include "tst_device_info.moc"
