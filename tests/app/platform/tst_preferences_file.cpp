#include "services/platform/preferences.h"
#include "support/test_main.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

// The preferences file is readable by its user alone from the moment it is
// made, whatever the process's umask.
class TestPreferencesFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileIsPrivateFromCreation()
    {
        const QString path =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/nuvela/preferences.ini"_s;
        QFile::remove(path);
        ::umask(0);

        Preferences &preferences = Preferences::instance();
        QVERIFY(QFile::exists(path));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());

        preferences.setValue(u"app_language"_s, u"he"_s);
        preferences.setValue(u"onboarding_complete"_s, true);
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(preferences.string(u"app_language"_s), u"he"_s);
        QVERIFY(preferences.flag(u"onboarding_complete"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestPreferencesFile)
#include "tst_preferences_file.moc"
