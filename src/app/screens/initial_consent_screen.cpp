/*
 * Shows the consent cards, gathers the choices and stores them once both required consents are
 * given. Three member flags hold the truth; the boxes, card frames and continue button are a view
 * that refresh() redraws from them. A tap on a card's box writes its flag and calls refresh(), and
 * the accept-all row does the same through setAcceptAllBox() or toggleAll(). Continuing writes the
 * preferences and then calls the accepted callback, while declining opens an exit question whose
 * answer a coroutine awaits. The texts are read once, when the screen is built.
 */
#include "screens/initial_consent_screen.h"

#include "l10n/app_localizations.h"
#include "navigator_keys.h"
#include "screens/accessibility_settings_screen.h"
#include "services/platform/preferences.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The label has no parent yet: the caller must put it in a layout or set a parent, as
// declineAndExit() does.
QLabel *wrapped(const QString &text, const char *style)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setProperty("textStyle", QLatin1String(style));
    return label;
}

// A label that reports taps (the accept-all row's text).
class ConsentTapLabel : public QLabel {
public:
    ConsentTapLabel(const QString &text, std::function<void()> onTap) : QLabel(text), m_onTap(std::move(onTap))
    {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Every trailing slash of the base is cut, so `path` must begin with one: a base ending in "//"
// plus "/privacy-policy/" leaves a single slash between them.
QString siteAddress(const QString &path)
{
    QString base = QString::fromUtf8(NUVELA_SITE_URL);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + path;
}

} // namespace

InitialConsentScreen::InitialConsentScreen(std::function<void()> onAccepted, std::function<void()> onBack,
                                           QWidget *parent)
    : QWidget(parent),
      m_onAccepted(std::move(onAccepted)),
      m_onBack(std::move(onBack))
{
    setObjectName(u"InitialConsentScreen"_s);
    const AppLocalizations t = AppLocalizations::current();
    ScreenA11y::body(this, t.welcomeToApp());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 16);
    outer->setSpacing(10);

    // Top row: accessibility at the start, back to the language at the end.
    auto *top = new QHBoxLayout;
    auto *a11y = new QPushButton(appIcon(u"accessibility"_s, QColor(AppTheme::kMain)), u"נגישות"_s);
    a11y->setProperty("buttonStyle", u"text"_s);
    a11y->setAccessibleName(u"הגדרות נגישות: הגדלת טקסט והגדרות מערכת"_s);
    connect(a11y, &QPushButton::clicked, this, [this] { pushAccessibilitySettingsFirstRun(this); });
    // Read once, for the arrow icons: under RTL back takes arrow_forward, and the continue button
    // below takes arrow_back.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto *back =
        new QPushButton(appIcon(rtl ? u"arrow_forward"_s : u"arrow_back"_s, QColor(AppTheme::kMain)), t.language());
    back->setProperty("buttonStyle", u"text"_s);
    back->setToolTip(u"חזרה לבחירת שפה"_s);
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    top->addWidget(back);
    top->addStretch();
    top->addWidget(a11y);
    outer->addLayout(top);

    // Header.
    auto *tile = new QLabel;
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(appIcon(u"shield_tick"_s, Qt::white).pixmap(34, 34));
    AppTheme::setStyle(tile, u"background: %1; border-radius: 18px;"_s.arg(QColor(AppTheme::kMain).name()));
    outer->addWidget(tile, 0, Qt::AlignHCenter);
    auto *title = wrapped(t.welcomeToApp(), "displaySmall");
    title->setAlignment(Qt::AlignCenter);
    title->setAccessibleDescription(u"כותרת"_s);
    outer->addWidget(title);
    auto *subtitle = wrapped(t.consentsSubtitle(), "bodyMedium");
    subtitle->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(subtitle, u"color: @secondaryText;"_s);
    outer->addWidget(subtitle);

    // The three consent cards.
    struct Card {
        QString icon;
        QString title;
        QString description;
        QString badge;
        bool required;
        QString path;
        QColor tint;
        // The member that this card's box drives, which lets one loop wire up the cards without a
        // branch per consent.
        bool InitialConsentScreen::*flag;
    };
    const QList<Card> cards{
        {u"shield_tick"_s, t.privacyPolicy(), t.privacyPolicyDesc(), t.required(), true, u"/privacy-policy/"_s,
         QColor(AppTheme::kAccentBlue), &InitialConsentScreen::m_privacy},
        {u"document_text"_s, t.termsOfService(), t.termsOfServiceDesc(), t.required(), true,
         u"/site-policies-and-terms-of-use/"_s, QColor(AppTheme::kAccentGreen), &InitialConsentScreen::m_terms},
        {u"sms"_s, u"דיוור מהQuorvel"_s,
         u"אני מאשר/ת קבלת מידע, עדכונים ודיוור מQuorvel במייל ובהתראות. ניתן לבטל בכל עת."_s, u"אופציונלי"_s, false,
         u"/privacy-policy/"_s, QColor(AppTheme::kSupportAccent), &InitialConsentScreen::m_broadcast},
    };
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget;
    auto *list = new QVBoxLayout(listHost);
    list->setContentsMargins(2, 2, 2, 2);
    list->setSpacing(10);
    for (const Card &c : cards) {
        auto *card = new QFrame;
        // refresh() selects this name in its style sheet. QLabel is a QFrame too, so a rule on
        // QFrame alone would also put the border around the labels in the card.
        card->setObjectName(u"ConsentCard"_s);
        card->setProperty("tint", c.tint);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 12, 14, 10);
        cardLayout->setSpacing(6);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(appIcon(c.icon, c.tint).pixmap(26, 26));
        auto *cardTitle = wrapped(c.title, "titleLarge");
        auto *badge = new QLabel(c.badge);
        AppTheme::setStyle(
            badge,
            c.required ? u"background: @errorBoxTint; color: @errorText; border-radius: 8px; padding: 2px 8px;"_s
                       : u"background: @successChip; color: @successText; border-radius: 8px; padding: 2px 8px;"_s);
        auto *box = new QCheckBox;
        box->setAccessibleName(c.title);
        AppTheme::setStyle(box, u"QCheckBox::indicator { width: 26px; height: 26px; }"_s);
        head->addWidget(icon);
        head->addWidget(cardTitle, 1);
        head->addWidget(badge);
        head->addWidget(box);
        cardLayout->addLayout(head);
        cardLayout->addWidget(wrapped(c.description, "bodyMedium"));
        auto *link = new QPushButton(appIcon(u"open_in_new"_s, QColor(AppTheme::kMain)), t.readFullDocument());
        link->setProperty("buttonStyle", u"text"_s);
        link->setAccessibleName(t.readFullDocument() + u", "_s + c.title + u", נפתח בדפדפן"_s);
        // Path and title are copied into the lambda: `c` refers to a local list that is gone when
        // the link is pressed.
        connect(link, &QPushButton::clicked, this, [this, path = c.path, title = c.title] { openUrl(path, title); });
        cardLayout->addWidget(link, 0, Qt::AlignLeading);
        connect(box, &QCheckBox::toggled, this, [this, flag = c.flag](bool on) {
            this->*flag = on;
            refresh();
        });
        // m_boxes and m_cards must grow together, one entry each per card, because refresh() pairs
        // them by index.
        m_boxes.append({box, c.flag});
        m_cards << card;
        list->addWidget(card);
    }

    // Accept-all row.
    auto *allRow = new QHBoxLayout;
    m_acceptAll = new QCheckBox;
    m_acceptAll->setAccessibleName(t.iAgreeToAllTerms());
    // clicked comes from a press and not from setChecked(), so refresh() setting this box does not
    // lead back here.
    connect(m_acceptAll, &QCheckBox::clicked, this, [this](bool on) { setAcceptAllBox(on); });
    auto *allText = new ConsentTapLabel(t.iAgreeToAllTerms(), [this] { toggleAll(); });
    allText->setProperty("textStyle", u"titleMedium"_s);
    allRow->addWidget(m_acceptAll);
    allRow->addWidget(allText, 1);
    list->addLayout(allRow);
    list->addStretch();
    scroll->setWidget(listHost);
    outer->addWidget(scroll, 1);

    // Decline and accept.
    auto *buttons = new QHBoxLayout;
    auto *decline = new CustomButton(t.doNotAgree());
    decline->setOutlined(true);
    decline->setColor(QColor(AppTheme::kDanger));
    connect(decline, &QPushButton::clicked, this, &InitialConsentScreen::declineAndExit);
    m_continue = new CustomButton(t.agreeAndContinue());
    m_continue->setIcon(appIcon(rtl ? u"arrow_back"_s : u"arrow_forward"_s, Qt::white));
    connect(m_continue, &QPushButton::clicked, this, &InitialConsentScreen::acceptAndContinue);
    buttons->addWidget(decline, 1);
    buttons->addWidget(m_continue, 2);
    outer->addLayout(buttons);
    // Must come after the widgets are made: refresh() uses m_acceptAll and m_continue, which are
    // null until then.
    refresh();
}

void InitialConsentScreen::setPrivacyAccepted(bool on)
{
    m_privacy = on;
    refresh();
}

void InitialConsentScreen::setTermsAccepted(bool on)
{
    m_terms = on;
    refresh();
}

void InitialConsentScreen::setBroadcastAccepted(bool on)
{
    m_broadcast = on;
    refresh();
}

// Mailings keep their value here, as they are not a required consent; toggleAll() moves them too.
void InitialConsentScreen::setAcceptAllBox(bool on)
{
    m_privacy = on;
    m_terms = on;
    refresh();
}

// The new value is worked out before a flag changes. With privacy and terms on and mailings off,
// allAccepted() is false, so a tap turns all three on; the next tap turns all three off.
void InitialConsentScreen::toggleAll()
{
    const bool on = !allAccepted();
    m_privacy = m_terms = m_broadcast = on;
    refresh();
}

// Copies the flags into the widgets and not the other way, so it can follow any change and be
// repeated without effect on the choices.
void InitialConsentScreen::refresh()
{
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        auto [box, flag] = m_boxes.at(i);
        const bool on = this->*flag;
        // Without the blocker setChecked() would emit toggled, whose handler calls refresh() again
        // from inside this loop.
        const QSignalBlocker block(box);
        box->setChecked(on);
        const QColor tint = m_cards.at(i)->property("tint").value<QColor>();
        QColor fill = tint;
        // An alpha of 0.08 is about 20 of 255, so the HexArgb name begins with #14: a checked card
        // gets a faint wash of its tint inside a 2 px border of the full colour.
        fill.setAlphaF(0.08f);
        AppTheme::setStyle(m_cards.at(i),
                           u"QFrame#ConsentCard { background: %1; border: %2px solid %3; border-radius: 16px; }"_s.arg(
                               on ? fill.name(QColor::HexArgb) : u"white"_s, on ? u"2"_s : u"1"_s,
                               on ? tint.name() : QColor(AppTheme::kBorder).name()));
    }
    {
        const QSignalBlocker block(m_acceptAll);
        m_acceptAll->setChecked(allAccepted());
    }
    m_continue->setLoading(m_saving);
    // Mailings do not count: privacy on and terms off keeps the button disabled, and both on
    // enables it whatever the mailings say.
    m_continue->setDisabledFlag(!(m_privacy && m_terms));
}

// A time in another zone is converted to local first, and the text carries no offset, so the zone
// cannot be read back from it. The zzz part pads to three digits: 7 milliseconds end as .007.
QString InitialConsentScreen::consentDateText(const QDateTime &localTime)
{
    // Qt keeps milliseconds only, so the microseconds are always zero and
    // left out, as the stored form asks.
    return localTime.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

void InitialConsentScreen::acceptAndContinue()
{
    // The method is public, so the required consents are tested here too and not left to the
    // disabled button; m_saving turns away a second call during the first.
    if (!(m_privacy && m_terms) || m_saving)
        return;
    m_saving = true;
    refresh();
    QPointer<InitialConsentScreen> self(this);
    bool stored = false;
    try {
        Preferences &prefs = Preferences::instance();
        prefs.setValue(u"consents_accepted"_s, true);
        prefs.setValue(u"consent_privacy"_s, true);
        prefs.setValue(u"consent_terms"_s, true);
        prefs.setValue(u"consent_association_broadcast"_s, m_broadcast);
        prefs.setValue(u"consent_version"_s, kConsentVersion);
        prefs.setValue(u"consent_date"_s, consentDateText(Clock::instance().now()));
        // Reached only if no write threw. A failed save shows the message, skips the callback and
        // leaves the screen ready for another try.
        stored = true;
    } catch (const std::exception &error) {
        UiBridge::snack(AppLocalizations::current().error() + u": "_s + friendlyErrorMessage(error),
                        SnackKind::failure);
    }
    if (stored && m_onAccepted)
        m_onAccepted();
    // The callback may have destroyed this screen, for instance by putting the next one in its
    // place; the QPointer is then null and the members must not be touched.
    if (self) {
        m_saving = false;
        refresh();
    }
}

void InitialConsentScreen::declineAndExit()
{
    // A second press must not stack another question on the open one. The QPointer goes null once
    // the dialog is deleted, so a later press can ask again.
    if (m_exitDialog && m_exitDialog->isVisible())
        return;
    // The navigator found from this screen comes first and the global key's is the fallback; with
    // neither, no question is shown and the program stays open.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        navigator = nuvelaNavigatorKey().currentState();
    if (!navigator)
        return;
    // A dialog of the window, over a dimmed page, whose lines wrap within it.
    const AppLocalizations t = AppLocalizations::current();
    auto *dialog = new DismissibleModalCard(t.exitApp(), QString());
    dialog->setObjectName(u"ConsentExitDialog"_s);
    QLabel *message = wrapped(t.exitAppMessage(), "bodyMedium");
    message->setParent(dialog->box());
    message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    dialog->body()->addWidget(message);
    auto *back = new QPushButton(t.back(), dialog->box());
    back->setObjectName(u"ConsentExitBack"_s);
    back->setProperty("buttonStyle", u"text"_s);
    auto *exit = new QPushButton(t.exit(), dialog->box());
    exit->setObjectName(u"ConsentExitConfirm"_s);
    exit->setProperty("buttonStyle", u"text"_s);
    AppTheme::setStyle(exit, u"color: @danger;"_s);
    dialog->actions()->addWidget(back);
    dialog->actions()->addWidget(exit);
    // finish() carries the answer that askToExit() waits for: false stays, true leaves.
    connect(back, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    connect(exit, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    m_exitDialog = dialog;
    // A QCoro task starts at once and goes on after its handle is dropped, so this returns while
    // the question is still open.
    askToExit(navigator, dialog);
}

// Being static, the coroutine holds no pointer to the screen and does not need it after resuming.
QCoro::Task<> InitialConsentScreen::askToExit(Navigator *navigator, QWidget *question)
{
    const QVariant answer = co_await navigator->push(question, RouteSettings::popup(u"/consent-exit"_s));
    // An empty QVariant converts to false, so a question closed without a value does not quit.
    if (answer.toBool())
        QCoreApplication::quit();
}

void InitialConsentScreen::openUrl(const QString &path, const QString &title)
{
    Q_UNUSED(title);
    const QString address = siteAddress(path);
    // On failure the address goes into the message, so the user can still read it and open it
    // elsewhere.
    if (!UrlLauncher::instance().open(QUrl(address)))
        UiBridge::snack(AppLocalizations::current().cannotOpenLink() + u": "_s + address, SnackKind::failure);
}

} // namespace nuvela

#include "moc_initial_consent_screen.cpp"
