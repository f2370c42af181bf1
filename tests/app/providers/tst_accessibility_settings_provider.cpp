/*
 * Exercises the accessibility settings against a fake preference store. load() reads the stored
 * text scale and the AI button flag, while setExtraTextScale() limits a new scale to 1.0 through
 * 1.35, writes it to the store and raises changed. Each test builds the fake store before the
 * provider, so that reads and writes land in it.
 */
#include "providers/accessibility_settings_provider.h"
#include "support/fake_preferences.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestAccessibilitySettingsProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("absent") << QVariant() << 1.0;
        QTest::newRow("1.35") << QVariant(1.35) << 1.35;
        // A stored scale outside the range falls back to 1.0 and is not moved to the nearest
        // limit: 1.5 loads as 1.0, while the setter turns 2.0 into 1.35.
        QTest::newRow("1.5 out of range") << QVariant(1.5) << 1.0;
        QTest::newRow("0.9 out of range") << QVariant(0.9) << 1.0;
        QTest::newRow("text from the store") << QVariant(u"1.2"_s) << 1.2;
        QTest::newRow("not a number") << QVariant(u"big"_s) << 1.0;
        QTest::newRow("a flag") << QVariant(true) << 1.0;
    }
    void load()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        test::FakePreferences prefs;
        if (stored.isValid())
            prefs.setValue(u"a11y_extra_text_scale"_s, stored);
        AccessibilitySettingsProvider settings;
        QSignalSpy changed(&settings, &AccessibilitySettingsProvider::changed);
        settings.load();
        QCOMPARE(settings.extraTextScale(), expected);
        // load() raises changed once even when the scale stays at its default.
        QCOMPARE(changed.count(), 1);
        QVERIFY(settings.showAiFab());
    }

    void aiButtonSetting()
    {
        test::FakePreferences prefs;
        prefs.setValue(u"nuvela_show_ai_fab"_s, false);
        AccessibilitySettingsProvider settings;
        settings.load();
        QVERIFY(!settings.showAiFab());
    }

    void setExtraTextScaleClampsAndSkipsSameValue()
    {
        test::FakePreferences prefs;
        AccessibilitySettingsProvider settings;
        QSignalSpy changed(&settings, &AccessibilitySettingsProvider::changed);
        settings.setExtraTextScale(2.0);
        QCOMPARE(settings.extraTextScale(), 1.35);
        QCOMPARE(prefs.value(u"a11y_extra_text_scale"_s).toDouble(), 1.35);
        QCOMPARE(changed.count(), 1);
        // With the store emptied, a second write of 1.35 would show up as a new key; none appears,
        // so an equal value is neither saved nor announced.
        prefs.m_values.clear();
        settings.setExtraTextScale(1.35);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!prefs.contains(u"a11y_extra_text_scale"_s));
        settings.setExtraTextScale(0.2);
        QCOMPARE(settings.extraTextScale(), 1.0);
        QCOMPARE(changed.count(), 2);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAccessibilitySettingsProvider)
#include "tst_accessibility_settings_provider.moc"
