/*
 * Builds a right-to-left page that explains where files are kept, lists the storage providers as
 * cards and offers two ways onward. The constructor lays out the whole page once; after that
 * refresh() alone decides what is shown, reading the cloud provider, the acknowledgement box and
 * the link attempt in progress. A card's button starts connectProvider(), a coroutine that fetches
 * an address, opens it in the browser, waits for a popup and has the connections read again. The
 * provider's changed signal then leads back into refresh(). Leaving the page is left to the two
 * callbacks handed to the constructor.
 */
#include "screens/common/cloud_connect_screen.h"

#include "providers/app_scope.h"
#include "providers/cloud_provider.h"
#include "screens/common/cloud/cloud_parts.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A line of the right-to-left page; one that opens with a Latin word
// ("Nuvela …") still reads from the right.
QLabel *line(const QString &text, const char *style, QWidget *parent, bool bold = false)
{
    // U+200F is the invisible right-to-left mark. Put in front, it becomes the first character
    // with a direction, so a text such as "Nuvela ..." is laid out from the right although its
    // first word is Latin.
    auto *label = new QLabel(text.isRightToLeft() ? text : QString(QChar(0x200F) + text), parent);
    label->setWordWrap(true);
    // AlignLeading follows the layout direction, so in this mirrored page the text sits at the
    // right edge without naming a side.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setProperty("textStyle", QLatin1String(style));
    if (bold)
        AppTheme::setStyle(label, u"font-weight: 600;"_s);
    return label;
}

// A fixed-size label holding one icon. QColor::fromRgb() ignores the alpha part of the value, so
// the icon is tinted with an opaque colour.
QLabel *iconLabel(const QString &name, int size, QRgb colour, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(appIcon(name, QColor::fromRgb(colour)).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

// A tap anywhere on the acknowledgement box flips its check box.
class AcknowledgeTap : public QObject {
public:
    AcknowledgeTap(QCheckBox *box, QObject *parent) : QObject(parent), m_box(box) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a left-button release counts. The filter is not installed on the check box itself,
        // which handles its own clicks; watching it too would flip it twice.
        if (event->type() == QEvent::MouseButtonRelease && m_box
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_box->toggle();
            // Consuming the release matters for the text label: passed on, it would climb from the
            // label to the frame, where the same filter would flip the box back.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QCheckBox> m_box;
};

// "אישור חיבור ענן": both buttons, and a tap outside, only close it.
QCoro::Task<> confirmLinked(QWidget *context)
{
    auto *card = new DismissibleModalCard(u"אישור חיבור ענן"_s, u"cloud"_s);
    card->setObjectName(u"CloudConnectConfirm"_s);
    setDirection(card, Direction::rightToLeft);
    auto *text = new QLabel(u"לאחר שאישרתם את החיבור בדפדפן, לחצו \"סיימתי\" כדי להמשיך."_s, card->box());
    text->setWordWrap(true);
    card->body()->addWidget(text);
    auto *cancel = new QPushButton(u"ביטול"_s, card->box());
    cancel->setObjectName(u"CloudConnectConfirmCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *done = new QPushButton(u"סיימתי"_s, card->box());
    done->setObjectName(u"CloudConnectConfirmDone"_s);
    done->setProperty("buttonStyle", u"text"_s);
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(done);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { card->finish(false); });
    QObject::connect(done, &QPushButton::clicked, card, [card] { card->finish(true); });
    // The popup's answer is dropped, so a caller continues in the same way after "ביטול", "סיימתי"
    // or a tap outside.
    co_await openPopup(context, card, u"/cloud-connect/confirm"_s);
}

} // namespace

// Both callbacks may be empty. Without a provider, neither passed in nor found in the current
// scope, the page is still built in full, but the continue button stays disabled and a card's
// button does nothing.
CloudConnectScreen::CloudConnectScreen(std::function<void()> onContinue, std::function<void()> onSkip,
                                       CloudProvider *cloud, QWidget *parent)
    : QWidget(parent),
      m_onContinue(std::move(onContinue)),
      m_onSkip(std::move(onSkip)),
      m_cloud(cloud)
{
    setObjectName(u"CloudConnectScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"חיבור אחסון ענן"_s);
    if (!m_cloud) {
        if (AppScope *scope = AppScope::current())
            m_cloud = scope->cloud();
    }

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page->addWidget(scroll);
    auto *holder = new QWidget;
    scroll->setWidget(holder);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // On a wide window the prompt keeps a readable width in the middle.
    auto *content = new QWidget(holder);
    // With 1000 pixels to fill, the content takes 640 and about 180 stay free on each side; below
    // 640 it simply takes the whole width.
    content->setMaximumWidth(640);
    centre->addWidget(content);
    auto *column = new QVBoxLayout(content);
    // The cards keep their height; the page scrolls instead.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(16);

    column->addWidget(iconLabel(u"cloud"_s, 64, AppTheme::kMain, content), 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"חברו את האחסון שלכם"_s, content);
    title->setObjectName(u"CloudConnectTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("textStyle", u"headlineSmall"_s);
    column->addWidget(title);

    auto *info = new QFrame(content);
    info->setObjectName(u"CloudInfoBox"_s);
    info->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name so that the background and the rounded corners stay on
    // this frame and do not spread to the labels inside it.
    AppTheme::setStyle(info, u"#CloudInfoBox { background: @mainTint; border-radius: 12px; }"_s);
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(16, 14, 16, 14);
    infoColumn->setSpacing(6);
    infoColumn->addWidget(line(u"Nuvela לא שומרת את הקבצים שלכם בשרתים שלנו."_s, "bodyMedium", info, true));
    infoColumn->addWidget(
        line(u"כל תמונה, מסמך, חשבונית או קובץ שתעלו — יישמר בענן האישי שלכם בלבד."_s, "bodyMedium", info));
    infoColumn->addWidget(line(u"אנחנו רק מנהלים ומארגנים את המידע עבורכם."_s, "bodyMedium", info));
    auto *warningRow = new QHBoxLayout;
    warningRow->setSpacing(8);
    warningRow->addWidget(iconLabel(u"warning_2"_s, 20, AppTheme::kWarningIcon, info), 0, Qt::AlignTop);
    auto *warningColumn = new QVBoxLayout;
    warningColumn->setSpacing(2);
    warningColumn->addWidget(line(u"שימו לב: אם תמחקו קובץ מהענן שלכם — הוא ייעלם גם מ-Nuvela."_s, "bodySmall", info));
    warningColumn->addWidget(line(u"המידע הוא שלכם, האחריות היא שלכם."_s, "bodySmall", info));
    warningRow->addLayout(warningColumn, 1);
    infoColumn->addLayout(warningRow);
    column->addWidget(info);

    // The table's order is the order on the page. It has to be fixed here, since m_cards is a hash
    // and keeps none.
    for (const CloudProviderInfo &provider : cloud_providers::table())
        column->addWidget(buildProviderCard(provider.key, content));

    m_moreNote = new QLabel(u"ניתן לחבר ענן נוסף מההגדרות"_s, content);
    m_moreNote->setObjectName(u"CloudMoreNote"_s);
    m_moreNote->setAlignment(Qt::AlignCenter);
    m_moreNote->setProperty("textStyle", u"bodySmall"_s);
    column->addWidget(m_moreNote);

    auto *ackBox = new QFrame(content);
    ackBox->setObjectName(u"CloudAcknowledgeBox"_s);
    ackBox->setAttribute(Qt::WA_StyledBackground);
    ackBox->setCursor(Qt::PointingHandCursor);
    m_acknowledge = new QCheckBox(ackBox);
    m_acknowledge->setObjectName(u"CloudAcknowledge"_s);
    m_acknowledge->setAccessibleName(u"אישור שהמידע נשמר בענן שלי"_s);
    auto *ackRow = new QHBoxLayout(ackBox);
    ackRow->setContentsMargins(12, 10, 12, 10);
    ackRow->setSpacing(8);
    ackRow->addWidget(m_acknowledge, 0, Qt::AlignTop);
    QLabel *ackText = line(u"אני מבין/ה שהמידע נשמר בענן שלי בלבד, ושמחיקת קבצים מהענן תגרום להיעלמותם גם "
                           u"מ-Nuvela. Nuvela מנהלת את המידע עבורי ואינה אחראית לגיבוי או שחזור."_s,
                           "bodySmall", ackBox);
    ackRow->addWidget(ackText, 1);
    // One filter serves both the frame and the text on it. It belongs to the frame, so it goes
    // away together with what it watches.
    auto *tap = new AcknowledgeTap(m_acknowledge, ackBox);
    ackBox->installEventFilter(tap);
    ackText->installEventFilter(tap);
    column->addWidget(ackBox);
    const auto highlight = [ackBox](bool on) {
        AppTheme::setStyle(ackBox,
                           on ? u"#CloudAcknowledgeBox { background: @mainTint; border: 1px solid @main;"
                                u" border-radius: 12px; }"_s
                              : u"#CloudAcknowledgeBox { background: @surface; border: 1px solid @border;"
                                u" border-radius: 12px; }"_s);
    };
    // toggled is emitted on a change only, so the unticked look has to be applied once by hand.
    highlight(false);
    connect(m_acknowledge, &QCheckBox::toggled, this, [this, highlight](bool on) {
        highlight(on);
        refresh();
    });

    m_continue = new CustomButton(u"המשך"_s, content);
    m_continue->setObjectName(u"CloudContinue"_s);
    m_continue->setIcon(appIcon(u"arrow_back"_s, Qt::white));
    column->addWidget(m_continue);
    // Calling an empty std::function throws, hence the test here and in the skip button's handler.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_onContinue)
            m_onContinue();
    });

    m_skip = new QPushButton(u"דלג בינתיים"_s, content);
    m_skip->setObjectName(u"CloudSkip"_s);
    m_skip->setProperty("buttonStyle", u"text"_s);
    m_skip->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_skip, 0, Qt::AlignHCenter);
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_onSkip)
            m_onSkip();
    });
    column->addStretch();

    if (m_cloud) {
        connect(m_cloud, &CloudProvider::changed, this, &CloudConnectScreen::refresh);
        // After the first frame: the list may have changed since the router's check.
        QTimer::singleShot(0, this, [this] {
            // Tested again because the provider can be destroyed between queuing this call and
            // running it. The timer is bound to this screen, so the call is dropped if the screen
            // goes first.
            if (m_cloud)
                m_cloud->loadConnections();
        });
    }
    // Has to come last: refresh() uses the note, the check box, the continue button and the cards
    // without testing them for null.
    refresh();
}

// Builds a card with the parts of both states, the "מחובר" line with its chip and the connect
// button. refresh() then shows one set and hides the other, so a card is never rebuilt when its
// link changes.
QFrame *CloudConnectScreen::buildProviderCard(const QString &key, QWidget *parent)
{
    const CloudProviderInfo provider = cloud_providers::displayOf(key);
    Card parts;
    parts.card = new QFrame(parent);
    parts.card->setObjectName(u"CloudProviderCard"_s);
    parts.card->setProperty("providerKey", key);
    parts.card->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(parts.card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(cloud_parts::providerBadge(provider.icon, provider.accent, 40, parts.card), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The right-to-left mark keeps a provider name in Latin letters reading from the right, as in
    // line().
    auto *name = new QLabel(QChar(0x200F) + provider.name, parts.card);
    name->setObjectName(u"CloudProviderName"_s);
    AppTheme::setStyle(name, u"font-weight: 600; font-size: @fs(15); background: transparent;"_s);
    texts->addWidget(name);
    parts.status = new QLabel(u"מחובר"_s, parts.card);
    parts.status->setObjectName(u"CloudProviderStatus"_s);
    AppTheme::setStyle(parts.status, u"color: @successDark; font-size: @fs(13); background: transparent;"_s);
    texts->addWidget(parts.status);
    row->addLayout(texts, 1);
    parts.chip = cloud_parts::connectedChip(parts.card);
    row->addWidget(parts.chip, 0, Qt::AlignVCenter);
    parts.button = new CloudConnectButton(provider.accent, parts.card);
    parts.button->setAccessibleName(u"חבר "_s + provider.name);
    row->addWidget(parts.button, 0, Qt::AlignVCenter);
    connect(parts.button, &QPushButton::clicked, this, [this, key] { connectProvider(key); });
    // The pointers are kept under the key for refresh() and the accessors. Keys must be unique: a
    // second insert would replace the entry, and the earlier card would no longer be updated.
    m_cards.insert(key, parts);
    return parts.card;
}

// Runs one link attempt from the address request to the reload. The key is taken by value because
// the coroutine outlives the click that started it; a reference could dangle after the first wait.
QCoro::Task<> CloudConnectScreen::connectProvider(QString key)
{
    // The screen can be destroyed during any wait below, so self is tested before members are used
    // again.
    const QPointer<CloudConnectScreen> self(this);
    if (!m_cloud)
        co_return;
    const QPointer<CloudProvider> cloud(m_cloud);
    // Both fields are set before the refresh, which turns this one card's button busy while the
    // request runs.
    m_connecting = true;
    m_connectingKey = key;
    refresh();
    try {
        const std::optional<QString> address = co_await cloud->initiateConnect(key);
        if (!self)
            co_return;
        // No address and an empty one are treated alike. The provider's own error text is
        // preferred, with a general message when it has none.
        if (!address || address->isEmpty()) {
            UiBridge::snack(cloud && cloud->error() ? *cloud->error() : u"שגיאה בהתחלת חיבור ענן"_s,
                            SnackKind::failure);
        } else if (!UrlLauncher::instance().open(QUrl(*address))) {
            UiBridge::snack(u"לא ניתן לפתוח דפדפן: "_s + friendlyErrorMessage(u"הדפדפן לא נפתח"_s), SnackKind::failure);
        } else {
            co_await confirmLinked(this);
            // Screen and provider have separate lifetimes, so both are tested after the popup. The
            // cards are not touched here: they follow when the provider reports a change.
            if (self && cloud)
                co_await cloud->loadConnections();
        }
    } catch (const std::exception &error) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(error), SnackKind::failure);
    }
    if (!self)
        co_return;
    // Success, failure and a dismissed popup all meet here. The state is cleared before the
    // signal, so a listener that asks isConnecting() already gets false.
    m_connecting = false;
    m_connectingKey.reset();
    refresh();
    Q_EMIT connectFinished(key);
}

// Derives the whole visible state from its sources and keeps nothing of its own, so it may be
// called at any time after construction and any number of times.
void CloudConnectScreen::refresh()
{
    const bool connected = m_cloud && m_cloud->hasCloud();
    m_moreNote->setVisible(connected);
    // Both conditions are needed: a linked storage with the box unticked leaves the button
    // disabled, and so does a ticked box without a storage.
    m_continue->setDisabledFlag(!(connected && m_acknowledge->isChecked()));
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const bool linked = m_cloud && m_cloud->isProviderConnected(it.key());
        const Card &parts = it.value();
        parts.status->setVisible(linked);
        parts.chip->setVisible(linked);
        parts.button->setVisible(!linked);
        // An empty optional equals no key, so no button is busy between attempts. During an
        // attempt only the card with the matching key is.
        parts.button->setBusy(m_connecting && m_connectingKey == it.key());
        AppTheme::setStyle(parts.card,
                           linked ? u"#CloudProviderCard { background: @successTint;"
                                    u" border: 1px solid @successDeep; border-radius: 12px; }"_s
                                  : u"#CloudProviderCard { background: @surface;"
                                    u" border: 1px solid @border; border-radius: 12px; }"_s);
    }
}

} // namespace nuvela

#include "moc_cloud_connect_screen.cpp"
