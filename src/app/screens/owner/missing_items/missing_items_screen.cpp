/*
 * Shows an owner's missing item reports, recurring reminders and templates as tabs of one
 * right-to-left page, next to a form tab for new reports. loadAll() fetches the three lists into
 * m_reports, m_templates and m_recurring, and the rebuild methods then throw away the old rows and
 * make new ones from those lists. A stacked frame shows the spinner, the error page or the tabs,
 * as m_loading and m_error say. User actions are coroutines that check the session, call the
 * service, and touch the screen again only after a QPointer shows that it still exists.
 */
#include "screens/owner/missing_items/missing_items_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/gallery_image_view.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kSoftRed = u"#E8A8A8"_s;
const QString kMissingGreen = u"#A8D5BA"_s;
const QString kMissingAccent = u"#7C9EB2"_s;

QLabel *missingHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(u"font-weight: bold; font-size: 14pt; color: #263238;"_s);
    return label;
}

// The button shows only an icon, so the tooltip text is also set as its accessible name. The
// object name is what tells the actions of a card apart.
QToolButton *cardAction(const QString &icon, const QString &color, const QString &tooltip, const QString &name,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor(color)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The widgets of a column, in their order.
QList<QWidget *> rowsOf(const QVBoxLayout *rows, const QString &name)
{
    QList<QWidget *> out;
    // A stretch is a layout item without a widget, so the null test skips it. The name test keeps
    // only the rows that were asked for.
    for (int i = 0; i < rows->count(); ++i)
        if (QWidget *widget = rows->itemAt(i)->widget(); widget && widget->objectName() == name)
            out.append(widget);
    return out;
}

// Empties a column completely, its closing stretch included, so a caller that wants the rows
// pushed to the top must add the stretch again. takeAt() hands over the layout item but not the
// widget in it, which is why the two are deleted separately.
void clearRows(QVBoxLayout *rows)
{
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() waits for the event loop, so without hide() the old row could still be
            // painted over the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// The photo of a report over the whole window: fitted, zoomable, closed by a tap.
class MissingItemLightbox : public DismissibleModalCard {
public:
    explicit MissingItemLightbox(const QString &address) : DismissibleModalCard(QString(), QString())
    {
        setObjectName(u"MissingItemLightbox"_s);
        // The card's usual box is hidden and the photo goes into a layout on the card itself, so
        // that it can fill the window up to the 16 pixel margins.
        box()->hide();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        m_view = new GalleryImageView(address, GalleryImageView::Fit::contain, this);
        m_view->setObjectName(u"MissingItemLightboxImage"_s);
        m_view->setColors(Qt::transparent, Qt::white);
        m_view->setZoomRange(0.5, 4.0);
        // Mouse events over the photo go to the view and not to this card, so the card watches the
        // view to notice a tap there.
        m_view->installEventFilter(this);
        column->addWidget(m_view);
    }
    GalleryImageView *view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The alpha is int(255 * 0.92) = 234, a nearly opaque black that lets a little of the page
        // show through.
        painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.92)));
    }
    // Handles presses that land on the card itself, such as in the margin around the photo. Taps
    // on the photo come through eventFilter().
    void mousePressEvent(QMouseEvent *) override { finish(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Closes on the release and swallows it, so the view doesn't handle a release after the
        // card has been told to finish. Other events take the base class's path.
        if (watched == m_view && event->type() == QEvent::MouseButtonRelease) {
            finish();
            return true;
        }
        return DismissibleModalCard::eventFilter(watched, event);
    }

private:
    GalleryImageView *m_view = nullptr;
};

} // namespace

MissingItemsScreen::MissingItemsScreen(std::optional<qint64> childId, std::optional<qint64> classId, int initialTab,
                                       OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    // An owner or auth passed by the caller wins, and the scope only fills in what was left null.
    // Both can still be null afterwards, so later code tests them before use.
    if (AppScope *scope = AppScope::current()) {
        if (!m_owner)
            m_owner = scope->owner();
        if (!m_auth)
            m_auth = scope->auth();
    }
    // Only positive ids count as a choice. An id of 0 or -1 becomes nullopt, just like an id that
    // wasn't given, so the draft never starts with an unusable child or class.
    m_draft.childId = childId && *childId > 0 ? childId : std::nullopt;
    m_draft.classId = classId && *classId > 0 ? classId : std::nullopt;
    setObjectName(u"MissingItemsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A QWidget subclass doesn't paint a style sheet background by itself; this attribute makes
    // the page colour set below visible.
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(this, u"#MissingItemsScreen { background: @page; }"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"דיווח חוסרים"_s, this);
    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"MissingItemsTabs"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setDrawBase(false);
    for (const QString &title : {u"דיווחים"_s, u"דיווח חדש"_s, u"תזכורות חוזרות"_s, u"תבניות"_s})
        m_tabs->addTab(title);
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { padding: 10px 16px; color: @secondaryText; font-size: @fs(14);"
                       u" border: none; border-bottom: 3px solid transparent; background: transparent; }"
                       u" QTabBar::tab:selected { color: @main; font-weight: bold; border-bottom-color: @main; }"_s);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    m_frame = new QStackedWidget(this);
    m_spinner = list_parts::spinnerPage(m_frame);
    m_errorPage = new QWidget(m_frame);
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch();
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(u"MissingItemsError"_s);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setStyleSheet(u"font-size: 15pt; color: #546E7A;"_s);
    errorColumn->addWidget(m_errorText);
    m_retry = new QPushButton(u"נסה שוב"_s, m_errorPage);
    m_retry->setObjectName(u"MissingItemsRetry"_s);
    m_retry->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its Task object. Failures are caught inside loadAll().
    connect(m_retry, &QPushButton::clicked, this, [this] { loadAll(); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_pages = new QStackedWidget(m_frame);
    // The pages must be added in the same order as the tab titles above, because the tab index is
    // used directly as the page index. selectTab(1), for example, has to lead to the form.
    m_pages->addWidget(buildReportsTab(m_pages));
    m_pages->addWidget(buildFormTab(m_pages));
    m_pages->addWidget(buildRecurringTab(m_pages));
    m_pages->addWidget(buildTemplatesTab(m_pages));
    m_frame->addWidget(m_spinner);
    m_frame->addWidget(m_errorPage);
    m_frame->addWidget(m_pages);
    column->addWidget(m_frame, 1);

    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // An index out of range is brought to the nearest tab: -1 gives 0 and 7 gives 3.
    m_tabs->setCurrentIndex(std::clamp(initialTab, 0, 3));
    // QTabBar sends currentChanged only when the index really changes, so the page is also set
    // directly to keep the two in step.
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    // A change in the provider refreshes the children and the pickers only. The three lists come
    // from the service and are left alone here.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] {
            loadClassChildren();
            rebuildPickers();
        });
    // Runs last because the rebuild methods use the widgets of all the tabs without null checks.
    // The lists are still empty at this point, so the first state is an empty one.
    rebuildAll();
}

MissingItemsScreen::~MissingItemsScreen() = default;

void MissingItemsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading is started by showing the screen, not by constructing it, which leaves the creator
    // time to connect to loadEnded. m_started goes along as the marker for the single run.
    list_parts::runOnceSoon(this, m_started, [this] { loadAll(); });
}

int MissingItemsScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

void MissingItemsScreen::selectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

// Folds the three ways of having no session, a missing provider, a missing token and an empty
// token, into nullopt, so that callers need just one test.
std::optional<QString> MissingItemsScreen::token() const
{
    if (!m_auth || !m_auth->token() || m_auth->token()->isEmpty())
        return std::nullopt;
    return m_auth->token();
}

void MissingItemsScreen::showError(const QString &text)
{
    UiBridge::snack(text, SnackKind::paleFailure);
}

// Chooses the visible page from the state, with loading before error before content. It also
// renews the title of the reports tab, so it must be called after each change to m_reports, not
// only when the loading state changes.
void MissingItemsScreen::rebuildFrame()
{
    if (m_loading) {
        m_frame->setCurrentWidget(m_spinner);
    } else if (m_error) {
        // An error with no text still needs something to read, so a general word takes its place.
        m_errorText->setText(m_error->isEmpty() ? u"שגיאה"_s : *m_error);
        m_frame->setCurrentWidget(m_errorPage);
    } else {
        m_frame->setCurrentWidget(m_pages);
    }
    m_tabs->setTabText(0, missing_items::reportsTabTitle(m_reports));
    // The form can't be sent while the lists are being loaded.
    m_send->setEnabled(!m_loading);
}

void MissingItemsScreen::rebuildAll()
{
    loadClassChildren();
    rebuildPickers();
    rebuildCatalogue();
    rebuildForm();
    rebuildReports();
    rebuildRecurring();
    rebuildTemplates();
    // Comes last, so the page that it brings to the front has already been filled.
    rebuildFrame();
}

QCoro::Task<> MissingItemsScreen::loadAll()
{
    // The screen can be destroyed while a request is under way. The QPointer then turns null, and
    // it has to be tested after an await before any member is used.
    const QPointer<MissingItemsScreen> self(this);
    m_loading = true;
    // Clearing the old error lets a retry go from the error page to the spinner, and keeps a
    // success from ending on the old message.
    m_error.reset();
    rebuildFrame();
    const std::optional<QString> session = token();
    // Without a session nothing is requested. The error page appears with its retry button, and
    // loadEnded is still sent so that a listener isn't left waiting.
    if (!session) {
        m_loading = false;
        m_error = u"אין חיבור"_s;
        rebuildFrame();
        Q_EMIT loadEnded();
        co_return;
    }
    // The local copy of the shared pointer lives in the coroutine frame, so the service outlasts
    // the requests even if the screen and its m_api go first.
    const std::shared_ptr<ApiService> api = m_api;
    try {
        // The three are asked for at once and awaited together.
        QCoro::Task<QJsonObject> reports = api->ownerMissingItemsList(*session);
        // A QCoro task starts when it is called, so all three requests are on their way before the
        // first co_await below. The whole wait is then about as long as the slowest one, not the
        // sum of the three.
        QCoro::Task<QJsonObject> templates = api->ownerMissingItemsTemplatesList(*session);
        QCoro::Task<QJsonObject> recurring = api->ownerMissingItemsRecurringList(*session);
        const QJsonObject reportsReply = co_await std::move(reports);
        const QJsonObject templatesReply = co_await std::move(templates);
        const QJsonObject recurringReply = co_await std::move(recurring);
        // The replies are read into locals first. If a request or a conversion throws, none of the
        // three members has been changed, so the lists never mix old and new data.
        QList<MissingItemReport> readReports = missing_items::reportsOf(reportsReply);
        QList<MissingItemTemplate> readTemplates = missing_items::templatesOf(templatesReply);
        QList<MissingItemRecurring> readRecurring = missing_items::recurringOf(recurringReply);
        if (!self)
            co_return;
        m_reports = std::move(readReports);
        m_templates = std::move(readTemplates);
        m_recurring = std::move(readRecurring);
        m_loading = false;
    } catch (...) {
        // The text must be taken inside the handler, since std::current_exception() has nothing to
        // return once the handler is left. It needs no member, so it can come before the test of
        // self.
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        m_loading = false;
        m_error = text;
    }
    // Reached after success and after failure alike. On failure the rows are rebuilt from the
    // previous lists, and rebuildFrame() shows the error page in front of them.
    rebuildAll();
    Q_EMIT loadEnded();
}

// Reloads only the reports, without the spinner and without an error message, so the user keeps
// seeing the old rows until the new ones are ready. With no session it does nothing.
QCoro::Task<> MissingItemsScreen::refreshReports()
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    const std::shared_ptr<ApiService> api = m_api;
    try {
        QList<MissingItemReport> reports = missing_items::reportsOf(co_await api->ownerMissingItemsList(*session));
        if (!self)
            co_return;
        m_reports = std::move(reports);
        rebuildReports();
        // Needed for the title of the reports tab, which is derived from m_reports.
        rebuildFrame();
    } catch (...) {
        // The list stays as it was.
    }
}

// Reloads the templates quietly, in the way refreshReports() does for reports. addTemplate() and
// deleteTemplate() await it, and as it swallows its own failures they report only errors of their
// own request.
QCoro::Task<> MissingItemsScreen::refreshTemplates()
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    const std::shared_ptr<ApiService> api = m_api;
    try {
        QList<MissingItemTemplate> templates =
            missing_items::templatesOf(co_await api->ownerMissingItemsTemplatesList(*session));
        if (!self)
            co_return;
        m_templates = std::move(templates);
        rebuildTemplates();
        // The catalogue is rebuilt together with the templates tab after the list changes, so
        // neither is left showing a deleted template.
        rebuildCatalogue();
    } catch (...) {
    }
}

// Reloads the reminders quietly and keeps the old list on failure. No rebuildFrame() is needed, as
// no tab title depends on m_recurring.
QCoro::Task<> MissingItemsScreen::refreshRecurring()
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    const std::shared_ptr<ApiService> api = m_api;
    try {
        QList<MissingItemRecurring> recurring =
            missing_items::recurringOf(co_await api->ownerMissingItemsRecurringList(*session));
        if (!self)
            co_return;
        m_recurring = std::move(recurring);
        rebuildRecurring();
    } catch (...) {
    }
}

// ---- The reports tab ----

QWidget *MissingItemsScreen::buildReportsTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(u"MissingReportsTab"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The empty notice and the list are siblings in one column, and rebuildReports() shows exactly
    // one of them.
    m_reportsEmptyBox = new QWidget(page);
    auto *empty = new QVBoxLayout(m_reportsEmptyBox);
    empty->addStretch();
    auto *icon = new QLabel(m_reportsEmptyBox);
    icon->setPixmap(appIcon(u"tick_circle"_s, QColor(kMissingGreen)).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    m_reportsEmpty = new QLabel(u"אין דיווחי חוסרים פתוחים"_s, m_reportsEmptyBox);
    m_reportsEmpty->setObjectName(u"MissingReportsEmpty"_s);
    m_reportsEmpty->setAlignment(Qt::AlignCenter);
    m_reportsEmpty->setStyleSheet(u"font-size: 15pt; color: #546E7A;"_s);
    empty->addWidget(m_reportsEmpty);
    auto *toForm = new QPushButton(u"דיווח חדש"_s, m_reportsEmptyBox);
    toForm->setObjectName(u"MissingReportsToForm"_s);
    toForm->setCursor(Qt::PointingHandCursor);
    connect(toForm, &QPushButton::clicked, this, [this] { selectTab(1); });
    empty->addWidget(toForm, 0, Qt::AlignCenter);
    empty->addStretch();
    column->addWidget(m_reportsEmptyBox);
    // rowsScroll() returns the scroll area and hands back the layout for the rows through its last
    // argument. The area is what gets shown or hidden, and the layout is what gets filled.
    QScrollArea *scroll =
        list_parts::rowsScroll(page, u"MissingReportsList"_s, QMargins(12, 12, 12, 12), 10, &m_reportList);
    m_reportsListBox = scroll;
    column->addWidget(scroll);
    page_parts::onRefreshKey(page, [this] { refreshReports(); });
    return page;
}

// Builds one row from a report: an optional photo, the texts and three actions. The report is a
// reference into m_reports, which can be replaced while the card lives, so the handlers capture
// copies and never the reference.
QWidget *MissingItemsScreen::reportCard(const MissingItemReport &report, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"MissingReportCard"_s);
    card->setProperty("reportId", report.id);
    card->setStyleSheet(u"#MissingReportCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    // A missing address and an empty one are treated alike: no thumbnail is made, and the texts
    // move to the edge of the card.
    const QString photo = report.photoUrl.value_or(QString());
    if (!photo.isEmpty()) {
        auto *frame = new TapFrame([this, photo] { openLightbox(photo); }, card);
        frame->setObjectName(u"MissingReportThumb"_s);
        frame->setProperty("photoAddress", photo);
        frame->setFixedSize(56, 56);
        frame->setStyleSheet(u"border: none;"_s);
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto *thumb = new GalleryImageView(photo, GalleryImageView::Fit::cover, frame);
        thumb->setRadius(8);
        // Lets clicks pass through the picture to the TapFrame beneath it, which opens the
        // lightbox.
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        frameLayout->addWidget(thumb);
        row->addWidget(frame, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    auto *title = new QLabel(missing_items::reportTitle(report), card);
    title->setObjectName(u"MissingReportTitle"_s);
    title->setStyleSheet(u"font-weight: bold; font-size: 14pt; color: #263238; border: none;"_s);
    // A label normally refuses to become narrower than its text. With a minimum of 1 a long title
    // gives way, and the badge and the counter keep their room on the line.
    title->setMinimumWidth(1);
    first->addWidget(title, 1);
    const missing_items::Badge badge = missing_items::statusBadge(report.status);
    auto *pill = new QLabel(badge.text, card);
    pill->setObjectName(u"MissingReportBadge"_s);
    pill->setProperty("badgeColor", QColor::fromRgba(badge.color));
    // name() yields the form #RRGGBB, so the alpha of the badge colour isn't used in the style
    // sheet.
    pill->setStyleSheet(u"color: white; background: %1; border-radius: 8px; padding: 2px 8px; font-size: 10pt;"_s.arg(
        QColor::fromRgba(badge.color).name()));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    first->addWidget(pill, 0, Qt::AlignVCenter);
    const QString counter = missing_items::reminderCounter(report);
    if (!counter.isEmpty()) {
        auto *count = new QLabel(counter, card);
        count->setObjectName(u"MissingReportReminders"_s);
        count->setStyleSheet(u"font-size: 11pt; color: #546E7A; border: none;"_s);
        first->addWidget(count);
    }
    texts->addLayout(first);
    auto *summary = new QLabel(report.itemsSummary, card);
    summary->setObjectName(u"MissingReportSummary"_s);
    summary->setWordWrap(true);
    summary->setStyleSheet(u"font-size: 13pt; color: #37474F; border: none;"_s);
    texts->addWidget(summary);
    // Absent notes and empty notes both leave the label out, which avoids a blank line in the
    // card.
    if (!report.notes.value_or(QString()).isEmpty()) {
        auto *notes = new QLabel(*report.notes, card);
        notes->setObjectName(u"MissingReportNotes"_s);
        notes->setWordWrap(true);
        notes->setStyleSheet(u"font-size: 12pt; color: #718096; border: none;"_s);
        texts->addWidget(notes);
    }
    row->addLayout(texts, 1);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(0);
    QToolButton *close = cardAction(u"tick_circle"_s, kMissingGreen, u"סמן כסגור"_s, u"MissingReportClose"_s, card);
    QToolButton *resend = cardAction(u"refresh"_s, kMissingAccent, u"שלח שוב"_s, u"MissingReportResend"_s, card);
    QToolButton *remove = cardAction(u"delete"_s, kSoftRed, u"מחק"_s, u"MissingReportDelete"_s, card);
    // The capture by value gives each button its own report. The action then works on the report
    // the user saw, even if m_reports has been reloaded since.
    connect(close, &QToolButton::clicked, this, [this, report] { closeReport(report); });
    connect(resend, &QToolButton::clicked, this, [this, report] { resendReport(report); });
    connect(remove, &QToolButton::clicked, this, [this, report] { deleteReport(report); });
    for (QToolButton *button : {close, resend, remove})
        actions->addWidget(button);
    row->addLayout(actions);
    return card;
}

void MissingItemsScreen::rebuildReports()
{
    clearRows(m_reportList);
    for (const MissingItemReport &report : std::as_const(m_reports))
        m_reportList->addWidget(reportCard(report, m_reportList->parentWidget()));
    // clearRows() removed the earlier stretch with the rows, so it is added anew each time to keep
    // a few cards at the top.
    m_reportList->addStretch();
    m_reportsEmptyBox->setVisible(m_reports.isEmpty());
    m_reportsListBox->setVisible(!m_reports.isEmpty());
}

QList<QWidget *> MissingItemsScreen::reportCards() const
{
    return rowsOf(m_reportList, u"MissingReportCard"_s);
}

// Tells the service first and removes the card only after that succeeded, so a failure leaves the
// report in place with a message. The report is taken by value because the coroutine outlives the
// click, and rebuildReports() discards the button whose handler held the first copy.
QCoro::Task<> MissingItemsScreen::closeReport(MissingItemReport report)
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QString> session = token();
    if (!session) {
        // actionEnded is sent even though nothing was done, so a listener can count on it for as
        // long as the screen exists.
        Q_EMIT actionEnded();
        co_return;
    }
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->ownerMissingItemsUpdate(*session, report.id);
        if (!self)
            co_return;
        // Looks for the id, not for a position: the list may have been reloaded during the
        // request. If the report is already gone, nothing is removed.
        m_reports.removeIf([&report](const MissingItemReport &held) { return held.id == report.id; });
        rebuildReports();
        rebuildFrame();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        showError(u"שגיאה: "_s + text);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> MissingItemsScreen::resendReport(MissingItemReport report)
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QString> session = token();
    if (!session) {
        Q_EMIT actionEnded();
        co_return;
    }
    QList<QJsonObject> items;
    // The service takes the items as JSON objects, so each entry is converted before the request,
    // while nothing has been sent yet.
    for (const MissingItemEntry &entry : std::as_const(report.items))
        items.append(entry.toJson());
    const std::shared_ptr<ApiService> api = m_api;
    try {
        // The same create as a new report: no channels, no photo.
        co_await api->ownerMissingItemsCreate(*session, report.childId, report.classId, items, report.notes);
        if (!self)
            co_return;
        UiBridge::snack(u"תזכורת נשלחה שוב"_s);
        // Not awaited, so actionEnded below can be sent before the new list has arrived. The
        // reload handles its own failures and can't turn the successful resend into an error.
        refreshReports();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        showError(u"שגיאה: "_s + text);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> MissingItemsScreen::deleteReport(MissingItemReport report)
{
    const QPointer<MissingItemsScreen> self(this);
    const bool yes = co_await confirm(u"למחוק את הדיווח?"_s);
    // The session is read after the question has been answered, since it may have ended while the
    // dialog was open. Testing self first keeps token() from being called on a destroyed screen.
    const std::optional<QString> session = self ? token() : std::nullopt;
    // A refusal, a closed screen and a lost session all end here without a request. Only a living
    // screen can send the signal.
    if (!yes || !self || !session) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->ownerMissingItemsDelete(*session, report.id);
        if (!self)
            co_return;
        // Drops the report locally instead of loading the list again; rebuildFrame() below then
        // brings the tab title into line.
        m_reports.removeIf([&report](const MissingItemReport &held) { return held.id == report.id; });
        rebuildReports();
        rebuildFrame();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        showError(u"שגיאה: "_s + text);
    }
    Q_EMIT actionEnded();
}

void MissingItemsScreen::openLightbox(const QString &address)
{
    openPopup(this, new MissingItemLightbox(address), u"/owner/missing-items/photo"_s);
}

// ---- The reminders tab ----

QWidget *MissingItemsScreen::buildRecurringTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(u"MissingRecurringTab"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_recurringEmpty = new QLabel(u"עדיין לא הוגדרו תזכורות חוזרות. תוכל ליצור אחת מתוך טופס \"דיווח חדש\" באמצעות "
                                  u"\"הפוך לתזכורת חוזרת\"."_s,
                                  page);
    m_recurringEmpty->setObjectName(u"MissingRecurringEmpty"_s);
    m_recurringEmpty->setWordWrap(true);
    m_recurringEmpty->setAlignment(Qt::AlignCenter);
    m_recurringEmpty->setContentsMargins(24, 24, 24, 24);
    m_recurringEmpty->setStyleSheet(u"font-size: 14pt; color: #546E7A;"_s);
    // The notice and the list have the same stretch, so whichever rebuildRecurring() shows gets
    // the full height of the tab.
    column->addWidget(m_recurringEmpty, 1);
    QScrollArea *scroll =
        list_parts::rowsScroll(page, u"MissingRecurringList"_s, QMargins(12, 12, 12, 12), 8, &m_recurringList);
    column->addWidget(scroll, 1);
    return page;
}

// Makes the reminder cards anew from m_recurring and then swaps between the list and the notice.
// As with the reports, each delete button holds its own copy of the reminder.
void MissingItemsScreen::rebuildRecurring()
{
    clearRows(m_recurringList);
    for (const MissingItemRecurring &reminder : std::as_const(m_recurring)) {
        auto *card = new QFrame(m_recurringList->parentWidget());
        card->setObjectName(u"MissingRecurringCard"_s);
        card->setProperty("recurringId", reminder.id);
        card->setStyleSheet(u"#MissingRecurringCard { background: white; border: 1px solid #E0E0E0;"
                            u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"clipboard_text"_s, QColor(0x67, 0x3A, 0xB7)).pixmap(24, 24));
        icon->setStyleSheet(u"border: none;"_s);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(missing_items::recurringTitle(reminder), card);
        title->setObjectName(u"MissingRecurringTitle"_s);
        title->setWordWrap(true);
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
        title->setStyleSheet(u"font-size: 14pt; color: #263238; border: none;"_s);
        texts->addWidget(title);
        auto *subtitle = new QLabel(missing_items::recurringSubtitle(reminder), card);
        subtitle->setObjectName(u"MissingRecurringSubtitle"_s);
        subtitle->setStyleSheet(u"font-size: 12pt; color: #757575; border: none;"_s);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        QToolButton *remove = cardAction(u"delete"_s, kSoftRed, u"מחק"_s, u"MissingRecurringDelete"_s, card);
        connect(remove, &QToolButton::clicked, this, [this, reminder] { deleteRecurring(reminder); });
        row->addWidget(remove);
        m_recurringList->addWidget(card);
    }
    m_recurringList->addStretch();
    m_recurringEmpty->setVisible(m_recurring.isEmpty());
    // The scroll area has no member of its own and is found by its object name, which must
    // therefore stay the same as the one given in buildRecurringTab().
    if (auto *scroll = findChild<QScrollArea *>(u"MissingRecurringList"_s))
        scroll->setVisible(!m_recurring.isEmpty());
}

QList<QWidget *> MissingItemsScreen::recurringCards() const
{
    return rowsOf(m_recurringList, u"MissingRecurringCard"_s);
}

// Asks, deletes on the service and then removes the reminder by its id, in the same steps as
// deleteReport(). The tab titles don't depend on reminders, so the frame isn't rebuilt.
QCoro::Task<> MissingItemsScreen::deleteRecurring(MissingItemRecurring reminder)
{
    const QPointer<MissingItemsScreen> self(this);
    const bool yes = co_await confirm(u"למחוק את התזכורת?"_s);
    const std::optional<QString> session = self ? token() : std::nullopt;
    if (!yes || !self || !session) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->ownerMissingItemsRecurringDelete(*session, reminder.id);
        if (!self)
            co_return;
        m_recurring.removeIf([&reminder](const MissingItemRecurring &held) { return held.id == reminder.id; });
        rebuildRecurring();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        showError(u"שגיאה: "_s + text);
    }
    Q_EMIT actionEnded();
}

// ---- The templates tab ----

QWidget *MissingItemsScreen::buildTemplatesTab(QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    // The scroll area itself is the page of this tab, so the add card scrolls along with the
    // templates. The call sets rows to the layout of its contents.
    QScrollArea *scroll = list_parts::rowsScroll(parent, u"MissingTemplatesTab"_s, QMargins(12, 12, 12, 12), 8, &rows);
    QWidget *body = scroll->widget();
    auto *card = new QFrame(body);
    card->setObjectName(u"MissingTemplateAddCard"_s);
    card->setStyleSheet(
        u"#MissingTemplateAddCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"_s);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    cardColumn->addWidget(missingHeading(u"הוספת תבנית מותאמת אישית"_s, card));
    m_templateName = new QLineEdit(card);
    m_templateName->setObjectName(u"MissingTemplateName"_s);
    m_templateName->setPlaceholderText(u"שם הפריט"_s);
    cardColumn->addWidget(m_templateName);
    auto *addRow = new QHBoxLayout;
    m_templateIcon = new QLineEdit(card);
    m_templateIcon->setObjectName(u"MissingTemplateIcon"_s);
    m_templateIcon->setPlaceholderText(u"אימוג'י"_s);
    m_templateIcon->setAlignment(Qt::AlignCenter);
    // The limit counts UTF-16 units, not visible characters. An emoji outside the basic plane
    // takes two units, so two of those fill the field.
    m_templateIcon->setMaxLength(4);
    m_templateCategory = new QLineEdit(card);
    m_templateCategory->setObjectName(u"MissingTemplateCategory"_s);
    m_templateCategory->setPlaceholderText(u"קטגוריה (אופציונלי)"_s);
    m_templateAdd = new QPushButton(u"הוסף"_s, card);
    m_templateAdd->setObjectName(u"MissingTemplateAdd"_s);
    m_templateAdd->setCursor(Qt::PointingHandCursor);
    connect(m_templateAdd, &QPushButton::clicked, this, [this] { addTemplate(); });
    addRow->addWidget(m_templateIcon, 1);
    addRow->addWidget(m_templateCategory, 2);
    addRow->addWidget(m_templateAdd);
    cardColumn->addLayout(addRow);
    rows->addWidget(card);

    m_ownHeader = missingHeading(u"התבניות שלך"_s, body);
    m_ownHeader->setObjectName(u"MissingOwnTemplatesHeader"_s);
    rows->addWidget(m_ownHeader);
    // Each group of templates has a container of its own. rebuildTemplates() can then clear the
    // tiles without touching the add card, and text that is half typed survives a reload.
    auto *own = new QWidget(body);
    m_ownTemplates = new QVBoxLayout(own);
    m_ownTemplates->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(own);
    rows->addWidget(missingHeading(u"תבניות ברירת מחדל (גלובליות)"_s, body));
    auto *global = new QWidget(body);
    m_globalTemplates = new QVBoxLayout(global);
    m_globalTemplates->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(global);
    // Added just once, because this outer column, unlike the two inner ones, is never cleared.
    rows->addStretch();
    return scroll;
}

// Builds the row for a template. Without deletable no delete button is made at all, which is how
// the global templates stay read-only here.
QWidget *MissingItemsScreen::templateTile(const MissingItemTemplate &item, bool deletable, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"MissingTemplateTile"_s);
    tile->setProperty("custom", deletable);
    tile->setStyleSheet(
        u"#MissingTemplateTile { background: white; border: 1px solid #ECEFF1; border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 8, 6);
    auto *icon = new QLabel(tile);
    icon->setStyleSheet(u"border: none; font-size: 22pt;"_s);
    // A template's own icon is text, usually an emoji, and is shown as it is. If it is missing or
    // empty, a drawn category icon takes its place.
    if (!item.icon.value_or(QString()).isEmpty())
        icon->setText(*item.icon);
    else
        icon->setPixmap(appIcon(u"category"_s, QColor(kMissingAccent)).pixmap(24, 24));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *label = new QLabel(item.label, tile);
    label->setObjectName(u"MissingTemplateLabel"_s);
    label->setStyleSheet(u"border: none; font-size: 14pt;"_s);
    texts->addWidget(label);
    auto *category = new QLabel(item.category.value_or(QString()), tile);
    category->setStyleSheet(u"border: none; font-size: 11pt; color: #757575;"_s);
    texts->addWidget(category);
    row->addLayout(texts, 1);
    if (deletable) {
        QToolButton *remove = cardAction(u"delete"_s, kSoftRed, u"מחק"_s, u"MissingTemplateDelete"_s, tile);
        connect(remove, &QToolButton::clicked, this, [this, item] { deleteTemplate(item); });
        row->addWidget(remove);
    }
    return tile;
}

// Splits m_templates by isCustom in one pass, and the order within each group follows the list.
void MissingItemsScreen::rebuildTemplates()
{
    clearRows(m_ownTemplates);
    clearRows(m_globalTemplates);
    bool anyOwn = false;
    for (const MissingItemTemplate &item : std::as_const(m_templates)) {
        if (item.isCustom) {
            anyOwn = true;
            m_ownTemplates->addWidget(templateTile(item, true, m_ownTemplates->parentWidget()));
        } else {
            m_globalTemplates->addWidget(templateTile(item, false, m_globalTemplates->parentWidget()));
        }
    }
    // With no templates of the owner's own, the heading and its container are both hidden, so no
    // heading stands over an empty space.
    m_ownHeader->setVisible(anyOwn);
    m_ownTemplates->parentWidget()->setVisible(anyOwn);
    // The button follows the busy flag here too, so the reload that runs inside addTemplate()
    // doesn't enable it too early.
    m_templateAdd->setEnabled(!m_templateBusy);
}

QList<QWidget *> MissingItemsScreen::templateTiles() const
{
    // The owner's templates come first and the global ones after them, as on the page.
    return rowsOf(m_ownTemplates, u"MissingTemplateTile"_s) + rowsOf(m_globalTemplates, u"MissingTemplateTile"_s);
}

// Creates a template from the three fields and reloads the list. The fields are read before the
// first await, so later typing can't change what is sent.
QCoro::Task<> MissingItemsScreen::addTemplate()
{
    const QPointer<MissingItemsScreen> self(this);
    const QString name = m_templateName->text().trimmed();
    const std::optional<QString> session = token();
    // A name of blanks only is empty after trimming and is ignored without a message, as is a
    // click without a session or during a running request.
    if (name.isEmpty() || !session || m_templateBusy) {
        Q_EMIT actionEnded();
        co_return;
    }
    const QString icon = m_templateIcon->text().trimmed();
    const QString category = m_templateCategory->text().trimmed();
    // Blocks a second request until this one and its reload are over; otherwise a quick second
    // click could create the template twice.
    m_templateBusy = true;
    m_templateAdd->setEnabled(false);
    const auto api = AppScope::apiFor(this);
    try {
        // Only the name is required. An empty icon or category is sent as nullopt, not as an empty
        // string.
        co_await api->ownerMissingItemsTemplatesCreate(
            *session, name, icon.isEmpty() ? std::nullopt : std::optional<QString>(icon),
            category.isEmpty() ? std::nullopt : std::optional<QString>(category));
        if (!self)
            co_return;
        // The fields are cleared only after the service has accepted the template, so a failure
        // leaves the text there for another try.
        m_templateName->clear();
        m_templateIcon->clear();
        m_templateCategory->clear();
        co_await refreshTemplates();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        showError(u"שגיאה: "_s + text);
    }
    // Success and a reported failure meet here. The screen may also have gone during the reload,
    // so it is tested again before the busy flag is cleared.
    if (!self)
        co_return;
    m_templateBusy = false;
    m_templateAdd->setEnabled(true);
    Q_EMIT actionEnded();
}

QCoro::Task<> MissingItemsScreen::deleteTemplate(MissingItemTemplate item)
{
    const QPointer<MissingItemsScreen> self(this);
    const bool yes = co_await confirm(u"למחוק את התבנית?"_s);
    const std::optional<QString> session = self ? token() : std::nullopt;
    // Deleting needs the customId, so a template without one ends here before any request, even if
    // the user said yes.
    if (!yes || !self || !item.customId || !session) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->ownerMissingItemsTemplatesDelete(*session, *item.customId);
        if (!self)
            co_return;
        // Loads the list again instead of removing the entry locally, which renews the tab and the
        // catalogue in one go. It is awaited, so actionEnded comes after the reload.
        co_await refreshTemplates();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        showError(u"שגיאה: "_s + text);
    }
    if (self)
        Q_EMIT actionEnded();
}

// ---- The question ----

QCoro::Task<bool> MissingItemsScreen::confirm(QString question)
{
    auto *dialog = new DismissibleModalCard(QString(), QString());
    dialog->setObjectName(u"MissingItemsConfirm"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *text = new QLabel(question, dialog->box());
    text->setObjectName(u"MissingItemsConfirmText"_s);
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setObjectName(u"MissingItemsConfirmCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *yes = new QPushButton(u"אישור"_s, dialog->box());
    yes->setObjectName(u"MissingItemsConfirmYes"_s);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(yes);
    // The value given to finish() becomes the answer that openPopup() returns below.
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    // The screen can disappear while the card is open. Nothing after this line uses a member, so
    // no test is needed here, but callers must check their own QPointer.
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/missing-items/confirm"_s);
    // An invalid QVariant converts to false, so a card that was closed without a value counts as a
    // refusal.
    co_return answer.toBool();
}

} // namespace nuvela

#include "moc_missing_items_screen.cpp"
