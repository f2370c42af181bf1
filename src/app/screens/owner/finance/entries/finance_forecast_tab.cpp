/*
 * Rebuilds the whole forecast page from the screen's month whenever refresh() runs: the range box,
 * the balance, then a spinner, an empty note, or the chart with its exports and table. Nothing is
 * updated in place, so the widget pointers are valid just until the next refresh. makeChart() also
 * records the axis labels it hands out, and the two label getters read them back without the
 * invisible characters that keep them distinct. Choosing a range or an export calls the screen,
 * which owns the month's state.
 */
#include "screens/owner/finance/entries/finance_forecast_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "services/finance/finance_rules.h"
#include "services/finance/forecast_rules.h"
#include "theme/theme.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/charts_engine.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The leading FF is the alpha byte, so the line is opaque; the pen reads it with fromRgba, which
// keeps alpha.
constexpr QRgb kBrand = 0xFF7C9EB2;

// A category axis needs a label of its own for every position.
QString unique(QString label, QStringList &taken)
{
    // Zero-width spaces are added until the text is new, so repeats differ without looking
    // different. Three labels "5" become "5", "5" with one such space and "5" with two. The result
    // goes into taken, which must therefore be cleared before a new axis starts.
    while (taken.contains(label))
        label += QChar(0x200B);
    taken.append(label);
    return label;
}

QStringList shown(QStringList labels)
{
    // Undoes what unique() added, on a copy of the list, so callers get the text as it looks on
    // screen.
    for (QString &label : labels)
        label.remove(QChar(0x200B));
    return labels;
}

QWidget *forecastRow(const QStringList &cells, const QList<QString> &styles, const QString &objectName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::Space::xs, 3, AppTheme::Space::xs, 3);
    line->setSpacing(AppTheme::Space::xs);
    // One share per column, the status being half as wide as the others. The header and the month
    // rows are separate layouts, and this common ratio keeps their columns in line. A row may have
    // at most six cells, and needs a style for each of them, since both are read by the same
    // index.
    const int stretch[] = {2, 2, 2, 2, 2, 1};
    for (int i = 0; i < cells.size(); ++i) {
        auto *label = new QLabel(cells.at(i), row);
        label->setWordWrap(true);
        AppTheme::setStyle(label, styles.at(i));
        line->addWidget(label, stretch[i]);
    }
    return row;
}

QPushButton *outlined(const QString &text, const QString &objectName, bool enabled, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setProperty("buttonStyle", u"outlined"_s);
    button->setMinimumHeight(AppTheme::scaledPx(42));
    button->setEnabled(enabled);
    return button;
}

} // namespace

FinanceForecastTab::FinanceForecastTab(FinanceScreen *screen) : FinanceTab(screen, u"FinanceForecastTab"_s)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = finance_parts::scrollingColumn(this, u"FinanceForecastList"_s, &m_rows);
    outer->addWidget(m_scroll);
}

QStringList FinanceForecastTab::axisLabels() const
{
    // The recorded labels outlive the chart: refresh() drops m_chart but makeChart() clears the
    // lists only at the next drawing. Without this test a loading or empty month would return the
    // previous chart's labels.
    return m_chart ? shown(m_axisLabels) : QStringList();
}

QStringList FinanceForecastTab::valueLabels() const
{
    return m_chart ? shown(m_valueLabels) : QStringList();
}

QWidget *FinanceForecastTab::makeChart(const QList<QJsonObject> &months, QWidget *parent)
{
    charts_engine::Series line;
    QList<double> closings;
    for (int i = 0; i < months.size(); ++i) {
        const double closing = finance::num(months.at(i).value(u"closing"_s));
        closings.append(closing);
        // A month's x is its index in the list, which the bottom axis uses again for its labels.
        line.points.append(QPointF(i, closing));
    }
    QPen pen(QColor::fromRgba(kBrand));
    pen.setWidthF(2.5);
    line.pen = pen;
    line.pointsVisible = false;

    charts_engine::Chart chart;
    chart.series.append(line);
    chart.plotAreaFrame = QPen(QColor::fromRgba(AppTheme::kBorder), 1);
    chart.animated = true;

    charts_engine::Axis xAxis;
    xAxis.kind = charts_engine::Axis::Kind::Category;
    const int count = int(months.size());
    // Twelve months span 0 to 11. A single month would span 0 to 0, so the upper end is kept at 1
    // or more to give the axis a width.
    xAxis.range = std::pair<double, double>(0, std::max(1, count - 1));
    xAxis.startValue = 0;
    m_axisLabels.clear();
    for (int i = 0; i < count; ++i) {
        // The label is placed at the month's own index, not at the number of labels so far, so
        // skipped months do not shift the later ones away from their points.
        if (finance::axisLabelAt(i, count))
            xAxis.labels.append({unique(finance::axisLabel(months.at(i)), m_axisLabels), i});
    }
    xAxis.labelsFont = charts_engine::AxisFont{charts_engine::AxisFont::Base::ChartTitle, AppTheme::scaledPx(9)};
    xAxis.labelsColor = QColor::fromRgba(AppTheme::kSecondaryText);
    xAxis.truncateLabels = false;

    // The axis limits and the labelled values both come from this one range, which keeps the
    // labels and the line on the same scale.
    const finance::ChartRange range = finance::closingRange(closings);
    charts_engine::Axis yAxis;
    yAxis.kind = charts_engine::Axis::Kind::Category;
    yAxis.range = std::pair<double, double>(range.low, range.high);
    yAxis.startValue = range.low;
    m_valueLabels.clear();
    // Two values that shorten to the same text still get distinct labels through unique(), while
    // their positions stay the exact values.
    for (const double value : finance::gridValues(range))
        yAxis.labels.append({unique(finance::compactNumber(value), m_valueLabels), value});
    yAxis.labelsFont = charts_engine::AxisFont{charts_engine::AxisFont::Base::ChartTitle, AppTheme::scaledPx(10)};
    yAxis.labelsColor = QColor::fromRgba(AppTheme::kSecondaryText);
    chart.xAxis = xAxis;
    chart.yAxis = yAxis;

    chart.objectName = u"FinanceForecastChart"_s;
    chart.height = AppTheme::scaledPx(260);
    chart.accessibleName = u"יתרת סגירה חודשית"_s;
    return charts_engine::chartWidget(chart, parent);
}

void FinanceForecastTab::refresh()
{
    FinanceScreen *frame = screen();
    if (!frame)
        return;
    const FinanceMonth &month = frame->month();
    // The position is read before the column is emptied, as the content's height changes with it,
    // and is handed back at the end once the new rows are in.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    finance_parts::clear(m_rows);
    // These three belong to the rows just cleared and are built again only when there are months
    // to draw, so they stay null for a loading or empty forecast. m_range needs no reset because
    // it is replaced on every path below.
    m_chart = nullptr;
    m_excel = nullptr;
    m_pdf = nullptr;
    QWidget *body = m_rows->parentWidget();
    m_rows->addWidget(finance_parts::heading(u"תחזית"_s, body, 18));

    auto *range = new QHBoxLayout;
    range->addWidget(finance_parts::coloured(u"טווח תחזית:"_s, u"@text"_s, false, body, 14));
    m_range = new QComboBox(body);
    m_range->setObjectName(u"FinanceForecastRange"_s);
    page_parts::styleDropDown(m_range);
    for (int years = 1; years <= 5; ++years)
        m_range->addItem(finance::yearsLabel(years), years);
    // Items for 1 to 5 years sit at indexes 0 to 4, so 3 years selects index 2. Setting it here
    // does not call setYearsAhead: the handler listens to activated, which Qt emits for a user's
    // choice and not for a change made in code.
    m_range->setCurrentIndex(finance::clampedYears(month.yearsAhead) - 1);
    m_range->setEnabled(!month.loading);
    const QPointer<FinanceScreen> owner(frame);
    // The handler keeps its own pointer to the box that sent the signal, because m_range is
    // reassigned at the next refresh. The years are read from the item's data, not worked out from
    // the index.
    connect(m_range, &QComboBox::activated, this, [owner, box = m_range](int index) {
        if (owner)
            owner->setYearsAhead(box->itemData(index).toInt());
    });
    range->addWidget(m_range);
    range->addStretch(1);
    m_rows->addLayout(range);

    // This balance comes from the screen's summary and not from the forecast reply, so it is shown
    // during a load and for an empty forecast too.
    QLabel *balance = finance_parts::coloured(u"יתרה נוכחית (לפי סיכום): "_s
                                                  + finance::money(finance::summaryBalance(frame->summaryMap())),
                                              u"@text"_s, true, body, 14);
    balance->setObjectName(u"FinanceForecastBalance"_s);
    m_rows->addWidget(balance);
    if (const std::optional<QJsonObject> summary = finance::forecastSummary(month.forecastReply)) {
        QLabel *line = finance_parts::coloured(finance::forecastSummaryLine(*summary), u"@text"_s, false, body, 12);
        line->setObjectName(u"FinanceForecastSummary"_s);
        line->setWordWrap(true);
        m_rows->addWidget(line);
    }

    const QList<QJsonObject> months = finance::forecastMonths(month.forecastReply);
    // Loading is tested before the months, so whatever the reply still holds is not drawn while a
    // load is running.
    if (month.loading) {
        m_rows->addWidget(finance_parts::spinner(body), 1);
    } else if (months.isEmpty()) {
        m_rows->addWidget(finance_parts::note(u"אין נתוני תחזית מהשרת לחודש זה."_s, body, u"FinanceForecastEmpty"_s));
    } else {
        m_chart = makeChart(months, body);
        m_rows->addWidget(m_chart);
        m_rows->addWidget(finance_parts::note(u"יתרת סגירה חודשית (קו) — אותה לוגיקה כמו בדשבורד האתר."_s, body));
        auto *buttons = new QHBoxLayout;
        // A running export disables its own button and leaves the other usable. The state is read
        // just here, so a change in it shows at the next refresh.
        m_excel = outlined(u"📊 ייצוא ל-Excel"_s, u"FinanceForecastExcel"_s, !month.exportingExcel, body);
        m_pdf = outlined(u"📄 PDF"_s, u"FinanceForecastPdf"_s, !month.exportingPdf, body);
        connect(m_excel, &QPushButton::clicked, this, [owner] {
            if (owner)
                owner->exportCashflowExcel();
        });
        connect(m_pdf, &QPushButton::clicked, this, [owner] {
            if (owner)
                owner->exportCashflowPdf();
        });
        buttons->addWidget(m_excel, 1);
        buttons->addWidget(m_pdf, 1);
        m_rows->addLayout(buttons);

        QVBoxLayout *table = nullptr;
        QFrame *tableCard = finance_parts::card(u"FinanceForecastTable"_s, body, &table);
        table->setSpacing(0);
        const QString head = u"color: @secondaryText; font-size: @fs(11); font-weight: 700;"_s;
        auto *header = forecastRow({u"חודש"_s, u"יתרת פתיחה"_s, u"הכנסות"_s, u"הוצאות"_s, u"יתרת סגירה"_s, u"סטטוס"_s},
                                   {head, head, head, head, head, head}, u"FinanceForecastHeader"_s, tableCard);
        header->setAttribute(Qt::WA_StyledBackground);
        // The name selector limits the background and the rounded corners to the header itself;
        // its labels keep their own style.
        AppTheme::setStyle(header, u"#FinanceForecastHeader { background: @cardTint; border-radius: 6px; }"_s);
        table->addWidget(header);
        const QString plain = u"color: @text; font-size: @fs(12);"_s;
        for (const QJsonObject &row : months) {
            const double closing = finance::num(row.value(u"closing"_s));
            // This flag colours both the closing balance and the status, while the status text
            // comes from closingStatus(). The two rules must agree, or a row's wording would
            // contradict its colour.
            const bool healthy = finance::isHealthyClosing(closing);
            // Expenses are negated before formatting: an income of 800 is passed as 800 and an
            // expense of 500 as -500, so both columns go through the same signed format.
            table->addWidget(forecastRow(
                {finance::tableMonthLabel(row), finance::money(finance::num(row.value(u"opening"_s))),
                 finance::moneyChange(finance::num(row.value(u"income"_s))),
                 finance::moneyChange(-finance::num(row.value(u"expense"_s))), finance::money(closing),
                 finance::closingStatus(closing)},
                {plain, plain, u"color: @successDark; font-size: @fs(12);"_s,
                 u"color: @errorStrong; font-size: @fs(12);"_s,
                 (healthy ? u"color: @text;"_s : u"color: @errorStrong;"_s)
                     + u" font-size: @fs(12); font-weight: 600;"_s,
                 (healthy ? u"color: @successDark;"_s : u"color: @errorStrong;"_s) + u" font-size: @fs(12);"_s},
                u"FinanceForecastRow"_s, tableCard));
        }
        m_rows->addWidget(tableCard);
    }
    // Takes up the spare height so that a short page stays at the top.
    m_rows->addStretch(1);
    finance_parts::restoreScrollSoon(this, m_scroll, scrolled);
}

} // namespace nuvela

#include "moc_finance_forecast_tab.cpp"
