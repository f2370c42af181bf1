/*
 * Checks the preferences file on disk: who may read it, and which values are in it after a set.
 * Both tests use the one shared Preferences instance. The first test therefore has to remove the
 * file and open up the umask before it asks for that instance, so that the file is made anew under
 * those conditions.
 */
#include "services/platform/preferences.h"
#include "support/test_main.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

// The preferences file is readable by its user alone from the moment it is
// made, whatever the process's umask; values set together are in the file
// when the call returns.
class TestPreferencesFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileIsPrivateFromCreation()
    {
        const QString path =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/nuvela/preferences.ini"_s;
        QFile::remove(path);
        ::umask(0);

        // The first use makes the file. With a umask of 0 the system takes no permission bits
        // away, so a file created in the ordinary way with 0666 would stay readable and writable
        // for everyone.
        Preferences &preferences = Preferences::instance();
        QVERIFY(QFile::exists(path));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());

        preferences.setValue(u"app_language"_s, u"he"_s);
        preferences.setValue(u"onboarding_complete"_s, true);
        // Checked again after writing, as a save may put a new file in place of the old one.
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(preferences.string(u"app_language"_s), u"he"_s);
        QVERIFY(preferences.flag(u"onboarding_complete"_s));
    }

    void valuesSetTogetherAreSaved()
    {
        const QString path =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/nuvela/preferences.ini"_s;
        Preferences &preferences = Preferences::instance();
        // Set first, so that the removal below has something to remove.
        preferences.setValue(u"tiles/gone"_s, u"old"_s);
        // The entries apply in order: tiles/a is given twice and the later 3 wins. An invalid
        // QVariant removes its key instead of storing an empty value.
        preferences.setValues({{u"tiles/a"_s, u"1"_s},
                               {u"tiles/gone"_s, QVariant()},
                               {u"tiles/b"_s, u"{\"count\":2}"_s},
                               {u"tiles/a"_s, u"3"_s}});
        QCOMPARE(preferences.string(u"tiles/a"_s), u"3"_s);
        QVERIFY(!preferences.contains(u"tiles/gone"_s));

        // As the next start reads the file.
        const QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value(u"tiles/a"_s).toString(), u"3"_s);
        // Quotes and braces have a meaning of their own in the file format, so JSON text must come
        // back unchanged.
        QCOMPARE(file.value(u"tiles/b"_s).toString(), u"{\"count\":2}"_s);
        QVERIFY(!file.contains(u"tiles/gone"_s));
        const auto others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestPreferencesFile)
#include "tst_preferences_file.moc"
