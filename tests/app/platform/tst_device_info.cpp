/*
 * Checks DeviceInfo: the split of a version text, the memory size read from meminfo text, the
 * version built into the program, and the install id. The first two are static functions that
 * depend only on their argument, so they run on table rows. The install id goes through the
 * preferences, which a fake store replaces for the test.
 */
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
        // A trailing plus gives an empty build number and does not stay in the version.
        QTest::newRow("empty build") << u"2.3.4+"_s << u"2.3.4"_s << QString();
        // Only the first plus separates; any later one belongs to the build, here "6+beta".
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

    void totalMemory_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("mb");
        // The size is kB divided by 1024 with the fraction cut: 16318436 / 1024 is about 15935.97
        // and gives 15935.
        QTest::newRow("first line") << QByteArray("MemTotal:       16318436 kB\nMemFree:  812 kB\n") << qint64(15935);
        QTest::newRow("later line") << QByteArray("MemFree:        2048 kB\nMemTotal: 4194304 kB\n") << qint64(4096);
        QTest::newRow("no end of line") << QByteArray("MemTotal:\t1048576 kB") << qint64(1024);
        QTest::newRow("under one MiB") << QByteArray("MemTotal: 1023 kB\n") << qint64(0);
        // The label counts only at the start of a line. This and the next rows are near misses,
        // and each gives 0, the answer for "not found".
        QTest::newRow("not at a line's start") << QByteArray("X MemTotal: 4194304 kB\n") << qint64(0);
        QTest::newRow("no space after the label") << QByteArray("MemTotal:4194304 kB\n") << qint64(0);
        // The unit is required on the same line; the "kB" of the next line must not be used for
        // it.
        QTest::newRow("no unit") << QByteArray("MemTotal: 4194304\nMemFree: 1 kB\n") << qint64(0);
        // A line that cannot be read does not end the search: the second one gives 2097152 / 1024
        // = 2048.
        QTest::newRow("a bad line, then a good one")
            << QByteArray("MemTotal: many kB\nMemTotal: 2097152 kB\n") << qint64(2048);
        QTest::newRow("other label") << QByteArray("MemTotalish: 4194304 kB\n") << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0);
    }

    void totalMemory()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(qint64, mb);
        QCOMPARE(DeviceInfo::totalMemoryMb(meminfo), mb);
    }

    void buildDefinitionGivesTheVersion()
    {
        const DeviceInfo &info = DeviceInfo::instance();
        QCOMPARE(info.appVersion(), QStringLiteral(NUVELA_APP_VERSION));
        QVERIFY(!info.version().isEmpty());
        // Joining the parts must give back the full text, so NUVELA_APP_VERSION has to contain a
        // plus. Without one the build number would be empty and this sum would end in a stray "+".
        QCOMPARE(info.version() + u'+' + info.buildNumber(), info.appVersion());
        QCOMPARE(info.packageName(), u"nuvela_attendance"_s);
        QCOMPARE(DeviceInfo::backendDeviceType(), u"windows"_s);
    }

    void installIdIsMadeOnceAndKept()
    {
        // Must exist before the first installId() call, so that the id is made and stored in the
        // fake preferences.
        test::FakePreferences preferences;
        const QString id = DeviceInfo::instance().installId();
        QVERIFY(!QUuid::fromString(id).isNull());
        // QUuid::toString() adds braces by default, while the id is kept without them.
        // fromString() above accepts both forms, so this needs its own check.
        QVERIFY(!id.startsWith(u'{'));
        QCOMPARE(preferences.string(u"nuvela_install_id"_s), id);
        QCOMPARE(DeviceInfo::instance().installId(), id);

        // A damaged value is replaced by a new id.
        preferences.setValue(u"nuvela_install_id"_s, u"not-a-uuid"_s);
        // The same instance has already returned a good id, so this shows that the stored value is
        // looked at again on a later call and not hidden by a cached one.
        const QString replaced = DeviceInfo::instance().installId();
        QVERIFY(!QUuid::fromString(replaced).isNull());
        // The new id must also be written back, or each later call would make another one.
        QCOMPARE(preferences.string(u"nuvela_install_id"_s), replaced);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestDeviceInfo)
#include "tst_device_info.moc"
