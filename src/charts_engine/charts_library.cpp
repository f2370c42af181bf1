// The charts library: builds a Qt Charts view from a chart's description,
// and the library's entry point.

#include "widgets/platform/charts_engine.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <exception>

namespace nuvela::charts_engine {

namespace {

// The result has no parent until the caller hands it to the chart; `chart` itself serves only as
// the owner of an area's two edges. A kind without a case gives null, which makeView skips.
QAbstractSeries *makeSeries(const Series &spec, QChart *chart)
{
    switch (spec.kind) {
    case Series::Kind::Line: {
        auto *line = new QLineSeries;
        line->append(spec.points);
        line->setPen(spec.pen);
        line->setPointsVisible(spec.pointsVisible);
        return line;
    }
    case Series::Kind::Area: {
        // The area's two edges belong to the chart: the area does not own them.
        auto *upper = new QLineSeries(chart);
        upper->append(spec.points);
        auto *lower = new QLineSeries(chart);
        lower->append(spec.lowerPoints);
        auto *area = new QAreaSeries(upper, lower);
        area->setBrush(spec.brush);
        area->setPen(spec.pen);
        return area;
    }
    case Series::Kind::Scatter: {
        auto *dots = new QScatterSeries;
        dots->setMarkerSize(spec.markerSize);
        dots->setColor(spec.color);
        dots->setBorderColor(spec.borderColor);
        dots->append(spec.points);
        return dots;
    }
    case Series::Kind::StackedBars: {
        auto *bars = new QStackedBarSeries;
        for (const BarSet &setSpec : spec.barSets) {
            auto *set = new QBarSet(setSpec.name);
            set->setColor(setSpec.color);
            set->setBorderColor(setSpec.borderColor);
            set->append(setSpec.values);
            // The series takes ownership of each set appended to it.
            bars->append(set);
        }
        // Zero or less keeps Qt's default bar width.
        if (spec.barWidth > 0)
            bars->setBarWidth(spec.barWidth);
        return bars;
    }
    case Series::Kind::Pie: {
        auto *pie = new QPieSeries;
        // The hole goes first because the later call wins when the two disagree: with a hole of
        // 0.8 and a pie of 0.6, setting the pie size trims the hole to 0.6. In the other order the
        // pie would grow to 0.8.
        pie->setHoleSize(spec.holeSize);
        pie->setPieSize(spec.pieSize);
        for (const PieSlice &sliceSpec : spec.slices) {
            QPieSlice *slice = pie->append(sliceSpec.label, sliceSpec.value);
            slice->setColor(sliceSpec.color);
            slice->setBorderColor(sliceSpec.borderColor);
            slice->setBorderWidth(sliceSpec.borderWidth);
            slice->setLabelVisible(sliceSpec.labelVisible);
            slice->setLabelColor(sliceSpec.labelColor);
            slice->setLabelPosition(sliceSpec.labelInside ? QPieSlice::LabelInsideHorizontal : QPieSlice::LabelOutside);
            // Starting from the slice's own font changes only the weight and keeps its family and
            // size.
            QFont font = slice->labelFont();
            font.setBold(sliceSpec.labelBold);
            slice->setLabelFont(font);
        }
        return pie;
    }
    }
    return nullptr;
}

// `chart` is only read here, for its font; the caller adds the axis to it. A new kind needs its
// own case, since the settings after the switch apply to whatever axis was made.
QAbstractAxis *makeAxis(const Axis &spec, const QChart *chart)
{
    QAbstractAxis *axis = nullptr;
    switch (spec.kind) {
    case Axis::Kind::Value: {
        auto *value = new QValueAxis;
        if (spec.range)
            value->setRange(spec.range->first, spec.range->second);
        if (!spec.labelFormat.isEmpty())
            value->setLabelFormat(spec.labelFormat);
        if (spec.tickCount > 0)
            value->setTickCount(spec.tickCount);
        axis = value;
        break;
    }
    case Axis::Kind::Category: {
        auto *category = new QCategoryAxis;
        // Puts each label at its category's end value instead of the middle of the span.
        category->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The range and the start first: the start moves only a first
        // category that is already there when it lies below its end.
        if (spec.range)
            category->setRange(spec.range->first, spec.range->second);
        if (spec.startValue)
            category->setStartValue(*spec.startValue);
        // Each value is the upper end of its category, so the values must rise and the labels must
        // differ: Qt ignores an entry that breaks either rule. Of the ends 0, 5, 5, 10 the second
        // 5 is dropped.
        for (const auto &[label, value] : spec.labels)
            category->append(label, value);
        axis = category;
        break;
    }
    case Axis::Kind::BarCategory: {
        auto *category = new QBarCategoryAxis;
        category->append(spec.categories);
        axis = category;
        break;
    }
    }
    axis->setGridLineVisible(spec.gridLineVisible);
    axis->setLineVisible(spec.lineVisible);
    axis->setTruncateLabels(spec.truncateLabels);
    if (spec.labelsFont) {
        // The title base is the chart widget's own font, otherwise the axis's current label font.
        // A pixel size of zero or less keeps the size of that base.
        QFont font = spec.labelsFont->base == AxisFont::Base::ChartTitle ? chart->font() : axis->labelsFont();
        if (spec.labelsFont->pixelSize > 0)
            font.setPixelSize(spec.labelsFont->pixelSize);
        axis->setLabelsFont(font);
    }
    if (spec.labelsColor)
        axis->setLabelsColor(*spec.labelsColor);
    return axis;
}

// The series go into the chart before the axes, because an axis can be attached only to a series
// already in the same chart.
QChartView *makeView(const Chart &spec, QWidget *parent)
{
    auto *chart = new QChart;
    QList<QAbstractSeries *> series;
    for (const Series &seriesSpec : spec.series) {
        if (QAbstractSeries *made = makeSeries(seriesSpec, chart)) {
            made->setObjectName(seriesSpec.objectName);
            chart->addSeries(made);
            series.append(made);
        }
    }
    chart->legend()->setVisible(spec.legendVisible);
    chart->setBackgroundVisible(spec.backgroundVisible);
    chart->setMargins(spec.margins);
    chart->setLocalizeNumbers(spec.localizeNumbers);
    // The frame is the pen of the plot area's background, so that background must be visible for
    // it to show; the empty brush keeps the inside unfilled.
    if (spec.plotAreaFrame) {
        chart->setPlotAreaBackgroundVisible(true);
        chart->setPlotAreaBackgroundBrush(Qt::NoBrush);
        chart->setPlotAreaBackgroundPen(*spec.plotAreaFrame);
    }
    if (spec.animated) {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve::Linear);
    } else {
        chart->setAnimationOptions(QChart::NoAnimation);
    }
    // An absent description adds no axis. Otherwise the chart takes the axis first, as attaching
    // requires, and then all series share it and its scale.
    const auto addAxis = [&](const std::optional<Axis> &axisSpec, Qt::Alignment side) {
        if (!axisSpec)
            return;
        QAbstractAxis *axis = makeAxis(*axisSpec, chart);
        chart->addAxis(axis, side);
        for (QAbstractSeries *each : series)
            each->attachAxis(axis);
    };
    addAxis(spec.xAxis, Qt::AlignBottom);
    addAxis(spec.yAxis, Qt::AlignLeft);

    // The view takes ownership of the chart, and with it the series and axes.
    auto *view = new QChartView(chart, parent);
    view->setObjectName(spec.objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(spec.height);
    // An explicit direction stops the view from inheriting a right-to-left layout from its parent
    // or the application.
    view->setLayoutDirection(Qt::LeftToRight);
    if (!spec.accessibleName.isEmpty())
        view->setAccessibleName(spec.accessibleName);
    return view;
}

// Keeps no state between calls, so one instance can serve any number of views.
class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    QWidget *view(const Chart &chart, QWidget *parent) override
    {
        // A standard exception ends here instead of crossing the library's boundary; the caller
        // sees null and must check for it.
        try {
            return makeView(chart, parent);
        } catch (const std::exception &) {
            return nullptr;
        }
    }
};

} // namespace

} // namespace nuvela::charts_engine

// C linkage keeps the symbol's name unmangled for lookup by name, and default visibility exports
// it even when the build hides symbols.
extern "C" __attribute__((visibility("default"))) nuvela::charts_engine::Engine *nuvela_charts_engine()
{
    // Built on the first call and shared by later ones. The library owns it, so callers must not
    // delete it or use it after unloading.
    static nuvela::charts_engine::LibraryEngine engine;
    return &engine;
}
