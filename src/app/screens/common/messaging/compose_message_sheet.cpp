/*
 * Builds the form for writing a message to groups, classes or single people, and the button that
 * sends it. The first showing starts load(), which fetches the recipient options and templates and
 * then moves a three-page stack from the spinner to the form or an error text. From there taps
 * change m_selection, m_scheduledAt or m_image, and a render or update method brings the widgets
 * back in line with that state. send() checks the form, asks for confirmation, posts the
 * broadcast, and then either empties the form for reuse or pops the page. The coroutines hold a
 * QPointer to the sheet and test it before touching members again, since the sheet may be
 * destroyed while they wait.
 */
#include "screens/common/messaging/compose_message_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"
#include "widgets/platform/image_picker.h"
#include "widgets/shell/sensitive_auth.h"

#include <QApplication>
#include <QCheckBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <chrono>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

// Bounds handed to the image picker in pickImage(): the longest width and height, and the quality,
// of the picture it returns.
constexpr int kImageSide = 1920;
constexpr int kImageQuality = 82;
constexpr int kPreviewHeight = 160;
constexpr int kSendButtonWidth = 220;
constexpr int kSendButtonHeight = 52;
// Added to the send button's height as empty space at the end of the form: 52 + 110 = 162 pixels
// that can be scrolled up past the floating buttons.
constexpr int kCornerButtonsRoom = 110;

const QString kComposeChipStyle =
    u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 14px; background: @surface;"
    u" color: @text; font-size: @fs(14); }"
    u"QPushButton:checked { background: @chipSelected; border-color: @main; color: @text; font-weight: 600; }"_s;

// Empties a layout so that a render method can fill it again. It calls itself for nested layouts,
// such as the title row in renderChannels(), because their widgets would otherwise stay on screen
// with nothing to place them.
void clearBox(QLayout *layout)
{
    // takeAt() hands the item over to the caller, which is why each one is deleted below. For a
    // nested layout the item is the layout object itself, so that same delete frees it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion has to wait for the event loop: a chip's click handler ends up here through
            // selectGroup() and renderRecipients(), so the widget may be the very one whose signal
            // is still being delivered. Hiding it first takes it off the screen at once.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearBox(inner);
        }
        delete item;
    }
}

QLabel *composeSectionTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(u"ComposeSectionTitle"_s);
    AppTheme::setStyle(title, u"font-size: @fs(15); font-weight: 700; color: @text;"_s);
    return title;
}

QPushButton *chip(const QString &text, bool checked, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // A checkable button flips its own mark on a click, before the handler runs. The handlers
    // therefore set or rebuild the marks from m_selection afterwards, which makes the selection
    // and not the button the source of truth.
    button->setCheckable(true);
    button->setChecked(checked);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button, kComposeChipStyle);
    return button;
}

// The picked picture across the full width, filled and cropped, with
// rounded corners; a grey box with an icon for a file that cannot be shown.
class ImagePreview : public QWidget {
public:
    ImagePreview(const QString &path, QWidget *parent) : QWidget(parent), m_picture(path)
    {
        setObjectName(u"ComposeImagePreview"_s);
        setFixedHeight(kPreviewHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A file that QPixmap cannot decode gives a null pixmap and no error, so this test is what
    // tells the two cases of paintEvent() apart.
    bool isShowable() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), AppTheme::Radius::m, AppTheme::Radius::m);
        painter.setClipPath(clip);
        if (m_picture.isNull()) {
            painter.fillRect(rect(), QColor(AppTheme::kGreyTint));
            const QPixmap icon = appIcon(u"image"_s, QColor(AppTheme::kMuted)).pixmap(40, 40);
            painter.drawPixmap(QRect(QPoint(0, 0), QSize(40, 40)).translated(rect().center() - QPoint(20, 20)), icon);
            return;
        }
        // Scales until the box is covered in both directions, then centres the result so the
        // overflow is cut off evenly. A 1000 by 1000 picture in a 400 by 160 box becomes 400 by
        // 400 and is drawn at y = (160 - 400) / 2 = -120, which hides 120 pixels above and below.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawPixmap(target, m_picture);
    }

private:
    QPixmap m_picture;
};

// One template in the quick-template menu: its label in bold over two
// lines of its body.
QWidget *templateEntry(const compose::MessageTemplate &item, QMenu *menu, QWidgetAction *action)
{
    // The entry is a custom widget that takes the click itself, so the menu neither triggers the
    // action nor closes on its own; the tap handler does both. It may capture the raw pointers
    // because the action is a child of the menu and the entry belongs to the action.
    auto *entry = new TapFrame(
        [menu, action] {
            action->trigger();
            menu->close();
        },
        menu);
    entry->setObjectName(u"ComposeTemplateEntry"_s);
    entry->setMaximumWidth(340);
    entry->setAttribute(Qt::WA_Hover);
    AppTheme::setStyle(entry, u"#ComposeTemplateEntry:hover { background: @cardTint; }"_s);
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    column->setSpacing(2);
    auto *label = new QLabel(item.label, entry);
    label->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(label, u"font-weight: 700; color: @text; font-size: @fs(14);"_s);
    column->addWidget(label);
    QString body = item.body;
    // Line breaks become spaces so that only the width decides where the preview wraps; a body
    // with many short lines would otherwise use up the two lines at once.
    body.replace(u'\n', u' ');
    const QFontMetrics metrics(entry->font());
    // The text is cut to 600 pixels in total, roughly two lines of 300 within the entry's limit of
    // 340. Word wrap can still need more than that, so the height is capped as well: with a line
    // spacing of 15 the label gets at most 15 * 2 + 4 = 34 pixels.
    auto *preview = new QLabel(metrics.elidedText(body, Qt::ElideRight, 2 * 300), entry);
    preview->setTextFormat(Qt::PlainText);
    preview->setWordWrap(true);
    preview->setMaximumHeight(metrics.lineSpacing() * 2 + 4);
    AppTheme::setStyle(preview, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(preview);
    return entry;
}

} // namespace

// ---- the send button ----

ComposeSendButton::ComposeSendButton(QWidget *parent) : QPushButton(parent)
{
    setObjectName(u"ComposeSendButton"_s);
    setText(u"שליחה"_s);
    setAccessibleName(u"שליחה"_s);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(20, 20));
    m_ring = new ProgressRing(18, 2, this);
    m_ring->setColor(Qt::white);
    m_ring->hide();
    // The animation finds its target by the property name at run time, so renaming the property
    // means changing this string too; the compiler would not notice a mismatch. Each step of the
    // animation arrives in setScale().
    m_animation = new QPropertyAnimation(this, "scale", this);
    m_animation->setDuration(90);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The button stays enabled during a send and still emits clicked. This filter is what keeps
    // such clicks from becoming another send signal, so listeners should connect to send and not
    // to clicked.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_sending)
            Q_EMIT send();
    });
    restyle();
}

void ComposeSendButton::setSending(bool sending)
{
    // Has to be stored before restyle(), which picks the icon and the background from it. A button
    // that is still held down is let go here as well, so that it does not stay shrunk under the
    // spinner.
    m_sending = sending;
    if (sending)
        press(false);
    m_ring->setVisible(sending);
    restyle();
}

void ComposeSendButton::restyle()
{
    // The icon is dropped while sending because the spinner takes its place; see resizeEvent() for
    // the position.
    setIcon(m_sending ? QIcon() : appIcon(u"message_text"_s, Qt::white));
    AppTheme::setStyle(
        this,
        u"QPushButton { background: %1; color: white; border: none; border-radius: 26px;"
        u" font-weight: bold; font-size: @fs(16); padding: 0 24px; }"_s.arg(m_sending ? u"@muted"_s : u"@main"_s));
}

void ComposeSendButton::setScale(qreal scale)
{
    m_scale = scale;
    // Until placeSendButton() has supplied a base rectangle there is nothing to scale, and setting
    // a geometry from a null one would collapse the button.
    if (m_base.isNull())
        return;
    // The size is always worked out from the base rectangle and never from the current one, so
    // rounding errors do not add up over repeated presses. At a scale of 0.92 a base of 220 by 52
    // becomes 202 by 48, placed around the base's centre.
    const QSize size(qRound(m_base.width() * scale), qRound(m_base.height() * scale));
    setGeometry(QRect(QPoint(m_base.center().x() - size.width() / 2, m_base.center().y() - size.height() / 2), size));
}

void ComposeSendButton::setBaseGeometry(const QRect &rect)
{
    // Keeps the scale that is in force, so a window resize in the middle of a press moves the
    // button without making it jump back to full size.
    m_base = rect;
    setScale(m_scale);
}

void ComposeSendButton::press(bool down)
{
    // Release and leave events both call press(false), often when nothing is held. Returning early
    // keeps them from restarting the animation for no change.
    if (m_pressed == down)
        return;
    m_pressed = down;
    m_animation->stop();
    // Starts from the scale reached so far and not from a fixed end, so a quick release halfway
    // through the shrinking turns around smoothly.
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(down ? 0.92 : 1.0);
    m_animation->start();
}

void ComposeSendButton::mousePressEvent(QMouseEvent *event)
{
    // Only the left button shrinks the control, and not while a send is running. The base class
    // still gets the event in either case, since it does the real click handling.
    if (!m_sending && event->button() == Qt::LeftButton)
        press(true);
    QPushButton::mousePressEvent(event);
}

void ComposeSendButton::mouseReleaseEvent(QMouseEvent *event)
{
    press(false);
    QPushButton::mouseReleaseEvent(event);
}

void ComposeSendButton::leaveEvent(QEvent *event)
{
    press(false);
    QPushButton::leaveEvent(event);
}

void ComposeSendButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // The spinner stands where the icon would, at the start of the text.
    const int side = m_ring->sizeHint().width();
    const int inset = 24;
    // The text starts at the right in a right-to-left layout, so the ring is measured from that
    // edge: with a width of 220 and a side of 18 it lands at x = 220 - 24 - 18 = 178. The press
    // animation changes the button's size, so this runs again during it and keeps the ring in
    // place.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - inset - side : inset;
    m_ring->setGeometry(x, (height() - side) / 2, side, side);
}

// ---- the sheet ----

ComposeMessageSheet::ComposeMessageSheet(AuthProvider *auth, bool embedded, std::function<void()> onSent,
                                         const QString &initialSearch, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_embedded(embedded),
      m_onSent(std::move(onSent))
{
    // A caller may pass no provider; the one of the current application scope is then used. If
    // there is no scope either, m_auth stays null and load() ends on the error page with the text
    // that asks the user to sign in.
    if (!m_auth) {
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    }
    setObjectName(u"ComposeMessageSheet"_s);
    setDirection(this, Direction::rightToLeft);
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the page colour set below would not show.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#ComposeMessageSheet { background: @page; }"_s);
    // Has to happen before buildContent(), which copies m_searchText into the search field. A text
    // of spaces only counts as no search. A real one also opens the parents' section, so that its
    // matches are visible straight away.
    if (!initialSearch.trimmed().isEmpty()) {
        m_searchText = initialSearch;
        m_parentsOpen = true;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"הודעה חדשה"_s, this);
    // Inside another screen's tab the way back is that screen's own.
    if (m_embedded)
        m_bar->setAutomaticallyImplyLeading(false);
    column->addWidget(m_bar);

    // The pages are addressed by number elsewhere: 0 is the spinner, 1 the error and 2 the form.
    // Adding them in another order would make load() and showReady() show the wrong one.
    m_states = new QStackedWidget(this);
    auto *loading = new QWidget(m_states);
    auto *loadingBox = new QVBoxLayout(loading);
    auto *ring = new ProgressRing(36, 3, loading);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    loadingBox->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    m_states->addWidget(loading);

    auto *errorPage = new QWidget(m_states);
    auto *errorBox = new QVBoxLayout(errorPage);
    errorBox->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    m_errorText = wrappedLabel(QString(), u"color: @errorText; font-size: @fs(15);"_s, errorPage);
    m_errorText->setObjectName(u"ComposeError"_s);
    // Without this a QLabel guesses the format from its content, and an error message containing
    // tags would be rendered as markup.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorBox->addWidget(m_errorText, 0, Qt::AlignCenter);
    m_states->addWidget(errorPage);

    m_scroll = new QScrollArea(m_states);
    m_scroll->setObjectName(u"ComposeScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(buildContent());
    m_states->addWidget(m_scroll);
    column->addWidget(ScreenA11y::body(m_states, u"הודעה חדשה"_s), 1);

    // A child of the sheet and not part of its column, so it floats over the scrolling form and
    // has to be positioned by placeSendButton(). It must exist before the first resize event,
    // because that method uses it without a test.
    m_sendButton = new ComposeSendButton(this);
    m_sendButton->hide();
    connect(m_sendButton, &ComposeSendButton::send, this, [this] { send(); });
}

void ComposeMessageSheet::setTitle(const QString &title)
{
    m_bar->titleLabel()->setText(title);
}

int ComposeMessageSheet::recipientCount() const
{
    // Counted from the options and the selection on every call and not cached, so it cannot fall
    // out of step after a tap.
    return compose::recipientCount(m_options, m_selection);
}

QWidget *ComposeMessageSheet::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(u"ComposeContent"_s);
    content->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(content, u"#ComposeContent { background: @page; }"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    // An empty container at this point. The recipient, people and channel boxes are filled by the
    // render methods once load() has the options; creating them here fixes their order on the
    // page.
    m_groupsBox = new QWidget(content);
    auto *groups = new QVBoxLayout(m_groupsBox);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(AppTheme::Space::s);
    column->addWidget(m_groupsBox);

    m_search = new QLineEdit(content);
    m_search->setObjectName(u"ComposeSearch"_s);
    m_search->setPlaceholderText(u"חיפוש לפי שם (הורה, עובד, מנהל)…"_s);
    m_search->setAccessibleName(u"חיפוש לפי שם"_s);
    m_search->addAction(appIcon(u"search"_s, QColor(AppTheme::kSecondaryText)), QLineEdit::LeadingPosition);
    // The text is set before textChanged is connected, so an initial search does not run the
    // handler while the form is still being built.
    m_search->setText(m_searchText);
    m_search->setMinimumHeight(44);
    AppTheme::setStyle(m_search,
                       u"QLineEdit { background: @surface; border: 1px solid @border; border-radius: 12px;"
                       u" padding: 0 8px; font-size: @fs(14); }"_s);
    QAction *clear =
        m_search->addAction(appIcon(u"close"_s, QColor(AppTheme::kSecondaryText)), QLineEdit::TrailingPosition);
    // resetAfterSend() looks this action up by its name among the line edit's children, so the two
    // strings have to stay the same.
    clear->setObjectName(u"ComposeSearchClear"_s);
    clear->setToolTip(u"נקה חיפוש"_s);
    clear->setVisible(!m_searchText.trimmed().isEmpty());
    // Clearing the field emits textChanged, so the handler below does the rest: it empties
    // m_searchText, hides this action and draws the lists again.
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        // Read before m_searchText is overwritten. The parents' section is opened only when a
        // search begins: going from blank to "a" opens it, while going from "a" to "ab" leaves it
        // closed if the user has closed it in between.
        const bool wasBlank = m_searchText.trimmed().isEmpty();
        m_searchText = text;
        clear->setVisible(!text.trimmed().isEmpty());
        if (wasBlank && !text.trimmed().isEmpty())
            m_parentsOpen = true;
        renderRecipients();
    });
    column->addWidget(m_search);

    m_peopleBox = new QWidget(content);
    auto *people = new QVBoxLayout(m_peopleBox);
    people->setContentsMargins(0, 0, 0, 0);
    people->setSpacing(AppTheme::Space::s);
    column->addWidget(m_peopleBox);

    auto *divider = new QFrame(content);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @divider;"_s);
    column->addWidget(divider);

    m_channelsBox = new QWidget(content);
    auto *channels = new QVBoxLayout(m_channelsBox);
    channels->setContentsMargins(0, 0, 0, 0);
    channels->setSpacing(AppTheme::Space::s);
    column->addWidget(m_channelsBox);

    const QString fieldStyle = u"QLineEdit, QPlainTextEdit { background: @surface; border: 1px solid @border;"
                               u" border-radius: 12px; padding: 6px 8px; font-size: @fs(14); }"_s;
    m_subject = new QLineEdit(content);
    m_subject->setObjectName(u"ComposeSubject"_s);
    m_subject->setAccessibleName(u"נושא (לא חובה)"_s);
    m_subject->setMinimumHeight(44);
    AppTheme::setStyle(m_subject, fieldStyle);
    column->addWidget(labelledField(u"נושא (לא חובה)"_s, m_subject, content));

    m_templateRow = new QWidget(content);
    auto *templateRow = new QHBoxLayout(m_templateRow);
    templateRow->setContentsMargins(0, 0, 0, 0);
    m_templateButton = new QToolButton(m_templateRow);
    m_templateButton->setObjectName(u"ComposeTemplateButton"_s);
    m_templateButton->setText(u"תבנית מהירה"_s);
    m_templateButton->setToolTip(u"תבנית מהירה"_s);
    m_templateButton->setIcon(appIcon(u"document_text"_s, QColor::fromRgba(AppTheme::kMain)));
    m_templateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_templateButton->setPopupMode(QToolButton::InstantPopup);
    m_templateButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_templateButton,
                       u"QToolButton { color: @main; font-size: @fs(14); border: none;"
                       u" padding: 4px; } QToolButton::menu-indicator { image: none; }"_s);
    templateRow->addWidget(m_templateButton);
    templateRow->addStretch(1);
    // Hidden until showReady() knows whether there are templates to offer.
    m_templateRow->hide();
    column->addWidget(m_templateRow);

    m_message = new QPlainTextEdit(content);
    m_message->setObjectName(u"ComposeMessage"_s);
    m_message->setAccessibleName(u"תוכן ההודעה"_s);
    // Tab moves on to the next control instead of putting a tab character into the message, which
    // keeps the form usable from the keyboard.
    m_message->setTabChangesFocus(true);
    AppTheme::setStyle(m_message, fieldStyle);
    const int line = m_message->fontMetrics().lineSpacing();
    // The field grows between three and six lines of text; the 24 pixels cover padding and border.
    // A line spacing of 20 gives a range from 84 to 144 pixels.
    m_message->setMinimumHeight(line * 3 + 24);
    m_message->setMaximumHeight(line * 6 + 24);
    connect(m_message, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Setting or clearing the text from code also moves the cursor, so only a move while the
        // field has focus counts as the user having placed the caret. insertTemplate() depends on
        // this difference.
        if (m_message->hasFocus())
            m_messageTouched = true;
    });
    column->addWidget(labelledField(u"תוכן ההודעה"_s, m_message, content));

    m_imageBox = new QWidget(content);
    auto *image = new QVBoxLayout(m_imageBox);
    image->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_imageBox);

    auto *schedule = new QWidget(content);
    schedule->setObjectName(u"ComposeSchedule"_s);
    auto *scheduleColumn = new QVBoxLayout(schedule);
    scheduleColumn->setContentsMargins(0, 0, 0, 0);
    scheduleColumn->setSpacing(AppTheme::Space::s);
    auto *header = new QHBoxLayout;
    auto *clock = new QLabel(schedule);
    clock->setPixmap(appIcon(u"clock"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(18, 18));
    header->addWidget(clock);
    header->addWidget(composeSectionTitle(u"תזמון שליחה"_s, schedule));
    header->addStretch(1);
    auto *sendNow = new QToolButton(schedule);
    sendNow->setObjectName(u"ComposeSendNow"_s);
    sendNow->setText(u"שלח עכשיו"_s);
    sendNow->setIcon(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kMain)));
    sendNow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sendNow->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(sendNow, u"QToolButton { color: @main; border: none; font-size: @fs(13); }"_s);
    connect(sendNow, &QToolButton::clicked, this, &ComposeMessageSheet::clearSchedule);
    // Kept as a member because renderSchedule() shows this button only while a time is set.
    m_sendNow = sendNow;
    m_sendNow->hide();
    header->addWidget(sendNow);
    scheduleColumn->addLayout(header);
    m_scheduleButton = new QPushButton(schedule);
    m_scheduleButton->setObjectName(u"ComposeScheduleButton"_s);
    m_scheduleButton->setIcon(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)));
    m_scheduleButton->setMinimumHeight(44);
    m_scheduleButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_scheduleButton,
                       u"QPushButton { background: @surface; color: @text; border: 1px solid @main;"
                       u" border-radius: 12px; font-size: @fs(14); padding: 0 12px; }"_s);
    // The returned task is dropped on purpose: a QCoro task starts running when called and carries
    // on without its handle. The same holds for the other coroutines started from click handlers.
    connect(m_scheduleButton, &QPushButton::clicked, this, [this] { pickScheduledAt(); });
    scheduleColumn->addWidget(m_scheduleButton);
    column->addWidget(schedule);

    auto *summaryBox = new QFrame(content);
    summaryBox->setObjectName(u"ComposeSummaryBox"_s);
    AppTheme::setStyle(summaryBox,
                       u"#ComposeSummaryBox { background: %1; border-radius: 12px; }"_s.arg(
                           QColor::fromRgba(AppTheme::kMain).lighter(175).name()));
    auto *summaryRow = new QHBoxLayout(summaryBox);
    summaryRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *info = new QLabel(summaryBox);
    info->setPixmap(appIcon(u"info_circle"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(18, 18));
    summaryRow->addWidget(info, 0, Qt::AlignTop);
    m_summary = wrappedLabel(QString(), u"color: @text; font-size: @fs(13);"_s, summaryBox);
    m_summary->setObjectName(u"ComposeSummary"_s);
    m_summary->setTextFormat(Qt::PlainText);
    summaryRow->addWidget(m_summary, 1);
    column->addWidget(summaryBox);
    // Room under the last line for the floating send button and the
    // window's own floating buttons in the bottom corners, so that the
    // summary can be read above them.
    column->addSpacing(kSendButtonHeight + kCornerButtonsRoom);
    column->addStretch(1);

    // These two parts depend only on local state, so they can be drawn before anything is loaded.
    // They come last because they use the image box and the schedule buttons created above.
    renderImage();
    renderSchedule();
    return content;
}

void ComposeMessageSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the sheet reappears, for example after a tab change.
    // Exchanging the flag returns its old value, so only the first event goes on to load and a
    // half-written message is not disturbed later.
    if (std::exchange(m_started, true))
        return;
    // Postponed to the next turn of the event loop so the show event can finish first. With the
    // sheet as context object, the call is dropped if the sheet is destroyed before then.
    QTimer::singleShot(0, this, [this] { load(); });
}

void ComposeMessageSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSendButton();
}

void ComposeMessageSheet::placeSendButton()
{
    // The button is 220 pixels wide unless the sheet is too narrow for that plus a margin on both
    // sides; it then shrinks to what is left.
    const int width = std::min(kSendButtonWidth, this->width() - 2 * AppTheme::Space::l);
    m_sendButton->setBaseGeometry(QRect((this->width() - width) / 2, height() - kSendButtonHeight - AppTheme::Space::l,
                                        width, kSendButtonHeight));
    // The button overlaps the stack that holds the form, so it is put back on top each time it is
    // placed.
    m_sendButton->raise();
}

QCoro::Task<> ComposeMessageSheet::load()
{
    // Lives in the coroutine frame and turns null when the sheet is destroyed. After a suspension
    // it has to be tested before any member is used, in the error branch too.
    QPointer<ComposeMessageSheet> self(this);
    // The state is set back completely, error included, because renderRecipients() and send() both
    // refuse to work while a load is running or an error is present.
    m_loading = true;
    m_error.reset();
    m_states->setCurrentIndex(0);
    m_sendButton->hide();
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר/ת — נא להתחבר מחדש"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // Both start at once; a failed templates call only leaves the picker out.
        QCoro::Task<QJsonObject> options = api->getMessagingComposeOptions(*token);
        // The lambda captures nothing and gets the client and the token as parameters. A coroutine
        // copies its parameters into its frame, whereas captures would live in the temporary
        // closure, which is gone at the end of this statement while the request is still running.
        QCoro::Task<QJsonObject> templates = [](std::shared_ptr<ApiService> client,
                                                QString bearer) -> QCoro::Task<QJsonObject> {
            try {
                co_return co_await client->getMessagingTemplates(bearer);
            } catch (...) {
                // Failure is swallowed here and not by the outer handler, since that one would
                // replace the whole form with the error page.
                co_return QJsonObject();
            }
        }(api, *token);
        // The tasks already run by now; awaiting them one after the other only collects the
        // results. An error from the options call is thrown here and leads to the error page.
        const QJsonObject optionsReply = co_await std::move(options);
        const QJsonObject templatesReply = co_await std::move(templates);
        if (!self)
            co_return;
        m_options = compose::ComposeOptions::fromJson(optionsReply);
        // Every channel the user may use starts out chosen, so the chips drawn by renderChannels()
        // begin checked and the user removes what is not wanted.
        m_selection.channels = m_options.allowedChannels;
        m_templates = compose::usableTemplates(templatesReply);
        // Has to come before showReady(), because renderRecipients() returns without drawing
        // anything as long as m_loading is true.
        m_loading = false;
        showReady();
    } catch (...) {
        // Saved first so the message can be made from it below; when the sheet is already gone the
        // failure is dropped silently, as there is nowhere left to show it.
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_loading = false;
        m_error = friendlyErrorMessage(failure);
        m_errorText->setText(u"שגיאה: "_s + *m_error);
        m_states->setCurrentIndex(1);
    }
    Q_EMIT loadEnded();
}

void ComposeMessageSheet::showReady()
{
    // The menu is created once and only refilled after that. Clearing it deletes the actions it
    // owns, and with them their entry widgets, so a second load does not leave old templates
    // behind.
    QMenu *menu = m_templateButton->menu();
    if (!menu) {
        menu = new QMenu(m_templateButton);
        menu->setObjectName(u"ComposeTemplateMenu"_s);
        menu->setLayoutDirection(Qt::RightToLeft);
        m_templateButton->setMenu(menu);
    }
    menu->clear();
    for (const compose::MessageTemplate &item : std::as_const(m_templates)) {
        auto *action = new QWidgetAction(menu);
        action->setText(item.label);
        action->setDefaultWidget(templateEntry(item, menu, action));
        // Copied for the lambda, which outlives this loop and must not refer to an element of
        // m_templates, a list that a later load replaces.
        const QString body = item.body;
        connect(action, &QAction::triggered, this, [this, body] { insertTemplate(body); });
        menu->addAction(action);
    }
    m_templateRow->setVisible(!m_templates.isEmpty());
    renderRecipients();
    renderChannels();
    updateSummary();
    m_states->setCurrentIndex(2);
    m_sendButton->show();
    placeSendButton();
}

void ComposeMessageSheet::renderRecipients()
{
    // The search field calls this on each keystroke, so it has to cope with a time when there are
    // no usable options to draw.
    if (m_loading || m_error)
        return;
    // Safe as a static cast because buildContent() gives this box a QVBoxLayout; the other boxes
    // are handled the same way. Changing the layout type there means changing the casts too.
    auto *groups = static_cast<QVBoxLayout *>(m_groupsBox->layout());
    clearBox(groups);
    if (m_options.quickGroups && !m_options.groups.isEmpty()) {
        groups->addWidget(composeSectionTitle(u"שליחה מהירה"_s, m_groupsBox));
        auto *chips = new QWidget(m_groupsBox);
        auto *flow = new FlowLayout(chips, AppTheme::Space::s);
        for (const compose::QuickGroup &group : std::as_const(m_options.groups)) {
            // Nothing chosen is compared as a null string, so the optional need not be tested
            // separately. A second tap on the chosen chip withdraws the group, as the handler
            // below shows.
            const bool chosen = m_selection.group.value_or(QString()) == group.key;
            QPushButton *button = chip(group.chipText(), chosen, u"ComposeQuickGroup"_s, chips);
            // toggleRecipient() uses these properties to recognise the chips later: groupKey marks
            // a quick group, classId a class.
            button->setProperty("groupKey", group.key);
            const QString key = group.key;
            connect(button, &QPushButton::clicked, this, [this, key] {
                if (m_selection.group.value_or(QString()) == key)
                    selectGroup(std::nullopt);
                else
                    selectGroup(key);
            });
            flow->addWidget(button);
        }
        groups->addWidget(chips);
    }
    if (m_options.classParentGroups && !m_options.classParents.isEmpty()) {
        groups->addWidget(composeSectionTitle(u"הורי כיתה"_s, m_groupsBox));
        auto *chips = new QWidget(m_groupsBox);
        auto *flow = new FlowLayout(chips, AppTheme::Space::s);
        for (const compose::ClassGroup &cls : std::as_const(m_options.classParents)) {
            // All classes share one group key, so the key alone would mark every class chip at
            // once; the class id singles out the right one.
            const bool chosen =
                m_selection.group.value_or(QString()) == compose::kClassParents && m_selection.classId == cls.classId;
            QPushButton *button = chip(cls.chipText(), chosen, u"ComposeClassGroup"_s, chips);
            button->setProperty("classId", cls.classId);
            const qint64 id = cls.classId;
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (m_selection.group.value_or(QString()) == compose::kClassParents && m_selection.classId == id)
                    selectGroup(std::nullopt);
                else
                    selectGroup(compose::kClassParents.toString(), id);
            });
            flow->addWidget(button);
        }
        groups->addWidget(chips);
    }
    // A box with nothing in it is hidden, so it does not leave a double gap in the column.
    m_groupsBox->setVisible(groups->count() > 0);

    auto *people = static_cast<QVBoxLayout *>(m_peopleBox->layout());
    clearBox(people);
    // The old section has just been scheduled for deletion, so the pointer is dropped at once; it
    // stays null if no new section is made below.
    m_parentsSection = nullptr;
    if (m_options.individualManagers)
        addIndividualSection(people, u"מנהלים/ות"_s, compose::kManager.toString(),
                             compose::applySearch(m_options.managers, m_searchText));
    if (m_options.individualEmployees)
        addIndividualSection(people, u"עובדי/ות צוות"_s, compose::kEmployee.toString(),
                             compose::applySearch(m_options.employees, m_searchText));
    // The test looks at the full list and not at the search result. A search without matches
    // therefore keeps the section and says that nobody was found, while the sections for managers
    // and staff disappear when their filtered list is empty.
    if (m_options.individualParents && !m_options.allParents.isEmpty()) {
        const QList<compose::Person> found = compose::applySearch(m_options.allParents, m_searchText);
        QString title = u"הורים בודדים"_s;
        // The number of matches goes into the title so it can be read while the section is closed:
        // three hits add " (3)".
        if (!m_searchText.trimmed().isEmpty())
            title += u" ("_s + QString::number(found.size()) + u')';
        auto *section = new ExpandableSection(title, u"family"_s, m_peopleBox);
        section->setObjectName(u"ComposeParentsSection"_s);
        if (found.isEmpty()) {
            auto *none = new QLabel(u"לא נמצאו הורים תואמים"_s, section);
            none->setObjectName(u"ComposeNoParents"_s);
            AppTheme::setStyle(none, u"color: @muted; font-size: @fs(13); padding: 8px;"_s);
            section->body()->addWidget(none);
        }
        for (const compose::Person &person : found)
            section->body()->addWidget(personRow(compose::kParent.toString(), person, section));
        // The section is made anew on each render, so its open state has to be kept in
        // m_parentsOpen. It is applied before the signal is connected, which means that restoring
        // it does not count as a change by the user.
        section->setExpanded(m_parentsOpen);
        connect(section, &ExpandableSection::expandedChanged, this, [this](bool open) { m_parentsOpen = open; });
        people->addWidget(section);
        m_parentsSection = section;
    }
    m_peopleBox->setVisible(people->count() > 0);
}

void ComposeMessageSheet::addIndividualSection(QVBoxLayout *into, const QString &title, const QString &type,
                                               const QList<compose::Person> &people)
{
    // No title without people below it; this also covers a search that filters out the whole list.
    if (people.isEmpty())
        return;
    auto *section = new QWidget(m_peopleBox);
    section->setObjectName(type == compose::kManager ? u"ComposeManagersSection"_s : u"ComposeEmployeesSection"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    column->addWidget(composeSectionTitle(title, section));
    for (const compose::Person &person : people)
        column->addWidget(personRow(type, person, section));
    into->addWidget(section);
}

QWidget *ComposeMessageSheet::personRow(const QString &type, const compose::Person &person, QWidget *parent)
{
    // The id is copied out because the person belongs to a filtered list that is gone after
    // rendering, while the tap handlers live as long as the row.
    const qint64 id = person.id;
    auto *row = new TapFrame([this, type, id] { toggleRecipient(type, id); }, parent);
    row->setObjectName(u"ComposePersonRow"_s);
    // Both the row's name and this key are read by toggleRecipient(), which finds the rows by name
    // and compares the key with the selected recipients.
    row->setProperty("recipientKey", compose::recipientKey(type, id));
    row->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(row, u"#ComposePersonRow { background: @surface; border-radius: 12px; }"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    line->setSpacing(AppTheme::Space::s);
    auto *box = new QCheckBox(row);
    box->setObjectName(u"ComposePersonCheck"_s);
    box->setChecked(m_selection.isSelected(type, id));
    box->setAccessibleName(person.name);
    // A tap on the box and a tap elsewhere on the row lead to the same call. The box has already
    // flipped itself by then, and toggleRecipient() sets it to the real state afterwards.
    connect(box, &QCheckBox::clicked, this, [this, type, id] { toggleRecipient(type, id); });
    line->addWidget(box);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(person.name, row);
    name->setTextFormat(Qt::PlainText);
    // A name in Latin letters keeps to the right edge like the Hebrew ones.
    name->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(name, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    texts->addWidget(name);
    const QString subtitle = compose::personSubtitle(type, person);
    if (!subtitle.isEmpty()) {
        auto *second = new QLabel(subtitle, row);
        second->setObjectName(u"ComposePersonSubtitle"_s);
        second->setTextFormat(Qt::PlainText);
        AppTheme::setStyle(second, u"color: @secondaryText; font-size: @fs(12);"_s);
        texts->addWidget(second);
    }
    line->addLayout(texts, 1);
    line->addWidget(new PersonAvatar(person.name, person.photoUrl, 18, row));
    return row;
}

void ComposeMessageSheet::renderChannels()
{
    auto *column = static_cast<QVBoxLayout *>(m_channelsBox->layout());
    clearBox(column);
    // Built again together with the chips, since clearBox() removes the nested title row as well.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(composeSectionTitle(u"ערוצי שליחה"_s, m_channelsBox));
    titleRow->addStretch(1);
    if (!m_options.isManager) {
        auto *note = new QLabel(u"פוש בלבד"_s, m_channelsBox);
        note->setObjectName(u"ComposePushOnly"_s);
        AppTheme::setStyle(note, u"color: @muted; font-size: @fs(12);"_s);
        titleRow->addWidget(note);
    }
    column->addLayout(titleRow);
    auto *chips = new QWidget(m_channelsBox);
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    // Chips exist only for the permitted channels, so a channel that the user may not use cannot
    // be switched on here.
    for (const QString &channel : std::as_const(m_options.allowedChannels)) {
        QPushButton *button =
            chip(compose::channelLabel(channel), m_selection.channels.contains(channel), u"ComposeChannel"_s, chips);
        button->setProperty("channel", channel);
        connect(button, &QPushButton::clicked, this, [this, channel] { toggleChannel(channel); });
        flow->addWidget(button);
    }
    column->addWidget(chips);
}

void ComposeMessageSheet::renderImage()
{
    auto *box = static_cast<QVBoxLayout *>(m_imageBox->layout());
    clearBox(box);
    // Dropped because clearBox() has scheduled the old button for deletion. It stays null while a
    // picture is shown, since there is then no button to attach one.
    m_imageButton = nullptr;
    if (!m_image) {
        // Straight into the shown box (a widget of a new inner row would stay hidden).
        m_imageButton = new QPushButton(u"צרף תמונה"_s, m_imageBox);
        m_imageButton->setObjectName(u"ComposeImageButton"_s);
        m_imageButton->setIcon(appIcon(u"image"_s, QColor::fromRgba(AppTheme::kMain)));
        m_imageButton->setCursor(Qt::PointingHandCursor);
        m_imageButton->setMinimumHeight(40);
        AppTheme::setStyle(m_imageButton,
                           u"QPushButton { background: @surface; color: @main; border: 1px solid @main;"
                           u" border-radius: 12px; font-size: @fs(14); padding: 0 14px; }"_s);
        connect(m_imageButton, &QPushButton::clicked, this, [this] { pickImage(); });
        // The alignment keeps the button at its natural width on the leading side; without it the
        // column would stretch it over the full width.
        box->addWidget(m_imageButton, 0, Qt::AlignLeading);
        return;
    }
    auto *preview = new ImagePreview(*m_image, m_imageBox);
    // A child of the preview, placed by hand over its corner and not through a layout. It is
    // destroyed together with the preview, and since its own click leads to that, the delayed
    // deletion in clearBox() is needed here too.
    auto *remove = new QToolButton(preview);
    remove->setObjectName(u"ComposeImageRemove"_s);
    remove->setAccessibleName(u"הסרת התמונה"_s);
    remove->setToolTip(u"הסרת התמונה"_s);
    remove->setIcon(appIcon(u"close"_s, Qt::white));
    remove->setIconSize(QSize(16, 16));
    remove->setFixedSize(28, 28);
    remove->setCursor(Qt::PointingHandCursor);
    remove->move(AppTheme::Space::s, AppTheme::Space::s);
    AppTheme::setStyle(remove, u"QToolButton { background: rgba(0, 0, 0, 150); border: none; border-radius: 14px; }"_s);
    connect(remove, &QToolButton::clicked, this, &ComposeMessageSheet::clearImage);
    box->addWidget(preview);
}

void ComposeMessageSheet::renderSchedule()
{
    // Whether a time is set decides both widgets: the button that returns to immediate sending
    // appears only with a time, and the text names either that time or the immediate send.
    m_sendNow->setVisible(m_scheduledAt.has_value());
    m_scheduleButton->setText(m_scheduledAt ? u"מתוזמן ל: "_s + compose::formatScheduledAt(*m_scheduledAt)
                                            : u"שליחה מיידית — לחץ לתזמון לעתיד"_s);
}

void ComposeMessageSheet::updateSummary()
{
    // The line depends on recipients, channels and time, so every method that changes one of these
    // calls this afterwards. The picture has no part in it, which is why clearImage() does not.
    m_summary->setText(compose::summaryLine(recipientCount(), m_selection.channels, m_scheduledAt));
}

void ComposeMessageSheet::selectGroup(const std::optional<QString> &key, std::optional<qint64> classId)
{
    m_selection.selectGroup(key, classId);
    // Draws all recipient chips and rows again, including the chip whose click led here. That
    // works only because clearBox() hides old widgets and deletes them later.
    renderRecipients();
    updateSummary();
}

void ComposeMessageSheet::toggleRecipient(const QString &type, qint64 id)
{
    m_selection.toggleRecipient(type, id);
    // Only the marks change: the rows stay where the user is looking.
    for (QPushButton *button : m_groupsBox->findChildren<QPushButton *>()) {
        // A property that was never set comes back as an invalid QVariant, so each chip falls into
        // exactly one of the two cases. The group marks are refreshed along with the people
        // because the selection holds both.
        const QVariant key = button->property("groupKey");
        const QVariant cls = button->property("classId");
        const QString chosen = m_selection.group.value_or(QString());
        if (key.isValid())
            button->setChecked(chosen == key.toString());
        else if (cls.isValid())
            button->setChecked(chosen == compose::kClassParents && m_selection.classId == cls.toLongLong());
    }
    for (QWidget *row : m_peopleBox->findChildren<QWidget *>(u"ComposePersonRow"_s)) {
        // Read back from the selection and not simply flipped. setChecked() does not emit clicked,
        // the signal the handlers use, so these updates do not call this method again.
        if (auto *box = row->findChild<QCheckBox *>(u"ComposePersonCheck"_s))
            box->setChecked(m_selection.recipients.contains(row->property("recipientKey").toString()));
    }
    updateSummary();
}

void ComposeMessageSheet::toggleChannel(const QString &channel)
{
    m_selection.toggleChannel(channel);
    // The clicked chip has already changed its own mark, so it is set again from the selection. If
    // the toggle leaves the selection as it was, the chip goes back to showing that.
    for (QPushButton *button : m_channelsBox->findChildren<QPushButton *>(u"ComposeChannel"_s))
        button->setChecked(m_selection.channels.contains(button->property("channel").toString()));
    updateSummary();
}

void ComposeMessageSheet::insertTemplate(const QString &body)
{
    if (body.isEmpty())
        return;
    QTextCursor cursor = m_message->textCursor();
    // A field the user never entered has no caret of its own.
    const int start = m_messageTouched ? cursor.selectionStart() : -1;
    const int end = m_messageTouched ? cursor.selectionEnd() : -1;
    const compose::TemplateInsertion inserted = compose::insertTemplate(m_message->toPlainText(), start, end, body);
    m_message->setPlainText(inserted.text);
    // Replacing the whole text moves the cursor to the start, so it is fetched again and put where
    // the insertion ended. The position is limited to the text length: a caret of 12 in a text of
    // 10 characters becomes 10, as Qt rejects positions beyond the end.
    cursor = m_message->textCursor();
    cursor.setPosition(std::min<int>(inserted.caret, int(inserted.text.size())));
    m_message->setTextCursor(cursor);
    // From now on the caret has a meaningful place, so a second template goes there even if the
    // user has not clicked into the field.
    m_messageTouched = true;
}

void ComposeMessageSheet::clearSchedule()
{
    m_scheduledAt.reset();
    renderSchedule();
    updateSummary();
}

void ComposeMessageSheet::clearImage()
{
    // Only the path is forgotten; the picked file itself is not touched here.
    m_image.reset();
    renderImage();
}

QCoro::Task<> ComposeMessageSheet::pickImage()
{
    QPointer<ComposeMessageSheet> self(this);
    ImagePickLimits limits;
    limits.maxWidth = kImageSide;
    limits.maxHeight = kImageSide;
    limits.quality = kImageQuality;
    std::optional<PickedImage> picked;
    try {
        picked = co_await ImagePicker::instance().pick(this, ImageSource::gallery, limits);
    } catch (...) {
        // The notice is shown only while the sheet still exists; someone who has already left it
        // is not told about a failed pick.
        if (self)
            UiBridge::snack(u"בחירת התמונה נכשלה"_s);
        co_return;
    }
    // An empty result without an exception means that no picture was chosen, so the form stays as
    // it was and no message appears.
    if (!self || !picked)
        co_return;
    m_image = picked->path;
    renderImage();
}

QCoro::Task<> ComposeMessageSheet::pickScheduledAt()
{
    QPointer<ComposeMessageSheet> self(this);
    // One reading of the clock serves both the limits of the date dialog and the judgement of the
    // final choice, so the two are measured against the same moment.
    const QDateTime now = Clock::instance().now();
    const compose::ScheduleWindow window = compose::scheduleWindow(now, m_scheduledAt);
    const std::optional<QDate> day = co_await pickDate(this, window.initialDay, window.first, window.last);
    // Leaving either dialog without a choice ends the whole step and keeps the earlier schedule.
    // Nothing is stored until day and time are both known and accepted.
    if (!day || !self)
        co_return;
    const std::optional<QTime> time = co_await TimePickerDialog::pick(this, window.initialTime);
    if (!time || !self)
        co_return;
    const compose::ScheduleChoice choice = compose::scheduleChoice(now, *day, *time);
    // A combination that is not accepted carries its own explanation instead of a time;
    // m_scheduledAt then keeps its former value.
    if (!choice.at) {
        UiBridge::snack(choice.refusal);
        co_return;
    }
    m_scheduledAt = choice.at;
    renderSchedule();
    updateSummary();
}

QCoro::Task<> ComposeMessageSheet::send()
{
    // The only return that does not emit sendEnded while the sheet is alive: there is no finished
    // form to send from, or a send is already under way.
    if (m_sending || m_loading || m_error)
        co_return;
    QPointer<ComposeMessageSheet> self(this);
    const int count = recipientCount();
    // Checked before the confirmation, so the user is not asked to authenticate for a message that
    // would be refused anyway. The picture and the schedule take part in the check along with the
    // text and the count.
    if (const std::optional<QString> refusal =
            compose::sendRefusal(m_message->toPlainText(), count, m_image.has_value(), m_scheduledAt.has_value())) {
        UiBridge::snack(*refusal);
        Q_EMIT sendEnded();
        co_return;
    }
    const bool allowed = co_await requireSensitiveAuth(this, compose::sendReason(count));
    // Refused confirmation and a destroyed sheet both end here, but the signal can only be emitted
    // while the object exists, hence the second test.
    if (!allowed || !self) {
        if (self)
            Q_EMIT sendEnded();
        co_return;
    }
    m_sending = true;
    m_sendButton->setSending(true);
    // Declared outside the try block so that it covers just the request. A problem while handling
    // the reply would otherwise be reported as a failed send, although the message had gone out.
    QJsonObject reply;
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר/ת — נא להתחבר מחדש"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        reply = co_await api->messagingBroadcast(*token,
                                                 compose::broadcastRequest(m_message->toPlainText(), m_subject->text(),
                                                                           m_selection, m_scheduledAt, m_image));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // The form keeps its content after a failure, so the user can try again with the same
        // text, recipients and picture.
        m_sending = false;
        m_sendButton->setSending(false);
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failure));
        Q_EMIT sendEnded();
        co_return;
    }
    if (!self)
        co_return;
    const compose::SendOutcome outcome = compose::sendOutcome(reply, count);
    // The desktop has no haptic impulse; the alert sound stands for both.
    if (!outcome.scheduled)
        QApplication::beep();
    UiBridge::snack(outcome.text, SnackKind::paleSuccess, 3s);
    // Inside another screen there is no page of its own to close, so the form is emptied for the
    // next message. This happens before m_onSent runs, so the callback finds a sheet that is ready
    // again.
    if (m_embedded) {
        resetAfterSend();
        Q_EMIT sendEnded();
        if (m_onSent)
            m_onSent();
        co_return;
    }
    Q_EMIT sendEnded();
    if (Navigator *navigator = Navigator::of(this)) {
        // The sheet may sit several levels deep inside the page the navigator knows. Walking up
        // the parents finds the first widget that is a route, and only that one is popped, with
        // true as its result.
        for (QWidget *page = this; page; page = page->parentWidget()) {
            if (navigator->routeOf(page)) {
                navigator->popPage(page, true);
                break;
            }
        }
    }
}

void ComposeMessageSheet::resetAfterSend()
{
    m_sending = false;
    m_sendButton->setSending(false);
    m_subject->clear();
    m_message->clear();
    // Has to follow the clearing of the message: that moves the cursor, and with focus in the
    // field the cursor handler would set the flag to true again.
    m_messageTouched = false;
    // Recipients, group and class are emptied, while the chosen channels stay as they were for the
    // next message.
    m_selection.recipients.clear();
    m_selection.group.reset();
    m_selection.classId.reset();
    m_scheduledAt.reset();
    m_image.reset();
    {
        // Keeps the textChanged handler from drawing the recipients in the middle of the reset.
        // What the handler would have done is therefore repeated by hand below: emptying
        // m_searchText and hiding the clear action.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_searchText.clear();
    if (QAction *clear = m_search->findChild<QAction *>(u"ComposeSearchClear"_s))
        clear->setVisible(false);
    // Drawn once at the end, when all fields have their new values, so that none of the parts
    // shows a mixture of old and new state.
    renderRecipients();
    renderImage();
    renderSchedule();
    updateSummary();
}

} // namespace nuvela
