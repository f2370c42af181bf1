/*
 * Builds a right-to-left mailing form and runs two coroutines behind it, one that counts the
 * recipients and one that sends. Handlers and coroutines change members such as m_busy,
 * m_previewReady and m_statusText and then call render(), which brings the widgets into line with
 * them. Sending needs a successful preview first, and a change of audience, subject or body drops
 * that preview again. Both coroutines leave early while m_busy is set, and after a wait they check
 * that the screen still exists before touching it.
 */
#include "screens/owner/messaging/operational_broadcast_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace mf = message_followup;

namespace {

// Both limits are compared with QString lengths, which count UTF-16 units, so most emoji use up
// two.
constexpr int kSubjectLongest = 120;
// QPlainTextEdit has no maximum length of its own, so the body's textChanged handler enforces this
// one by cutting the text.
constexpr int kBodyLongest = 2000;

// Pairs of the key passed to the API and the label on the chip. The key "parents" is also the
// initial m_audience, so the first render() finds a chip to check.
const QList<QPair<QString, QString>> &broadcastAudiences()
{
    static const QList<QPair<QString, QString>> audiences{
        {u"parents"_s, u"הורים"_s}, {u"employees"_s, u"עובדים"_s}, {u"managers"_s, u"מנהלים"_s}};
    return audiences;
}

QLabel *broadcastTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"font-weight: bold; font-size: @fs(15); color: @text;"_s);
    return label;
}

QLabel *broadcastCounter(QWidget *parent, const QString &name)
{
    auto *counter = new QLabel(parent);
    counter->setObjectName(name);
    counter->setAlignment(Qt::AlignTrailing);
    AppTheme::setStyle(counter, u"font-size: @fs(11); color: @muted;"_s);
    return counter;
}

} // namespace

OperationalBroadcastScreen::OperationalBroadcastScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    // Without a provider from the caller the current scope's one is used. If that is missing too,
    // m_auth stays null and preview() and send() return at once.
    if (!m_auth)
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    // Hands back the dialog's task without waiting for it; send() does the waiting, so a
    // replacement set through setConfirm() may answer at once.
    m_confirm = [](QWidget *context, QString text) {
        return confirm_dialog::ask(context, u"BroadcastConfirm"_s, u"אישור שליחה"_s, std::move(text), u"ביטול"_s,
                                   u"שלח"_s);
    };
    setObjectName(u"OperationalBroadcastScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#OperationalBroadcastScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"דיוור למעון"_s, this);
    column->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"BroadcastScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent yet because setWidget() below takes ownership of it.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    m_form = new QWidget(holder);
    m_form->setMaximumWidth(760);
    centre->addWidget(m_form);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    form->setSpacing(AppTheme::Space::m);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto *intro = new QLabel(u"שליחת הודעה תפעולית להורים או לצוות של המעון שלך, במייל ובהתראה. מומלץ ללחוץ "
                             u"\"תצוגה מקדימה\" כדי לראות כמה נמענים לפני השליחה."_s,
                             m_form);
    intro->setObjectName(u"BroadcastIntro"_s);
    intro->setWordWrap(true);
    AppTheme::setStyle(intro, u"color: @secondaryText; font-size: @fs(13);"_s);
    form->addWidget(intro);

    form->addWidget(broadcastTitle(u"קהל"_s, m_form));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(AppTheme::Space::s);
    for (const auto &[key, label] : broadcastAudiences()) {
        auto *chip = new QPushButton(label, m_form);
        chip->setObjectName(u"BroadcastAudienceChip"_s);
        chip->setProperty("audience", key);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 16px;"
                           u" background: @surface; color: @text; }"
                           u"QPushButton:checked { background: #337C9EB2; border-color: @main; font-weight: 600; }"_s);
        const QString audience = key;
        // A click on the chip already chosen would uncheck it. chooseAudience() ends in render(),
        // which checks it again, so one chip stays marked without a button group.
        connect(chip, &QPushButton::clicked, this, [this, audience] { chooseAudience(audience); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch();
    form->addLayout(chipRow);

    form->addWidget(broadcastTitle(u"ערוצים"_s, m_form));
    m_email = new QCheckBox(u"מייל"_s, m_form);
    m_email->setObjectName(u"BroadcastEmail"_s);
    m_email->setChecked(true);
    m_push = new QCheckBox(u"פוש"_s, m_form);
    m_push->setObjectName(u"BroadcastPush"_s);
    m_push->setChecked(true);
    form->addWidget(m_email);
    form->addWidget(m_push); // a channel leaves the preview in place

    auto *subjectLabel = new QLabel(u"נושא"_s, m_form);
    form->addWidget(subjectLabel);
    m_subject = new QLineEdit(m_form);
    m_subject->setObjectName(u"BroadcastSubject"_s);
    m_subject->setAccessibleName(u"נושא"_s);
    m_subject->setMaxLength(kSubjectLongest);
    subjectLabel->setBuddy(m_subject);
    form->addWidget(m_subject);
    QLabel *subjectCounter = broadcastCounter(m_form, u"BroadcastSubjectCounter"_s);
    form->addWidget(subjectCounter);
    const auto countSubject = [this, subjectCounter] {
        subjectCounter->setText(QString::number(m_subject->text().size()) + u'/' + QString::number(kSubjectLongest));
    };
    // Writes the first "0/120", since textChanged has not fired yet.
    countSubject();
    connect(m_subject, &QLineEdit::textChanged, this, [this, countSubject] {
        countSubject();
        invalidatePreview();
    });

    auto *bodyLabel = new QLabel(u"תוכן ההודעה"_s, m_form);
    form->addWidget(bodyLabel);
    m_body = new QPlainTextEdit(m_form);
    m_body->setObjectName(u"BroadcastBody"_s);
    m_body->setAccessibleName(u"תוכן ההודעה"_s);
    // Tab moves on to the next field instead of typing a tab character into the message.
    m_body->setTabChangesFocus(true);
    m_body->setFixedHeight(m_body->fontMetrics().lineSpacing() * 5 + 16);
    form->addWidget(m_body);
    m_bodyCounter = broadcastCounter(m_form, u"BroadcastBodyCounter"_s);
    form->addWidget(m_bodyCounter);
    m_bodyCounter->setText(u"0/"_s + QString::number(kBodyLongest));
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_body->toPlainText();
        // A paste that brings the body to 2005 characters is cut to 2000 and the counter reads
        // 2000/2000. The blocker is needed because setPlainText() would emit textChanged and enter
        // this handler again.
        if (text.size() > kBodyLongest) {
            // Typing or pasting past the limit keeps the first 2000 characters.
            const QSignalBlocker quiet(m_body);
            m_body->setPlainText(text.left(kBodyLongest));
            // setPlainText() puts the cursor at the start, so without this the next typed letter
            // would land before the text.
            m_body->moveCursor(QTextCursor::End);
        }
        // Reads the text again instead of using the local copy, which may be longer than what was
        // kept.
        m_bodyCounter->setText(QString::number(m_body->toPlainText().size()) + u'/' + QString::number(kBodyLongest));
        invalidatePreview();
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::m);
    m_previewButton =
        new QPushButton(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kMain)), u"תצוגה מקדימה"_s, m_form);
    m_previewButton->setObjectName(u"BroadcastPreviewButton"_s);
    m_previewButton->setProperty("buttonStyle", u"outlined"_s);
    // A QCoro task starts at once and runs on after its Task object is dropped, so the slot need
    // not keep it.
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });
    m_sendButton = new QPushButton(appIcon(u"send"_s, QColor(Qt::white)), u"שלח"_s, m_form);
    m_sendButton->setObjectName(u"BroadcastSendButton"_s);
    connect(m_sendButton, &QPushButton::clicked, this, [this] { send(); });
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_sendButton);
    buttons->addStretch();
    form->addLayout(buttons);

    m_ring = new ProgressRing(28, 3, m_form);
    m_ring->setColor(QColor::fromRgba(AppTheme::kMain));
    form->addWidget(m_ring, 0, Qt::AlignCenter);

    m_previewBox = new QFrame(m_form);
    m_previewBox->setObjectName(u"BroadcastPreviewBox"_s);
    AppTheme::setStyle(m_previewBox, u"#BroadcastPreviewBox { background: #147C9EB2; border-radius: 12px; }"_s);
    auto *previewColumn = new QVBoxLayout(m_previewBox);
    previewColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    m_previewLine = new QLabel(m_previewBox);
    m_previewLine->setObjectName(u"BroadcastPreviewLine"_s);
    AppTheme::setStyle(m_previewLine, u"font-weight: bold; color: @text;"_s);
    previewColumn->addWidget(m_previewLine);
    m_sampleLines = new QVBoxLayout;
    previewColumn->addLayout(m_sampleLines);
    form->addWidget(m_previewBox);

    m_status = new QLabel(m_form);
    m_status->setObjectName(u"BroadcastStatus"_s);
    m_status->setWordWrap(true);
    AppTheme::setStyle(m_status, u"font-weight: 600; color: @text; font-size: @fs(14);"_s);
    form->addWidget(m_status);
    form->addStretch();
    // Sets the starting state: no ring, no preview box, no status line, and a send button that
    // stays disabled until a preview has succeeded.
    render();
}

void OperationalBroadcastScreen::chooseAudience(const QString &key)
{
    // Refused during a request, so that an arriving count always belongs to the audience shown.
    if (m_busy)
        return;
    m_audience = key;
    invalidatePreview();
    // Needed although invalidatePreview() also renders: that method returns early when there is no
    // preview, and the chips would then keep the wrong mark.
    render();
}

// Called on each edit of the subject or body, so it does nothing once the preview is gone. The
// e-mail count and sample keep their old values, which render() does not read while m_previewReady
// is false.
void OperationalBroadcastScreen::invalidatePreview()
{
    if (!m_previewReady)
        return;
    m_previewReady = false;
    m_previewCount.reset();
    render();
}

QCoro::Task<> OperationalBroadcastScreen::preview()
{
    if (m_busy || !m_auth || !m_auth->token())
        co_return;
    // Turns null if the screen is destroyed during the wait. Members may be used after the
    // co_await only once this has been checked.
    QPointer<OperationalBroadcastScreen> self(this);
    m_busy = true;
    m_statusText.reset();
    render();
    try {
        // Inside the try, so a failure here also ends in the status line. The shared pointer keeps
        // the service alive across the wait.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->broadcastPreview(*m_auth->token(), m_audience);
        if (!self)
            co_return;
        const mf::BroadcastPreview found = mf::BroadcastPreview::fromJson(reply);
        m_previewCount = found.count;
        m_previewEmailCount = found.reachableEmail;
        m_previewSample = found.sample;
        // Set last, after the reply has been read, so an exception on the way does not mark the
        // preview as ready.
        m_previewReady = true;
    } catch (...) {
        // The request can also fail after the screen has gone, so this path needs its own check.
        if (!self)
            co_return;
        m_statusText = u"שגיאה בתצוגה מקדימה: "_s + friendlyErrorMessage(std::current_exception());
    }
    // Success and failure both come through here. m_busy must fall before render(), or the form
    // would stay disabled and the preview box hidden.
    m_busy = false;
    render();
    Q_EMIT previewEnded();
}

QCoro::Task<> OperationalBroadcastScreen::send()
{
    // The button is disabled in the matching states, but send() is public and can be called
    // without it.
    if (m_busy || !m_auth || !m_auth->token() || !m_previewReady)
        co_return;
    QPointer<OperationalBroadcastScreen> self(this);
    // Subject, body and channels are read before the question, so later edits do not reach the
    // message. Trimming makes a text of spaces count as empty.
    const QString subject = m_subject->text().trimmed();
    const QString body = m_body->toPlainText().trimmed();
    if (subject.isEmpty() || body.isEmpty()) {
        m_statusText = u"חסר נושא או תוכן"_s;
        render();
        // Refusals and a declined question emit sendEnded too, so a listener is not left waiting.
        // The guard at the top returns without it.
        Q_EMIT sendEnded();
        co_return;
    }
    QStringList channels;
    if (m_email->isChecked())
        channels.append(u"email"_s);
    if (m_push->isChecked())
        channels.append(u"push"_s);
    if (channels.isEmpty()) {
        m_statusText = u"בחר/י לפחות ערוץ אחד"_s;
        render();
        Q_EMIT sendEnded();
        co_return;
    }
    const bool yes = co_await m_confirm(this, mf::broadcastConfirmText(m_previewCount.value_or(0), m_audience));
    if (!self)
        co_return;
    // The dialog may stay open for long, and the session can end meanwhile, so the provider and
    // token are checked a second time before the token is dereferenced.
    if (!yes || !m_auth || !m_auth->token()) {
        Q_EMIT sendEnded();
        co_return;
    }
    m_busy = true;
    m_statusText.reset();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->broadcastSend(*m_auth->token(), m_audience, subject, body, channels);
        if (!self)
            co_return;
        m_statusText = mf::broadcastResultText(reply);
    } catch (...) {
        if (!self)
            co_return;
        m_statusText = u"שגיאה בשליחה: "_s + friendlyErrorMessage(std::current_exception());
    }
    m_busy = false;
    render();
    Q_EMIT sendEnded();
}

// Derives the visible state from the members and changes none of them, so it can be called after
// any change. It needs the constructor to have built all the widgets.
void OperationalBroadcastScreen::render()
{
    // setChecked() does not emit clicked, the signal the chips are wired to, so this cannot call
    // back into chooseAudience().
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("audience").toString() == m_audience);
    // While a request runs the whole form takes no taps or typing.
    m_form->setEnabled(!m_busy);
    m_previewButton->setEnabled(!m_busy);
    // A preview that found 0 people leaves the button disabled; one that found 1 enables it.
    m_sendButton->setEnabled(!m_busy && m_previewReady && m_previewCount.value_or(0) >= 1);
    m_ring->setVisible(m_busy);
    // The box is hidden during a request, but the preview itself is kept, so the box returns after
    // a send.
    const bool showPreview = m_previewReady && !m_busy;
    m_previewBox->setVisible(showPreview);
    if (showPreview) {
        m_previewLine->setText(u"מספר נמענים: "_s + QString::number(m_previewCount.value_or(0)) + u"  ·  עם מייל: "_s
                               + QString::number(m_previewEmailCount.value_or(0)));
        // takeAt() gives up the layout item without deleting its label, so both are deleted here.
        // Otherwise old sample lines would remain under the new ones.
        while (QLayoutItem *item = m_sampleLines->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &entry : std::as_const(m_previewSample)) {
            auto *line = new QLabel(u"· "_s + entry, m_previewBox);
            line->setObjectName(u"BroadcastSampleLine"_s);
            line->setWordWrap(true);
            AppTheme::setStyle(line, u"font-size: @fs(12); color: @secondaryText;"_s);
            m_sampleLines->addWidget(line);
        }
    }
    m_status->setVisible(m_statusText.has_value());
    m_status->setText(m_statusText.value_or(QString()));
}

} // namespace nuvela
