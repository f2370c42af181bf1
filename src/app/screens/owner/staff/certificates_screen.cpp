/*
 * Gathers the certificate documents of the staff and shows them as filterable cards. load() reads
 * the staff list from the provider, runs fetchCertRowsForEmployee() for each person and puts the
 * collected rows into m_rows in one step. render() then rebuilds the page from m_rows, m_filter,
 * m_error and m_loading, so code that changes one of these calls render() afterwards. Filter
 * changes and provider signals redraw only what is already held; fresh documents come from load()
 * alone.
 */
#include "screens/owner/staff/certificates_screen.h"

#include "models/employee.h"
#include "providers/owner_provider.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace sr = staff_records;

namespace {

// Upper limit on document requests in flight at once during a load.
constexpr int kBatch = 5;

// An absent date becomes a dash, so a card always keeps both its date lines.
QString dateText(const std::optional<QDateTime> &at)
{
    return at ? at->date().toString(u"dd/MM/yyyy"_s) : u"—"_s;
}

// The two colours are theme names starting with "@", meant to be pasted into a style text that
// goes through AppTheme::setStyle().
struct Badge {
    QString label;
    QString background;
    QString ink;
};

// The valid case leaves the switch and shares the last return, which also gives the function a
// result on every path. With no default label, a compiler can warn when a new status is added but
// not handled here.
Badge badgeOf(sr::CertStatus status)
{
    switch (status) {
    case sr::CertStatus::expired:
        return {u"פג תוקף"_s, u"@errorBoxTint"_s, u"@statusRed"_s};
    case sr::CertStatus::expiringSoon:
        return {u"פג בקרוב"_s, u"@expiringTint"_s, u"@statusAmber"_s};
    case sr::CertStatus::valid:
        break;
    }
    return {u"בתוקף"_s, u"@validTint"_s, u"@statusGreen"_s};
}

// The rule is bound to the object name because QLabel derives from QFrame: a plain "QFrame" rule
// would also draw the background and border around the labels inside the card. The style passed in
// must end with a semicolon, since the radius is appended to it. The frame has no parent until the
// caller adds it to a layout.
QFrame *card(const QString &name, const QString &style)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    AppTheme::setStyle(frame, u"QFrame#"_s + name + u" { "_s + style + u" border-radius: 12px; }"_s);
    return frame;
}

} // namespace

// Builds the fixed frame of the page once. m_refresh and m_list have to be set before the closing
// render(), which uses both without a check.
CertificatesScreen::CertificatesScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(u"CertificatesScreen"_s);
    auto *column = page_parts::pageColumn(this, u"תעודות ורישיונות"_s);
    auto *bar = new NuvelaAppBar(u"תעודות ורישיונות"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    auto *back = new QToolButton(bar);
    back->setObjectName(u"CertificatesBack"_s);
    back->setToolTip(u"חזרה"_s);
    back->setAccessibleName(u"חזרה"_s);
    back->setIcon(appIcon(u"arrow_forward"_s, Qt::white));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    bar->setLeading(back);
    // load() does not check for a run in progress, so this action and the refresh key below both
    // test m_loading first.
    m_refresh = bar->addRefreshAction(u"CertificatesRefresh"_s, u"רענן"_s, [this] {
        if (!m_loading)
            load();
    });
    column->addWidget(bar);
    column->addWidget(page_parts::scrollingList(u"CertificatesList"_s, 900, &m_list), 1);
    // A provider change redraws from the rows already held and fetches nothing. If it arrives
    // during a load, the page just shows the ring again.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { render(); });
    page_parts::onRefreshKey(this, [this] {
        if (!m_loading)
            load();
    });
    render();
}

// The exchange returns the old flag, so only the first show starts a load; hiding and showing the
// page again keeps its rows. The zero timer lets the show event finish first, and it is dropped if
// the screen is destroyed before it fires.
void CertificatesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { load(); });
}

// Returns copies in the order of m_rows. Any filter other than all, valid and expiringSoon maps to
// expired, so a new Filter value needs its own branch here.
QList<CertificatesScreen::Row> CertificatesScreen::filtered() const
{
    if (m_filter == Filter::all)
        return m_rows;
    const sr::CertStatus wanted = m_filter == Filter::valid ? sr::CertStatus::valid
        : m_filter == Filter::expiringSoon                  ? sr::CertStatus::expiringSoon
                                                            : sr::CertStatus::expired;
    QList<Row> out;
    for (const Row &row : m_rows)
        if (row.status == wanted)
            out.append(row);
    return out;
}

void CertificatesScreen::setFilter(Filter filter)
{
    m_filter = filter;
    render();
}

// Counts over all rows rather than the filtered ones, so the summary stays the same whichever chip
// is chosen.
int CertificatesScreen::expiredCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](const Row &row) { return row.status == sr::CertStatus::expired; }));
}

int CertificatesScreen::soonCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](const Row &row) { return row.status == sr::CertStatus::expiringSoon; }));
}

// Both parameters are taken by value because a coroutine keeps its parameters in its own frame: a
// reference could dangle once the request suspends. No member of the screen is touched, so the
// result depends only on the arguments and the clock. A missing provider or failed reply sets
// `failed`, which load() counts.
QCoro::Task<CertificatesScreen::Fetched> CertificatesScreen::fetchCertRowsForEmployee(QPointer<OwnerProvider> owner,
                                                                                      Employee employee)
{
    Fetched result;
    if (!owner) {
        result.failed = true;
        co_return result;
    }
    const OwnerProvider::Reply reply = co_await owner->getEmployeeDocuments(employee.id);
    if (!reply) {
        result.failed = true;
        co_return result;
    }
    // Read once, so all documents of one person are classed against the same moment.
    const QDateTime now = Clock::instance().now();
    const QJsonValue documents = reply->value(u"documents"_s);
    // A reply without a document array counts as a person with no certificates, not as a failure.
    if (!documents.isArray())
        co_return result;
    for (const QJsonValue &element : documents.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject doc = element.toObject();
        if (!sr::isCertificateDoc(doc))
            continue;
        Row row;
        row.employeeName = employee.fullName();
        row.title = safeString(doc.value(u"document_type"_s)).value_or(QString());
        // The upload time stands in only when the creation time is missing or null; an empty text
        // in created_at does not trigger the fallback.
        QJsonValue issued = doc.value(u"created_at"_s);
        if (issued.isUndefined() || issued.isNull())
            issued = doc.value(u"uploaded_at"_s);
        row.issued = sr::parseDateTime(safeString(issued).value_or(QString()));
        // An empty or missing expiry leaves `expires` unset, and certStatusFor() decides the
        // status from that.
        if (const QString expiry = safeString(doc.value(u"expiry_date"_s)).value_or(QString()); !expiry.isEmpty())
            row.expires = sr::parseDateTime(expiry);
        row.status = sr::certStatusFor(row.expires, now);
        result.rows.append(row);
    }
    co_return result;
}

// Collects into a local list and assigns m_rows only at the end, so a redraw caused by the
// provider meanwhile cannot show half a result. A failed reply for one person is counted and the
// load goes on, while an exception ends it and drops the rows gathered so far.
QCoro::Task<> CertificatesScreen::load()
{
    // The screen can be destroyed while a request is pending, so members are used after a wait
    // only once this pointer has been checked.
    const QPointer<CertificatesScreen> self(this);
    m_loading = true;
    m_error.reset();
    m_rows.clear();
    render();
    QList<Row> rows;
    int failed = 0;
    try {
        // The staff list is requested only when the provider holds none; a refresh therefore
        // fetches documents again but reuses the known staff.
        if (m_owner && m_owner->employees().isEmpty())
            co_await m_owner->loadEmployees();
        if (!self)
            co_return;
        // The local copy keeps the indexes below valid if the provider replaces its list between
        // two batches.
        const QList<Employee> staff = m_owner ? m_owner->employees() : QList<Employee>();
        // With 12 staff members the batches cover indexes 0 to 4, 5 to 9 and 10 to 11; std::min
        // shortens the last one.
        for (qsizetype start = 0; start < staff.size(); start += kBatch) {
            // The batch's requests run at once; the next batch waits for all of them.
            std::vector<QCoro::Task<Fetched>> batch;
            const qsizetype end = std::min(staff.size(), start + kBatch);
            for (qsizetype i = start; i < end; ++i)
                batch.push_back(fetchCertRowsForEmployee(m_owner, staff.at(i)));
            // Awaited in the order they were started, so the rows follow the staff order whichever
            // reply arrives first. Only local variables change here, which is why one check of
            // `self` after the batch is enough.
            for (QCoro::Task<Fetched> &task : batch) {
                const Fetched fetched = co_await std::move(task);
                rows.append(fetched.rows);
                failed += fetched.failed ? 1 : 0;
            }
            if (!self)
                co_return;
        }
    } catch (...) {
        if (!self)
            co_return;
        // The exception has to be read here, as std::current_exception() is empty outside the
        // handler.
        m_error = friendlyErrorMessage(std::current_exception());
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    // Publishes the rows and ends the loading state together, before the redraw that needs both.
    // Failed people are then reported in a message of their own, without setting m_error, so the
    // rows that did arrive stay visible.
    m_rows = rows;
    m_loading = false;
    render();
    if (failed > 0)
        UiBridge::snack(u"לא ניתן היה לטעון מסמכים של "_s + QString::number(failed) + u" עובדים"_s, SnackKind::failure,
                        4s);
    Q_EMIT loadEnded();
}

// Empties the list and builds it anew in a fixed order: summary, chips, error, then one of ring,
// hint or cards.
void CertificatesScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    page_parts::clearLayout(m_list);
    // The summary.
    if (const int expired = expiredCount(); expired > 0 || soonCount() > 0) {
        // Expired certificates take precedence: with 2 expired and 3 expiring soon, the box is red
        // and names only the 2.
        const bool red = expired > 0;
        QFrame *box = card(u"CertificatesSummary"_s,
                           red ? u"background: rgba(232, 168, 168, 31);"_s : u"background: rgba(245, 216, 154, 51);"_s);
        auto *row = new QHBoxLayout(box);
        auto *icon = new QLabel(box);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(red ? AppTheme::kStatusRed : AppTheme::kStatusAmber))
                            .pixmap(24, 24));
        auto *text = new QLabel(red ? u"יש "_s + QString::number(expired) + u" תעודות שפגו תוקף. יש לטפל מיד."_s
                                    : u"יש "_s + QString::number(soonCount()) + u" תעודות שיפוגו תוקפן בתוך 30 יום."_s,
                                box);
        text->setObjectName(u"CertificatesSummaryText"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text,
                           red ? u"color: @statusRed; font-weight: 600; font-size: @fs(14);"_s
                               : u"color: @statusAmber; font-weight: 600; font-size: @fs(14);"_s);
        row->addWidget(icon);
        row->addWidget(text, 1);
        m_list->addWidget(box);
    }
    // The chips.
    QFrame *chips = card(u"CertificatesChips"_s, u"background: @surface; border: 1px solid @border;"_s);
    auto *chipRow = new QHBoxLayout(chips);
    for (const auto &[label, filter] :
         {std::pair{u"הכל"_s, Filter::all}, std::pair{u"בתוקף"_s, Filter::valid},
          std::pair{u"פג בקרוב"_s, Filter::expiringSoon}, std::pair{u"פגו"_s, Filter::expired}}) {
        const bool selected = m_filter == filter;
        auto *chip = new QPushButton(selected ? u"✓ "_s + label : label, chips);
        chip->setObjectName(u"CertificatesChip"_s);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           selected ? u"QPushButton { background: rgba(168, 197, 216, 128); color: @mainDeep; "
                                      u"border: 1px solid @chipSelected; border-radius: 16px; padding: 6px "
                                      u"12px; font-size: @fs(13); }"_s
                                    : u"QPushButton { background: @surface; color: @text; border: 1px solid "
                                      u"@border; border-radius: 16px; padding: 6px 12px; font-size: @fs(13); }"_s);
        // The init-capture copies the filter value, since the loop's own binding is gone by the
        // time of a click.
        connect(chip, &QPushButton::clicked, this, [this, filter = filter] {
            // The chips are rebuilt with the list; the change waits for the tap to end.
            QTimer::singleShot(0, this, [this, filter] { setFilter(filter); });
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    m_list->addWidget(chips);
    if (m_error) {
        QFrame *box = card(u"CertificatesError"_s, u"background: rgba(232, 168, 168, 38);"_s);
        auto *row = new QHBoxLayout(box);
        auto *text = new QLabel(*m_error, box);
        text->setObjectName(u"CertificatesErrorText"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @statusRed; font-size: @fs(14);"_s);
        row->addWidget(text);
        m_list->addWidget(box);
    }
    const auto hint = [this](const QString &text) {
        auto *label = new QLabel(text);
        label->setObjectName(u"CertificatesHint"_s);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(14); padding: 24px;"_s);
        m_list->addWidget(label);
    };
    // The branches depend on their order: loading hides everything else, the "none found" hint
    // needs a load without an error, and the "nothing in this filter" hint needs rows that the
    // filter left out.
    if (m_loading) {
        auto *ring = new ProgressRing(36, 3);
        ring->setColor(QColor::fromRgb(AppTheme::kMain));
        ScreenA11y::loading(ring, u"טוען תעודות"_s);
        m_list->addWidget(ring, 0, Qt::AlignCenter);
    } else if (m_rows.isEmpty() && !m_error) {
        hint(u"לא נמצאו תעודות (מסמכים עם סוג certificate / תעודה)"_s);
    } else if (!m_rows.isEmpty() && filtered().isEmpty()) {
        hint(u"אין פריטים במסנן הנבחר"_s);
    } else if (!m_loading) {
        // Also reached after an error with no rows; the loop then adds nothing and the error box
        // stands alone.
        for (const Row &row : filtered()) {
            QFrame *box = card(u"CertificateCard"_s, u"background: @surface; border: 1px solid @border;"_s);
            auto *lines = new QVBoxLayout(box);
            auto *top = new QHBoxLayout;
            auto *name = new QLabel(row.employeeName, box);
            name->setObjectName(u"CertificateName"_s);
            AppTheme::setStyle(name, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
            const Badge badge = badgeOf(row.status);
            auto *status = new QLabel(badge.label, box);
            status->setObjectName(u"CertificateBadge"_s);
            AppTheme::setStyle(status,
                               u"background: "_s + badge.background + u"; color: "_s + badge.ink
                                   + u"; border-radius: 10px; padding: 2px 10px; font-size: @fs(12);"_s);
            top->addWidget(name);
            top->addWidget(status);
            top->addStretch();
            lines->addLayout(top);
            auto *title = new QLabel(row.title, box);
            title->setObjectName(u"CertificateTitle"_s);
            // AlignAbsolute keeps the title on the right; without it Qt mirrors AlignRight to the
            // left in a right-to-left layout.
            title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
            AppTheme::setStyle(title, u"color: @secondaryText; font-size: @fs(13);"_s);
            lines->addWidget(title);
            auto *dates = new QLabel(u"הנפקה: "_s + dateText(row.issued) + u"\nתפוגה: "_s + dateText(row.expires), box);
            dates->setObjectName(u"CertificateDates"_s);
            AppTheme::setStyle(dates, u"color: @text; font-size: @fs(13);"_s);
            lines->addWidget(dates);
            m_list->addWidget(box);
        }
    }
    // Added last so that spare height gathers below the cards instead of spreading them apart.
    m_list->addStretch();
}

} // namespace nuvela

#include "moc_certificates_screen.cpp"
