// The charts and the PDF libraries as the application loads them: a chart's
// description comes back as a Qt Charts view with its series, axes and
// look; without the library a label stands in the chart's place; a PDF made
// here is read and drawn, and bytes that are no PDF come back as an error.

#include "theme/theme.h"
#include "widgets/platform/charts_engine.h"
#include "widgets/platform/pdf_engine.h"

#include "support/test_main.h"

#include <QApplication>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace charts = nuvela::charts_engine;

namespace {

// Builds chart descriptions and a small PDF in memory, hands them to the chart and PDF engines,
// and inspects the Qt objects that come back. Chart tests cast the returned widget to QChartView
// and read its series and axes, or to QLabel when no engine is given. PDF tests go through
// opened(), which turns the engine's callback into a plain return value by running the event loop
// until the answer arrives. The theme is applied once, before the first test.
charts::Chart lineAndDots()
{
    charts::Chart chart;
    charts::Series line;
    line.objectName = u"Line"_s;
    line.points = {{0, 1}, {1, 3}, {2, 2}};
    line.pen = QPen(Qt::red, 3);
    charts::Series dots;
    dots.kind = charts::Series::Kind::Scatter;
    dots.points = line.points;
    dots.markerSize = 8;
    dots.color = Qt::blue;
    chart.series = {line, dots};
    charts::Axis x;
    x.kind = charts::Axis::Kind::Category;
    x.range = std::pair<double, double>(0, 2);
    x.labels = {{u"a"_s, 0}, {u"b"_s, 1}, {u"c"_s, 2}};
    x.gridLineVisible = false;
    // The kind is left at its default, which the chart test expects to become a QValueAxis.
    charts::Axis y;
    y.range = std::pair<double, double>(0, 4);
    // A printf format in which the doubled percent sign prints one, so 4 is labelled "4%".
    y.labelFormat = u"%.0f%%"_s;
    // Five ticks over 0 to 4 fall on the whole numbers, so the format without decimals rounds
    // nothing away.
    y.tickCount = 5;
    chart.xAxis = x;
    chart.yAxis = y;
    chart.objectName = u"LineChart"_s;
    chart.accessibleName = u"קו"_s;
    chart.height = 180;
    return chart;
}

// Draws through a QPainter into a QPdfWriter that writes to a buffer over `bytes`. The painter
// stays active across newPage(), which is what puts the second drawing on a page of its own.
QByteArray twoPagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    // At the writer's default 1200 dots per inch, 2000 units are 1.67 inches, or 120 points; the
    // render test relies on that size when it samples a pixel.
    painter.fillRect(QRect(0, 0, 2000, 2000), Qt::black);
    writer.newPage();
    painter.drawText(QPoint(200, 200), u"2"_s);
    // Ending the painter finishes the document. Left to the destructor, that would happen only
    // after the return value was taken, and the bytes could lack the end of the file.
    painter.end();
    return bytes;
}

} // namespace

class TstChartAndPdfLibraries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void aDescriptionBecomesAChartView()
    {
        QVERIFY(charts::engine());
        QWidget parent;
        QWidget *widget = charts::chartWidget(lineAndDots(), &parent);
        auto *view = qobject_cast<QChartView *>(widget);
        QVERIFY(view);
        // The parent owns the view, so the test deletes nothing itself.
        QCOMPARE(view->parentWidget(), &parent);
        QCOMPARE(view->objectName(), u"LineChart"_s);
        QCOMPARE(view->accessibleName(), u"קו"_s);
        QCOMPARE(view->height(), 180);
        QCOMPARE(view->layoutDirection(), Qt::LeftToRight);
        QChart *chart = view->chart();
        QVERIFY(!chart->legend()->isVisible());
        QCOMPARE(chart->series().size(), 2);
        auto *line = qobject_cast<QLineSeries *>(chart->series().at(0));
        QVERIFY(line);
        QCOMPARE(line->objectName(), u"Line"_s);
        QCOMPARE(line->count(), 3);
        QCOMPARE(line->pen().color(), QColor(Qt::red));
        auto *dots = qobject_cast<QScatterSeries *>(chart->series().at(1));
        QVERIFY(dots);
        QCOMPARE(dots->color(), QColor(Qt::blue));
        // Every series hangs on both axes.
        QCOMPARE(dots->attachedAxes().size(), 2);
        // value(0) gives null on an empty list, so a missing axis fails the check below instead of
        // reading past the end.
        auto *x = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(x);
        QCOMPARE(x->categoriesLabels(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QVERIFY(!x->isGridLineVisible());
        auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->max(), 4.0);
        QCOMPARE(y->tickCount(), 5);
        QCOMPARE(y->labelFormat(), u"%.0f%%"_s);
    }

    void barsAndRings()
    {
        charts::Chart bars;
        charts::Series stacked;
        stacked.kind = charts::Series::Kind::StackedBars;
        // Each set holds one value per category: x gets 1 from "+" and 0 from "-", y gets 0 and 2.
        stacked.barSets = {{u"+"_s, Qt::green, Qt::transparent, {1, 0}}, {u"-"_s, Qt::red, Qt::transparent, {0, 2}}};
        stacked.barWidth = 0.5;
        bars.series = {stacked};
        charts::Axis categories;
        categories.kind = charts::Axis::Kind::BarCategory;
        categories.categories = {u"x"_s, u"y"_s};
        bars.xAxis = categories;
        // Made without a parent, so the unique_ptr is the view's owner.
        std::unique_ptr<QWidget> barView(charts::chartWidget(bars, nullptr));
        auto *series =
            qobject_cast<QStackedBarSeries *>(qobject_cast<QChartView *>(barView.get())->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barWidth(), 0.5);
        QCOMPARE(series->barSets().size(), 2);
        // The second set's value for the second category: the 2 that "-" has at y.
        QCOMPARE(series->barSets().at(1)->at(1), 2.0);
        QCOMPARE(series->barSets().at(1)->color(), QColor(Qt::red));

        charts::Chart ring;
        charts::Series pie;
        pie.kind = charts::Series::Kind::Pie;
        pie.holeSize = 0.3;
        // The second slice has no label and a value of 0; the count of 2 below shows that it is
        // kept, not dropped.
        pie.slices = {{u"3"_s, 3, Qt::green, Qt::white, 3, true, Qt::white, true, true},
                      {QString(), 0, Qt::red, Qt::white, 3, false, Qt::white, true, true}};
        ring.series = {pie};
        std::unique_ptr<QWidget> ringView(charts::chartWidget(ring, nullptr));
        auto *slices =
            qobject_cast<QPieSeries *>(qobject_cast<QChartView *>(ringView.get())->chart()->series().value(0));
        QVERIFY(slices);
        QCOMPARE(slices->count(), 2);
        QCOMPARE(slices->holeSize(), 0.3);
        QVERIFY(slices->slices().at(0)->labelFont().bold());
        QCOMPARE(slices->slices().at(0)->labelPosition(), QPieSlice::LabelInsideHorizontal);
    }

    void withoutTheLibraryALabelStandsInItsPlace()
    {
        QWidget parent;
        // This overload takes the engine as an argument, so a null one stands for a failed load
        // even where the library is installed.
        QWidget *widget = charts::chartWidget(nullptr, lineAndDots(), &parent);
        QVERIFY(!qobject_cast<QChartView *>(widget));
        auto *label = qobject_cast<QLabel *>(widget);
        QVERIFY(label);
        // The label still carries the description's parent, object name and height, so it fills
        // the same room in the layout as the chart would.
        QCOMPARE(label->text(), u"התרשים אינו זמין"_s);
        QCOMPARE(label->parentWidget(), &parent);
        QCOMPARE(label->objectName(), u"LineChart"_s);
        QCOMPARE(label->height(), 180);
    }

    // The document the library reads from `bytes`, once its reading ended.
    static std::unique_ptr<pdf_engine::Document> opened(pdf_engine::Engine *engine, const QByteArray &bytes,
                                                        QString *error)
    {
        bool finished = false;
        std::unique_ptr<pdf_engine::Document> out;
        // The answer may come during this call or later from the event loop; `finished` covers
        // both, since the wait below returns at once if it is already set.
        engine->open(bytes, [&](std::unique_ptr<pdf_engine::Document> document, QString why) {
            out = std::move(document);
            *error = why;
            finished = true;
        });
        // Tells silence apart from a refusal: after 12 seconds the error reads "no answer" and the
        // result is null, so the callers' checks fail with a reason.
        if (!QTest::qWaitFor([&] { return finished; }, 12000))
            *error = u"no answer"_s;
        return out;
    }

    void aPdfIsReadAndDrawn()
    {
        pdf_engine::Engine *engine = pdf_engine::engine();
        QVERIFY(engine);
        QString error;
        std::unique_ptr<pdf_engine::Document> pdf = opened(engine, twoPagePdf(), &error);
        QVERIFY2(pdf, qPrintable(error));
        QCOMPARE(pdf->pageCount(), 2);
        const QSizeF points = pdf->pagePointSize(0);
        // A4 in points.
        QCOMPARE(qRound(points.width()), 595);
        QCOMPARE(qRound(points.height()), 842);
        // An index past the last of the two pages gives an empty size.
        QVERIFY(pdf->pagePointSize(5).isEmpty());
        // About a fifth of the page's size in points, so one pixel covers some 5 points. Pixel 15
        // lies about 75 points in, well inside the 120 point square.
        const QImage image = pdf->render(0, QSize(119, 168));
        QCOMPARE(image.size(), QSize(119, 168));
        // The black square drawn in the page's top left corner.
        QCOMPARE(QColor(image.pixel(15, 15)).value(), 0);
    }

    // Printing is the library's too: its dialog comes over the window under
    // the job's name, and a cancelled dialog prints nothing.
    void aCancelledPrintPrintsNothing()
    {
        pdf_engine::Engine *engine = pdf_engine::engine();
        QVERIFY(engine);
        QString error;
        std::unique_ptr<pdf_engine::Document> pdf = opened(engine, twoPagePdf(), &error);
        QVERIFY2(pdf, qPrintable(error));
        QWidget window;
        std::optional<bool> printed;
        QString failure;
        // The document is moved into the call, so the test holds none afterwards.
        engine->print(std::move(pdf), u"דוח נוכחות"_s, &window, [&](bool done, QString why) {
            printed = done;
            failure = why;
        });
        // Found by name among the window's children without running the event loop first: the
        // dialog must exist as soon as print() returns.
        QDialog *dialog = window.findChild<QDialog *>(u"PdfPrintDialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"דוח נוכחות"_s);
        // Tests that the optional is empty, meaning no answer yet; `!*printed` further down tests
        // the answer itself.
        QVERIFY(!printed);
        dialog->reject();
        QTRY_VERIFY(printed.has_value());
        QVERIFY(!*printed);
        // Cancelling is not a failure: the callback gets false with an empty reason.
        QVERIFY(failure.isEmpty());
    }

    void bytesThatAreNoPdfAreAnError()
    {
        pdf_engine::Engine *engine = pdf_engine::engine();
        QVERIFY(engine);
        // Nothing at all, a proper PDF header with no document behind it, and plain text.
        for (const QByteArray &bytes : {QByteArray(), QByteArray("%PDF-1.4 cut short"), QByteArray("hello")}) {
            QString error;
            QVERIFY(!opened(engine, bytes, &error));
            QVERIFY2(!error.isEmpty(), bytes.constData());
        }
    }
};

NUVELA_TEST_MAIN(TstChartAndPdfLibraries)
#include "tst_chart_and_pdf_libraries.moc"
