/*
 * Loads the figures of one period and draws them as a column of cards with charts. The first show
 * starts a load, as do the retry button and each choice in the period menu. A load that has a
 * token takes a new serial, waits for one JSON reply and hands the result to rebuild(), which ends
 * on the spinner, the error page or a fresh set of cards. The build methods read the stored reply
 * and return a chart card or an empty card; revenue returns null instead of an empty one. The free
 * functions at the top make the cards, curves and labels they share.
 */
#include "screens/owner/insights/insights_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/owner/insights_rules.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/charts_engine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointF>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kInsightsTitle = u"תובנות וגרפים"_s;
constexpr int kChartHeight = 200;
constexpr int kPieHeight = 220;

// fromRgba() keeps the alpha byte of the value, so a colour written without one, such as 0x00FF00,
// would come out fully transparent.
QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// A white card across the width: an icon and the chart's title over the chart.
QWidget *chartCard(const QString &title, const QString &icon, QWidget *chart, QWidget *parent)
{
    auto *card = new QFrame(parent);
    // The style below selects by this name, so the white rounded box belongs to the card alone and
    // isn't passed on to the labels and the chart inside it.
    card->setObjectName(u"InsightsChartCard"_s);
    card->setProperty("chartTitle", title);
    AppTheme::setStyle(card, u"#InsightsChartCard { background: white; border-radius: 14px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *header = new QHBoxLayout;
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(appIcon(icon, rgb(AppTheme::kMain)).pixmap(20, 20));
    header->addWidget(iconLabel);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(u"InsightsChartTitle"_s);
    AppTheme::setStyle(heading, u"QLabel { color: @heading; font-size: @fs(15); font-weight: bold; }"_s);
    header->addWidget(heading, 1);
    column->addLayout(header);
    // The card becomes the chart's owner here, so that removing the card removes the chart with
    // it.
    chart->setParent(card);
    column->addWidget(chart);
    return card;
}

// A white bordered card with the chart's title over a grey message.
QWidget *emptyCard(const QString &title, const QString &message, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"InsightsEmptyCard"_s);
    card->setProperty("chartTitle", title);
    AppTheme::setStyle(card,
                       u"#InsightsEmptyCard { background: white; border: 1px solid @border;"
                       " border-radius: 14px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *heading = new QLabel(title, card);
    AppTheme::setStyle(heading, u"QLabel { color: @heading; font-size: @fs(15); font-weight: bold; border: none; }"_s);
    column->addWidget(heading);
    auto *text = new QLabel(message, card);
    text->setObjectName(u"InsightsEmptyText"_s);
    AppTheme::setStyle(text, u"QLabel { color: @muted; font-size: @fs(13); border: none; }"_s);
    column->addWidget(text);
    return card;
}

// A category axis takes each label once: a repeated one gets invisible
// zero-width spaces to tell it apart.
QString uniqueLabel(QString label, QStringList &taken)
{
    // The same list must serve for the whole axis. A third "Jan" finds both "Jan" and "Jan" with
    // one space taken, so the loop runs twice and it ends with two spaces.
    while (taken.contains(label))
        label += QChar(0x200B);
    taken.append(label);
    return label;
}

namespace charts = charts_engine;

// A chart without legend, background or margins, of the given height.
charts::Chart plainChart(int height)
{
    charts::Chart chart;
    chart.localizeNumbers = false;
    chart.height = height;
    return chart;
}

// The points of a smooth curve through the values at 0, 1, 2 … (a
// Catmull-Rom spline, eight steps a segment), drawn as the line and as the
// area's upper edge alike, so that the tint meets the line everywhere.
QList<QPointF> smoothCurve(const QList<insights::Item> &points)
{
    QList<QPointF> out;
    const qsizetype n = points.size();
    // A position past either end repeats the end value, which gives the first and last segments
    // the four values the formula takes. It must not be called on an empty list, and isn't: the
    // loop below has no turns then.
    const auto at = [&](qsizetype i) { return points.at(std::clamp<qsizetype>(i, 0, n - 1)).value; };
    // Each pair of neighbours gives eight points, and the last value is added after the loop.
    // Three values make 17 points, a single value makes one and an empty list none.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        for (int step = 0; step < 8; ++step) {
            const double t = step / 8.0;
            // At t = 0 only 2 * p1 is left, so the curve passes through each value exactly. For
            // the values 10, 10, 20, 20 the middle of the inner segment, t = 0.5, comes to 0.5 *
            // (20 + 5 + 7.5 - 2.5) = 15.
            const double y = 0.5
                * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                   + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
            out.append(QPointF(double(i) + t, y));
        }
    }
    if (n > 0)
        out.append(QPointF(double(n - 1), points.last().value));
    return out;
}

// A curved line over a tinted area, positions 0, 1, 2 … and the items'
// labels under them; dots only for at most 12 points. The value axis is
// left to the caller; its range goes to `bottomOut` and `topOut`.
charts::Chart lineChart(const QList<insights::Item> &points, const QColor &color, int height, double *bottomOut,
                        double *topOut)
{
    charts::Chart chart = plainChart(height);
    const QList<QPointF> curvePoints = smoothCurve(points);
    double low = points.isEmpty() ? 0 : points.first().value;
    double high = low;
    // The range is taken from the curve and not from the items, because the spline can swing past
    // its values: between two tens with a zero on either side it reaches 11.25 halfway. A range
    // from the items could cut such a bulge off.
    for (const QPointF &point : curvePoints) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
    }
    // A flat curve counts as a span of 1, so the range can't shrink to nothing: values that all
    // stand at 40 give 39.85 to 40.15.
    const double span = std::max(high - low, 1.0);
    // The lower margin stops at 0. A curve from 2 to 90 has a span of 88 and a margin of 13.2, so
    // its range is 0 to 103.2.
    const double bottom = std::max(0.0, low - span * 0.15);
    const double top = high + span * 0.15;
    charts::Series area;
    area.kind = charts::Series::Kind::Area;
    area.points = curvePoints;
    // The lower edge has the same x positions as the curve and lies on the bottom of the range.
    // The tint reaches the foot of the chart only if the caller gives its value axis that same
    // bottom.
    for (const QPointF &point : curvePoints)
        area.lowerPoints.append(QPointF(point.x(), bottom));
    QColor tint = color;
    tint.setAlphaF(0.15);
    area.brush = tint;
    area.pen = Qt::NoPen;
    chart.series.append(area);
    charts::Series curve;
    curve.objectName = u"InsightsCurve"_s;
    curve.points = curvePoints;
    curve.pen = QPen(color, 3);
    chart.series.append(curve);
    if (insights::showsDots(points.size())) {
        charts::Series dots;
        dots.kind = charts::Series::Kind::Scatter;
        dots.objectName = u"InsightsDots"_s;
        dots.markerSize = 8;
        dots.color = color;
        dots.borderColor = Qt::white;
        // The dots use the items' own values at whole positions, not the steps in between. They
        // sit on the line because the curve passes through every value there.
        for (int i = 0; i < points.size(); ++i)
            dots.points.append(QPointF(i, points.at(i).value));
        chart.series.append(dots);
    }

    charts::Axis xAxis;
    xAxis.kind = charts::Axis::Kind::Category;
    QStringList taken;
    for (int i = 0; i < points.size(); ++i)
        xAxis.labels.append({uniqueLabel(points.at(i).label, taken), i});
    // A single point would give a range of 0 to 0, which has no width, so the upper end is at
    // least 1.
    xAxis.range = std::pair<double, double>(0, std::max<qsizetype>(points.size() - 1, 1));
    xAxis.gridLineVisible = false;
    chart.xAxis = xAxis;
    *bottomOut = bottom;
    *topOut = top;
    return chart;
}

// One bar of the punctuality rows: a light grey track filled to `share`.
class InsightsShareBar final : public QWidget {
public:
    // The share is cut to 0 to 1 here, so painting needs no check: 1.1 fills the whole track and a
    // negative share leaves it bare. The property holds the cut value, not the one passed in.
    InsightsShareBar(double share, QColor color, QWidget *parent)
        : QWidget(parent),
          m_share(std::clamp(share, 0.0, 1.0)),
          m_color(std::move(color))
    {
        setFixedHeight(14);
        setMinimumWidth(40);
        setProperty("share", m_share);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
        painter.drawRoundedRect(rect(), 7, 7);
        // QRect::right() is one less than left plus width, while QRectF counts the full width;
        // that is why 1 is added below. A bar 100 wide with a share of 0.25 fills 75 to 100 when
        // read from the right, and 0 to 25 otherwise.
        QRectF filled(rect());
        filled.setWidth(width() * m_share);
        // The bar fills from the reading start: the right in right to left.
        if (layoutDirection() == Qt::RightToLeft)
            filled.moveRight(rect().right() + 1);
        painter.setBrush(m_color);
        painter.drawRoundedRect(filled, 7, 7);
    }

private:
    double m_share;
    QColor m_color;
};

QWidget *legendItem(const QColor &color, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"InsightsLegendItem"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *dot = new QLabel(row);
    dot->setFixedSize(12, 12);
    // The radius is half of the fixed size of 12, which turns the square label into a disc. name()
    // leaves the alpha out, so the disc is opaque.
    dot->setStyleSheet(u"background: %1; border-radius: 6px;"_s.arg(color.name()));
    line->addWidget(dot);
    auto *label = new QLabel(text, row);
    label->setObjectName(u"InsightsLegendText"_s);
    AppTheme::setStyle(label, u"QLabel { color: @text; font-size: @fs(13); }"_s);
    line->addWidget(label, 1);
    return row;
}

} // namespace

// Builds the parts that stay for the screen's life: the bar, the period menu and the stacked
// pages. Nothing is fetched here. By the first show the widget stands in its window, whose auth
// holder serves when none was passed in.
InsightsScreen::InsightsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"InsightsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new NuvelaAppBar(kInsightsTitle, this);
    bar->setObjectName(u"InsightsAppBar"_s);
    m_periodButton = new QToolButton(bar);
    m_periodButton->setObjectName(u"InsightsPeriodButton"_s);
    m_periodButton->setIcon(appIcon(u"calendar"_s));
    m_periodButton->setIconSize(QSize(24, 24));
    m_periodButton->setToolTip(u"בחירת תקופה"_s);
    m_periodButton->setAccessibleName(u"בחירת תקופה"_s);
    m_periodButton->setAutoRaise(true);
    // InstantPopup opens the menu on the press itself, so the button needs no click handler. The
    // style below takes away the small arrow that Qt draws on a button with a menu.
    m_periodButton->setPopupMode(QToolButton::InstantPopup);
    AppTheme::setStyle(m_periodButton, u"QToolButton::menu-indicator { image: none; }"_s);
    m_periodMenu = new QMenu(this);
    m_periodMenu->setObjectName(u"InsightsPeriodMenu"_s);
    m_periodMenu->setLayoutDirection(Qt::RightToLeft);
    for (const insights::Period &period : insights::periods()) {
        QAction *action = m_periodMenu->addAction(period.menuText);
        action->setData(period.key);
        // The handler keeps its own copy of the key, since the loop's reference is long gone when
        // an entry is chosen.
        connect(action, &QAction::triggered, this, [this, key = period.key] { choosePeriod(key); });
    }
    m_periodButton->setMenu(m_periodMenu);
    bar->addAction(m_periodButton);
    column->addWidget(bar);

    // The pages go in as spinner, error and content. rebuild() picks the content by its index 2,
    // so a page added before it would have to change that number too.
    m_views = new QStackedWidget(this);
    ScreenA11y::body(m_views, kInsightsTitle);
    m_views->addWidget(list_parts::spinnerPage(m_views, u"טוען תובנות"_s));

    m_errorPage = new QWidget(m_views);
    m_errorPage->setObjectName(u"InsightsError"_s);
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch(1);
    auto *warning = new QLabel(m_errorPage);
    warning->setPixmap(appIcon(u"warning_2"_s, rgb(AppTheme::kMuted)).pixmap(64, 64));
    errorColumn->addWidget(warning, 0, Qt::AlignHCenter);
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(u"InsightsErrorText"_s);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_errorText, u"QLabel { color: @muted; font-size: @fs(14); }"_s);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(appIcon(u"refresh"_s, Qt::white), u"נסה שוב"_s, m_errorPage);
    retry->setObjectName(u"InsightsRetry"_s);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       " padding: 8px 16px; }"_s);
    // Retry asks for the same period again, as loadInsights() reads m_period and a failure doesn't
    // alter it.
    connect(retry, &QPushButton::clicked, this, [this] { loadInsights(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_views->addWidget(m_errorPage);

    // m_rows receives the layout inside the scroll area here; rebuild() empties and refills it,
    // while the scroll area itself stays.
    m_scroll = list_parts::centredRowsScroll(m_views, u"InsightsContent"_s, AppTheme::Space::m, &m_rows);
    m_views->addWidget(m_scroll);
    column->addWidget(m_views, 1);
    AppTheme::setStyle(this, u"#InsightsScreen { background: @page; }"_s);
}

// Show events come again whenever the widget is hidden and shown, so m_started goes along to keep
// the load to the first one.
void InsightsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { loadInsights(); });
}

std::optional<QString> InsightsScreen::token() const
{
    return AppScope::tokenFor(this, m_auth);
}

// The key isn't compared with the current one, so choosing the same period again works as a
// refresh. A request already under way isn't cancelled; its reply is dropped when it comes in.
void InsightsScreen::choosePeriod(const QString &key)
{
    m_period = key;
    loadInsights();
}

// Without a token it returns before it changes any state, and loadEnded() isn't emitted. The
// signal is also left out for a load that a newer one replaced, so it can't be counted on once per
// call.
QCoro::Task<> InsightsScreen::loadInsights()
{
    const std::optional<QString> t = token();
    if (!t)
        co_return;
    // The screen may be destroyed while the request runs, and this coroutine goes on after that.
    // The pointer then turns null, so after the wait no member may be touched before it is tested.
    const QPointer<InsightsScreen> self(this);
    // A reply of a load that a newer one replaced is dropped.
    const quint64 serial = ++m_serial;
    m_loading = true;
    // The old error must go before the redraw, or it would still be set while the new load runs.
    // m_data stays: after a failed load data() still returns the last good reply.
    m_error.reset();
    rebuild();
    std::optional<QJsonObject> reply;
    std::optional<QString> failure;
    try {
        // The shared pointer lives in the coroutine's frame and keeps the client alive through the
        // wait, whatever happens to the screen meanwhile.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.getOwnerInsights(*t, m_period);
    } catch (const std::exception &error) {
        // The text goes into a local and not into m_error, because this may run after the screen
        // is gone or after a newer load has begun. It reaches the member only past the check
        // below.
        failure = u"לא ניתן לטעון תובנות: "_s + nuvela::friendlyErrorMessage(error);
    }
    // self is tested first because m_serial can't be read from a destroyed screen. If loads 4 and
    // 5 overlap, the reply to 4 finds m_serial at 5 and is dropped, in whichever order the two
    // arrive.
    if (!self || serial != m_serial)
        co_return;
    m_loading = false;
    // Either the reply or the failure is set at this point, since the try stores the one or the
    // catch sets the other. That makes it valid to read *reply without a test.
    if (failure)
        m_error = failure;
    else
        m_data = *reply;
    rebuild();
    // Emitted after the redraw, for success and failure alike, so a listener finds the page and
    // the accessors in their final state.
    Q_EMIT loadEnded();
}

// Runs twice in a load, once when it starts and once with its result. If the helper reports the
// spinner or the error as shown, the cards of the former reply are left untouched; they are
// cleared only when new ones take their place.
void InsightsScreen::rebuild()
{
    if (list_parts::showLoadOrError(m_views, m_loading, m_error, m_errorText))
        return;
    page_parts::clearLayout(m_rows);
    QWidget *page = m_scroll->widget();
    m_rows->addWidget(buildPeriodLabel(page));
    m_rows->addWidget(buildAttendancePieChart(page));
    m_rows->addWidget(buildMonthlyTrendChart(page));
    m_rows->addWidget(buildClassComparisonChart(page));
    m_rows->addWidget(buildEmployeePunctualityChart(page));
    // Without revenue points the chart is left out altogether, while the other four put an empty
    // card in their place.
    if (QWidget *revenue = buildRevenueChart(page))
        m_rows->addWidget(revenue);
    // The stretch takes up spare height below, so that a few cards stay at the top.
    m_rows->addStretch(1);
    m_views->setCurrentIndex(2);
}

QWidget *InsightsScreen::buildPeriodLabel(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    icon->setPixmap(appIcon(u"calendar"_s, rgb(AppTheme::kMain)).pixmap(18, 18));
    line->addWidget(icon);
    // The text comes from m_period, the key loadInsights() sends, and not from the reply.
    auto *text = new QLabel(insights::periodLine(m_period), row);
    text->setObjectName(u"InsightsPeriodLine"_s);
    AppTheme::setStyle(text, u"QLabel { color: @secondaryText; font-size: @fs(13); font-weight: bold; }"_s);
    line->addWidget(text, 1);
    return row;
}

QWidget *InsightsScreen::buildAttendancePieChart(QWidget *parent)
{
    const QString title = u"נוכחות היום"_s;
    const QJsonValue todayValue = m_data.value(u"today_attendance"_s);
    // A missing key gives an undefined value, for which isObject() is false, so absent, malformed
    // and empty data all end in this card. Counts that are there but add up to 0 get the other
    // message below, since a ring of zeros has nothing to draw.
    if (!todayValue.isObject() || todayValue.toObject().isEmpty())
        return emptyCard(title, u"אין נתוני נוכחות"_s, parent);
    const insights::TodayCounts counts = insights::todayCounts(todayValue.toObject());
    if (counts.total() == 0)
        return emptyCard(title, u"אין נתונים"_s, parent);

    // The body has no parent until chartCard() takes it over, so a return added between here and
    // there would leak it.
    auto *body = new QWidget;
    body->setFixedHeight(kPieHeight);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    charts::Series ring;
    ring.kind = charts::Series::Kind::Pie;
    ring.objectName = u"InsightsRing"_s;
    // A hole of 36 in a ring 50 deep: the hole is 36 / 86 of the radius.
    ring.holeSize = 0.42 * 0.9;
    // The ring takes nine tenths of the plot, and the hole above is scaled by the same factor to
    // keep its share of the ring: 0.378 / 0.9 = 0.42.
    ring.pieSize = 0.9;
    // The legend below pairs its names with these entries by index, so both lists must keep the
    // same order.
    const QList<std::pair<double, QRgb>> sections{{counts.present, insights::kGood},
                                                  {counts.absent, insights::kPoor},
                                                  {counts.sick, insights::kMiddling},
                                                  {counts.vacation, insights::kVacation}};
    for (const auto &[count, color] : sections) {
        charts::PieSlice slice;
        // A status with a count of 0 still gets a slice, but without a label on the ring; its
        // legend line stays and reads (0). Fractions are cut off in both places, so 3.7 would read
        // 3.
        slice.label = count > 0 ? QString::number(qint64(count)) : QString();
        slice.value = count;
        slice.color = rgb(color);
        slice.borderColor = Qt::white;
        slice.borderWidth = 3;
        slice.labelVisible = count > 0;
        slice.labelColor = Qt::white;
        slice.labelInside = true;
        slice.labelBold = true;
        ring.slices.append(slice);
    }
    charts::Chart chart = plainChart(kPieHeight);
    chart.series.append(ring);
    QWidget *view = charts::chartWidget(chart, nullptr);
    auto *legend = new QWidget(body);
    auto *legendColumn = new QVBoxLayout(legend);
    legendColumn->addStretch(1);
    const QStringList names{u"נוכחים"_s, u"חסרים"_s, u"חולים"_s, u"חופשה"_s};
    for (int i = 0; i < sections.size(); ++i)
        legendColumn->addWidget(legendItem(
            rgb(sections.at(i).second),
            names.at(i) + u" ("_s + QString::number(qint64(std::trunc(sections.at(i).first))) + u')', legend));
    legendColumn->addStretch(1);
    row->addWidget(view, 3);
    row->addWidget(legend, 2);
    return chartCard(title, u"chart"_s, body, parent);
}

QWidget *InsightsScreen::buildMonthlyTrendChart(QWidget *parent)
{
    const QList<insights::Item> points = insights::items(m_data, u"monthly_trend"_s, u"label"_s, u"avg_attendance"_s);
    if (points.isEmpty())
        return emptyCard(u"מגמת נוכחות חודשית"_s, u"אין נתונים"_s, parent);
    // lineChart() writes its padded range into these two. The axis has to use exactly that range,
    // because the lower edge of the tinted area was laid on its bottom.
    double bottom = 0;
    double top = 0;
    charts::Chart chart = lineChart(points, rgb(insights::kTrendLine), kChartHeight, &bottom, &top);
    charts::Axis yAxis;
    yAxis.range = std::pair<double, double>(bottom, top);
    // The doubled sign prints a single one, so a tick at 75 reads 75%.
    yAxis.labelFormat = u"%.0f%%"_s;
    yAxis.tickCount = 5;
    chart.yAxis = yAxis;
    chart.objectName = u"InsightsTrendChart"_s;
    QWidget *view = charts::chartWidget(chart, nullptr);
    return chartCard(u"מגמת נוכחות (6 חודשים)"_s, u"trending_up"_s, view, parent);
}

QWidget *InsightsScreen::buildClassComparisonChart(QWidget *parent)
{
    const QString title = u"השוואה בין כיתות"_s;
    const QList<insights::Item> classes =
        insights::items(m_data, u"class_comparison"_s, u"name"_s, u"attendance_pct"_s);
    if (classes.isEmpty())
        return emptyCard(title, u"אין נתוני כיתות"_s, parent);
    // One set per colour: each class's bar stands in the set of its colour.
    charts::BarSet good{u"good"_s, rgb(insights::kGood), Qt::transparent, {}};
    charts::BarSet middling{u"middling"_s, rgb(insights::kMiddling), Qt::transparent, {}};
    charts::BarSet poor{u"poor"_s, rgb(insights::kPoor), Qt::transparent, {}};
    QStringList names;
    for (const insights::Item &item : classes) {
        const QRgb color = insights::thresholdColor(item.value);
        // Each class puts its value into one set and 0 into the other two, so the sets keep one
        // entry per class and the stack is as high as the value. A middling class at 70 adds 0, 70
        // and 0. A colour other than these three would leave the class without a bar.
        good.values << (color == insights::kGood ? item.value : 0);
        middling.values << (color == insights::kMiddling ? item.value : 0);
        poor.values << (color == insights::kPoor ? item.value : 0);
        names << item.label;
    }
    // The bar width set below grows with the number of classes: three give 22 * 3 / 300 = 0.22, a
    // single one is raised to 0.08, and from nine on it stays at 0.6.
    charts::Series bars;
    bars.kind = charts::Series::Kind::StackedBars;
    bars.objectName = u"InsightsBars"_s;
    bars.barSets = {good, middling, poor};
    // About 22 pixels of each class's share of the width.
    bars.barWidth = std::clamp(22.0 * double(classes.size()) / 300.0, 0.08, 0.6);
    charts::Chart chart = plainChart(kChartHeight);
    chart.series.append(bars);
    charts::Axis xAxis;
    xAxis.kind = charts::Axis::Kind::BarCategory;
    xAxis.categories = names;
    xAxis.gridLineVisible = false;
    chart.xAxis = xAxis;
    charts::Axis yAxis;
    // The range is fixed, unlike that of the trend, so a class at 50 percent fills half the height
    // whatever the others have.
    yAxis.range = std::pair<double, double>(0, 100);
    yAxis.labelFormat = u"%.0f%%"_s;
    yAxis.tickCount = 5;
    chart.yAxis = yAxis;
    chart.objectName = u"InsightsClassChart"_s;
    QWidget *view = charts::chartWidget(chart, nullptr);
    return chartCard(title, u"chart_square"_s, view, parent);
}

// The rows are plain widgets and not a chart of the engine, so this card has no fixed height and
// grows with the number of employees.
QWidget *InsightsScreen::buildEmployeePunctualityChart(QWidget *parent)
{
    const QString title = u"דייקנות עובדים"_s;
    const QList<insights::Item> rows = insights::punctualityRows(m_data);
    if (rows.isEmpty())
        return emptyCard(title, u"אין נתוני עובדים"_s, parent);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    for (const insights::Item &item : rows) {
        auto *rowWidget = new QWidget(body);
        rowWidget->setObjectName(u"InsightsPunctualityRow"_s);
        auto *line = new QHBoxLayout(rowWidget);
        line->setContentsMargins(0, 0, 0, 0);
        auto *name = new ElidedLabel(item.label, 1, rowWidget);
        name->setObjectName(u"InsightsPunctualityName"_s);
        // One width for every name makes all the bars start at the same edge.
        name->setFixedWidth(80);
        line->addWidget(name);
        const QColor color = rgb(insights::thresholdColor(item.value));
        line->addWidget(new InsightsShareBar(item.value / 100.0, color, rowWidget), 1);
        // The number is rounded but not cut to 100, unlike the bar: a value of 104.6 reads 105%
        // beside a full track.
        auto *percent = new QLabel(QString::number(qint64(std::llround(item.value))) + u'%', rowWidget);
        percent->setObjectName(u"InsightsPunctualityPercent"_s);
        percent->setMinimumWidth(40);
        AppTheme::setStyle(percent, u"QLabel { color: @text; font-size: @fs(13); font-weight: bold; }"_s);
        line->addWidget(percent);
        column->addWidget(rowWidget);
    }
    return chartCard(title, u"clock"_s, body, parent);
}

QWidget *InsightsScreen::buildRevenueChart(QWidget *parent)
{
    const QList<insights::Item> points = insights::items(m_data, u"revenue"_s, u"label"_s, u"amount"_s);
    if (points.isEmpty())
        return nullptr;
    // Every tick label gets this same largest amount along with its own value. It is the largest
    // item, not the top of the axis, which lies higher by the margin.
    double largest = 0;
    for (const insights::Item &point : points)
        largest = std::max(largest, point.value);
    double low = 0;
    double high = 0;
    charts::Chart chart = lineChart(points, rgb(AppTheme::kSuccessGreen), kChartHeight, &low, &high);
    // Five labelled ticks across the range the data gives.
    charts::Axis yAxis;
    yAxis.kind = charts::Axis::Kind::Category;
    yAxis.range = std::pair<double, double>(low, high);
    // Ticks that lie close together can come out with the same text, so they go through
    // uniqueLabel() too. The list ends up holding the five labels from bottom to top, and the
    // widget carries it as a property.
    QStringList taken;
    for (int i = 0; i < 5; ++i) {
        // Dividing by 4 puts the first of the five ticks on the bottom and the last on the top: a
        // range of 0 to 115 gives 0, 28.75, 57.5, 86.25 and 115.
        const double value = low + (high - low) * i / 4.0;
        yAxis.labels.append({uniqueLabel(insights::revenueAxisLabel(value, largest), taken), value});
    }
    chart.yAxis = yAxis;
    chart.objectName = u"InsightsRevenueChart"_s;
    QWidget *view = charts::chartWidget(chart, nullptr);
    view->setProperty("axisLabels", taken);
    return chartCard(u"הכנסות"_s, u"money"_s, view, parent);
}

} // namespace nuvela
