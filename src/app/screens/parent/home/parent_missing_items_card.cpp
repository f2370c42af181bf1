/*
 * Loads the parent's missing-item reports, keeps the open ones in m_reports and draws the first
 * few as rows with a button to mark each as brought. fetch() replaces the list and render()
 * rebuilds the body from it and from the loading and error flags. acknowledge() removes a report
 * before the server has answered and puts it back if the request fails, using m_loadGeneration to
 * tell whether a fetch replaced the list in between. openDetails() ends in the same acknowledge()
 * when its sheet answers yes.
 */
#include "screens/parent/home/parent_missing_items_card.h"

#include "providers/app_scope.h"
#include "screens/parent/home/parent_home_screens.h"
#include "screens/parent/services/parent_missing_items_screen.h"
#include "services/api_service.h"
#include "services/parent/parent_home_cards.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/labels/line_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// Limits the rows drawn, not the list: with eight open reports five rows are built, while
// m_reports and the count given to the link's text stay at eight.
constexpr qsizetype kRowsShown = 5;

} // namespace

ParentMissingItemsWidget::ParentMissingItemsWidget(AuthProvider *auth, QWidget *parent)
    : ParentHomeCard(u"ParentMissingItemsWidget"_s, u"shopping_cart"_s, u"החוסרים שלי"_s, auth, nullptr, {}, parent)
{
    // Started in this constructor because, while the base is being constructed, the virtual
    // fetch() and render() would not yet reach this class.
    load();
}

// A silent fetch leaves what is on the card in place until the reply is in; otherwise the old
// error is cleared and the loading state drawn first. Failure sets m_error but keeps m_reports.
QCoro::Task<> ParentMissingItemsWidget::fetch(bool silent)
{
    QPointer<ParentMissingItemsWidget> self(this);
    const std::optional<QString> tok = token();
    if (!tok) {
        setLoading(false);
        m_error = true;
        render();
        co_return;
    }
    if (!silent) {
        setLoading(true);
        m_error = false;
        render();
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::optional<QJsonObject> reply;
    try {
        reply = co_await api->parentMissingItemsList(*tok);
    } catch (...) {
        reply.reset();
    }
    // The card may have been destroyed during the await, so no member is used before this test.
    if (!self)
        co_return;
    setLoading(false);
    if (!reply) {
        m_error = true;
        render();
        co_return;
    }
    m_error = false;
    // The card lists what is still to be brought; the full screen shows the rest.
    m_reports = parent_cards::filtered(parent_cards::reportsOf(*reply), parent_cards::MissingFilter::open);
    // Reached only when m_reports was really replaced; a failed load has returned above and does
    // not count. acknowledge() relies on that difference.
    ++m_loadGeneration;
    render();
}

// Reads the ids from the widgets in the body rather than from m_reports, so it gives at most five,
// and none while the bars, the error or the empty state shows.
QList<qint64> ParentMissingItemsWidget::shownIds() const
{
    QList<qint64> ids;
    for (QWidget *w : bodyWidgets()) {
        if (auto *row = dynamic_cast<missing_items::ReportRow *>(w))
            ids.append(row->reportId());
    }
    return ids;
}

// Null also for a report that is in m_reports but beyond the rows drawn.
QPushButton *ParentMissingItemsWidget::broughtButton(qint64 reportId) const
{
    for (QWidget *w : bodyWidgets()) {
        if (auto *row = dynamic_cast<missing_items::ReportRow *>(w); row && row->reportId() == reportId)
            return row->findChild<QPushButton *>(u"ParentMissingItemBrought"_s);
    }
    return nullptr;
}

QPushButton *ParentMissingItemsWidget::seeAllButton() const
{
    // The link is recognised by its object name, as it is an ordinary button among the body's
    // widgets.
    for (QWidget *w : bodyWidgets()) {
        if (w->objectName() == u"ParentHomeCardEndButton"_s)
            return qobject_cast<QPushButton *>(w);
    }
    return nullptr;
}

void ParentMissingItemsWidget::openFullList()
{
    parent_home_screens::openScreen(this, u"ParentMissingItemsScreen"_s);
}

void ParentMissingItemsWidget::render()
{
    clearBody();
    QWidget *host = body()->parentWidget();
    // The bars are for a load with nothing to show yet. When reports are already held, a reload
    // keeps their rows visible.
    if (isLoading() && m_reports.isEmpty()) {
        addPlaceholderBars();
        return;
    }
    // Tested before the empty list, so that a failed first load is not shown as having nothing
    // open.
    if (m_error) {
        addErrorRow(u"לא הצלחנו לטעון את החוסרים"_s);
        return;
    }
    if (m_reports.isEmpty()) {
        auto *row = new QWidget(host);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen)).pixmap(20, 20));
        layout->addWidget(icon);
        auto *label = new LineLabel(u"אין חוסרים פתוחים. כל הכבוד!"_s, row);
        AppTheme::setStyle(label, u"color: @text; font-size: @fs(13); border: none;"_s);
        layout->addWidget(label, 1);
        body()->addWidget(row);
        return;
    }
    for (const MissingItemReport &report : m_reports.mid(0, kRowsShown))
        body()->addWidget(buildRow(report, host));
    if (const std::optional<QString> link = parent_cards::seeAllText(m_reports.size()))
        addEndButton(*link, u"arrow_back"_s, [this] { openFullList(); });
}

QWidget *ParentMissingItemsWidget::buildRow(const MissingItemReport &report, QWidget *parent)
{
    // The id is copied because the callbacks outlive this call, while `report` refers to an
    // element of a list that later loads and acknowledgements change.
    const qint64 id = report.id;
    auto *row = new missing_items::ReportRow(
        id, [this, id] { openDetails(id); }, [this, id] { acknowledge(id); }, parent);
    row->setObjectName(u"ParentMissingItemRow"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    layout->setSpacing(AppTheme::Space::s);
    QColor accent = QColor::fromRgb(AppTheme::kMain);
    accent.setAlphaF(0.7);
    auto *bar = new QFrame(row);
    bar->setFixedWidth(3);
    bar->setMinimumHeight(34);
    AppTheme::setStyle(bar, u"background: %1; border-radius: 1px; border: none;"_s.arg(accent.name(QColor::HexArgb)));
    layout->addWidget(bar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(AppTheme::Space::xs);
    const QString name = report.childName.value_or(QString());
    if (!name.isEmpty()) {
        auto *nameLabel = new LineLabel(name, row);
        nameLabel->setObjectName(u"ParentMissingItemName"_s);
        nameLabel->setMaximumWidth(140);
        // The text is cut to 130 pixels, ten less than the label's maximum width.
        nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, 130));
        AppTheme::setStyle(nameLabel, u"color: @text; font-weight: bold; font-size: @fs(13); border: none;"_s);
        first->addWidget(nameLabel);
        auto *dot = new LineLabel(u"•"_s, row);
        AppTheme::setStyle(dot, u"color: @muted; border: none;"_s);
        first->addWidget(dot);
    }
    const QString items = parent_cards::itemsText(report);
    auto *itemsLabel = new ElidedLabel(items, 1, row);
    itemsLabel->setObjectName(u"ParentMissingItemText"_s);
    // Holds the whole text, since the label itself is limited to one line and may show less.
    itemsLabel->setProperty("cardText", items);
    AppTheme::setStyle(itemsLabel, u"color: @text; font-size: @fs(13); border: none;"_s);
    first->addWidget(itemsLabel, 1);
    texts->addLayout(first);
    // A report without a time passes an empty string; when the age comes back empty, the row has
    // no second line.
    const QString age = parent_cards::relativeAge(report.reportedAt.value_or(QString()), Clock::instance().now());
    if (!age.isEmpty()) {
        auto *ageLabel = new LineLabel(age, row);
        ageLabel->setObjectName(u"ParentMissingItemAge"_s);
        AppTheme::setStyle(ageLabel, u"color: @muted; font-size: @fs(11); border: none;"_s);
        texts->addWidget(ageLabel);
    }
    layout->addLayout(texts, 1);
    auto *brought = new QPushButton(row);
    brought->setObjectName(u"ParentMissingItemBrought"_s);
    brought->setToolTip(u"הבאתי"_s);
    brought->setAccessibleName(u"הבאתי"_s);
    brought->setCursor(Qt::PointingHandCursor);
    brought->setFlat(true);
    brought->setIcon(appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen)));
    brought->setIconSize(QSize(26, 26));
    AppTheme::setStyle(brought, u"QPushButton { background: transparent; border: none; padding: 4px; }"_s);
    connect(brought, &QPushButton::clicked, this, [this, id] { acknowledge(id); });
    layout->addWidget(brought);
    return row;
}

QCoro::Task<> ParentMissingItemsWidget::openDetails(qint64 reportId)
{
    QPointer<ParentMissingItemsWidget> self(this);
    const auto found = std::find_if(m_reports.cbegin(), m_reports.cend(),
                                    [reportId](const MissingItemReport &report) { return report.id == reportId; });
    if (found == m_reports.cend())
        co_return;
    // A copy, because m_reports can be replaced while the sheet is open, which would leave the
    // iterator dangling.
    const MissingItemReport report = *found;
    const bool brought = co_await missing_items::openDetailsSheet(this, report, missing_items::DetailsKind::card);
    // acknowledge() looks the id up again, so a report that left the list while the sheet was open
    // is simply passed over.
    if (self && brought)
        co_await acknowledge(reportId);
}

// Removes the row at once and sends the request afterwards. A second call for the same id finds
// nothing in m_reports and returns without a request, a message or acknowledgeEnded().
QCoro::Task<> ParentMissingItemsWidget::acknowledge(qint64 reportId)
{
    QPointer<ParentMissingItemsWidget> self(this);
    const std::optional<QString> tok = token();
    if (!tok)
        co_return;
    const auto found = std::find_if(m_reports.cbegin(), m_reports.cend(),
                                    [reportId](const MissingItemReport &report) { return report.id == reportId; });
    if (found == m_reports.cend())
        co_return;
    // The copy, the index and the generation must be taken before removeIf(), which invalidates
    // `found`. With ids 4, 7 and 9, acknowledging 7 keeps index 1 and leaves 4 and 9.
    const MissingItemReport before = *found;
    const qsizetype oldIndex = found - m_reports.cbegin();
    const quint64 generation = m_loadGeneration;
    m_reports.removeIf([reportId](const MissingItemReport &report) { return report.id == reportId; });
    render();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::exception_ptr failure;
    try {
        co_await api->parentMissingItemsAcknowledge(*tok, reportId);
    } catch (...) {
        // Kept for later so that success and failure share the one test of `self` below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Only this report comes back, as it was; a list loaded meanwhile
        // already says what is still open.
        m_reports = parent_cards::restoreReport(m_reports, before, oldIndex, generation == m_loadGeneration);
        render();
        UiBridge::snack(u"נכשל לסמן כהובא: "_s + friendlyErrorMessage(failure), SnackKind::failure, 3s);
    } else {
        UiBridge::snack(u"סומן כהובא, תודה!"_s, SnackKind::success, 2s);
    }
    Q_EMIT acknowledgeEnded();
}

} // namespace nuvela

#include "moc_parent_missing_items_card.cpp"
