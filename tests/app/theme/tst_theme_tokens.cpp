#include "support/test_main.h"
#include "theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestThemeTokens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expandsTokens_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("styleTemplate");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("colours") << 1.0 << u"color: @text; border: 1px solid @border;"_s
                                 << u"color: #4a5568; border: 1px solid #e2e8f0;"_s;
        QTest::newRow("size at scale 1") << 1.0 << u"font-size: @fs(13);"_s << u"font-size: 13px;"_s;
        QTest::newRow("size at scale 1.5") << 1.5 << u"font-size: @fs(13);"_s << u"font-size: 20px;"_s;
        QTest::newRow("unknown name kept") << 1.0 << u"color: @nothing; @fs(x)"_s << u"color: @nothing; @fs(x)"_s;
        QTest::newRow("token next to text") << 1.0 << u"a@main,b"_s << u"a#7c9eb2,b"_s;
    }
    void expandsTokens()
    {
        QFETCH(double, scale);
        QFETCH(QString, styleTemplate);
        QFETCH(QString, expanded);
        AppTheme::apply(qApp, scale);
        QCOMPARE(AppTheme::css(styleTemplate), expanded);
        AppTheme::apply(qApp, 1.0);
    }

    // A sheet set through the theme follows a later change of the text scale.
    void themedSheetFollowsTheScale()
    {
        AppTheme::apply(qApp, 1.0);
        QLabel label;
        AppTheme::setStyle(&label, u"color: @muted; font-size: @fs(12);"_s);
        QCOMPARE(label.styleSheet(), u"color: #8896a6; font-size: 12px;"_s);
        AppTheme::apply(qApp, 2.0);
        QCOMPARE(label.styleSheet(), u"color: #8896a6; font-size: 24px;"_s);
        QCOMPARE(AppTheme::scaledPx(12), 24);
        AppTheme::apply(qApp, 1.0);
    }
};

NUVELA_TEST_MAIN(TestThemeTokens)
#include "tst_theme_tokens.moc"
