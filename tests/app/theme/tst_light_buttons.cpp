// Buttons that keep a light background of their own (a white chip, a tinted
// row) and take the theme's light role, and the pale red removals, show dark
// text; the application's filled look alone would draw it white, unreadable
// on white.

#include "support/drawn_ink.h"
#include "support/test_main.h"
#include "theme/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TstLightButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void cleanupTestCase() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void lightButtonsShowDarkText_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("enabled");
        const QString light = u"light"_s;
        QTest::newRow("theme's pale background") << light << QString() << true;
        QTest::newRow("white chip") << light << u"QPushButton { background: white; border-radius: 14px; }"_s << true;
        QTest::newRow("tinted row") << light << u"QPushButton { background: @mainTint; text-align: @leading; }"_s
                                    << true;
        QTest::newRow("transparent row") << light << u"QPushButton { background: transparent; border: none; }"_s
                                         << true;
        QTest::newRow("disabled chip") << light << u"QPushButton { background: white; }"_s << false;
        QTest::newRow("removal") << u"destructive"_s << QString() << true;
    }
    void lightButtonsShowDarkText()
    {
        QFETCH(QString, role);
        QFETCH(QString, sheet);
        QFETCH(bool, enabled);
        QWidget page;
        auto *button = new QPushButton(u"בוטנים"_s, &page);
        button->setProperty("buttonStyle", role);
        if (!sheet.isEmpty())
            AppTheme::setStyle(button, sheet);
        button->setEnabled(enabled);
        button->resize(160, 44);
        const int dark = test::inkPixels(button);
        QVERIFY2(dark > 40, qPrintable(u"%1 text pixels"_s.arg(dark)));
    }
};

NUVELA_TEST_MAIN(TstLightButtons)
#include "tst_light_buttons.moc"
