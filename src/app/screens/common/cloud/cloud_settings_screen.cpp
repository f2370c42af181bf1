/*
 * Lists the linked cloud accounts and lets the owner link another, choose the primary one or
 * unlink one. The provider object holds the data: its changed signal leads to a rebuild, which
 * replaces the cards with new ones from the current list. Linking runs as a chain of coroutines,
 * from the sheet that picks a provider, through the request for an address opened in the browser,
 * to the dialog where the code is pasted. The screen can be closed during any of these waits, so
 * each coroutine holds a guarded pointer to it and checks that pointer before touching a member
 * again.
 */
#include "screens/common/cloud/cloud_settings_screen.h"

#include "models/cloud_connection.h"
#include "providers/app_scope.h"
#include "providers/cloud_provider.h"
#include "screens/common/cloud/cloud_parts.h"
#include "services/integrations/cloud_providers.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// An empty `colour` adds no style of its own, so the button keeps the look that its `buttonStyle`
// property selects.
QPushButton *textButton(const QString &text, const QString &name, const QString &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("buttonStyle", u"text"_s);
    if (!colour.isEmpty())
        AppTheme::setStyle(button, u"QPushButton { color: %1; font-weight: 600; }"_s.arg(colour));
    return button;
}

QPushButton *dialogButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("buttonStyle", u"text"_s);
    return button;
}

// Appends the caption and then the field to `column`, so the order of the calls is the order on
// screen. The caption is a separate label, which is why the field gets the same text as its
// accessible name.
QLineEdit *codeField(const QString &label, const QString &hint, const QString &name, QVBoxLayout *column,
                     QWidget *parent)
{
    auto *caption = new QLabel(label, parent);
    caption->setProperty("textStyle", u"labelMedium"_s);
    column->addWidget(caption);
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setAccessibleName(label);
    // The dialog reads right to left, but a code is typed and read from the left, so the field
    // sets its own direction.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(field);
    return field;
}

} // namespace

// Builds the fixed parts once: the bar, the loading page and the scrolling list. What changes
// later is left to rebuild, which is why the members it uses must be in place before the first
// call to it below.
CloudSettingsScreen::CloudSettingsScreen(CloudProvider *cloud, QWidget *parent) : QWidget(parent), m_cloud(cloud)
{
    setObjectName(u"CloudSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"אחסון ענן"_s);
    // A provider passed in wins over the one of the current scope. Both can be missing, so the
    // code below tests m_cloud before using it.
    if (!m_cloud) {
        if (AppScope *scope = AppScope::current())
            m_cloud = scope->cloud();
    }
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(u"אחסון ענן"_s, this);
    m_bar->addRefreshAction(u"CloudSettingsRefresh"_s, u"רענון"_s, [this] {
        if (m_cloud)
            m_cloud->loadConnections();
    });
    page->addWidget(m_bar);

    auto *ring = new ProgressRing(32, 3, this);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    // The loading page and the list share one column with equal stretch; rebuild shows one and
    // hides the other.
    m_loading = new QWidget(this);
    m_loading->setObjectName(u"CloudSettingsLoading"_s);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(ScreenA11y::loading(ring, u"טוען חיבורי ענן"_s), 0, Qt::AlignCenter);
    page->addWidget(m_loading, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"CloudSettingsList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = scroll;
    // Made without a parent because the scroll area takes ownership in setWidget below.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(holder);
    // The holder follows the width of the window while the content stops at 720 pixels, so cards
    // do not stretch across a wide screen.
    content->setMaximumWidth(720);
    centre->addWidget(content);
    auto *column = new QVBoxLayout(content);
    // The cards keep their height; the list scrolls instead.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    // The cards have a column of their own, so rebuild can append them at its end and they still
    // come before the empty state, the add button and the note.
    m_cardsColumn = new QVBoxLayout;
    m_cardsColumn->setSpacing(12);
    column->addLayout(m_cardsColumn);
    m_empty = buildEmptyState(content);
    column->addWidget(m_empty);
    m_add = new QPushButton(u"חבר ענן נוסף"_s, content);
    m_add->setObjectName(u"CloudSettingsAdd"_s);
    m_add->setIcon(appIcon(u"add_circle"_s, QColor::fromRgb(AppTheme::kMainDeep)));
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add,
                       u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                       u" border-radius: 12px; padding: 12px; font-weight: 600; font-size: @fs(15); }"
                       u" QPushButton:disabled { color: @muted; border-color: @border; }"_s);
    column->addWidget(m_add);
    // The returned task is dropped here. A QCoro task starts at once and runs on without its
    // handle, so nothing stops it when the screen closes; the coroutine has to check for that
    // itself.
    connect(m_add, &QPushButton::clicked, this, [this] { addCloudProvider(); });
    column->addWidget(cloud_parts::infoBox(u"הקבצים שלכם נשמרים בענן שבחרתם. Nuvela מנהלת ומארגנת את המידע, אך אינה "
                                           u"מאחסנת אותו בשרתים שלנו."_s,
                                           content));
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    scroll->setWidget(holder);
    page->addWidget(scroll, 1);

    // Connected before the first load is requested, so that no change it reports is missed.
    if (m_cloud)
        connect(m_cloud, &CloudProvider::changed, this, &CloudSettingsScreen::rebuild);
    // Shows what the provider already holds, without waiting for the load.
    rebuild();
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        // The screen is the timer's context, so this call is dropped if the screen is deleted
        // before the event loop gets to it.
        if (m_cloud)
            m_cloud->loadConnections();
    });
}

// Built once by the constructor; rebuild then shows it when there are no connections and hides it
// otherwise.
QWidget *CloudSettingsScreen::buildEmptyState(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"CloudSettingsEmpty"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 32, 0, 16);
    column->setSpacing(8);
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(u"cloud_off"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(64, 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"אין ענן מחובר"_s, box);
    title->setObjectName(u"CloudSettingsEmptyTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("textStyle", u"titleMedium"_s);
    column->addWidget(title);
    auto *line = new QLabel(u"חברו ענן כדי לאחסן קבצים בצורה מאובטחת"_s, box);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setProperty("textStyle", u"bodySmall"_s);
    column->addWidget(line);
    return box;
}

// Makes a card from one connection as it is now. A card is not updated later: rebuild throws it
// away and calls this again, so anything shown here must come from `connection`.
QFrame *CloudSettingsScreen::buildConnectionCard(const CloudConnection &connection, QWidget *parent)
{
    const CloudProviderInfo display = cloud_providers::displayOf(connection.provider);
    auto *card = new QFrame(parent);
    card->setObjectName(u"CloudConnectionCard"_s);
    card->setProperty("connectionId", connection.id);
    card->setProperty("providerKey", connection.provider);
    card->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(card,
                       connection.isPrimary
                           ? u"#CloudConnectionCard { background: @surface; border: 2px solid @successGreen;"
                             u" border-radius: 14px; }"_s
                           : u"#CloudConnectionCard { background: @surface; border: 1px solid @border;"
                             u" border-radius: 14px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(cloud_parts::providerBadge(display.icon, display.accent, 40, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = new QLabel(display.name, card);
    name->setObjectName(u"CloudConnectionName"_s);
    AppTheme::setStyle(name, u"font-weight: bold; font-size: @fs(16); background: transparent;"_s);
    nameRow->addWidget(name);
    if (connection.isPrimary) {
        auto *badge = new QLabel(u"ראשי"_s, card);
        badge->setObjectName(u"CloudPrimaryBadge"_s);
        AppTheme::setStyle(badge,
                           u"background: @successGreen; color: white; border-radius: 8px; padding: 1px 8px;"
                           u" font-size: @fs(12); font-weight: 600;"_s);
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    // The address is optional, and an empty one is treated like a missing one: the card then has
    // no such line.
    if (connection.accountEmail && !connection.accountEmail->isEmpty()) {
        // An address is Latin text, so the leading edge would be its left. The right-to-left mark
        // in front turns the line around and puts it under the name.
        auto *email = new QLabel(QChar(0x200F) + *connection.accountEmail, card);
        email->setObjectName(u"CloudConnectionEmail"_s);
        email->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        AppTheme::setStyle(email, u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s);
        texts->addWidget(email);
    }
    head->addLayout(texts, 1);
    column->addLayout(head);

    // Both figures are needed for a ratio; with either one missing the card has no usage row at
    // all.
    if (connection.storageUsed && connection.storageLimit) {
        const double ratio = cloud_providers::usageRatio(*connection.storageUsed, *connection.storageLimit);
        auto *usage = new QHBoxLayout;
        usage->setSpacing(10);
        auto *bar = new QProgressBar(card);
        bar->setObjectName(u"CloudUsageBar"_s);
        // A thousand steps let the bar move in tenths of a percent. A ratio of 0.4567 becomes 456,
        // as the conversion to int cuts off the rest.
        bar->setRange(0, 1000);
        bar->setValue(int(ratio * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        // A nearly full account trades the provider's accent for the error colour. The same colour
        // goes into the `barColor` property and the style below.
        const bool full = cloud_providers::usageNearlyFull(ratio);
        const QColor fill = full ? QColor::fromRgb(AppTheme::kErrorStrong) : QColor::fromRgba(display.accent);
        bar->setProperty("barColor", fill.name());
        bar->setProperty("nearlyFull", full);
        AppTheme::setStyle(bar,
                           u"QProgressBar { background: @divider; border: none; border-radius: 3px; }"
                           u" QProgressBar::chunk { background: %1; border-radius: 3px; }"_s.arg(fill.name()));
        usage->addWidget(bar, 1, Qt::AlignVCenter);
        auto *figures = new QLabel(cloud_providers::formatBytes(connection.storageUsed) + u" / "_s
                                       + cloud_providers::formatBytes(connection.storageLimit),
                                   card);
        figures->setObjectName(u"CloudUsageText"_s);
        AppTheme::setStyle(figures, u"color: @secondaryText; font-size: @fs(12); background: transparent;"_s);
        usage->addWidget(figures);
        column->addLayout(usage);
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    // The click handlers outlive this call and the list that `connection` refers to, so they
    // capture a copy of the id and not the reference.
    const qint64 id = connection.id;
    // The primary connection has no button to make it primary, but it can still be unlinked. The
    // stretch after this block keeps the unlink button at the far end in both cases.
    if (!connection.isPrimary) {
        QPushButton *primary = textButton(u"הגדר כראשי"_s, u"CloudSetPrimary"_s, QString(), card);
        connect(primary, &QPushButton::clicked, this, [this, id] { setPrimary(id); });
        actions->addWidget(primary);
    }
    actions->addStretch(1);
    QPushButton *remove =
        textButton(u"נתק"_s, u"CloudDisconnect"_s, QColor::fromRgb(AppTheme::kErrorStrong).name(), card);
    connect(remove, &QPushButton::clicked, this, [this, id] { confirmDisconnect(id); });
    actions->addWidget(remove);
    column->addLayout(actions);
    return card;
}

// Brings the whole screen in line with the provider and m_busy. It runs once from the constructor,
// on each changed signal and from setBusy, so it must give the same result however often it is
// called.
void CloudSettingsScreen::rebuild()
{
    // The loading page is for a first load with nothing to show. During a refresh with cards
    // already present, the list stays in view.
    const bool loading = m_cloud && m_cloud->isLoading() && m_cloud->connections().isEmpty();
    m_loading->setVisible(loading);
    m_list->setVisible(!loading);
    // A rebuild may be reached from a click on one of these cards, so they are deleted later, from
    // the event loop, and not while their button is still handling the click.
    for (QFrame *card : std::as_const(m_cards))
        card->deleteLater();
    m_cards.clear();
    // Without a provider the list is empty, which leads to the empty state below.
    const QList<CloudConnection> connections = m_cloud ? m_cloud->connections() : QList<CloudConnection>{};
    for (const CloudConnection &connection : connections) {
        // The cards column is nested in the content's layout, so its parentWidget is the content
        // widget, which becomes the owner of the card.
        QFrame *card = buildConnectionCard(connection, m_cardsColumn->parentWidget());
        m_cardsColumn->addWidget(card);
        m_cards.append(card);
    }
    m_empty->setVisible(connections.isEmpty());
    // Linking is off while an action of this screen runs or the provider is loading. With no
    // provider the button stays on, and connectProvider returns before doing anything.
    m_add->setEnabled(!m_busy && !(m_cloud && m_cloud->isLoading()));
}

// Goes through rebuild because the add button's state depends on both m_busy and the provider's
// loading state. The cards are made anew as well, so a pointer to a card must not be kept across
// this call.
void CloudSettingsScreen::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

// Asks which provider to link. Each row closes the sheet with its provider key, and that key is
// what connectProvider receives.
QCoro::Task<> CloudSettingsScreen::addCloudProvider()
{
    const QPointer<CloudSettingsScreen> self(this);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"CloudAddSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    auto *title = new QLabel(u"חבר ענן נוסף"_s, sheet->panel());
    title->setObjectName(u"CloudAddSheetTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("textStyle", u"titleMedium"_s);
    sheet->content()->addWidget(title);
    for (const CloudProviderInfo &provider : cloud_providers::table()) {
        // A provider that is already linked stays in the list, but its row is disabled and ends in
        // a check mark in place of the arrow.
        const bool linked = m_cloud && m_cloud->isProviderConnected(provider.key);
        auto *row = new QPushButton(sheet->panel());
        row->setObjectName(u"CloudAddRow"_s);
        row->setProperty("providerKey", provider.key);
        // The button has no text of its own, as the name is a label inside it, so a screen reader
        // gets the name from here.
        row->setAccessibleName(provider.name);
        row->setEnabled(!linked);
        row->setCursor(linked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        AppTheme::setStyle(row,
                           u"QPushButton { background: transparent; border: none; border-radius: 10px;"
                           u" padding: 6px; text-align: @leading; }"
                           u" QPushButton:hover { background: @divider; }"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(12);
        line->addWidget(cloud_parts::providerBadge(provider.icon, provider.accent, 32, row));
        auto *name = new QLabel(provider.name, row);
        AppTheme::setStyle(name, u"font-size: @fs(15); background: transparent;"_s);
        line->addWidget(name, 1);
        auto *end = new QLabel(row);
        end->setObjectName(linked ? u"CloudAddRowLinked"_s : u"CloudAddRowArrow"_s);
        // A label does not mirror its pixmap, so the arrow is flipped by hand to suit the
        // right-to-left row.
        end->setPixmap(linked ? appIcon(u"check"_s, QColor::fromRgb(AppTheme::kSuccessGreen)).pixmap(20, 20)
                              : appIcon(u"chevron"_s, QColor::fromRgb(AppTheme::kMuted))
                                    .pixmap(18, 18)
                                    .transformed(QTransform().scale(-1, 1)));
        line->addWidget(end);
        // The labels cover much of the row. Letting the mouse through them makes the press, the
        // hover and the cursor belong to the button.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button measures itself by its own text and icon, both empty here, and not by the
        // layout inside. The badge of 32 with margins of 6 above and below needs 44, so 52 leaves
        // some air.
        row->setMinimumHeight(52);
        const QString key = provider.key;
        connect(row, &QPushButton::clicked, sheet, [sheet, key] { sheet->finish(key); });
        sheet->content()->addWidget(row);
    }
    // An answer that gives an empty string, such as an invalid one, means that no provider was
    // picked.
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/cloud-settings/add"_s);
    if (!self || answer.toString().isEmpty())
        co_return;
    co_await connectProvider(answer.toString());
}

// Stays busy from the request for the address until the code dialog has ended, so the add button
// cannot start a second link in between. A failure in any step, the dialog included, ends in the
// catch below.
QCoro::Task<> CloudSettingsScreen::connectProvider(QString key)
{
    const QPointer<CloudSettingsScreen> self(this);
    // The provider gets a guard of its own, because it and the screen can go away separately
    // during a wait.
    const QPointer<CloudProvider> cloud(m_cloud);
    if (!cloud)
        co_return;
    setBusy(true);
    try {
        const std::optional<QString> address = co_await cloud->initiateConnect(key);
        if (!self)
            co_return;
        // No address means that the link could not be started. The provider's own error text is
        // preferred, with a general line when it has none or is gone.
        if (!address || address->isEmpty()) {
            UiBridge::snack(cloud && cloud->error() ? *cloud->error() : u"שגיאה בהתחלת חיבור ענן"_s,
                            SnackKind::failure);
        } else {
            const QUrl url(*address);
            UrlLauncher &launcher = UrlLauncher::instance();
            // The code dialog follows whether or not an address could be opened, since this flow
            // goes on with a pasted code and not with a result from the browser.
            if (launcher.canOpen(url))
                launcher.open(url);
            co_await showCodeInputDialog(key);
        }
    } catch (const std::exception &error) {
        // The exception may arrive after the screen has closed; then no message is shown.
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(error), SnackKind::failure);
    }
    // Success, failure and cancelling all meet here. Busy is cleared before the signal, so whoever
    // listens to it finds the screen ready again.
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT actionFinished();
}

// The second half of connectProvider, which awaits it. The dialog closes with a map of code and
// state, or with false from the cancel button; false turns into an empty map and so into an empty
// code, which ends the link quietly.
QCoro::Task<> CloudSettingsScreen::showCodeInputDialog(QString key)
{
    const QPointer<CloudSettingsScreen> self(this);
    auto *card = new DismissibleModalCard(u"הזינו את קוד האישור"_s, QString());
    card->setObjectName(u"CloudCodeDialog"_s);
    setDirection(card, Direction::rightToLeft);
    auto *hint = new QLabel(u"לאחר שאישרתם את הגישה בדפדפן, הדביקו כאן את הקוד שקיבלתם."_s, card->box());
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(hint, u"color: @secondaryText;"_s);
    card->body()->addWidget(hint);
    QLineEdit *code =
        codeField(u"Authorization Code"_s, u"Paste code here"_s, u"CloudCodeField"_s, card->body(), card->box());
    QLineEdit *state =
        codeField(u"State (if provided)"_s, u"Optional"_s, u"CloudStateField"_s, card->body(), card->box());
    QPushButton *cancel = dialogButton(u"ביטול"_s, u"CloudCodeCancel"_s, card->box());
    QPushButton *ok = dialogButton(u"אישור"_s, u"CloudCodeOk"_s, card->box());
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(ok);
    connect(cancel, &QPushButton::clicked, card, [card] { card->finish(false); });
    connect(ok, &QPushButton::clicked, card, [card, code, state] {
        // A blank code leaves the dialog open, so the owner can still paste one. The state is
        // optional and is passed on even when empty.
        if (code->text().trimmed().isEmpty())
            return;
        // Spaces and line ends picked up while copying are trimmed from both values before they
        // leave the dialog.
        card->finish(QVariantMap{{u"code"_s, code->text().trimmed()}, {u"state"_s, state->text().trimmed()}});
    });
    const QVariant answer = co_await openPopup(this, card, u"/cloud-settings/code"_s);
    const QVariantMap entered = answer.toMap();
    const QString typed = entered.value(u"code"_s).toString();
    // The dialog may have been open for a long time, so the screen and the provider are both
    // checked again.
    if (!self || typed.isEmpty() || !m_cloud)
        co_return;
    const QPointer<CloudProvider> cloud(m_cloud);
    // connectProvider has already set this. Setting it again does no harm, and neither does its
    // own clearing after this method has cleared it.
    setBusy(true);
    const bool linked = co_await cloud->completeCallback(key, typed, entered.value(u"state"_s).toString());
    if (!self)
        co_return;
    setBusy(false);
    // The result is told here, so connectProvider adds no message after the dialog unless an
    // exception reaches it.
    if (linked)
        UiBridge::snack(u"הענן חובר בהצלחה!"_s, SnackKind::success);
    else
        UiBridge::snack(cloud && cloud->error() ? *cloud->error() : u"שגיאה בחיבור"_s, SnackKind::failure);
}

// Asks first and unlinks after a clear yes. The id comes from the card's button, and the
// connection is looked up again in the current list to find the name for the question.
QCoro::Task<> CloudSettingsScreen::confirmDisconnect(qint64 connectionId)
{
    const QPointer<CloudSettingsScreen> self(this);
    if (!m_cloud)
        co_return;
    QString provider;
    // If the id is no longer in the list, the key stays empty and displayOf decides what name to
    // show.
    for (const CloudConnection &connection : m_cloud->connections())
        if (connection.id == connectionId)
            provider = connection.provider;
    const QString name = cloud_providers::displayOf(provider).name;
    auto *card = new DismissibleModalCard(u"ניתוק ענן"_s, QString());
    card->setObjectName(u"CloudDisconnectDialog"_s);
    setDirection(card, Direction::rightToLeft);
    auto *text = new QLabel(u"האם לנתק את "_s + name
                                + u"?\n\nהקבצים שנשמרו בענן לא יימחקו, אך Nuvela לא תוכל לגשת "
                                  u"אליהם."_s,
                            card->box());
    text->setObjectName(u"CloudDisconnectText"_s);
    text->setWordWrap(true);
    card->body()->addWidget(text);
    QPushButton *cancel = dialogButton(u"ביטול"_s, u"CloudDisconnectCancel"_s, card->box());
    auto *confirm = new QPushButton(u"נתק"_s, card->box());
    confirm->setObjectName(u"CloudDisconnectConfirm"_s);
    AppTheme::setStyle(confirm,
                       u"QPushButton { background: @errorStrong; color: white; border: none;"
                       u" border-radius: 16px; padding: 8px 20px; font-weight: bold; }"_s);
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(confirm);
    connect(cancel, &QPushButton::clicked, card, [card] { card->finish(false); });
    connect(confirm, &QPushButton::clicked, card, [card] { card->finish(true); });
    // The confirm button alone answers true; false from the cancel button or an invalid answer
    // leaves the connection as it is.
    const QVariant answer = co_await openPopup(this, card, u"/cloud-settings/disconnect"_s);
    if (!self || !answer.toBool() || !m_cloud)
        co_return;
    const QPointer<CloudProvider> cloud(m_cloud);
    // This is the provider's own coroutine, which takes a connection id, and not the signal and
    // slot disconnect of QObject. The cards are not touched here; they follow from the changed
    // signal.
    const bool removed = co_await cloud->disconnect(connectionId);
    if (!self)
        co_return;
    if (removed)
        UiBridge::snack(u"הענן נותק"_s, SnackKind::success);
    else
        UiBridge::snack(cloud && cloud->error() ? *cloud->error() : u"שגיאה בניתוק"_s, SnackKind::failure);
    // Sent after success and after failure, but not when the question was declined or the screen
    // has gone.
    Q_EMIT actionFinished();
}

// Runs without a question, unlike unlinking. It changes no card itself: the border, the badge and
// the buttons follow when the provider reports a change and rebuild runs.
QCoro::Task<> CloudSettingsScreen::setPrimary(qint64 connectionId)
{
    const QPointer<CloudSettingsScreen> self(this);
    if (!m_cloud)
        co_return;
    // Keeps the error text below readable only while the provider still exists; otherwise the
    // general line is used.
    const QPointer<CloudProvider> cloud(m_cloud);
    const bool done = co_await cloud->setPrimary(connectionId);
    if (!self)
        co_return;
    if (done)
        UiBridge::snack(u"ענן ראשי עודכן"_s, SnackKind::success);
    else
        UiBridge::snack(cloud && cloud->error() ? *cloud->error() : u"שגיאה"_s, SnackKind::failure);
    // Marks the end of the attempt, whatever its outcome, for a listener that waits for it.
    Q_EMIT actionFinished();
}

} // namespace nuvela

#include "moc_cloud_settings_screen.cpp"
