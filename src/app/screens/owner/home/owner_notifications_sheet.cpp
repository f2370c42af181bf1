/*
 * Shows the owner's notification history in a panel that rises from the bottom edge over a dimmed
 * background. The first show schedules load(), which asks the provider for the history, stores
 * items or an error in members and calls refresh(). That method alone turns those members into the
 * visible state: error line, rows, and one of three stacked pages. The panel's height is a
 * fraction of the sheet's height, changed by dragging the handle and applied by placePanel(). A
 * press outside the panel or the Escape key ends in close().
 */
#include "screens/owner/home/owner_notifications_sheet.h"

#include "providers/owner_provider.h"
#include "screens/security/security_ui.h"
#include "services/owner/owner_home_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QLabel *smallGrey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(label, u"color: @muted;"_s);
    return label;
}

} // namespace

// Builds the widgets once; later changes go through refresh(). The order in which pages are added
// to m_area is a contract with refresh(), which selects them by number: 0 progress ring, 1
// scrolled list, 2 empty text.
OwnerNotificationsSheet::OwnerNotificationsSheet(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner)
{
    setObjectName(u"OwnerNotificationsSheet"_s);
    // Keeps mouse events that the sheet ignores from passing on to the parent widget beneath it.
    setAttribute(Qt::WA_NoMousePropagation);

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"OwnerNotificationsSheetPanel"_s);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_panel,
                       u"#OwnerNotificationsSheetPanel { background: white; border-top-left-radius: 20px;"
                       " border-top-right-radius: 20px; }"_s);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);

    m_handle = new QWidget(m_panel);
    m_handle->setObjectName(u"OwnerNotificationsSheetHandle"_s);
    m_handle->setFixedHeight(20);
    m_handle->setCursor(Qt::SizeVerCursor);
    // The handle has no class of its own, so its drag is handled in eventFilter().
    m_handle->installEventFilter(this);
    auto *handleRow = new QHBoxLayout(m_handle);
    handleRow->setContentsMargins(0, 6, 0, 6);
    auto *grip = new QWidget(m_handle);
    grip->setFixedSize(40, 4);
    grip->setAttribute(Qt::WA_StyledBackground);
    // Lets presses on the grip reach m_handle, the only object eventFilter() reacts to.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTheme::setStyle(grip, u"background: @handle; border-radius: 2px;"_s);
    handleRow->addWidget(grip, 0, Qt::AlignCenter);
    column->addWidget(m_handle);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"התראות"_s, m_panel);
    title->setObjectName(u"OwnerNotificationsTitle"_s);
    title->setProperty("textStyle", u"titleLarge"_s);
    header->addWidget(title, 1);
    m_refresh = new QPushButton(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMain)), u"רענון"_s, m_panel);
    m_refresh->setObjectName(u"OwnerNotificationsRefresh"_s);
    m_refresh->setProperty("buttonStyle", u"text"_s);
    m_refresh->setFlat(true);
    connect(m_refresh, &QPushButton::clicked, this, [this] { load(); });
    header->addWidget(m_refresh);
    column->addLayout(header);

    m_errorLabel = new WrappedLabel(m_panel);
    m_errorLabel->setObjectName(u"OwnerNotificationsError"_s);
    AppTheme::setStyle(m_errorLabel, u"color: @errorStrong;"_s);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_area = new QStackedWidget(m_panel);
    auto *loading = new QWidget(m_area);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(ScreenA11y::loading(new ProgressRing(32, 2, loading)), 0, Qt::AlignCenter);
    m_area->addWidget(loading);

    auto *scroll = new QScrollArea(m_area);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppTheme::setStyle(scroll, u"QScrollArea { background: white; }"_s);
    m_listHost = new QWidget;
    m_listHost->setObjectName(u"OwnerNotificationsList"_s);
    m_listHost->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_listHost, u"#OwnerNotificationsList { background: white; }"_s);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    // This stretch stays the last item of the list: it pushes the rows to the top, and refresh()
    // relies on it when clearing.
    m_list->addStretch();
    scroll->setWidget(m_listHost);
    m_area->addWidget(scroll);

    m_empty = new WrappedLabel(u"אין רשומות בהיסטוריית התראות (Push)."_s, m_area);
    m_empty->setObjectName(u"OwnerNotificationsEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_empty, u"color: @muted;"_s);
    m_area->addWidget(m_empty);
    column->addWidget(m_area, 1);

    refresh();
}

void OwnerNotificationsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placePanel();
    // A sheet that is hidden and shown again is placed anew but not loaded again; after the first
    // time only the refresh button loads.
    if (m_started)
        return;
    m_started = true;
    // The first load starts once the sheet has been drawn.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Runs up to the request at once, so the ring appears before the wait, then resumes with the
// reply. A failed load leaves m_items alone, so rows from an earlier load stay visible below the
// error line.
QCoro::Task<> OwnerNotificationsSheet::load()
{
    // The sheet can be closed and deleted while the request is pending; this pointer then becomes
    // null, and the check after the wait must come before any use of a member.
    const QPointer<OwnerNotificationsSheet> self(this);
    m_loading = true;
    m_error.reset();
    refresh();
    OwnerProvider *owner = m_owner;
    OwnerProvider::Reply reply;
    // Without a provider no request is made and the default reply goes on to the check below.
    if (owner)
        reply = co_await owner->getNotificationsHistory();
    if (!self)
        co_return;
    m_loading = false;
    if (!reply) {
        // The provider's own message wins; a missing or empty one is replaced by the fixed text,
        // so the error line is never blank after a failure.
        const std::optional<QString> held = m_owner ? m_owner->error() : std::nullopt;
        m_error = held && !held->isEmpty() ? *held : u"לא ניתן לטעון התראות"_s;
        refresh();
        co_return;
    }
    const QJsonValue list = reply->value(u"notifications"_s);
    // A reply whose list is not an array keeps the previous items, while an empty array clears
    // them. Entries that are not objects are skipped.
    if (list.isArray()) {
        QList<QJsonObject> items;
        for (const QJsonValue &entry : list.toArray())
            if (entry.isObject())
                items.append(entry.toObject());
        m_items = items;
    }
    refresh();
}

// The rows in display order; the closing stretch is left out because its item has no widget.
QList<QWidget *> OwnerNotificationsSheet::rows() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *widget = m_list->itemAt(i)->widget())
            out.append(widget);
    return out;
}

void OwnerNotificationsSheet::refresh()
{
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // Stops at one item, the stretch. takeAt() hands over the layout item, which is deleted here,
    // while the row widget itself is deleted later by the event loop.
    while (m_list->count() > 1) {
        QLayoutItem *item = m_list->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Inserting at i puts each row before the stretch: with three items the rows take 0 to 2 and
    // the stretch ends at 3.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_list->insertWidget(int(i), buildRow(m_items.at(i)));
    // Loading hides even existing rows behind the ring; otherwise the item count decides between
    // list and empty text.
    m_area->setCurrentIndex(m_loading ? 0 : (m_items.isEmpty() ? 2 : 1));
}

// Wording, icon and colour are decided by notificationRowView(); this only lays them out as badge,
// text column and time.
QWidget *OwnerNotificationsSheet::buildRow(const QJsonObject &entry)
{
    const owner_home::NotificationRowView view = owner_home::notificationRowView(entry);
    auto *card = new QFrame(m_listHost);
    card->setObjectName(u"OwnerNotificationRow"_s);
    card->setProperty("lines", view.lines);
    AppTheme::setStyle(card,
                       u"#OwnerNotificationRow { background: white; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    const QColor color = QColor::fromRgba(view.color);
    auto *badge = new QLabel(card);
    badge->setObjectName(u"OwnerNotificationBadge"_s);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = color;
    tint.setAlphaF(0.15f);
    // The name must carry the alpha, or the badge would be solid: 0.15 of 255 gives 38, so the
    // colour starts with #26. The icon keeps the full colour.
    AppTheme::setStyle(badge, u"background: %1; border-radius: 20px;"_s.arg(tint.name(QColor::HexArgb)));
    badge->setPixmap(uiLayoutIconFromKey(view.iconKey, color).pixmap(22, 22));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new WrappedLabel(security_ui::directed(view.title), card);
    title->setObjectName(u"OwnerNotificationTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *body = new WrappedLabel(security_ui::directed(view.body), card);
    body->setObjectName(u"OwnerNotificationBody"_s);
    texts->addWidget(body);
    if (!view.details.isEmpty()) {
        // Details that begin with a Latin word still read from the start side.
        QLabel *details = smallGrey(security_ui::directed(view.details), card);
        details->setObjectName(u"OwnerNotificationDetails"_s);
        details->setWordWrap(true);
        texts->addWidget(details);
    }
    row->addLayout(texts, 1);
    QLabel *time = smallGrey(view.time, card);
    time->setObjectName(u"OwnerNotificationTime"_s);
    row->addWidget(time, 0, Qt::AlignTop);
    return card;
}

// The single way a drag changes the height; clamping here keeps the panel between kMinHeight and
// kMaxHeight.
void OwnerNotificationsSheet::setHeightFraction(double fraction)
{
    m_fraction = std::clamp(fraction, kMinHeight, kMaxHeight);
    placePanel();
}

// Anchors the panel to the bottom edge over the full width. In a sheet 800 high with fraction 0.5,
// the panel is 400 high and starts at y 400. No layout holds the panel, so each change of size or
// fraction has to call this.
void OwnerNotificationsSheet::placePanel()
{
    const int h = int(height() * m_fraction);
    m_panel->setGeometry(0, height() - h, width(), h);
}

void OwnerNotificationsSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void OwnerNotificationsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at alpha 0x73 (115 of 255, about 45 percent) dims what lies behind; the panel, a child
    // widget, is painted on top.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x73));
}

void OwnerNotificationsSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Presses that the panel's children don't take also arrive here, so the position decides:
    // inside the panel nothing happens.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void OwnerNotificationsSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    close();
}

// Turns mouse events on the handle into height changes, and consumes them by returning true. The
// height check also protects the division below.
bool OwnerNotificationsSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_handle || height() <= 0)
        return QWidget::eventFilter(watched, event);
    // Only the mouse events below are QMouseEvents.
    const auto sceneY = [event] { return int(static_cast<QMouseEvent *>(event)->scenePosition().y()); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragFrom = sceneY();
        return true;
    case QEvent::MouseMove:
        // A move counts only after a press. Dragging up from 400 to 360 in a sheet 800 high adds
        // 40 / 800, so 0.5 becomes 0.55, within the limits.
        if (m_dragFrom) {
            const int y = sceneY();
            setHeightFraction(m_fraction + double(*m_dragFrom - y) / height());
            // Each move is measured from the previous one, so after pulling past a limit the panel
            // follows as soon as the direction turns.
            m_dragFrom = y;
        }
        return true;
    case QEvent::MouseButtonRelease:
        m_dragFrom.reset();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Leaves through the navigator that holds the sheet; without one, nothing happens. It hides
// QWidget::close(), which would only close the widget itself.
void OwnerNotificationsSheet::close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
}

} // namespace nuvela

#include "moc_owner_notifications_sheet.cpp"
