/*
 * Runs the page of one assistant tool, from the request to the finished draft. The prompt, typed
 * or dictated, goes with the chosen class and language to generate(), which keeps the reply in
 * m_result; the draft card is built from that, and its buttons call runAction() and feedback(),
 * which read m_result again at the moment of the click. The three share the token and m_api.
 * Whoever changes m_result must call rebuildDraftCard() afterwards, or the card shows an old text.
 * A coroutine that touches the screen after a co_await holds a QPointer to it and leaves without
 * its ended signal once the screen is gone.
 */
#include "screens/common/assistant/ai_tool_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/assistant/ai_assistant_rules.h"
#include "services/platform/speech_to_text.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr QRgb kAiToolBrown = 0xFF4E342E;
constexpr QRgb kAiToolListening = 0xFFF8BBD0;
constexpr int kAiMicSide = 34;
constexpr int kAiPromptLines = 5;
constexpr std::chrono::milliseconds kAiThanksDuration{1000};

// A reply without a readable `ok` counts as refused, so callers need no separate check for a
// missing field.
bool aiReplyOk(const QJsonObject &reply)
{
    return safeBool(reply.value(u"ok"_s)).value_or(false);
}

// The action buttons of the hand-over kind have pale fills; copying and
// translating are white.
QString actionFill(const QString &key)
{
    // The keys must match those of ai_assistant::resultActions(); a key that is not listed here
    // falls through to white.
    if (key == u"send-parents"_s)
        return u"#E3F2FD"_s;
    if (key == u"add-to-schedule"_s)
        return u"#FFF3E0"_s;
    if (key == u"save-to-journal"_s)
        return u"#E8F5E9"_s;
    if (key == u"publer"_s)
        return u"#F3E5F5"_s;
    return u"white"_s;
}

QLabel *aiFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    return label;
}

// The size policy makes the width follow the minimum of eight characters and not the longest item,
// so a long class name can't push the neighbouring column aside.
QComboBox *aiChoice(const QString &name, const QString &label, QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(name);
    choice->setAccessibleName(label);
    choice->setMinimumHeight(40);
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(8);
    return choice;
}

// The prompt field with a small button in its bottom-left corner; the
// text keeps clear of it.
class AiPromptEdit final : public QPlainTextEdit {
public:
    explicit AiPromptEdit(QWidget *parent) : QPlainTextEdit(parent) { }

    // The corner needs its final size before this call, since its width sets the margin: the 34
    // pixel microphone gives 34 + 8 = 42 pixels that the text stays out of.
    void setCorner(QWidget *corner)
    {
        m_corner = corner;
        setViewportMargins(corner->width() + 8, 0, 0, 0);
        placeCorner();
    }

protected:
    // The corner is placed by hand and not by a layout, so each change of height, such as the
    // prompt growing by a line, has to move it again.
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        placeCorner();
    }

private:
    void placeCorner()
    {
        // Keeps 6 pixels to the left and bottom edges: in a field 82 high, a 34 pixel button lands
        // at y = 82 - 34 - 6 = 42.
        if (m_corner)
            m_corner->move(6, height() - m_corner->height() - 6);
    }

    QPointer<QWidget> m_corner;
};

// "הוספה לסדר היום": the title, start and end, each trimmed, for "הוסף";
// nothing for "ביטול", a tap outside or Escape.
class AiScheduleDialog final : public DismissibleModalCard {
public:
    explicit AiScheduleDialog(const QString &title) : DismissibleModalCard(u"הוספה לסדר היום"_s, QString())
    {
        setObjectName(u"AiScheduleDialog"_s);
        setDirection(this, Direction::rightToLeft);
        titleField = field(u"AiScheduleTitle"_s, u"כותרת"_s, title);
        startField = field(u"AiScheduleStart"_s, u"התחלה (HH:MM)"_s, u"10:00"_s);
        endField = field(u"AiScheduleEnd"_s, u"סיום (HH:MM)"_s, u"10:30"_s);
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"AiScheduleCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        auto *add = new QPushButton(u"הוסף"_s, box());
        add->setObjectName(u"AiScheduleAdd"_s);
        actions()->addWidget(cancel);
        actions()->addWidget(add);
        // Finishing without a value leaves the answer invalid, which promptScheduleParams() takes
        // as a cancelled dialog.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        connect(add, &QPushButton::clicked, this, [this] {
            // The order title, start, end is a contract: promptScheduleParams() expects exactly
            // three values and runAction() reads them by position.
            finish(QStringList{titleField->text().trimmed(), startField->text().trimmed(), endField->text().trimmed()});
        });
    }

    QLineEdit *titleField = nullptr;
    QLineEdit *startField = nullptr;
    QLineEdit *endField = nullptr;

private:
    // Appends the label and then its field to the body, so the order of the calls in the
    // constructor is the order of the rows on the card.
    QLineEdit *field(const QString &name, const QString &label, const QString &value)
    {
        body()->addWidget(aiFieldLabel(label, box()));
        auto *edit = new QLineEdit(value, box());
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        edit->setMinimumHeight(38);
        body()->addWidget(edit);
        return edit;
    }
};

} // namespace

// Builds the fixed parts once, from top to bottom; the draft card is added and removed later by
// rebuildDraftCard(). The refresh methods are called only after the widgets they touch exist, and
// a call moved further up would meet unset pointers.
AiToolScreen::AiToolScreen(AiTool tool, AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_tool(std::move(tool)),
      m_auth(auth),
      m_owner(owner),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"AiToolScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // fromRgba keeps the alpha channel, which the QColor constructor taking a QRgb would drop. The
    // next check depends on it: a tool colour with alpha 0 is replaced by the default fill, as the
    // bar would otherwise have no visible colour.
    const QColor fill = QColor::fromRgba(m_tool.color());
    m_bar = new NuvelaAppBar(m_tool.emoji + u" "_s + m_tool.label, this);
    m_bar->setColors(fill.alpha() == 0 ? QColor::fromRgba(0xFFFFE9D6) : fill, QColor::fromRgba(kAiToolBrown));
    m_bar->titleLabel()->setWordWrap(false);
    // The label is shown literally, so characters such as < or & in a tool's name are not read as
    // markup.
    m_bar->titleLabel()->setTextFormat(Qt::PlainText);
    column->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(u"AiToolContent"_s);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xxl);
    m_list->setSpacing(AppTheme::Space::m);

    QLabel *description = layouts::wrappedLabel(m_tool.description, u"color: @text; font-size: @fs(14);"_s, content);
    description->setObjectName(u"AiToolDescription"_s);
    m_list->addWidget(description);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(AppTheme::Space::m);
    auto *classColumn = new QVBoxLayout;
    classColumn->setSpacing(AppTheme::Space::xs);
    classColumn->addWidget(aiFieldLabel(u"כיתה (אופציונלי)"_s, content));
    m_classChoice = aiChoice(u"AiToolClass"_s, u"כיתה (אופציונלי)"_s, content);
    classColumn->addWidget(m_classChoice);
    choices->addLayout(classColumn, 1);
    auto *languageColumn = new QVBoxLayout;
    languageColumn->setSpacing(AppTheme::Space::xs);
    languageColumn->addWidget(aiFieldLabel(u"שפת תוצאה"_s, content));
    m_languageChoice = aiChoice(u"AiToolLanguage"_s, u"שפת תוצאה"_s, content);
    for (const ai_assistant::OutputLanguage &language : ai_assistant::outputLanguages())
        m_languageChoice->addItem(language.label, language.code);
    languageColumn->addWidget(m_languageChoice);
    choices->addLayout(languageColumn, 1);
    m_list->addLayout(choices);
    // The first entry carries no data, so its QVariant is invalid and clears m_classId; each class
    // entry carries its id. The actions and generate() read m_classId and not the combo box.
    connect(m_classChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = m_classChoice->itemData(index);
        m_classId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    // Connected after the languages were added, so filling the list doesn't run it and m_language
    // keeps its initial value until the user picks another entry. An empty code falls back to
    // Hebrew.
    connect(m_languageChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString code = m_languageChoice->itemData(index).toString();
        m_language = code.isEmpty() ? u"he"_s : code;
    });

    auto *prompt = new AiPromptEdit(content);
    m_prompt = prompt;
    m_prompt->setObjectName(u"AiToolPrompt"_s);
    m_prompt->setAccessibleName(u"בקשה לתמריל"_s);
    m_prompt->setPlaceholderText(ai_assistant::promptHint(m_tool.slug));
    AppTheme::setStyle(m_prompt,
                       u"QPlainTextEdit { border: 1px solid @border; border-radius: 12px; background: white;"
                       u" font-size: @fs(14); padding: 6px; }"_s);
    // The document layout of a QPlainTextEdit measures its height in lines, not pixels, hence the
    // multiplication. The count is held between 2 and 5: with a line spacing of 18, three lines
    // give 3 * 18 + 28 = 82 pixels, one line still gives 64, and from five lines on the field
    // stays at 118 and scrolls.
    const auto fitPrompt = [this] {
        const int lineHeight = m_prompt->fontMetrics().lineSpacing();
        const int lines = std::clamp(int(m_prompt->document()->size().height()), 2, kAiPromptLines);
        m_prompt->setFixedHeight(lines * lineHeight + 28);
    };
    connect(m_prompt->document(), &QTextDocument::contentsChanged, this, fitPrompt);
    fitPrompt();
    m_mic = new QToolButton(m_prompt);
    m_mic->setObjectName(u"AiToolMicrophone"_s);
    // The fixed size has to come before setCorner(), which derives the text margin from the
    // button's width.
    m_mic->setFixedSize(kAiMicSide, kAiMicSide);
    m_mic->setCursor(Qt::PointingHandCursor);
    m_mic->setToolTip(u"הקלטה קולית"_s);
    connect(m_mic, &QToolButton::clicked, this, &AiToolScreen::toggleListen);
    prompt->setCorner(m_mic);
    m_list->addWidget(m_prompt);
    refreshMicrophone();

    m_generate = new QPushButton(content);
    m_generate->setObjectName(u"AiToolGenerate"_s);
    m_generate->setMinimumHeight(48);
    m_generate->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_generate,
                       u"QPushButton { background: #F57C00; color: white; border: none; border-radius: 12px;"
                       u" font-size: @fs(15); font-weight: bold; padding: 0 16px; }"
                       u" QPushButton:disabled { background: #F3B77A; }"_s);
    // The button gets a layout of its own for the busy state. The row is stretch, ring, stretch,
    // and refreshGenerateButton() relies on these positions when it inserts the words at index 2,
    // between the ring and the closing stretch.
    auto *generateRow = new QHBoxLayout(m_generate);
    generateRow->setContentsMargins(16, 0, 16, 0);
    m_busyRing = new ProgressRing(18, 2, m_generate);
    m_busyRing->setColor(Qt::white);
    generateRow->addStretch(1);
    generateRow->addWidget(m_busyRing);
    generateRow->addStretch(1);
    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    m_list->addWidget(m_generate);
    refreshGenerateButton();
    // The closing stretch keeps the contents at the top. The draft card goes in before it, because
    // rebuildDraftCard() counts from the generate button and not from the end of the list.
    m_list->addStretch(1);

    scroll->setWidget(content);
    column->addWidget(ScreenA11y::body(scroll, m_tool.label), 1);

    fillClassChoices();
    // Written with `this->` because the constructor's parameter `owner` hides the method, and the
    // parameter may be null where the method still finds a provider through the application scope.
    if (OwnerProvider *holder = this->owner())
        connect(holder, &OwnerProvider::changed, this, &AiToolScreen::fillClassChoices);
    // Not awaited: the coroutine runs up to its first suspension here and goes on from the event
    // loop. It ends in refreshMicrophone(), so the microphone button must already exist.
    initSpeech();
}

AiToolScreen::~AiToolScreen() = default;

AuthProvider *AiToolScreen::auth() const
{
    // A provider handed to the constructor wins; after it comes the scope found for this widget,
    // then the application's current one. Without any scope the result is null, which token()
    // treats as signed out.
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

OwnerProvider *AiToolScreen::owner() const
{
    if (m_owner)
        return m_owner;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->owner() : nullptr;
}

// An empty token counts as none, so the callers have a single test for being signed in.
std::optional<QString> AiToolScreen::token() const
{
    AuthProvider *provider = auth();
    if (!provider || !provider->token() || provider->token()->isEmpty())
        return std::nullopt;
    return provider->token();
}

void AiToolScreen::fillClassChoices()
{
    // Clearing and refilling change the current index. Without the blocker the handler of the
    // class choice would run on them and reset m_classId, so a chosen class would be lost whenever
    // the owner's data changed.
    const QSignalBlocker block(m_classChoice);
    m_classChoice->clear();
    m_classChoice->addItem(u"— ללא הקשר —"_s);
    int chosen = 0;
    if (OwnerProvider *holder = owner()) {
        for (const DaycareClass &cls : holder->classes()) {
            m_classChoice->addItem(cls.name, cls.id);
            // The last added entry is at count - 1: with classes 3 and 7 and m_classId 7, the box
            // holds three entries with the leading one and `chosen` becomes 2. Without a match it
            // stays 0, the entry without a class.
            if (m_classId && cls.id == *m_classId)
                chosen = m_classChoice->count() - 1;
        }
    }
    // A chosen class that has left the list stays chosen for the actions.
    m_classChoice->setCurrentIndex(chosen);
}

QCoro::Task<> AiToolScreen::initSpeech()
{
    const QPointer<AiToolScreen> self(this);
    bool available = false;
    try {
        // The status callback can arrive long after this call, when the screen may have closed,
        // hence the QPointer and not `this`. It is also where m_listening follows the recogniser:
        // any status other than kListening counts as stopped.
        available = co_await SpeechToText::instance().initialize([self](const QString &status) {
            if (!self)
                return;
            self->m_listening = status == QStringView(SpeechToText::kListening);
            self->refreshMicrophone();
        });
    } catch (...) {
        // A failed initialisation is treated like a device without speech input; toggleListen()
        // then explains this on a tap.
        available = false;
    }
    if (!self)
        co_return;
    m_speechAvailable = available;
    refreshMicrophone();
}

void AiToolScreen::refreshMicrophone()
{
    m_mic->setText(m_listening ? u"⏸"_s : u"🎤"_s);
    m_mic->setAccessibleName(m_listening ? u"הפסקת הקלטה"_s : u"התחלת הקלטה קולית"_s);
    // Half of the side as the radius turns the square button into a circle: 34 / 2 = 17.
    AppTheme::setStyle(
        m_mic,
        u"QToolButton { background: %1; border: 1px solid @border; border-radius: %2px;"
        u" font-size: @fs(15); }"_s.arg(m_listening ? QColor::fromRgba(kAiToolListening).name() : u"#FFF3E0"_s)
            .arg(kAiMicSide / 2));
}

void AiToolScreen::refreshGenerateButton()
{
    m_generate->setEnabled(!m_busy);
    // The button's own text is emptied while busy because the ring and the words lie on top of it
    // and would overlap it. The accessible name is set separately, so a screen reader still hears
    // what the button is doing.
    m_generate->setText(m_busy ? QString() : u"✨ יוצרת בשבילך"_s);
    m_generate->setAccessibleName(m_busy ? u"רגע, אורגת בשבילך…"_s : u"יוצרת בשבילך"_s);
    m_busyRing->setVisible(m_busy);
    // While busy the ring stands beside its words.
    if (auto *row = qobject_cast<QHBoxLayout *>(m_generate->layout())) {
        // The words are created by the first call, the one from the constructor, and found by
        // their object name afterwards. Renaming the object in one place only would add another
        // label on each call.
        QLabel *words = m_generate->findChild<QLabel *>(u"AiToolBusyText"_s);
        if (!words) {
            words = new QLabel(u"רגע, אורגת בשבילך…"_s, m_generate);
            words->setObjectName(u"AiToolBusyText"_s);
            AppTheme::setStyle(words,
                               u"color: white; font-size: @fs(15); font-weight: bold; background: transparent;"_s);
            row->insertWidget(2, words);
        }
        words->setVisible(m_busy);
    }
}

QCoro::Task<> AiToolScreen::generate()
{
    const QPointer<AiToolScreen> self(this);
    const QString prompt = m_prompt->toPlainText().trimmed();
    const std::optional<QString> session = token();
    if (prompt.isEmpty() || !session || m_busy) {
        // The early way out also emits the signal, so whoever waits for the end is not left
        // hanging by an empty prompt, a missing token or a request already under way.
        Q_EMIT generationEnded();
        co_return;
    }
    // Set before the co_await, so a second click during the request is turned away above. The old
    // result is dropped first and the card rebuilt after it, which removes the previous draft for
    // the time of the request.
    m_busy = true;
    m_result.reset();
    rebuildDraftCard();
    refreshGenerateButton();
    OwnerProvider *holder = owner();
    const QJsonObject context =
        ai_assistant::chatContext(holder ? holder->classes() : QList<DaycareClass>{}, m_classId, m_language);
    // The local shared_ptr keeps the service alive during the request even if the screen and its
    // m_api are destroyed meanwhile.
    const std::shared_ptr<ApiService> api = m_api;
    try {
        const QJsonObject reply = co_await api->aiChat(*session, context, prompt, m_tool.slug);
        if (!self)
            co_return;
        m_result = AiChatResult::fromJson(reply);
        m_busy = false;
        refreshGenerateButton();
        rebuildDraftCard();
        // A refusal is an ordinary reply with `ok` false: rebuildDraftCard() shows no card for it,
        // and the reason appears as a snack instead.
        if (!m_result->ok)
            UiBridge::snack(ai_assistant::refusalText(*m_result), SnackKind::failure);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (!self)
            co_return;
        qCWarning(lcAssistant).noquote() << "[aiTool/generate] chat failed:" << text;
        // The button has to be released on failure as well, or m_busy would block every later
        // attempt.
        m_busy = false;
        refreshGenerateButton();
        UiBridge::snack(u"שגיאת תקשורת: "_s + friendlyErrorMessage(text), SnackKind::failure);
    }
    Q_EMIT generationEnded();
}

void AiToolScreen::rebuildDraftCard()
{
    if (m_card) {
        m_card->hide();
        // Deletion must wait for the event loop: the new-version button and the translate action
        // get here from a click on a button inside this very card. Hiding it first keeps the old
        // card from showing beside the new one until then.
        m_card->deleteLater();
        m_card = nullptr;
    }
    if (!m_result || !m_result->ok)
        return;
    QWidget *card = buildDraftCard(*m_result);
    // Places the card directly below the generate button. The card is built without a parent and
    // receives one from the layout here.
    m_list->insertWidget(m_list->indexOf(m_generate) + 1, card);
    m_card = card;
}

QWidget *AiToolScreen::buildDraftCard(const AiChatResult &result)
{
    auto *card = new QFrame;
    card->setObjectName(u"AiDraft"_s);
    AppTheme::setStyle(card, u"#AiDraft { background: white; border: 1px solid @border; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *head = new QHBoxLayout;
    head->setSpacing(AppTheme::Space::s);
    head->addWidget(new QLabel(u"📜"_s, card));
    auto *heading = new QLabel(u"הטיוטה שלך"_s, card);
    AppTheme::setStyle(heading, u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s);
    head->addWidget(heading);
    head->addStretch(1);
    if (!result.modelUsed.isEmpty()) {
        // The note about the safety filter is attached to the model's name, so it appears only
        // when the reply names a model.
        auto *model = new QLabel(result.modelUsed + (result.blocked ? u" (סינון בטיחות)"_s : QString()), card);
        model->setObjectName(u"AiDraftModel"_s);
        AppTheme::setStyle(model, u"color: @secondaryText; font-size: @fs(11); border: none;"_s);
        head->addWidget(model);
    }
    column->addLayout(head);

    QLabel *text =
        layouts::wrappedLabel(result.responseText, u"color: @text; font-size: @fs(14); border: none;"_s, card);
    text->setObjectName(u"AiDraftText"_s);
    // The reply is shown as literal text, so markup in it is neither rendered nor lost.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text);

    auto *rating = new QHBoxLayout;
    rating->setSpacing(AppTheme::Space::xs);
    const auto thumb = [this, card](const QString &glyph, const QString &tip, const QString &name, int value) {
        auto *button = new QToolButton(card);
        button->setObjectName(name);
        button->setText(glyph);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setMinimumSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button, u"QToolButton { font-size: @fs(18); border: none; }"_s);
        connect(button, &QToolButton::clicked, this, [this, value] { feedback(value); });
        return button;
    };
    rating->addWidget(thumb(u"👍"_s, u"התאים בדיוק"_s, u"AiDraftThumbUp"_s, 1));
    rating->addWidget(thumb(u"👎"_s, u"צריך אחרת"_s, u"AiDraftThumbDown"_s, -1));
    rating->addStretch(1);
    auto *again = new QPushButton(appIcon(u"refresh"_s, QColor::fromRgba(kAiToolBrown)), u"גרסה חדשה"_s, card);
    again->setObjectName(u"AiDraftAgain"_s);
    again->setProperty("buttonStyle", u"text"_s);
    again->setCursor(Qt::PointingHandCursor);
    connect(again, &QPushButton::clicked, this, [this] { generate(); });
    rating->addWidget(again);
    column->addLayout(rating);

    auto *rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(rule, u"color: @divider;"_s);
    column->addWidget(rule);
    column->addWidget(layouts::wrappedLabel(
        u"מה תרצי לעשות עם הטיוטה?"_s, u"color: @text; font-size: @fs(13); font-weight: bold; border: none;"_s, card));
    auto *actionsHost = new QWidget(card);
    auto *flow = new FlowLayout(actionsHost, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ai_assistant::ResultAction &action : ai_assistant::resultActions()) {
        auto *button = new QPushButton(action.emoji + u" "_s + action.label, actionsHost);
        button->setObjectName(u"AiAction_"_s + action.key);
        button->setAccessibleName(action.label);
        button->setMinimumSize(44, 44);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(
            button,
            u"QPushButton { background: %1; color: @text; border: 1px solid @border;"
            u" border-radius: 10px; padding: 0 12px; font-size: @fs(13); }"_s.arg(actionFill(action.key)));
        // Each button keeps its own copy of the key. runAction() in turn takes it by value, since
        // the coroutine may still need it for its log line and signal after the card, the button
        // and this lambda are deleted.
        const QString key = action.key;
        connect(button, &QPushButton::clicked, this, [this, key] { runAction(key); });
        flow->addWidget(button);
    }
    column->addWidget(actionsHost);
    return card;
}

QCoro::Task<> AiToolScreen::runAction(QString key)
{
    const QPointer<AiToolScreen> self(this);
    const std::optional<QString> session = token();
    if (!m_result || !session) {
        Q_EMIT actionEnded(key);
        co_return;
    }
    // Result, text and class are copied before the first suspension. While a request or the dialog
    // is open the user can change the class or ask for a new draft, and the action must still work
    // on what was clicked.
    const AiChatResult result = *m_result;
    const QString text = result.responseText;
    const std::optional<qint64> classId = m_classId;
    const std::shared_ptr<ApiService> api = m_api;
    const auto outcome = [](bool ok, const QString &done) {
        if (ok)
            UiBridge::snack(done, SnackKind::success);
        else
            UiBridge::snack(u"שגיאה."_s, SnackKind::failure);
    };
    try {
        if (key == u"copy"_s) {
            QGuiApplication::clipboard()->setText(text);
            UiBridge::snack(u"הועתק ללוח"_s);
        } else if (key == u"translate"_s) {
            // No request is sent while the output language is Hebrew; the user is asked to choose
            // another one.
            if (m_language == u"he"_s) {
                UiBridge::snack(ai_assistant::chooseAnotherLanguageText());
            } else {
                const QJsonObject reply = co_await api->aiTranslate(*session, text, m_language);
                if (!self)
                    co_return;
                const std::optional<QString> translatedText = safeString(reply.value(u"text"_s));
                // JSON null is checked apart from the conversion, so a reply with a null text
                // doesn't replace the draft.
                if (aiReplyOk(reply) && translatedText && !reply.value(u"text"_s).isNull()) {
                    // The translation takes the place of m_result, so later actions on the rebuilt
                    // card start from it.
                    m_result = ai_assistant::translated(result, *translatedText);
                    rebuildDraftCard();
                }
            }
        } else if (key == u"send-parents"_s) {
            const QJsonObject reply = co_await api->aiActionSendParents(*session, result.sessionId, text);
            if (!self)
                co_return;
            outcome(aiReplyOk(reply), u"נשלח לתור אישור WhatsApp."_s);
        } else if (key == u"add-to-schedule"_s) {
            // There are two suspensions here, the dialog and the request, and the screen can close
            // during either, so each has its own check. A cancelled dialog gives no entry: nothing
            // is sent or shown, and the action simply ends.
            const std::optional<QStringList> entry = co_await promptScheduleParams();
            if (!self)
                co_return;
            if (entry) {
                const QJsonObject reply = co_await api->aiActionAddToSchedule(*session, entry->at(0), entry->at(1),
                                                                              entry->at(2), text, classId);
                if (!self)
                    co_return;
                outcome(aiReplyOk(reply), u"נוסף לסדר היום!"_s);
            }
        } else if (key == u"save-to-journal"_s) {
            const QJsonObject reply = co_await api->aiActionSaveToJournal(*session, text, classId);
            if (!self)
                co_return;
            outcome(aiReplyOk(reply), u"נשמר ליומן."_s);
        } else if (key == u"publer"_s) {
            const QJsonObject reply = co_await api->aiActionPostPubler(*session, text);
            if (!self)
                co_return;
            const QJsonValue draft = reply.value(u"draft_id"_s);
            // Success needs both `ok` and a draft id. Otherwise the text is copied to the
            // clipboard, so the user can paste it by hand.
            if (aiReplyOk(reply) && !draft.isUndefined() && !draft.isNull()) {
                UiBridge::snack(u"טיוטה נשמרה. עברי ל-Publer."_s);
            } else {
                QGuiApplication::clipboard()->setText(text);
                UiBridge::snack(u"הועתק ללוח. הדביקי ב-Publer."_s);
            }
        }
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        if (!self)
            co_return;
        qCWarning(lcAssistant).noquote() << "[aiTool/action]" << key << "failed:" << failure;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
    }
    Q_EMIT actionEnded(key);
}

QCoro::Task<std::optional<QStringList>> AiToolScreen::promptScheduleParams()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    // After this await only local values are used, so no check of the screen is needed here; the
    // caller makes it.
    const QVariant answer =
        co_await navigator->push(new AiScheduleDialog(m_tool.label), RouteSettings::popup(u"/ai/tool/schedule"_s));
    const QStringList values = answer.toStringList();
    // An invalid answer means the dialog was left without adding. The size check guarantees the
    // three positions that runAction() reads.
    if (!answer.isValid() || values.size() != 3)
        co_return std::nullopt;
    co_return std::optional<QStringList>(values);
}

QCoro::Task<> AiToolScreen::feedback(int rating)
{
    const QPointer<AiToolScreen> self(this);
    const std::optional<QString> session = token();
    // A result with session id 0 has nothing the rating could be attached to, so the tap ends
    // without a request.
    if (!m_result || m_result->sessionId == 0 || !session) {
        Q_EMIT feedbackEnded();
        co_return;
    }
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->aiFeedback(*session, m_result->sessionId, rating);
        if (!self)
            co_return;
        UiBridge::snack(rating > 0 ? u"תודה!"_s : u"תודה — נשפר בעתיד."_s, SnackKind::info, kAiThanksDuration);
    } catch (...) {
        // A lost rating is only logged and not shown to the user. The log line needs nothing from
        // the screen, so it comes before the check.
        const QString failure = errorText(std::current_exception());
        qCWarning(lcAssistant).noquote() << "[aiTool/feedback] rating not sent:" << failure;
        if (!self)
            co_return;
    }
    Q_EMIT feedbackEnded();
}

void AiToolScreen::toggleListen()
{
    if (!m_speechAvailable) {
        UiBridge::snack(u"הקלטה קולית אינה זמינה כאן (הרשאת מיקרופון/דפדפן)"_s);
        return;
    }
    if (m_listening) {
        // m_listening is not changed here; the status callback from initSpeech() does that, and so
        // the button's look follows the recogniser and not the tap.
        SpeechToText::instance().stop();
        return;
    }
    const QPointer<AiToolScreen> self(this);
    SpeechToText::instance().listen([self](const QString &words) {
        if (!self)
            return;
        const QString current = self->m_prompt->toPlainText();
        // Dictated words are added after what is already there: "good" followed by "morning"
        // becomes "good morning". An empty field takes the words without a leading space.
        self->m_prompt->setPlainText(current.isEmpty() ? words : QString(current + u" "_s + words));
        // setPlainText() puts the cursor back at the start, so it is moved to the end for the user
        // to type on.
        self->m_prompt->moveCursor(QTextCursor::End);
    });
}

} // namespace nuvela
