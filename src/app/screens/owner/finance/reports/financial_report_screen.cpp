/*
 * Builds a scrolling page out of a few members (selected month, loading flag, error text, two
 * replies) that render() turns into widgets from scratch after a change. load() fetches the
 * selected month and then the one before it, and drops the result if a newer load or another month
 * has taken over meanwhile. reportPart() draws the cards, the comparison and the breakdown from
 * those two replies. The two exports first await the sensitive-action check and report their
 * outcome in a snack. After a co_await the code looks at a QPointer to the screen before it
 * touches members, since the screen may have been destroyed while it waited.
 */
#include "screens/owner/finance/reports/financial_report_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/report_screen_parts.h"
#include "services/finance/finance_rules.h"
#include "services/finance/financial_report_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/sensitive_auth.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using report_parts::whiteCard;

// Opaque ARGB values. kIncome and kExpense also colour the bar, its legend and the rise or fall of
// the comparison, so a change here shows in several places.
constexpr QRgb kIncome = 0xFF2D5B3F;
constexpr QRgb kExpense = 0xFF8B1414;
constexpr QRgb kNet = 0xFF5B7A8C;

// The breakdown's band: one segment per slice, in slice order from the
// start edge, each as wide as its weight.
class BreakdownBar final : public QWidget {
public:
    // The weights are relative numbers, not pixels or percentages. The accessible name is set
    // because the band is only painted and holds no text a screen reader could find.
    BreakdownBar(QList<std::pair<QColor, int>> segments, QWidget *parent)
        : QWidget(parent),
          m_segments(std::move(segments))
    {
        setObjectName(u"FinancialReportBar"_s);
        setFixedHeight(28);
        setAccessibleName(u"פילוח לפי קטגוריה"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The base is the sum of the weights themselves, so rounded weights still fill the band:
        // three segments of 33 add up to 99 and take a third of the width each.
        int total = 0;
        for (const auto &segment : m_segments)
            total += segment.second;
        // An empty list or all-zero weights would divide by zero below, so nothing is painted.
        if (total <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The clip rounds the two ends of the band, so the segments can be plain rectangles.
        painter.setClipPath(band);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double x = 0;
        for (const auto &[color, weight] : m_segments) {
            // With weights 30 and 10 in a 400 px band, the widths are 300 and 100. Left to right
            // they start at 0 and 300; right to left the first starts at 400 - 0 - 300 = 100 and
            // the second at 400 - 300 - 100 = 0.
            const double w = double(width()) * weight / total;
            QColor fill = color;
            fill.setAlphaF(0.85);
            const double left = rtl ? width() - x - w : x;
            painter.fillRect(QRectF(left, 0, w, height()), fill);
            x += w;
        }
    }

private:
    QList<std::pair<QColor, int>> m_segments;
};

QLabel *financialReportHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(16); font-weight: 700;"_s);
    return label;
}

// The style text may hold @ names such as @text or @fs(14), so it has to go through
// AppTheme::setStyle and not straight to setStyleSheet. An empty objectName leaves the label
// unnamed.
QLabel *financialReportLine(const QString &text, const QString &style, QWidget *parent, const QString &objectName = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// QColor::name() gives #rrggbb without the alpha: 0xFF2D5B3F becomes "#2d5b3f". A translucent
// colour would come out opaque.
QString colorCss(QRgb color)
{
    return QColor::fromRgba(color).name();
}

// The label takes the row's stretch, so the amount keeps its own width at the far end. The one
// colour tints both the icon and the amount.
QWidget *moneyCard(const QString &label, QRgb color, const QString &icon, double amount, QWidget *parent)
{
    QFrame *card = whiteCard(u"FinancialReportMoneyCard"_s, parent);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *glyph = new QLabel(card);
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(color)).pixmap(26, 26));
    row->addWidget(glyph);
    row->addWidget(financialReportLine(label, u"color: @text; font-size: @fs(15);"_s, card), 1);
    row->addWidget(financialReportLine(finance::money(amount),
                                       u"color: %1; font-size: @fs(18); font-weight: 700;"_s.arg(colorCss(color)), card,
                                       u"FinancialReportMoney"_s));
    return card;
}

// Expects the difference already taken as this month minus the month before; finance::isRise picks
// between the two colours and finance::moneyChange writes the text.
QWidget *deltaRow(const QString &label, double difference, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(financialReportLine(label, u"color: @text; font-size: @fs(14);"_s, row), 1);
    h->addWidget(financialReportLine(finance::moneyChange(difference),
                                     u"color: %1; font-size: @fs(14); font-weight: 600;"_s.arg(
                                         colorCss(finance::isRise(difference) ? kIncome : kExpense)),
                                     row, u"FinancialReportDelta"_s));
    return row;
}

// The row and its two labels carry fixed object names shared by income and expense rows, which
// differ only in the amount's colour.
QWidget *entryTile(const QString &label, QRgb color, double amount, QWidget *parent)
{
    QFrame *card = whiteCard(u"FinancialReportRow"_s, parent);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    h->addWidget(financialReportLine(label, u"color: @text; font-size: @fs(14);"_s, card, u"FinancialReportRowLabel"_s),
                 1);
    h->addWidget(financialReportLine(finance::money(amount),
                                     u"color: %1; font-size: @fs(14); font-weight: 700;"_s.arg(colorCss(color)), card,
                                     u"FinancialReportRowAmount"_s));
    return card;
}

} // namespace

// The address is fixed when the program is built. In this class it only appears in the snack text;
// exportByMail() does not pass it on with the request.
QString FinancialReportScreen::supportMail()
{
    return QString::fromUtf8(NUVELA_SUPPORT_MAIL);
}

// Without an owner argument the provider comes from the current AppScope, and it may still be null
// afterwards, so later uses test m_owner. The default check can be replaced through
// setSensitiveCheck().
FinancialReportScreen::FinancialReportScreen(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_sensitiveCheck([](QWidget *context, QString action) { return requireSensitiveAuth(context, action); })
{
    setObjectName(u"FinancialReportScreen"_s);
    if (!owner)
        if (AppScope *scope = AppScope::current())
            owner = scope->owner();
    m_owner = owner;
    const QDate today = Clock::instance().now().date();
    // Kept on the first day of the month. addMonths() shortens a day the target month lacks (31
    // March back one month is 28 or 29 February), and then stepping back and forth would not
    // return to an equal date, which load() compares.
    m_period = QDate(today.year(), today.month(), 1);

    QVBoxLayout *column = page_parts::pageColumn(this, u"דוח כספי"_s);
    const report_parts::ReportAppBar bar =
        report_parts::appBar(this, u"דוח כספי"_s, u"FinancialReport"_s, [this] { exportByMail(); });
    m_bar = bar.bar;
    m_export = bar.exportButton;
    m_refresh = m_bar->addRefreshAction(u"FinancialReportRefresh"_s, u"רענן"_s, [this] { load(); });
    column->addWidget(m_bar);
    column->addWidget(page_parts::scrollingList(u"FinancialReportList"_s, 900, &m_list), 1);
    // The widget that carries the list layout; it is the parent for the blocks render() makes and
    // the place where button() searches.
    m_body = m_list->parentWidget();
    ScreenA11y::body(m_body, u"דוח כספי"_s);
    // Has to come last: render() uses the two app bar buttons, m_list and m_body without testing
    // them for null.
    render();
}

FinancialReportScreen::~FinancialReportScreen() = default;

// The load starts from here and not from the constructor, so a screen that is built but not shown
// sends no request. m_started is what tells the first show from later ones.
void FinancialReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// render() replaces the page's buttons, so look the button up again after a render instead of
// keeping the pointer.
QPushButton *FinancialReportScreen::button(const QString &objectName) const
{
    return list_parts::shownChild<QPushButton>(m_body, objectName);
}

// Takes a new serial number, clears the old result and renders before the first wait, so the page
// shows the loading state at once. With two loads running as 1 and 2, the reply to 1 finds
// m_loadSerial at 2 and leaves without touching m_loading, which by then belongs to load 2.
QCoro::Task<> FinancialReportScreen::load()
{
    const QPointer<FinancialReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    m_error.reset();
    m_report.reset();
    m_previous.reset();
    render();
    // Copied, because m_period can change while the requests run. Going back from 1 January 2025
    // gives 1 December 2024, so the year follows by itself.
    const QDate period = m_period;
    const QDate before = period.addMonths(-1);
    OwnerProvider::Reply reply;
    OwnerProvider::Reply previous;
    std::exception_ptr failure;
    // The requests run one after the other, and an exception from either ends up in `failure`. The
    // second is not sent once the screen is gone.
    try {
        if (owner)
            reply = co_await owner->getFinancialReport(period.month(), period.year());
        if (owner && self)
            previous = co_await owner->getFinancialReport(before.month(), before.year());
    } catch (...) {
        failure = std::current_exception();
    }
    // A later load, or a change of month, has the page now.
    if (!self || serial != m_loadSerial)
        co_return;
    // Reached only by the newest load, so the flag can be lowered here even if the month changed.
    m_loading = false;
    // shiftMonth() leaves the serial alone, so this comparison is what keeps the old month's
    // figures from appearing under the new title. Moving away and back during the load makes the
    // dates equal again, and the reply is accepted.
    if (period != m_period) {
        render();
        co_return;
    }
    // Only the selected month's reply is tested for presence here; the replies are stored only if
    // no error text results.
    m_error = report_parts::loadError(failure, reply.has_value(), owner);
    if (!m_error) {
        m_report = reply;
        m_previous = previous;
    }
    render();
}

// A running load is not cancelled; load() notices the changed month when its replies arrive. The
// title changes through render(), which builds a new period card.
void FinancialReportScreen::shiftMonth(int delta)
{
    m_period = m_period.addMonths(delta);
    m_report.reset();
    m_previous.reset();
    render();
}

// Nothing is announced or sent until the check has answered yes.
QCoro::Task<> FinancialReportScreen::exportByMail()
{
    const QPointer<FinancialReportScreen> self(this);
    const bool allowed = co_await m_sensitiveCheck(this, u"ייצוא דוח כספי"_s);
    if (!allowed || !self)
        co_return;
    UiBridge::snack(u"הדוח יישלח למייל "_s + supportMail(), SnackKind::info);
    const QPointer<OwnerProvider> owner = m_owner;
    if (!owner)
        co_return;
    // The month is read after the check, so the export covers the month selected at that moment.
    ReportExportOptions options;
    options.year = m_period.year();
    options.month = m_period.month();
    co_await owner->exportReport(u"financial"_s, options);
    // The screen and the provider are both tested again, since either may have gone during the
    // request.
    if (self && owner && owner->error())
        UiBridge::snack(*owner->error(), SnackKind::paleFailure);
}

// Borrows m_loading to disable the load, refresh and export buttons while the request runs. The
// report on display stays, because m_report is not cleared.
QCoro::Task<> FinancialReportScreen::exportServerBundle()
{
    const QPointer<FinancialReportScreen> self(this);
    const bool allowed = co_await m_sensitiveCheck(this, u"ייצוא דוח כספי מלא לשרת"_s);
    if (!allowed || !self)
        co_return;
    const QPointer<OwnerProvider> owner = m_owner;
    m_loading = true;
    render();
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->exportFinancialReport(m_period.month(), m_period.year());
    if (!self)
        co_return;
    m_loading = false;
    render();
    // Judged by this export's own reply: an error text an earlier
    // operation left does not make it fail.
    if (!reply) {
        // The provider's own error text is preferred; the fixed text serves when there is no
        // provider or it holds no error.
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"לא מחובר"_s, SnackKind::paleFailure);
        co_return;
    }
    // A missing, non-text or empty filename leads to the general message. With "a.json" the snack
    // names that file.
    const QJsonValue name = reply->value(u"filename"_s);
    UiBridge::snack(name.isString() && !name.toString().isEmpty()
                        ? u"ייצוא מהשרת: "_s + name.toString() + u" (מבנה export_data)"_s
                        : u"נתוני ייצוא התקבלו מהשרת (פורמט JSON לפי API)"_s,
                    SnackKind::success);
}

// Built anew by each render(), so the month title and the loading look are fixed at creation and
// need no updating.
QWidget *FinancialReportScreen::periodCard(QWidget *parent)
{
    QFrame *card = whiteCard(u"FinancialReportPeriod"_s, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(financialReportHeading(u"תקופה"_s, card));
    auto *row = new QHBoxLayout;
    // The arrows stay enabled during a load, which is why load() must cope with a changed month.
    // The row follows the layout direction: right to left puts the previous-month arrow at the
    // right edge.
    const auto arrow = [&](const QString &name, const QString &label, const QString &icon, int delta) {
        auto *button = new QToolButton(card);
        button->setObjectName(name);
        button->setToolTip(label);
        button->setAccessibleName(label);
        button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
        button->setAutoRaise(true);
        // Captures delta by value, because the click comes long after this helper has returned.
        connect(button, &QToolButton::clicked, this, [this, delta] { shiftMonth(delta); });
        return button;
    };
    row->addWidget(arrow(u"FinancialReportPrevious"_s, u"חודש קודם"_s, u"arrow_forward"_s, -1));
    // The locale is given explicitly so that the month name is Hebrew whatever the system language
    // is.
    QLabel *title =
        financialReportLine(QLocale(QLocale::Hebrew, QLocale::Israel).toString(m_period, u"MMMM yyyy"_s),
                            u"color: @text; font-size: @fs(17); font-weight: 600;"_s, card, u"FinancialReportMonth"_s);
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title, 1);
    row->addWidget(arrow(u"FinancialReportNext"_s, u"חודש הבא"_s, u"arrow_back"_s, 1));
    column->addLayout(row);

    auto *run = new QPushButton(card);
    run->setObjectName(u"FinancialReportLoad"_s);
    run->setMinimumHeight(AppTheme::scaledPx(46));
    run->setEnabled(!m_loading);
    // The button's caption is a child label and its own text is empty, so the accessible name must
    // be set by hand and follow the loading state.
    run->setAccessibleName(m_loading ? u"טוען..."_s : u"טען דוח"_s);
    AppTheme::setStyle(run,
                       u"QPushButton { background: @main; border: none; border-radius: 10px; }"
                       u" QPushButton:disabled { background: @border; }"_s);
    // A layout inside the button, since the progress ring is a widget and cannot be set as a
    // button's icon.
    auto *runRow = new QHBoxLayout(run);
    runRow->addStretch(1);
    if (m_loading) {
        auto *ring = new ProgressRing(18, 2, run);
        ring->setColor(Qt::white);
        runRow->addWidget(ring);
    } else {
        auto *glyph = new QLabel(run);
        glyph->setPixmap(appIcon(u"document_text"_s, Qt::white).pixmap(20, 20));
        runRow->addWidget(glyph);
    }
    runRow->addWidget(financialReportLine(m_loading ? u"טוען..."_s : u"טען דוח"_s, u"color: white; font-weight: 600;"_s,
                                          run, u"FinancialReportLoadText"_s));
    runRow->addStretch(1);
    connect(run, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(run);

    auto *bundle = new QPushButton(u"ייצוא חבילה מהשרת (JSON)"_s, card);
    bundle->setObjectName(u"FinancialReportBundle"_s);
    bundle->setProperty("buttonStyle", u"outlined"_s);
    bundle->setMinimumHeight(AppTheme::scaledPx(44));
    bundle->setEnabled(!m_loading);
    connect(bundle, &QPushButton::clicked, this, [this] { exportServerBundle(); });
    column->addWidget(bundle);
    return card;
}

// Expects the report already unwrapped by finance::innerReport(), as render() passes it; the
// previous month is unwrapped here from m_previous.
QWidget *FinancialReportScreen::reportPart(const QJsonObject &report, QWidget *parent)
{
    auto *part = new QWidget(parent);
    part->setObjectName(u"FinancialReportBody"_s);
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);
    const finance::ReportFigures now = finance::reportFigures(report);
    const finance::ReportFigures before = finance::reportFigures(finance::innerReport(m_previous));

    column->addWidget(financialReportHeading(u"סיכום"_s, part));
    column->addWidget(moneyCard(u"סה״כ הכנסות"_s, kIncome, u"trending_up"_s, now.income, part));
    column->addWidget(moneyCard(u"סה״כ הוצאות"_s, kExpense, u"money"_s, now.expenses, part));
    column->addWidget(moneyCard(u"רווח נקי"_s, kNet, u"chart_square"_s, now.net, part));

    QFrame *compare = whiteCard(u"FinancialReportCompare"_s, part);
    auto *compareColumn = new QVBoxLayout(compare);
    compareColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    compareColumn->addWidget(financialReportHeading(u"השוואה לחודש קודם"_s, compare));
    // This month minus the month before: a net of 12000 after 10000 gives 2000, and 9000 after
    // 10000 gives -1000.
    compareColumn->addWidget(deltaRow(u"רווח נקי"_s, now.net - before.net, compare));
    compareColumn->addWidget(deltaRow(u"הכנסות"_s, now.income - before.income, compare));
    compareColumn->addWidget(deltaRow(u"הוצאות"_s, now.expenses - before.expenses, compare));
    column->addWidget(compare);

    column->addWidget(financialReportHeading(u"פילוח לפי קטגוריה (תרשים)"_s, part));
    QFrame *breakdown = whiteCard(u"FinancialReportBreakdown"_s, part);
    auto *breakdownColumn = new QVBoxLayout(breakdown);
    breakdownColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    const QList<finance::Slice> slices = finance::reportSlices(report);
    // Without slices neither the bar nor a legend is made, and a line of text takes their place.
    if (slices.isEmpty()) {
        breakdownColumn->addWidget(financialReportLine(u"אין נתונים לפילוח"_s, u"color: @secondaryText;"_s, breakdown,
                                                       u"FinancialReportNoBreakdown"_s));
    } else {
        // The bar and the legend use the same sum and the same slice order, so their shares and
        // positions match.
        const double sum = finance::slicesSum(slices);
        QList<std::pair<QColor, int>> segments;
        for (const finance::Slice &slice : slices)
            segments.append({QColor::fromRgba(slice.income ? kIncome : kExpense), finance::sliceWeight(slice, sum)});
        breakdownColumn->addWidget(new BreakdownBar(segments, breakdown));
        for (const finance::Slice &slice : slices) {
            auto *legend = new QHBoxLayout;
            auto *square = new QFrame(breakdown);
            square->setFixedSize(12, 12);
            square->setAttribute(Qt::WA_StyledBackground);
            square->setStyleSheet(
                u"background: %1; border-radius: 2px;"_s.arg(colorCss(slice.income ? kIncome : kExpense)));
            legend->addWidget(square);
            legend->addWidget(financialReportLine(slice.label, u"color: @text; font-size: @fs(13);"_s, breakdown), 1);
            legend->addWidget(financialReportLine(finance::legendText(slice, sum),
                                                  u"color: @secondaryText; font-size: @fs(13);"_s, breakdown,
                                                  u"FinancialReportLegend"_s));
            breakdownColumn->addLayout(legend);
        }
    }
    column->addWidget(breakdown);

    column->addWidget(financialReportHeading(u"פירוט הכנסות"_s, part));
    // The rows come straight from the report's category lists, not from the slices above. An empty
    // list leaves just the heading.
    for (const QJsonObject &row : finance::categoryRows(report.value(u"income"_s)))
        column->addWidget(entryTile(finance::rowLabel(row), kIncome, finance::num(row.value(u"total"_s)), part));
    column->addWidget(financialReportHeading(u"פירוט הוצאות"_s, part));
    for (const QJsonObject &row : finance::categoryRows(report.value(u"expenses"_s)))
        column->addWidget(entryTile(finance::rowLabel(row), kExpense, finance::num(row.value(u"total"_s)), part));
    return part;
}

// Rebuilds the whole list from the members, so any code that changes the month, the flag, the
// error or the replies must call it afterwards. The order is period card, error, hint, report.
void FinancialReportScreen::render()
{
    // The app bar outlives the rebuild, so its two buttons are updated in place, while those in
    // the list are made anew.
    m_export->setEnabled(!m_loading);
    m_refresh->setEnabled(!m_loading);
    page_parts::clearLayout(m_list);
    m_list->addWidget(periodCard(m_body));
    if (m_error) {
        auto *box = new QFrame(m_body);
        box->setObjectName(u"FinancialReportErrorCard"_s);
        box->setAttribute(Qt::WA_StyledBackground);
        // The selector names this frame, so the background does not spread to the icon and the
        // text inside it.
        AppTheme::setStyle(box,
                           u"#FinancialReportErrorCard { background: %1; border-radius: 10px; }"_s.arg(
                               report_parts::tint(AppTheme::kError, 0.15)));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        auto *glyph = new QLabel(box);
        glyph->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgba(AppTheme::kStatusRed)).pixmap(22, 22));
        row->addWidget(glyph, 0, Qt::AlignTop);
        row->addWidget(financialReportLine(*m_error, u"color: @statusRed;"_s, box, u"FinancialReportError"_s), 1);
        m_list->addWidget(box);
    }
    // Shown before the first load and after a change of month, when there is nothing else to show
    // below the period card.
    if (!m_loading && !m_report && !m_error)
        m_list->addWidget(financialReportLine(u"לחץ על \"טען דוח\""_s, u"color: @secondaryText; font-size: @fs(14);"_s,
                                              m_body, u"FinancialReportHint"_s));
    if (const std::optional<QJsonObject> report = finance::innerReport(m_report))
        m_list->addWidget(reportPart(*report, m_body));
    // Takes up the spare height, so a short page stays at the top.
    m_list->addStretch(1);
}

} // namespace nuvela

#include "moc_financial_report_screen.cpp"
