/*
 * Checks that a status word leads to its record of key, label and background colour, and that the
 * theme and style sheet come out as fixed. The word cases come from a table and touch only the
 * palette lookup. The theme case changes the application's own palette, so it needs a QApplication
 * and leaves that palette changed for whatever runs after it.
 */
#include "support/test_main.h"
#include "theme/attendance_status_palette.h"
#include "theme/theme.h"

#include <QApplication>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestAttendanceStatusPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forStatus_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("background");
        // The word is trimmed and its case ignored before the lookup.
        QTest::newRow("present with spaces") << u"  present "_s << u"arrived"_s << u"הגיע/ה"_s << QRgb(0xFF9EE5BF);
        QTest::newRow("ARRIVED") << u"ARRIVED"_s << u"arrived"_s << u"הגיע/ה"_s << QRgb(0xFF9EE5BF);
        QTest::newRow("late") << u"late"_s << u"late"_s << u"מאחר/ת"_s << QRgb(0xFFFFC199);
        QTest::newRow("absent") << u"absent"_s << u"not_coming"_s << u"לא מגיע/ה"_s << QRgb(0xFFFFA3A3);
        QTest::newRow("not_coming") << u"not_coming"_s << u"not_coming"_s << u"לא מגיע/ה"_s << QRgb(0xFFFFA3A3);
        QTest::newRow("sick") << u"sick"_s << u"sick"_s << u"חולה"_s << QRgb(0xFFF5ADFF);
        QTest::newRow("vacation") << u"Vacation"_s << u"vacation"_s << u"חופשה"_s << QRgb(0xFFA8B7FF);
        QTest::newRow("left") << u"left"_s << u"left"_s << u"יצא/ה"_s << QRgb(0xFF80DEEA);
        QTest::newRow("empty") << QString() << u"unmarked"_s << u"לא סומן"_s << QRgb(0xFFE0E0E0);
        // Words are matched whole, so "arrived_late" is neither arrived nor late and falls to the
        // unmarked record, as empty text does.
        QTest::newRow("unknown") << u"arrived_late"_s << u"unmarked"_s << u"לא סומן"_s << QRgb(0xFFE0E0E0);
    }
    void forStatus()
    {
        QFETCH(QString, word);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QRgb, background);
        const AttendanceStatusInfo &info = AttendanceStatusPalette::forStatus(word);
        QCOMPARE(info.key, key);
        QCOMPARE(info.label, label);
        QCOMPARE(info.background.rgba(), background);
    }

    void sameWordsShareOneRecord()
    {
        // Compares addresses, not contents: both words must return a reference to the very same
        // record.
        QCOMPARE(&AttendanceStatusPalette::forStatus(u"absent"_s),
                 &AttendanceStatusPalette::forStatus(u"not_coming"_s));
    }

    void themeIsLightWhateverTheSystemSays()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QPalette dark;
        dark.setColor(QPalette::Window, Qt::black);
        // The dark palette must be set before apply(), or the test would pass on a system that is
        // light anyway.
        QApplication::setPalette(dark);
        AppTheme::apply(app, 1.0);
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), AppTheme::kPageBackground);
        QCOMPARE(QApplication::palette().color(QPalette::Text).rgba(), AppTheme::kText);
    }

    void styleSheetScalesTextSizes()
    {
        QVERIFY(AppTheme::styleSheet(1.0).contains(u"[textStyle=\"displayLarge\"] { font-size: 32px"_s));
        // Sizes grow in proportion to the scale: 32 pixels at 1.0 become 64 at 2.0.
        QVERIFY(AppTheme::styleSheet(2.0).contains(u"[textStyle=\"displayLarge\"] { font-size: 64px"_s));
    }
};

NUVELA_TEST_MAIN(TestAttendanceStatusPalette)
#include "tst_attendance_status_palette.moc"
