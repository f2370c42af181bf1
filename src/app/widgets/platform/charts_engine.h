#pragma once

// The charts library: the Qt Charts code lives in a library of its own
// (libnuvela_charts.so, next to the application file) that is loaded the
// first time a chart is shown, so that a start of the program does not load
// Qt Charts before its first frame. A screen describes its chart in the
// types below (Qt and standard types only) and gets back the chart's view
// as a plain widget; no exception crosses.

#include <QBrush>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QWidget;

namespace nuvela::charts_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 1;
// The one function the library exports: `Engine *nuvela_charts_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_charts_engine";

// The labels' font of an axis: the theme's font of axis labels or of the
// chart's title, at a pixel size of its own (0 keeps the font's size).
struct AxisFont {
    enum class Base { AxisLabels, ChartTitle };
    Base base = Base::AxisLabels;
    int pixelSize = 0;
};

// An axis of a chart of points or bars. Every series is attached to both
// axes of its chart.
struct Axis {
    enum class Kind {
        Value, // numbers at even ticks
        Category, // each label at its value
        BarCategory, // one label under each bar
    };
    Kind kind = Kind::Value;
    // The range; none leaves it to the data.
    std::optional<std::pair<double, double>> range;
    // Category: where the first label's category starts.
    std::optional<double> startValue;
    // Category: the labels with their values, rising; labels must differ.
    QList<std::pair<QString, double>> labels;
    // BarCategory: a label for each bar.
    QStringList categories;
    // Value: the labels' printf format and the number of ticks (0: Qt's own).
    QString labelFormat;
    int tickCount = 0;
    bool gridLineVisible = true;
    bool lineVisible = true;
    bool truncateLabels = true;
    std::optional<AxisFont> labelsFont;
    std::optional<QColor> labelsColor;
};

// One set of stacked bars: a value for each category.
struct BarSet {
    QString name;
    QColor color;
    QColor borderColor;
    QList<double> values;
};

// One slice of a pie or ring.
struct PieSlice {
    QString label;
    double value = 0;
    QColor color;
    QColor borderColor;
    double borderWidth = 1;
    bool labelVisible = false;
    QColor labelColor;
    bool labelBold = false;
    // The label inside the slice, level; otherwise outside it.
    bool labelInside = true;
};

struct Series {
    enum class Kind {
        Line,
        Area, // between `points` (above) and `lowerPoints`
        Scatter,
        StackedBars,
        Pie,
    };
    Kind kind = Kind::Line;
    // Lets a test or a style find the series.
    QString objectName;
    // Line, Area and Scatter.
    QList<QPointF> points;
    QList<QPointF> lowerPoints;
    // Line and Area: the line's pen; Area: its fill.
    QPen pen;
    QBrush brush;
    bool pointsVisible = false;
    // Scatter: the dots' colour, edge and size.
    QColor color;
    QColor borderColor;
    double markerSize = 0;
    // StackedBars: the sets and the share of a category's width a bar takes
    // (0 keeps Qt's own).
    QList<BarSet> barSets;
    double barWidth = 0;
    // Pie: the slices, the hole and the pie as shares of the chart's room.
    QList<PieSlice> slices;
    double holeSize = 0;
    double pieSize = 0.7;
};

struct Chart {
    QList<Series> series;
    // The bottom and the left axis of a chart of points or bars.
    std::optional<Axis> xAxis;
    std::optional<Axis> yAxis;
    bool legendVisible = false;
    bool backgroundVisible = false;
    QMargins margins;
    bool localizeNumbers = false;
    // A frame drawn round the plot area.
    std::optional<QPen> plotAreaFrame;
    // The series grow in within 150 ms when first drawn.
    bool animated = false;
    // The view: its name, its accessible name and its fixed height. It
    // reads left to right whatever the page's direction, like the numbers
    // on its axes.
    QString objectName;
    QString accessibleName;
    int height = 200;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    // The chart's view (a QChartView) as a child of `parent` (may be null);
    // null when it could not be made.
    virtual QWidget *view(const Chart &chart, QWidget *parent) = 0;
};

// The library's engine, loaded on the first call and kept for the run; null
// (the reason logged once) when no library of this version can be loaded.
Engine *engine();

// The chart's view from `engine`, or, when there is none, a label saying the
// chart is unavailable in its place (its name and height).
QWidget *chartWidget(Engine *engine, const Chart &chart, QWidget *parent);
// The same from the library's engine.
QWidget *chartWidget(const Chart &chart, QWidget *parent);

} // namespace nuvela::charts_engine
