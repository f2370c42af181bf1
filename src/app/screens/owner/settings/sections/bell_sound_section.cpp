// The body of the card "🔔 צליל פעמון להגעת ילד": the sound the staff's and
// the manager's app plays when a parent marks a child at the gate, kept by
// the backend in a small document of its own (never in the settings
// document). The card loads that document, shows the sound in force and the
// samples with their previews, and stores a sample the owner picks. Loading
// the document is also where the program learns the bell's address. After
// a failed load the card waits at least five seconds before it asks again.

#include "providers/app_scope.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/api_service.h"
#include "services/settings/attendance_settings_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/media/bell_sound_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace bell = attendance_settings;

namespace {

// Runs the bell card from one shared BellCard state. maybeLoad() is the gate to load(): the
// zero-delay timer, the show watcher, the retry timer and a finished save() all go through it.
// load() and save() are coroutines that keep the card alive by shared_ptr and look at the body
// again after their await, because the widgets may be gone by then. show() draws from the loading
// flag and the document alone, a ring while waiting and otherwise a freshly built view. A pick is
// not patched in locally: save() drops the document and fetches it again.
constexpr std::chrono::milliseconds kBellRetryAfter{5000};

QLabel *bellLine(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// Shared by the widgets, the timers and the two coroutines. It must be created through
// make_shared, because maybeLoad() calls shared_from_this(), which throws when no shared_ptr owns
// the object. Widgets are held by QPointer, so the state may outlive them during a request.
struct BellCard : std::enable_shared_from_this<BellCard> {
    // Borrowed from the settings context and used by the link buttons when clicked, so the
    // controls must outlive the body.
    SettingsControls *controls = nullptr;
    QPointer<QWidget> body;
    QPointer<QWidget> loadingView;
    QPointer<QWidget> content;
    QPointer<ClockTimer> retry;
    // Absent until a load succeeds and again after a successful save; that absence is what lets
    // maybeLoad() fetch.
    std::optional<QJsonObject> document;
    bool loading = false;
    // Set by a failed load and cleared by the next good one. While it is empty maybeLoad() does
    // not wait.
    std::optional<qint64> failedAt; // ms

    // A load when the document is absent and none runs, paced after a failure.
    void maybeLoad()
    {
        // The loading flag makes overlapping calls harmless, for instance the show event and the
        // zero-delay timer arriving close together.
        if (!body || document || loading)
            return;
        if (failedAt) {
            const qint64 since = Clock::instance().nowMs() - *failedAt;
            // With a failure at 10000 ms and a call at 12000 ms, since is 2000 and the timer gets
            // the remaining 3000 ms. At 15000 ms since is 5000, which is no longer below the
            // limit, so the load goes ahead.
            if (since < kBellRetryAfter.count()) {
                // A timer already running is left alone, so showing the card again and again does
                // not restart the wait.
                if (retry && !retry->isActive())
                    retry->start(std::chrono::milliseconds(kBellRetryAfter.count() - since), false);
                return;
            }
        }
        load(shared_from_this());
    }

    // Takes the shared_ptr by value so that the coroutine frame owns the card while it is
    // suspended, even if the body and its watcher are destroyed meanwhile.
    static QCoro::Task<> load(std::shared_ptr<BellCard> card)
    {
        // Set before the first suspension, so a maybeLoad() that arrives during the request
        // returns at its guard.
        card->loading = true;
        card->show();
        const std::optional<QString> token = AppScope::tokenFor(nullptr);
        if (!token)
            co_return; // the indicator stays
        std::optional<QJsonObject> reply;
        try {
            // The local shared_ptr holds the service until the request has finished; the reference
            // below relies on it.
            const std::shared_ptr<ApiService> client = AppScope::apiFor(nullptr);
            ApiService &api = *client;
            reply = co_await api.getOwnerBellSound(*token);
        } catch (const std::exception &) {
            // An exception ends up as an empty reply and takes the same failure path below.
            reply.reset();
        }
        // Done before the body is checked, so the service learns the address even if the card was
        // closed during the request. A document without an address sets an empty one, while a
        // failed load leaves the former address in place.
        if (reply)
            BellSoundService::instance().setBellUrl(bell::bellUrlOf(*reply).value_or(QString()));
        card->loading = false;
        if (!card->body)
            co_return;
        if (!reply) {
            // No redraw is needed here: the document is still absent, so the ring from the start
            // of the load stays up.
            card->failedAt = Clock::instance().nowMs();
            // A hidden card starts no timer; its next show event calls maybeLoad(), which works
            // out what is left of the wait.
            if (card->retry && card->body->isVisible())
                card->retry->start(kBellRetryAfter, false);
            co_return;
        }
        card->failedAt.reset();
        card->document = reply;
        card->show();
    }

    // The address and name are copies on purpose. They come from the captures of a sample button's
    // click handler, and that button can be deleted while the request is still running.
    static QCoro::Task<> save(std::shared_ptr<BellCard> card, std::optional<QString> url, QString name)
    {
        const std::optional<QString> token = AppScope::tokenFor(nullptr);
        if (!token)
            co_return;
        std::optional<QString> failure;
        try {
            const std::shared_ptr<ApiService> client = AppScope::apiFor(nullptr);
            ApiService &api = *client;
            // An empty address is sent as no address at all, so the service gets either a
            // non-empty string or nullopt.
            co_await api.updateOwnerBellSound(*token, name, url && !url->isEmpty() ? url : std::nullopt);
        } catch (const std::exception &error) {
            failure = friendlyErrorMessage(error);
        }
        // Once the card is gone neither the error nor the success message is shown.
        if (!card->body)
            co_return;
        if (failure) {
            UiBridge::snack(u"שגיאה: "_s + *failure, SnackKind::failure);
            co_return;
        }
        // The document has to be dropped first, since maybeLoad() returns at once while one is
        // held. The samples then give way to the ring until the new copy arrives.
        card->document.reset();
        card->show();
        card->maybeLoad();
        UiBridge::snack(bell::bellSavedMessage(name), SnackKind::paleSuccess);
    }

    void show()
    {
        if (!body)
            return;
        // Waiting covers both a running request and the pause after a failed one, when loading is
        // false but no document exists.
        const bool waiting = loading || !document;
        loadingView->setVisible(waiting);
        if (content) {
            // Hiding takes the old view out of the layout's space at once, while deleteLater()
            // leaves the actual deletion to the event loop, so handlers of its buttons that are
            // still running can finish.
            content->hide();
            content->deleteLater();
        }
        if (waiting)
            return;
        content = buildContent(*document);
        // The cast holds because bellSound() gives the body a QVBoxLayout.
        static_cast<QVBoxLayout *>(body->layout())->addWidget(content);
    }

    // Builds the sample as a push button with its own layout, so that the whole surface picks the
    // sound while the nested play button only previews it.
    QWidget *sampleCard(const QJsonObject &sample, const QJsonObject &doc)
    {
        const std::optional<QString> url = bell::bellText(sample, u"url"_s);
        const QString name = bell::bellText(sample, u"name"_s).value_or(QString());
        const QString desc = bell::bellText(sample, u"desc"_s).value_or(QString());
        const bool current = bell::isCurrentSample(url, doc);
        auto *card = new QPushButton;
        card->setObjectName(u"BellSample"_s);
        card->setProperty("current", current);
        card->setAccessibleName(name);
        card->setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        card->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(
            card,
            current ? u"#BellSample { background: @surface; border: 2px solid @main; border-radius: 12px; }"_s
                    : u"#BellSample { background: @surface; border: 1px solid #EDF2F7; border-radius: 12px; }"
                      u" #BellSample:pressed { background: @divider; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 12, 8);
        auto *glyph = new QLabel(card);
        glyph->setPixmap(appIcon(current ? u"tick_circle"_s : u"notification"_s,
                                 current ? QColor::fromRgb(AppTheme::kMain) : QColor(Qt::gray))
                             .pixmap(22, 22));
        row->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            bellLine(name, u"color: @text; font-size: @fs(14); font-weight: 600; background: transparent;"_s, card));
        texts->addWidget(
            bellLine(desc, u"color: @secondaryText; font-size: @fs(12); background: transparent;"_s, card));
        row->addLayout(texts, 1);
        // Labels would otherwise be the widgets under the mouse; letting events through gives the
        // button its clicks and pressed look. The play button is no QLabel and keeps its own
        // clicks.
        for (QLabel *label : card->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A sample with a blank address gets no preview button but can still be picked.
        if (url && !url->trimmed().isEmpty()) {
            auto *play = new QToolButton(card);
            play->setObjectName(u"BellSamplePlay"_s);
            play->setToolTip(u"נגן תצוגה מקדימה"_s);
            play->setAccessibleName(u"נגן תצוגה מקדימה"_s);
            play->setText(u"▶"_s);
            play->setAutoRaise(true);
            play->setCursor(Qt::PointingHandCursor);
            row->addWidget(play);
            QObject::connect(play, &QToolButton::clicked, play,
                             [address = *url] { BellSoundService::instance().playPreview(address); });
        }
        // The sample in force gets no click handler, so pressing it stores nothing.
        if (!current) {
            // A weak reference is enough, since the watcher on the body owns the card; the handler
            // locks it only for the call.
            std::weak_ptr<BellCard> self = weak_from_this();
            QObject::connect(card, &QPushButton::clicked, card, [self, url, name] {
                if (const std::shared_ptr<BellCard> held = self.lock())
                    save(held, url, name);
            });
        }
        return card;
    }

    QWidget *linkButton(const QString &label, const QString &url, const QString &tip, const QString &badge)
    {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 4);
        column->setSpacing(2);
        auto *button = new QPushButton(box);
        button->setObjectName(u"BellSourceLink"_s);
        // Screen readers get the full label, because the visible text is cut to 260 pixels below.
        button->setAccessibleName(label);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { border: 1px solid @main; border-radius: 10px; padding: 8px 10px;"
                           u" background: transparent; color: @main; text-align: @leading; }"_s);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(10, 4, 10, 4);
        auto *icon = new QLabel(button);
        icon->setPixmap(appIcon(u"open_in_new"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(18, 18));
        line->addWidget(icon);
        auto *text = new QLabel(button);
        text->setText(text->fontMetrics().elidedText(label, Qt::ElideRight, 260));
        AppTheme::setStyle(text, u"color: @main; font-size: @fs(13); background: transparent;"_s);
        line->addWidget(text, 1);
        if (!badge.isEmpty()) {
            auto *chip = new QLabel(badge, button);
            chip->setObjectName(u"BellSourceBadge"_s);
            AppTheme::setStyle(chip,
                               u"background: @main; color: white; border-radius: 8px; padding: 1px 6px;"
                               u" font-size: @fs(11);"_s);
            line->addWidget(chip);
        }
        for (QLabel *label : button->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // QPushButton derives its size hint from its own text and icon, both unset here, and not
        // from the layout inside it. Without this minimum the row could be squeezed below its
        // labels.
        button->setMinimumHeight(line->sizeHint().height() + 4);
        column->addWidget(button);
        if (!tip.isEmpty())
            column->addWidget(bellLine(tip, u"color: @secondaryText; font-size: @fs(11); font-style: italic;"_s, box));
        // Copied to a local so that the handler captures the controls pointer and not this.
        SettingsControls *opener = controls;
        QObject::connect(button, &QPushButton::clicked, button, [opener, url] { opener->openExternalWeb(url); });
        return box;
    }

    // Reads optional parts of the document one by one, and a part that is missing or empty leaves
    // out its heading or box. The samples heading is added regardless.
    QWidget *buildContent(const QJsonObject &doc)
    {
        auto *view = new QWidget(body);
        view->setObjectName(u"BellSoundContent"_s);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(bellLine(
            u"הצליל יישמע באפליקציה של הצוות והמנהל כשהורה מסמן שהילד הגיע לשער. בחר/י מהדוגמאות, או העלה/י קובץ MP3 או WAV עד 5MB."_s,
            u"color: #616161; font-size: @fs(13);"_s, view));
        QLabel *current = bellLine(bell::bellCurrentLine(doc),
                                   u"background: rgba(124, 158, 178, 26); border: 1px solid @main; border-radius: 10px;"
                                   u" padding: 8px; color: @text; font-size: @fs(13); font-weight: 600;"_s,
                                   view);
        current->setObjectName(u"BellCurrent"_s);
        current->setText(u"🔔 "_s + current->text());
        column->addWidget(current);

        column->addWidget(controls->heading(u"דוגמאות"_s));
        for (const QJsonObject &sample : safeObjectList(doc.value(u"samples"_s)))
            column->addWidget(sampleCard(sample, doc));

        // Collected before anything is added, so the heading appears only when at least one entry
        // reads as text.
        QStringList advice;
        for (const QJsonValue &item : doc.value(u"recommendations"_s).toArray())
            if (const std::optional<QString> text = safeString(item))
                advice.append(*text);
        if (!advice.isEmpty()) {
            column->addWidget(controls->heading(u"המלצות"_s));
            for (const QString &text : std::as_const(advice))
                column->addWidget(bellLine(u"• "_s + text, u"color: #616161; font-size: @fs(12);"_s, view));
        }

        // The single firefly_link is a fallback, read only when this list comes out empty.
        const QList<QJsonObject> sources = safeObjectList(doc.value(u"recommended_sources"_s));
        if (!sources.isEmpty()) {
            column->addWidget(controls->heading(u"מקורות חינמיים למנגינות"_s));
            for (const QJsonObject &source : sources) {
                const QString url = bell::bellText(source, u"url"_s).value_or(QString());
                if (url.isEmpty())
                    continue;
                column->addWidget(linkButton(bell::bellText(source, u"label"_s).value_or(QString()), url,
                                             bell::bellText(source, u"tip"_s).value_or(QString()),
                                             bell::bellText(source, u"badge"_s).value_or(QString())));
            }
        } else if (doc.value(u"firefly_link"_s).isObject()) {
            const QJsonObject link = doc.value(u"firefly_link"_s).toObject();
            const QString url = bell::bellText(link, u"url"_s).value_or(QString());
            if (!url.isEmpty()) {
                QString label = bell::bellText(link, u"label"_s).value_or(QString());
                // Only the label has a default; a link without an address is left out altogether.
                if (label.isEmpty())
                    label = u"יצירת צליל ב-Adobe Firefly"_s;
                column->addWidget(linkButton(label, url, bell::bellText(link, u"tip"_s).value_or(QString()), {}));
            }
        }

        const QString note = bell::bellText(doc, u"volume_note"_s).value_or(QString());
        if (!note.isEmpty()) {
            QLabel *box = bellLine(u"🔊 "_s + note,
                                   u"background: #FFF8E1; border: 1px solid #FFE082; border-radius: 8px; padding: 8px;"
                                   u" color: #795548; font-size: @fs(11);"_s,
                                   view);
            box->setObjectName(u"BellVolumeNote"_s);
            column->addWidget(box);
        }
        return view;
    }
};

// Asks again when the card shows after a failed load.
class BellShowWatcher : public QObject {
public:
    // Parented to the body, so its reference keeps the card alive exactly as long as the body
    // exists, apart from coroutines still running.
    BellShowWatcher(std::shared_ptr<BellCard> card, QObject *parent) : QObject(parent), m_card(std::move(card)) { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first show arrives here too. The event is only observed and goes on to the body as
        // usual.
        if (event->type() == QEvent::Show)
            m_card->maybeLoad();
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<BellCard> m_card;
};

} // namespace

// The ring must be in place before the first maybeLoad(), because show() uses loadingView without
// checking it.
QWidget *bellSound(SettingsSectionContext &context)
{
    auto card = std::make_shared<BellCard>();
    card->controls = &context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"BellSoundSection"_s);
    card->body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *loading = new QWidget(body);
    loading->setObjectName(u"BellSoundLoading"_s);
    auto *ringRow = new QHBoxLayout(loading);
    auto *ring = new ProgressRing(24, 3, loading);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    ringRow->addWidget(ring, 0, Qt::AlignCenter);
    card->loadingView = loading;
    column->addWidget(loading);

    card->retry = Clock::instance().createTimer(body);
    // Visibility is checked again on timeout, since the card may have been hidden during the wait.
    // Nothing is lost then: the next show event asks again.
    QObject::connect(card->retry.data(), &ClockTimer::timeout, body, [weak = std::weak_ptr<BellCard>(card)] {
        if (const std::shared_ptr<BellCard> held = weak.lock(); held && held->body && held->body->isVisible())
            held->maybeLoad();
    });
    body->installEventFilter(new BellShowWatcher(card, body));
    // The document is asked for right after this frame.
    QTimer::singleShot(0, body, [card] { card->maybeLoad(); });
    return body;
}

} // namespace nuvela::settings_section
