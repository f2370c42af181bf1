/*
 * Shows the error entries stored on this device, with actions to copy, refresh and clear them.
 * reload reads LocalErrorLog into m_entries, and rebuild then derives the button states and the
 * visible page (loading, empty or list) from m_entries and m_loading. Each entry is a map read by
 * the keys "t", "context", "code" and "message", and entryToText gives the same text for copying
 * one entry or all. Clearing goes through a confirmation page and ends with another reload. The
 * coroutines check a QPointer after each wait, since the screen may have closed.
 */
#include "screens/common/local_error_log_screen.h"

#include "services/shell/local_error_log.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/iso_date_time.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

void putOnClipboard(const QString &text)
{
    // clipboard() can be null, in which case the text is dropped quietly.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// For icon-only buttons: the tooltip is also set as the accessible name, so a screen reader has
// something to say.
QToolButton *errorLogBarButton(const QString &icon, const QString &tooltip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

namespace local_error_log_ui {

// A missing, null or empty time gives a dash, and text that cannot be parsed is shown as it came,
// so a damaged entry still appears. A parsed time is converted to the device's zone: 07:08:09 UTC
// reads 10:08:09 at UTC+3.
QString formatTime(const QVariant &t)
{
    const QString text = t.isValid() && !t.isNull() ? t.toString() : QString();
    if (text.isEmpty())
        return u"—"_s;
    const std::optional<QDateTime> when = parseIsoDateTime(text);
    return when ? when->toLocalTime().toString(u"dd/MM/yy HH:mm:ss"_s) : text;
}

// Gives up to three lines: the time, then context and code joined by a dot, then the message.
// Empty parts add no line, so an entry with only a time and a message gives two.
QString entryToText(const QVariantMap &entry)
{
    QStringList lines{formatTime(entry.value(u"t"_s))};
    const QString context = entry.value(u"context"_s).toString();
    const QString code = entry.value(u"code"_s).toString();
    if (!context.isEmpty() || !code.isEmpty())
        lines.append(code.isEmpty() ? context : context + u" · "_s + code);
    const QString message = entry.value(u"message"_s).toString();
    if (!message.isEmpty())
        lines.append(message);
    return lines.join(u'\n').trimmed();
}

// The separator stands between entries only: three entries have two of them, and an empty list
// gives an empty text.
QString allEntriesText(const QList<QVariantMap> &entries)
{
    QStringList texts;
    for (const QVariantMap &entry : entries)
        texts.append(entryToText(entry));
    return texts.join(u"\n\n---\n\n"_s);
}

} // namespace local_error_log_ui

// Creates the bar and the three pages once; later calls only switch between them and refill the
// list.
LocalErrorLogScreen::LocalErrorLogScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"LocalErrorLogScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"יומן שגיאות (מכשיר זה)"_s, this);
    m_copyButton = errorLogBarButton(u"copy"_s, u"העתק הכל"_s, u"LocalErrorLogCopyAll"_s, m_bar);
    connect(m_copyButton, &QToolButton::clicked, this, [this] { copyAll(); });
    m_bar->addAction(m_copyButton);
    m_refreshButton = m_bar->addRefreshAction(u"LocalErrorLogRefresh"_s, u"רענן"_s, [this] { reload(); });
    m_clearButton = new QPushButton(u"נקה"_s, m_bar);
    m_clearButton->setObjectName(u"LocalErrorLogClear"_s);
    m_clearButton->setAccessibleName(u"נקה את כל רישומי היומן במכשיר"_s);
    m_clearButton->setFlat(true);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_clearButton,
                       u"QPushButton { color: @text; font-size: @fs(14); padding: 4px 10px; }"
                       u" QPushButton:disabled { color: @muted; }"_s);
    connect(m_clearButton, &QPushButton::clicked, this, [this] { confirmClear(); });
    m_bar->addAction(m_clearButton);
    column->addWidget(m_bar);

    m_states = new QStackedWidget(this);
    m_loadingView = new QWidget(m_states);
    auto *loadingBox = new QVBoxLayout(m_loadingView);
    auto *ring = new ProgressRing(36, 3, m_loadingView);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    loadingBox->addWidget(ScreenA11y::loading(ring, u"טוען יומן שגיאות"_s), 0, Qt::AlignCenter);
    m_states->addWidget(m_loadingView);

    m_empty = layouts::wrappedLabel(
        u"אין רישומים. כשתופענה שגיאות רשת או שגיאות באפליקציה, הן יופיעו כאן בלי לשלוח התראות."_s,
        u"color: @secondaryText; font-size: @fs(15); padding: 24px;"_s, m_states);
    m_empty->setObjectName(u"LocalErrorLogEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_states->addWidget(m_empty);

    auto *scroll = new QScrollArea(m_states);
    scroll->setObjectName(u"LocalErrorLogList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    // No gap between tiles, because each one draws its own dividing line at the bottom.
    m_list->setSpacing(0);
    scroll->setWidget(page);
    m_listView = scroll;
    m_states->addWidget(scroll);
    column->addWidget(ScreenA11y::body(m_states, u"יומן שגיאות מקומי"_s), 1);

    // Comes after all widgets are created, as rebuild uses the three buttons, the page stack and
    // the list layout.
    rebuild();
    const QPointer<LocalErrorLogScreen> self(this);
    // The first load waits for the event loop, so the constructor returns before any reading
    // starts.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->reload();
    });
}

// While m_loading is set, rebuild disables all three buttons, so the user cannot start a second
// load or copy a list about to change. reloadEnded is emitted after the new entries are on show,
// and not at all if the screen closed meanwhile.
QCoro::Task<> LocalErrorLogScreen::reload()
{
    const QPointer<LocalErrorLogScreen> self(this);
    m_loading = true;
    rebuild();
    const QList<QVariantMap> loaded = co_await LocalErrorLog::load();
    if (!self)
        co_return;
    m_entries = loaded;
    m_loading = false;
    rebuild();
    Q_EMIT reloadEnded();
}

// The button is enabled only when entries are loaded, so the count in the message is at least 1
// when it is clicked.
void LocalErrorLogScreen::copyAll()
{
    putOnClipboard(local_error_log_ui::allEntriesText(m_entries));
    UiBridge::snack(u"הועתקו "_s + QString::number(m_entries.size()) + u" רישומים ✓"_s, SnackKind::info, 2s);
}

// Asks first, then clears the stored log, reloads and reports. clearEnded follows a cancel, a
// finished clear and a missing navigator alike; it is left out only when the screen is destroyed
// during one of the waits.
QCoro::Task<> LocalErrorLogScreen::confirmClear()
{
    const QPointer<LocalErrorLogScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        Q_EMIT clearEnded();
        co_return;
    }
    auto *dialog = new ModalCard(u"למחוק את כל הרישומים במכשיר זה?"_s, QString());
    dialog->setObjectName(u"LocalErrorLogClearDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    dialog->body()->addWidget(
        layouts::wrappedLabel(u"פעולה זו לא משפיעה על השרת."_s, u"color: @text; font-size: @fs(14);"_s, dialog->box()));
    auto *no = new QPushButton(u"ביטול"_s, dialog->box());
    no->setObjectName(u"LocalErrorLogClearCancel"_s);
    no->setProperty("buttonStyle", u"text"_s);
    auto *yes = new QPushButton(u"מחק"_s, dialog->box());
    yes->setObjectName(u"LocalErrorLogClearConfirm"_s);
    AppTheme::setStyle(yes,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       u" padding: 8px 16px; }"_s);
    dialog->actions()->addWidget(no);
    dialog->actions()->addWidget(yes);
    // The dialog is the context object, so the connection ends with it. The value given to popPage
    // becomes the answer awaited below.
    connect(no, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *nav = Navigator::of(dialog))
            nav->popPage(dialog, false);
    });
    connect(yes, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *nav = Navigator::of(dialog))
            nav->popPage(dialog, true);
    });
    // Suspends until the dialog's page is popped.
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/local-error-log/clear"_s));
    if (!self)
        co_return;
    // A page closed without an answer yields an invalid variant, which toBool reads as false, so
    // only the confirm button's true deletes anything.
    if (answer.toBool()) {
        co_await LocalErrorLog::clear();
        if (!self)
            co_return;
        // Awaited so that the message appears once the reloaded state is shown; reloadEnded
        // therefore comes before clearEnded.
        co_await reload();
        if (!self)
            co_return;
        UiBridge::snack(u"היומן נמחק"_s, SnackKind::paleSuccess, 4s);
    }
    Q_EMIT clearEnded();
}

// Loading takes precedence over everything else, so entries from an earlier load stay hidden until
// the new ones arrive. Tiles are replaced only when the list page is about to be shown.
void LocalErrorLogScreen::rebuild()
{
    const bool any = !m_entries.isEmpty();
    m_copyButton->setEnabled(any && !m_loading);
    m_refreshButton->setEnabled(!m_loading);
    m_clearButton->setEnabled(any && !m_loading);
    if (m_loading) {
        m_states->setCurrentWidget(m_loadingView);
        return;
    }
    if (!any) {
        m_states->setCurrentWidget(m_empty);
        return;
    }
    // takeAt hands over the layout item but not its widget, so both are released separately. The
    // stretch at the end has no widget, hence the check.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget *page = m_list->parentWidget();
    for (const QVariantMap &entry : std::as_const(m_entries))
        m_list->addWidget(tile(entry, page));
    // Keeps a short list at the top instead of spreading the tiles over the full height.
    m_list->addStretch(1);
    m_states->setCurrentWidget(m_listView);
}

// Builds one entry: a header that is always visible and, below it, the message, which a tap on the
// header opens or closes.
QWidget *LocalErrorLogScreen::tile(const QVariantMap &entry, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"LocalErrorEntry"_s);
    AppTheme::setStyle(tile, u"#LocalErrorEntry { border: none; border-bottom: 1px solid @divider; }"_s);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString text = local_error_log_ui::entryToText(entry);
    // Shared by both copy buttons. The text is captured by value, so it does not depend on
    // m_entries, which a reload replaces.
    const auto copyThis = [text] {
        putOnClipboard(text);
        UiBridge::snack(u"הועתק ✓"_s, SnackKind::info, 1s);
    };

    // Created before the header because the header's tap handler needs its pointer; the order on
    // screen comes from the column layout, where the header is added first.
    auto *details = new QWidget(tile);
    details->setObjectName(u"LocalErrorEntryDetails"_s);
    auto *header = new TapFrame([details] { details->setVisible(!details->isVisible()); }, tile);
    header->setObjectName(u"LocalErrorEntryHeader"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(local_error_log_ui::formatTime(entry.value(u"t"_s)), header);
    title->setObjectName(u"LocalErrorEntryTitle"_s);
    // Times and codes read left to right but stand at the right edge like the rest of the list.
    title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(title, u"color: @heading; font-size: @fs(14); font-weight: 600;"_s);
    texts->addWidget(title);
    const QString code = entry.value(u"code"_s).toString();
    const QString context = entry.value(u"context"_s).toString();
    // Same form as the second line of entryToText, so a change to one belongs in the other too.
    auto *subtitle = layouts::wrappedLabel(code.isEmpty() ? context : context + u" · "_s + code,
                                           u"color: @secondaryText; font-size: @fs(13);"_s, header);
    subtitle->setObjectName(u"LocalErrorEntrySubtitle"_s);
    // In a right-to-left layout Qt would mirror AlignRight to the left; AlignAbsolute prevents
    // that.
    subtitle->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    texts->addWidget(subtitle);
    headerRow->addLayout(texts, 1);
    auto *copy = errorLogBarButton(u"copy"_s, u"העתק רישום זה"_s, u"LocalErrorEntryCopy"_s, header);
    connect(copy, &QToolButton::clicked, this, copyThis);
    headerRow->addWidget(copy, 0, Qt::AlignTop);
    column->addWidget(header);

    auto *detailRow = new QHBoxLayout(details);
    detailRow->setContentsMargins(AppTheme::Space::s, 0, AppTheme::Space::s, AppTheme::Space::s);
    const QString message = entry.value(u"message"_s).toString();
    // The placeholder for an empty message is for the screen only; the copied text simply has no
    // message line.
    auto *messageLabel = layouts::wrappedLabel(message.isEmpty() ? u"(ללא הודעה)"_s : message,
                                               u"color: @text; font-size: @fs(13);"_s, details);
    messageLabel->setObjectName(u"LocalErrorEntryMessage"_s);
    messageLabel->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailRow->addWidget(messageLabel, 1);
    auto *copyText = new QPushButton(appIcon(u"copy"_s), u"העתק"_s, details);
    copyText->setObjectName(u"LocalErrorEntryCopyText"_s);
    copyText->setFlat(true);
    connect(copyText, &QPushButton::clicked, this, copyThis);
    detailRow->addWidget(copyText, 0, Qt::AlignTop);
    // Hidden explicitly, so the entry starts closed and the details do not appear along with the
    // tile.
    details->hide();
    column->addWidget(details);
    return tile;
}

} // namespace nuvela

#include "moc_local_error_log_screen.cpp"
