// A text style ("textStyle" on a widget) sizes, weighs and colours the text
// of every kind of widget that carries one in the program: labels, the
// program's own labels and check boxes. The application's sheet names those
// kinds, so each is here.

#include "support/test_main.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <functional>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

using MakeWidget = std::function<QWidget *(QWidget *parent)>;
// Test data columns travel as QVariant values, so the function type is declared as a meta-type for
// addColumn and QFETCH to carry it.
Q_DECLARE_METATYPE(MakeWidget)

class TstTextStyles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The text scale is set on the whole application, so it is put back to 1.0 after the rows, one
    // of which raises it to 1.5.
    void cleanupTestCase() { AppTheme::apply(qApp, 1.0); }

    void carriersTakeTheirStyle_data()
    {
        QTest::addColumn<MakeWidget>("make");
        QTest::addColumn<QString>("style");
        QTest::addColumn<double>("scale");
        const MakeWidget label = [](QWidget *parent) { return new QLabel(u"שלום"_s, parent); };
        const MakeWidget lineLabel = [](QWidget *parent) { return new LineLabel(u"שלום"_s, parent); };
        const MakeWidget wrappedLabel = [](QWidget *parent) { return new WrappedLabel(u"שלום"_s, parent); };
        const MakeWidget checkBox = [](QWidget *parent) { return new QCheckBox(u"שלום"_s, parent); };
        QTest::newRow("label") << label << u"titleLarge"_s << 1.0;
        QTest::newRow("label, secondary colour") << label << u"bodySmall"_s << 1.0;
        QTest::newRow("label, larger text") << label << u"displaySmall"_s << 1.5;
        QTest::newRow("line label") << lineLabel << u"headlineSmall"_s << 1.0;
        QTest::newRow("wrapped label") << wrappedLabel << u"bodySmall"_s << 1.0;
        QTest::newRow("check box") << checkBox << u"headlineMedium"_s << 1.0;
    }
    void carriersTakeTheirStyle()
    {
        QFETCH(MakeWidget, make);
        QFETCH(QString, style);
        QFETCH(double, scale);
        AppTheme::apply(qApp, scale);
        // A pointer comes back, so the check below must stand before the style is read.
        const AppTheme::TextStyle *wanted = AppTheme::textStyle(style);
        QVERIFY(wanted);
        QWidget page;
        QWidget *widget = make(&page);
        // The property goes on before the polish: Qt matches a sheet's property selectors when it
        // polishes a widget, and setting the property later would not by itself restyle it.
        widget->setProperty("textStyle", style);
        widget->ensurePolished();
        // The style holds its size unscaled; size times scale is rounded to the nearest pixel, so
        // a size of 13 at 1.5 would be 19.5 and give 20.
        QCOMPARE(widget->font().pixelSize(), int(std::lround(wanted->pixelSize * scale)));
        // The style's own weight may be replaced by another that draws the same face, so the
        // expected value goes through appFontWeight as well.
        QCOMPARE(widget->font().weight(), QFont::Weight(appFontWeight(wanted->weight)));
        // The widget is asked for its own foreground role, so one check serves labels and check
        // boxes alike.
        QCOMPARE(widget->palette().color(widget->foregroundRole()).rgba(), wanted->color);
    }
};

NUVELA_TEST_MAIN(TstTextStyles)
#include "tst_text_styles.moc"
