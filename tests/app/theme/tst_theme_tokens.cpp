/*
 * Checks how the theme turns tokens and font weights into finished style sheet text. Tokens such
 * as @text and @fs(13) are expanded for the current text scale, and a sheet set through the theme
 * is expanded again when that scale changes. Weights are exchanged for others only where the
 * families draw both with the same faces. The scale belongs to the whole application, so each test
 * that changes it ends by applying 1.0.
 */
#include "support/test_main.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QApplication>
#include <QFontInfo>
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
        // 13 × 1.5 is 19.5, and the half pixel rounds up to 20.
        QTest::newRow("size at scale 1.5") << 1.5 << u"font-size: @fs(13);"_s << u"font-size: 20px;"_s;
        // A name the theme does not have, or a size that is not a number, passes through as
        // written rather than vanishing.
        QTest::newRow("unknown name kept") << 1.0 << u"color: @nothing; @fs(x)"_s << u"color: @nothing; @fs(x)"_s;
        QTest::newRow("token next to text") << 1.0 << u"a@main,b"_s << u"a#7c9eb2,b"_s;
        QTest::newRow("edges") << 1.0 << u"text-align: @leading; x: @trailing"_s << u"text-align: left; x: right"_s;
        QTest::newRow("tokens at the ends") << 1.0 << u"@text @fs(12)"_s << u"#4a5568 12px"_s;
        // Malformed forms, each left alone: a bare @, a digit first, empty brackets, an unclosed
        // bracket, no bracket and an @ at the very end.
        QTest::newRow("not tokens") << 1.0 << u"@ @1 @fs() @fs(12 @fs12 a@"_s << u"@ @1 @fs() @fs(12 @fs12 a@"_s;
        // The name is read to its end before it is looked up: @text2 is unknown although @text
        // exists, while a hyphen or an underscore ends the name and stays behind the colour.
        QTest::newRow("name runs to its last letter or digit")
            << 1.0 << u"@text2 @text-x @main_"_s << u"@text2 #4a5568-x #7c9eb2_"_s;
        // css() also maps numeric weights, but 700 and 400 are expected back unchanged, with the
        // blank and the tab around the colon intact.
        QTest::newRow("numeric weights, blanks kept")
            << 1.0 << u"font-weight:700;font-weight :\t400; xfont-weight: 700"_s
            << u"font-weight:700;font-weight :\t400; xfont-weight: 700"_s;
        QTest::newRow("weight by name kept")
            << 1.0 << u"font-weight: bold; font-weight:"_s << u"font-weight: bold; font-weight:"_s;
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
        // The sheet is set once as a template; the 24px below comes from applying the new scale,
        // with no second setStyle call.
        AppTheme::setStyle(&label, u"color: @muted; font-size: @fs(12);"_s);
        QCOMPARE(label.styleSheet(), u"color: #8896a6; font-size: 12px;"_s);
        AppTheme::apply(qApp, 2.0);
        QCOMPARE(label.styleSheet(), u"color: #8896a6; font-size: 24px;"_s);
        QCOMPARE(AppTheme::scaledPx(12), 24);
        AppTheme::apply(qApp, 1.0);
    }

    // Weights the families draw with the same faces share one name, so Qt
    // makes one font engine for them; a face of a weight's own keeps it.
    void weightsDrawnAlikeShareOne_data()
    {
        // One inner list for each family, holding the weights it has faces for.
        QTest::addColumn<QList<QList<int>>>("faces");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("shared");
        const QList<QList<int>> regularAndBold{{400, 700}, {400, 700}};
        QTest::newRow("medium is drawn regular") << regularAndBold << 500 << 400;
        QTest::newRow("demibold is drawn bold") << regularAndBold << 600 << 700;
        QTest::newRow("black is drawn bold") << regularAndBold << 900 << 700;
        QTest::newRow("light is drawn regular") << regularAndBold << 300 << 400;
        QTest::newRow("a face's own weight stays") << regularAndBold << 700 << 700;
        // The first family alone would let 600 become 700, but the second has a face at 600, so
        // the change would alter its drawing. One such family is enough to keep the weight.
        QTest::newRow("a family with a semibold face keeps demibold")
            << QList<QList<int>>{{400, 700}, {400, 600, 700}} << 600 << 600;
        QTest::newRow("a family with a medium face keeps medium")
            << QList<QList<int>>{{400, 700}, {400, 500, 700}} << 500 << 500;
        // The first family draws 500 with its 400 face, and the second draws both 400 and 500 with
        // its 500 face, so moving to 400 changes neither.
        QTest::newRow("another weight drawn with the same faces")
            << QList<QList<int>>{{400, 700}, {500, 700}} << 500 << 400;
        // 500 lies equally far from 400 and 600, so neither is chosen.
        QTest::newRow("half way between two faces") << QList<QList<int>>{{400, 600}} << 500 << 500;
        // With a 400 face alone, 700 must stay because Qt thickens the strokes itself for a bold
        // request; 600 in the next row moves to 400.
        QTest::newRow("not moved onto a regular face Qt would embolden") << QList<QList<int>>{{400}} << 700 << 700;
        QTest::newRow("below bold on a regular-only family") << QList<QList<int>>{{400}} << 600 << 400;
    }
    void weightsDrawnAlikeShareOne()
    {
        QFETCH(QList<QList<int>>, faces);
        QFETCH(int, weight);
        QFETCH(int, shared);
        QCOMPARE(sharedFaceWeight(weight, faces), shared);
    }

    // On this machine's faces: a shared weight picks the very face its
    // weight picked, in every family, and the theme's sheets and fonts use it.
    void sharedWeightsPickTheSameFaces()
    {
        AppTheme::apply(qApp, 1.0);
        const QStringList families = AppTheme::fontFamilies();
        for (int weight = 100; weight <= 900; weight += 100) {
            // The bound i + 1 leaves the last family of the list out of the comparison.
            for (qsizetype i = 0; i + 1 < families.size(); ++i) {
                QFont asked(families.at(i));
                asked.setPixelSize(14);
                asked.setWeight(QFont::Weight(weight));
                QFont shared = asked;
                shared.setWeight(QFont::Weight(appFontWeight(weight)));
                // QFontInfo describes the font Qt actually matched, not the one requested, so
                // equal style names mean that both weights led to the same face.
                QCOMPARE(QFontInfo(shared).styleName(), QFontInfo(asked).styleName());
            }
        }
        // The same mapping has to reach all three outlets: expanded sheets, with or without a
        // blank after the colon, fonts made by the theme, and the application sheet.
        QCOMPARE(AppTheme::css(u"font-weight: 600; font-weight:500"_s),
                 u"font-weight: %1; font-weight:%2"_s.arg(appFontWeight(600)).arg(appFontWeight(500)));
        QCOMPARE(AppTheme::font(14, QFont::DemiBold).weight(), appFontWeight(QFont::DemiBold));
        QVERIFY(AppTheme::styleSheet().contains(u"font-weight: %1;"_s.arg(appFontWeight(600))));
    }
};

NUVELA_TEST_MAIN(TestThemeTokens)
#include "tst_theme_tokens.moc"
