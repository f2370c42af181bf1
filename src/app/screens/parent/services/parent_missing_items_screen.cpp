/*
 * Shows a parent's missing-item reports as a filtered list, opens a report in a bottom sheet and
 * marks reports as brought. load() fetches the reports into m_reports; render() turns m_loading,
 * m_error, m_reports and m_filter into one of three stacked pages, so a change to this state needs
 * a render() to become visible. A tap on a row leads through openDetails() to the sheet, whose
 * answer may lead on to acknowledge(), while a row's long press and button call acknowledge()
 * directly. The screen's coroutines hold a QPointer to it and test that before touching members
 * after a wait, because the screen may be gone by then.
 */
#include "screens/parent/services/parent_missing_items_screen.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace missing_items {

namespace {

constexpr int kLongPressMs = 500;

// The photo of a report, cropped to fill `height`; nothing is left of it
// when it cannot be loaded.
QLabel *reportPhoto(const QString &url, int height, QWidget *parent)
{
    auto *photo = new QLabel(parent);
    photo->setObjectName(u"MissingItemPhoto"_s);
    photo->setFixedHeight(height);
    photo->setAlignment(Qt::AlignCenter);
    // An explicit hide keeps the label from appearing together with the sheet. Until a picture
    // arrives it takes no room in the layout, instead of leaving an empty band of the fixed
    // height.
    photo->hide();
    // Turns null if the label is deleted before the picture arrives, where a plain pointer would
    // dangle.
    QPointer<QLabel> guard(photo);
    NetworkImageCache::fetch(url, photo, [guard, height](const QPixmap &picture) {
        if (!guard)
            return;
        if (picture.isNull()) {
            guard->hide();
            return;
        }
        // The label is still hidden here, so the layout may not have given it its real width yet.
        // The picture is therefore prepared for a width of at least 360.
        const int width = std::max(guard->width(), 360);
        // Scales until both sides cover the target, then cuts the excess evenly from the middle.
        // For width 360 and height 220, an 800x600 picture becomes 360x270, and the copy starts at
        // x 0 and y 25, dropping 25 pixels above and 25 below.
        const QPixmap filled = picture.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        guard->setPixmap(filled.copy((filled.width() - width) / 2, (filled.height() - height) / 2, width, height));
        guard->show();
    });
    return photo;
}

} // namespace

// Tells a tap from a long press with a single-shot timer that a press starts and a release stops.
// Either callback may be empty and is tested before it is called.
ReportRow::ReportRow(qint64 reportId, std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
    : QFrame(parent),
      m_id(reportId),
      m_onTap(std::move(onTap)),
      m_onLongPress(std::move(onLongPress))
{
    setCursor(Qt::PointingHandCursor);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kLongPressMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] {
        // Set before the callback, so that the release ending this press is not taken as a tap as
        // well. The callback comes last because it can lead to acknowledge() and render(), which
        // clears the rows, this one included.
        m_longPressed = true;
        if (m_onLongPress)
            m_onLongPress();
    });
}

// Starts a gesture for the left button and leaves other buttons to QFrame. The timer runs only
// when there is a long-press callback, so on a row without one a hold of any length still ends as
// a tap.
void ReportRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_longPressed = false;
    if (m_onLongPress)
        m_timer->start();
    // An ignored press would pass on to the parent widget, and the row would not receive the
    // matching release.
    event->accept();
}

void ReportRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // Stopped before the tap is considered, so a short press cannot fire the long press later.
    m_timer->stop();
    const bool inside = rect().contains(event->position().toPoint());
    // The exchange reads the flag and resets it in one step. Released inside the row after 300 ms,
    // the flag is false and the tap runs; after 600 ms the timer has already fired at 500, the
    // flag is true and the release does nothing more. A release outside the row is not a tap
    // either.
    if (!std::exchange(m_longPressed, false) && inside && m_onTap)
        m_onTap();
}

QWidget *statusChipLabel(const QString &status, QWidget *parent)
{
    const parent_cards::StatusChip chip = parent_cards::statusChip(status);
    auto *label = new QLabel(chip.text, parent);
    label->setObjectName(u"MissingItemStatusChip"_s);
    // The two colours go in with one arg() call and the size with a second, filling %1, %2 and %3.
    // name() writes #rrggbb, so an alpha value in the chip's colours does not reach the style.
    AppTheme::setStyle(label,
                       u"color: %1; background: %2; border-radius: 8px; padding: 2px 8px; font-weight: bold; "
                       u"font-size: %3px; border: none;"_s
                           .arg(QColor::fromRgba(chip.foreground).name(), QColor::fromRgba(chip.background).name())
                           .arg(AppTheme::scaledPx(11)));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// Builds the sheet, waits for its answer and returns it as a bool. DetailsKind::screen adds the
// status chip and the dates, makes the photo 220 high instead of 180, and offers the brought
// button only for an open report; otherwise the button is always there. Nothing is acknowledged
// here: that is left to the caller, as openDetails() does.
QCoro::Task<bool> openDetailsSheet(QWidget *context, MissingItemReport report, DetailsKind kind)
{
    const bool screen = kind == DetailsKind::screen;
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"MissingItemDetailsSheet"_s);
    sheet->setProperty("reportId", report.id);
    setDirection(sheet, Direction::rightToLeft);
    QVBoxLayout *content = sheet->content();
    content->setContentsMargins(AppTheme::Space::xl, 0, AppTheme::Space::xl, AppTheme::Space::xl);
    content->setSpacing(AppTheme::Space::m);
    QWidget *panel = sheet->panel();

    auto *header = new QHBoxLayout;
    header->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel(panel);
    icon->setPixmap(appIcon(u"shopping_cart"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(24, 24));
    header->addWidget(icon);
    const QString name = report.childName.value_or(QString());
    // A missing name and an empty one are treated alike: both give the general title.
    auto *title = new QLabel(name.isEmpty() ? u"דיווח חוסרים"_s : name, panel);
    title->setObjectName(u"MissingItemDetailsTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    header->addWidget(title, 1);
    if (screen)
        header->addWidget(statusChipLabel(report.status, panel));
    content->addLayout(header);

    auto *summary = new QLabel(parent_cards::itemsText(report), panel);
    summary->setObjectName(u"MissingItemDetailsSummary"_s);
    summary->setWordWrap(true);
    AppTheme::setStyle(summary, u"color: @text; font-size: @fs(14);"_s);
    content->addWidget(summary);

    const QString notes = report.notes.value_or(QString());
    if (!notes.isEmpty()) {
        auto *box = new QLabel(notes, panel);
        box->setObjectName(u"MissingItemDetailsNotes"_s);
        box->setWordWrap(true);
        AppTheme::setStyle(box,
                           u"color: @text; background: @hoverGrey; border-radius: 10px; padding: 10px; "
                           u"font-size: @fs(13);"_s);
        content->addWidget(box);
    }
    const QString photoUrl = report.photoUrl.value_or(QString());
    if (!photoUrl.isEmpty())
        content->addWidget(reportPhoto(photoUrl, screen ? 220 : 180, panel));
    if (screen) {
        const QString reported = report.reportedAt.value_or(QString());
        if (!reported.isEmpty()) {
            auto *line = new QLabel(u"דווח: "_s + parent_cards::formatDate(reported), panel);
            line->setObjectName(u"MissingItemDetailsReported"_s);
            AppTheme::setStyle(line, u"color: @muted; font-size: @fs(12);"_s);
            content->addWidget(line);
        }
        const QString acknowledged = report.acknowledgedAt.value_or(QString());
        if (!acknowledged.isEmpty()) {
            auto *line = new QLabel(u"סומן כהובא: "_s + parent_cards::formatDate(acknowledged), panel);
            line->setObjectName(u"MissingItemDetailsAcknowledged"_s);
            AppTheme::setStyle(line, u"color: @successDark; font-size: @fs(12);"_s);
            content->addWidget(line);
        }
    }
    if (!screen || report.status == u"open"_s) {
        auto *brought = new QPushButton(u"הבאתי / סומן כנפתר"_s, panel);
        brought->setObjectName(u"MissingItemDetailsBrought"_s);
        brought->setCursor(Qt::PointingHandCursor);
        brought->setMinimumHeight(48);
        brought->setIcon(appIcon(u"tick_circle"_s, QColor(Qt::white)));
        AppTheme::setStyle(brought,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 12px; "
                           u"font-weight: bold; font-size: @fs(15); }"_s);
        QObject::connect(brought, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
        content->addWidget(brought);
    }
    // The brought button ends the sheet with true. An empty QVariant converts to false, so an
    // answer without a value does not count as brought.
    const QVariant answer = co_await BottomSheet::open(context, sheet, u"/parent-missing-item-details"_s);
    co_return answer.toBool();
}

} // namespace missing_items

ParentMissingItemsScreen::ParentMissingItemsScreen(AuthProvider *auth, std::optional<qint64> focusReportId,
                                                   QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_focusReportId(focusReportId)
{
    setObjectName(u"ParentMissingItemsScreen"_s);
    // A subclass of QWidget paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QWidget#ParentMissingItemsScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new NuvelaAppBar(u"החוסרים שלי"_s, this));

    auto *segmentsHost = new QWidget(this);
    segmentsHost->setObjectName(u"MissingItemsSegments"_s);
    auto *segmentsRow = new QHBoxLayout(segmentsHost);
    segmentsRow->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::s);
    segmentsRow->setSpacing(0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    struct Segment {
        parent_cards::MissingFilter filter;
        QString icon, label;
    };
    // The order matters beyond the display: segment() uses the filter's numeric value as an index
    // into m_segments, so the enum must number open, acknowledged and all as 0, 1 and 2.
    const QList<Segment> segments{{parent_cards::MissingFilter::open, u"warning_2"_s, u"פתוחים"_s},
                                  {parent_cards::MissingFilter::acknowledged, u"tick_circle"_s, u"הובאו"_s},
                                  {parent_cards::MissingFilter::all, u"menu"_s, u"הכל"_s}};
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment &segment = segments.at(i);
        auto *button =
            new QPushButton(appIcon(segment.icon, QColor::fromRgb(AppTheme::kText)), segment.label, segmentsHost);
        button->setObjectName(u"MissingItemsSegment"_s);
        button->setCheckable(true);
        button->setChecked(segment.filter == m_filter);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        // The first button gets the round right corners and the last the left ones, which fits a
        // right-to-left row where the first button stands rightmost. A middle button stays square.
        const QString corners = i == 0 ? u"border-top-right-radius: 20px; border-bottom-right-radius: 20px;"_s
            : i == segments.size() - 1 ? u"border-top-left-radius: 20px; border-bottom-left-radius: 20px;"_s
                                       : QString();
        AppTheme::setStyle(button,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @border; "
                           u"padding: 6px 12px; font-size: @fs(14); %1 } "
                           u"QPushButton:checked { background: @chipSelected; font-weight: bold; }"_s.arg(corners));
        group->addButton(button);
        // Copied for the lambda, since segment refers into a list that ends with the constructor.
        const parent_cards::MissingFilter filter = segment.filter;
        connect(button, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        segmentsRow->addWidget(button, 1);
        m_segments.append(button);
    }
    column->addWidget(segmentsHost);

    // The order in which pages are added fixes their indexes: 0 spinner, 1 failure, 2 list.
    // render(), shownIds() and emptyTextShown() rely on these numbers. Pages created without a
    // parent become owned by the stack when added.
    m_stack = new QStackedWidget(this);
    // The spinner.
    m_stack->addWidget(parent_pages::spinnerPage(u"MissingItemsSpinner"_s));
    // The failure view.
    auto *errorHost = new QWidget;
    errorHost->setObjectName(u"MissingItemsError"_s);
    auto *errorLayout = new QVBoxLayout(errorHost);
    errorLayout->addStretch(1);
    auto *errorIcon = new QLabel(errorHost);
    errorIcon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kChannelEmail)).pixmap(48, 48));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    auto *errorText = new QLabel(u"לא הצלחנו לטעון את הרשימה"_s, errorHost);
    AppTheme::setStyle(errorText, u"color: @text; font-size: @fs(15);"_s);
    errorLayout->addWidget(errorText, 0, Qt::AlignHCenter);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorHost);
    retry->setObjectName(u"MissingItemsRetry"_s);
    retry->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px; "
                       u"padding: 8px 20px; font-weight: bold; }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_stack->addWidget(errorHost);
    // The list.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"MissingItemsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(u"MissingItemsPage"_s);
    AppTheme::setStyle(page, u"QWidget#MissingItemsPage { background: @page; }"_s);
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::xl);
    m_list->setSpacing(AppTheme::Space::s);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    // The desktop's pull to refresh.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, [this] { load(); });

    render();
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    // The widgets that render() uses must therefore exist before this call. Without a token the
    // load even ends inside the constructor, loadEnded included.
    load();
}

ParentMissingItemsScreen::~ParentMissingItemsScreen() = default;

// Gives null when the filter's value is outside the list, hence the test in setFilter().
QPushButton *ParentMissingItemsScreen::segment(parent_cards::MissingFilter filter) const
{
    return m_segments.value(int(filter));
}

// A click has already checked its button, but a call from code has not; the exclusive group then
// unchecks the previous one. setChecked() does not emit clicked, so this does not call itself
// again. While loading or after a failure the page stays as it is, and the filter takes effect
// once the list is shown.
void ParentMissingItemsScreen::setFilter(parent_cards::MissingFilter filter)
{
    m_filter = filter;
    if (QPushButton *button = segment(filter))
        button->setChecked(true);
    render();
}

// Reads the ids from the row widgets themselves, in display order. The page index is tested first
// because render() leaves old rows in m_list while the spinner or failure page is up. Stretches
// have no widget, and the cast of null skips them.
QList<qint64> ParentMissingItemsScreen::shownIds() const
{
    QList<qint64> ids;
    if (m_stack->currentIndex() != 2)
        return ids;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = dynamic_cast<missing_items::ReportRow *>(m_list->itemAt(i)->widget()))
            ids.append(row->reportId());
    }
    return ids;
}

// Only the empty notice is a label placed directly in m_list; the labels of a report sit inside
// its row, so they are not found here. With rows shown the result is an empty string.
QString ParentMissingItemsScreen::emptyTextShown() const
{
    if (m_stack->currentIndex() != 2)
        return {};
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_list->itemAt(i)->widget()))
            return label->text();
    }
    return {};
}

// Fetches the list and replaces m_reports only on success; a failure keeps the old reports but
// shows the failure page. loadEnded follows success and failure alike, except when the screen is
// destroyed during the wait.
QCoro::Task<> ParentMissingItemsScreen::load()
{
    QPointer<ParentMissingItemsScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || token->isEmpty()) {
        // render() looks at m_loading before m_error, so the failure page appears only once this
        // is false.
        m_loading = false;
        m_error = true;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    m_error = false;
    render();
    // The shared pointer lives in the coroutine's frame and keeps the service alive during the
    // wait, even if the screen goes away.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::optional<QJsonObject> reply;
    try {
        reply = co_await api->parentMissingItemsList(*token);
    } catch (...) {
        // Whatever was thrown, an empty reply stands for failure from here on.
        reply.reset();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (!reply) {
        m_error = true;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_reports = parent_cards::reportsOf(*reply);
    render();
    if (m_focusReportId && !m_focusHandled) {
        // Set even when the report is not in the list, so the focus is tried on the first
        // successful load only and a later refresh does not open the sheet again.
        m_focusHandled = true;
        const qint64 focus = *m_focusReportId;
        const bool found = std::any_of(m_reports.cbegin(), m_reports.cend(),
                                       [focus](const MissingItemReport &report) { return report.id == focus; });
        // Deferred to the event loop, so loadEnded goes out before the sheet opens. With this as
        // context, the call is dropped if the screen is destroyed first.
        if (found)
            QTimer::singleShot(0, this, [this, focus] { openDetails(focus); });
    }
    Q_EMIT loadEnded();
}

// Loading wins over an error, and an error over the list. The first two return early and leave
// m_list untouched; the list page is rebuilt from scratch on each call, so pointers to its rows
// must not be kept across a render().
void ParentMissingItemsScreen::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    QWidget *page = m_list->parentWidget();
    page_parts::clearLayout(m_list);
    const QList<MissingItemReport> shown = parent_cards::filtered(m_reports, m_filter);
    if (shown.isEmpty()) {
        // Stretches of 1 above and 2 below put the text higher than the middle: 300 spare pixels
        // split into 100 and 200.
        m_list->addStretch(1);
        auto *empty = new QLabel(parent_cards::emptyText(m_filter), page);
        empty->setObjectName(u"MissingItemsEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(empty, u"color: @secondaryText; font-size: @fs(15);"_s);
        m_list->addWidget(empty);
        m_list->addStretch(2);
        return;
    }
    for (const MissingItemReport &report : shown)
        m_list->addWidget(buildRow(report, page));
    m_list->addStretch(1);
}

// Builds one row for render(). The callbacks capture the id rather than the report, because the
// reference points into render()'s temporary list, and the report is looked up again when the
// action runs.
QWidget *ParentMissingItemsScreen::buildRow(const MissingItemReport &report, QWidget *parent)
{
    const qint64 id = report.id;
    const bool open = report.status == u"open"_s;
    // A report that is not open gets an empty long-press function, so its row never starts the
    // timer.
    auto *row = new missing_items::ReportRow(
        id, [this, id] { openDetails(id); }, open ? std::function<void()>([this, id] { acknowledge(id); }) : nullptr,
        parent);
    row->setObjectName(u"MissingItemRow"_s);
    // The selector limits the frame to the row itself; a bare border rule would also reach the
    // widgets inside it.
    AppTheme::setStyle(row,
                       u"QFrame#MissingItemRow { background: @surface; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    layout->setSpacing(AppTheme::Space::m);
    auto *strip = new QFrame(row);
    strip->setFixedSize(6, 50);
    AppTheme::setStyle(
        strip,
        u"background: %1; border-radius: 3px; border: none;"_s.arg(open ? u"@channelEmail"_s : u"@successGreen"_s));
    layout->addWidget(strip, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xs);
    auto *first = new QHBoxLayout;
    first->setSpacing(AppTheme::Space::s);
    const QString name = report.childName.value_or(QString());
    if (!name.isEmpty()) {
        auto *nameLabel = new ElidedLabel(name, 1, row);
        nameLabel->setObjectName(u"MissingItemRowName"_s);
        AppTheme::setStyle(nameLabel, u"color: @text; font-weight: bold; font-size: @fs(14); border: none;"_s);
        first->addWidget(nameLabel, 1);
    } else {
        // Takes the place of the name, so the chip keeps its position at the end of the line.
        first->addStretch(1);
    }
    first->addWidget(missing_items::statusChipLabel(report.status, row));
    texts->addLayout(first);
    auto *summary = new ElidedLabel(parent_cards::itemsText(report), 3, row);
    summary->setObjectName(u"MissingItemRowSummary"_s);
    AppTheme::setStyle(summary, u"color: @text; font-size: @fs(13); border: none;"_s);
    texts->addWidget(summary);
    const QString reported = report.reportedAt.value_or(QString());
    if (!reported.isEmpty()) {
        auto *date = new QLabel(parent_cards::formatDate(reported), row);
        AppTheme::setStyle(date, u"color: @muted; font-size: @fs(11); border: none;"_s);
        texts->addWidget(date);
    }
    layout->addLayout(texts, 1);
    if (open) {
        auto *brought = new QPushButton(row);
        brought->setObjectName(u"MissingItemBrought"_s);
        brought->setToolTip(u"הבאתי"_s);
        brought->setAccessibleName(u"הבאתי"_s);
        brought->setCursor(Qt::PointingHandCursor);
        brought->setFlat(true);
        brought->setIcon(appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen)));
        brought->setIconSize(QSize(28, 28));
        AppTheme::setStyle(brought, u"QPushButton { background: transparent; border: none; padding: 4px; }"_s);
        // The button handles its own mouse presses, so pressing it does not also count as a tap on
        // the row.
        connect(brought, &QPushButton::clicked, this, [this, id] { acknowledge(id); });
        layout->addWidget(brought, 0, Qt::AlignVCenter);
    }
    return row;
}

// Opens the sheet for a report found by id and does nothing if the id is no longer in m_reports.
// detailsOpened is emitted before the sheet is awaited.
QCoro::Task<> ParentMissingItemsScreen::openDetails(qint64 reportId)
{
    QPointer<ParentMissingItemsScreen> self(this);
    const auto found = std::find_if(m_reports.cbegin(), m_reports.cend(),
                                    [reportId](const MissingItemReport &report) { return report.id == reportId; });
    if (found == m_reports.cend())
        co_return;
    // A copy, because a load or an acknowledgement may change m_reports while the sheet is open
    // and leave the iterator invalid.
    const MissingItemReport report = *found;
    Q_EMIT detailsOpened(reportId);
    const bool brought = co_await missing_items::openDetailsSheet(this, report, missing_items::DetailsKind::screen);
    // self comes first: the screen may have been closed while the sheet was waiting.
    if (self && brought)
        co_await acknowledge(reportId);
}

// Marks the report locally first, so the list reacts at once, then tells the server and undoes the
// mark if that fails. Without a token or a matching report it returns before changing or sending
// anything, and without emitting acknowledgeEnded.
QCoro::Task<> ParentMissingItemsScreen::acknowledge(qint64 reportId)
{
    QPointer<ParentMissingItemsScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || token->isEmpty())
        co_return;
    std::optional<MissingItemReport> before;
    for (MissingItemReport &report : m_reports) {
        if (report.id == reportId) {
            // Keeps the untouched report for the undo, so it must be taken before the next line
            // overwrites the entry.
            before = report;
            report = parent_cards::acknowledgedCopy(report, Clock::instance().now());
            break;
        }
    }
    if (!before)
        co_return;
    render();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::exception_ptr failure;
    try {
        co_await api->parentMissingItemsAcknowledge(*token, reportId);
    } catch (...) {
        // Kept rather than handled here, so that one test of self covers both outcomes before
        // members are touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Works on the present m_reports and puts back one report, rather than restoring a saved
        // list, which would lose changes made to other reports during the wait.
        m_reports = parent_cards::restoreReport(m_reports, *before, 0, false);
        render();
        UiBridge::snack(u"נכשל לסמן כהובא: "_s + friendlyErrorMessage(failure), SnackKind::failure, 3s);
    } else {
        UiBridge::snack(u"סומן כהובא, תודה!"_s, SnackKind::success, 2s);
    }
    Q_EMIT acknowledgeEnded();
}

} // namespace nuvela

#include "moc_parent_missing_items_screen.cpp"
