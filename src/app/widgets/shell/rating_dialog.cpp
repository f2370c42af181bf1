/*
 * Keeps its whole state in four members: the rating, the sending and sent flags, and an optional
 * error. setRating() and send() change them and then call refresh(), which redraws both pages of a
 * stacked layout from them, so no other method needs to touch the widgets' state. send() suspends
 * while the backend answers, and the dialog may be closed in that time. install() hands
 * RatingService a presenter that ends in show(), which pushes the card on the navigator and waits
 * for it.
 */
#include "widgets/shell/rating_dialog.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/shell/rating_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Takes the theme's QRgb constants; QColor::fromRgb ignores their alpha, so the icon is drawn
// opaque.
QLabel *bigIcon(const QString &name, QRgb colour, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(appIcon(name, QColor::fromRgb(colour)).pixmap(52, 52));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

QLabel *textLine(const QString &text, const char *style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("textStyle", QLatin1String(style));
    return label;
}

} // namespace

// Both pages are built once and kept, so moving from the form to the thank-you only switches the
// index.
RatingDialog::RatingDialog(AuthProvider *auth, QWidget *parent)
    : DismissibleModalCard(QString(), QString(), parent),
      m_auth(auth)
{
    setObjectName(u"RatingDialog"_s);
    setDirection(this, Direction::rightToLeft);
    box()->setMaximumWidth(360);
    // The views carry their own titles.
    if (auto *title = box()->findChild<QLabel *>(u"ModalCardTitle"_s))
        title->hide();
    auto *holder = new QWidget(box());
    m_views = new QStackedLayout(holder);
    // The order fixes the indices refresh() uses: the form is 0, the thank-you is 1.
    m_views->addWidget(buildForm());
    m_views->addWidget(buildThanks());
    body()->addWidget(holder);
    // Has to come last: refresh() dereferences widgets that both builders create.
    refresh();
}

// Creates the widgets only. Which stars are filled, what is visible and what is enabled is left to
// refresh(). The page has no parent until the stacked layout takes it.
QWidget *RatingDialog::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(bigIcon(u"star"_s, AppTheme::kRatingAmber, form));
    m_title = textLine(u"איך החוויה שלך עם Nuvela?"_s, "titleLarge", form);
    column->addWidget(m_title);
    column->addWidget(textLine(u"הדירוג שלך עוזר לנו לשפר. שאלה אחת בחודש, לא יותר."_s, "bodySmall", form));

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch();
    for (int n = 1; n <= 5; ++n) {
        auto *star = new QToolButton(form);
        star->setObjectName(u"RatingStar%1"_s.arg(n));
        star->setToolTip(QString::number(n) + u" כוכבים"_s);
        star->setAccessibleName(star->toolTip());
        star->setIconSize(QSize(34, 34));
        star->setAutoRaise(true);
        star->setCursor(Qt::PointingHandCursor);
        // The star number is captured by value, as the loop variable is gone when a click comes.
        connect(star, &QToolButton::clicked, this, [this, n] { setRating(n); });
        m_stars.append(star);
        row->addWidget(star);
    }
    row->addStretch();
    column->addLayout(row);

    m_feedbackBox = new QWidget(form);
    auto *feedbackColumn = new QVBoxLayout(m_feedbackBox);
    feedbackColumn->setContentsMargins(0, 0, 0, 0);
    feedbackColumn->setSpacing(6);
    auto *feedbackLabel = new QLabel(u"מה אפשר לשפר? (אופציונלי)"_s, m_feedbackBox);
    feedbackLabel->setProperty("textStyle", u"titleSmall"_s);
    feedbackColumn->addWidget(feedbackLabel);
    m_feedback = new QPlainTextEdit(m_feedbackBox);
    m_feedback->setObjectName(u"RatingFeedback"_s);
    m_feedback->setPlaceholderText(u"הקלד/י כאן את הפידבק שלך..."_s);
    const int lineHeight = m_feedback->fontMetrics().lineSpacing();
    // Room for four lines plus 16 pixels for the frame and margins: a line spacing of 18 gives 88.
    m_feedback->setFixedHeight(lineHeight * 4 + 16);
    // setPlainText raises textChanged again, so this handler runs a second time inside itself. A
    // paste that brings the text to 650 is cut to 600, and the nested call returns at the size
    // test. The limit must therefore stay a "not longer than" test, or the nesting would not end.
    connect(m_feedback, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_feedback->toPlainText();
        if (text.size() <= kMaxFeedback)
            return;
        // Longer text is cut at the limit, keeping the cursor at the end.
        m_feedback->setPlainText(text.left(kMaxFeedback));
        m_feedback->moveCursor(QTextCursor::End);
    });
    feedbackColumn->addWidget(m_feedback);
    column->addWidget(m_feedbackBox);

    m_storeNote = textLine(u"תודה! נשמח אם תדרג/י גם בחנות האפליקציה."_s, "bodySmall", form);
    m_storeNote->setObjectName(u"RatingStoreNote"_s);
    AppTheme::setStyle(m_storeNote,
                       u"background: @successNote; color: @successText; border-radius: 8px; padding: 8px;"_s);
    column->addWidget(m_storeNote);

    m_errorLabel = textLine(QString(), "bodySmall", form);
    m_errorLabel->setObjectName(u"RatingError"_s);
    AppTheme::setStyle(m_errorLabel, u"color: @errorStrong;"_s);
    column->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_later = new QPushButton(u"אחר כך"_s, form);
    m_later->setObjectName(u"RatingLater"_s);
    m_later->setProperty("buttonStyle", u"text"_s);
    connect(m_later, &QPushButton::clicked, this, [this] { finish(); });
    m_send = new CustomButton(u"שלח פידבק"_s, form);
    m_send->setObjectName(u"RatingSend"_s);
    // Nobody awaits the task here, so send() has to turn its own failures into m_error.
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    buttons->addWidget(m_later);
    buttons->addWidget(m_send, 1);
    column->addLayout(buttons);
    return form;
}

// The text line starts empty because its wording depends on the rating, which refresh() knows.
QWidget *RatingDialog::buildThanks()
{
    auto *thanks = new QWidget;
    auto *column = new QVBoxLayout(thanks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(bigIcon(u"tick_circle"_s, AppTheme::kRatingGreen, thanks));
    column->addWidget(textLine(u"תודה רבה!"_s, "titleLarge", thanks));
    m_thanksText = textLine(QString(), "bodyMedium", thanks);
    m_thanksText->setObjectName(u"RatingThanksText"_s);
    column->addWidget(m_thanksText);
    m_close = new QPushButton(u"סגירה"_s, thanks);
    m_close->setObjectName(u"RatingClose"_s);
    m_close->setProperty("buttonStyle", u"text"_s);
    connect(m_close, &QPushButton::clicked, this, [this] { finish(); });
    column->addWidget(m_close, 0, Qt::AlignHCenter);
    return thanks;
}

// Ignores values outside 1 to 5, so a rating once given can change but not return to 0. It also
// ignores changes during a send, which keeps the stars on screen equal to the number being sent.
void RatingDialog::setRating(int rating)
{
    if (m_sending || rating < 1 || rating > 5)
        return;
    m_rating = rating;
    refresh();
}

// Derives everything shown from the state members and must run after each change to them. A rating
// of 2 fills stars 1 and 2, outlines the other three and shows the feedback box; a rating of 4
// fills four and shows the store note instead. With 0 neither is shown and the send button is
// disabled.
void RatingDialog::refresh()
{
    for (int n = 1; n <= m_stars.size(); ++n) {
        const bool on = m_rating >= n;
        QToolButton *star = m_stars.at(n - 1);
        star->setIcon(appIcon(on ? u"star"_s : u"star_outline"_s,
                              QColor::fromRgb(on ? AppTheme::kRatingAmber : AppTheme::kInactive)));
        star->setEnabled(!m_sending);
    }
    m_feedbackBox->setVisible(m_rating >= 1 && m_rating <= 3);
    m_feedback->setEnabled(!m_sending);
    m_storeNote->setVisible(m_rating >= 4);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_later->setEnabled(!m_sending);
    m_send->setLabel(m_rating >= 4 ? u"שלח דירוג"_s : u"שלח פידבק"_s);
    m_send->setLoading(m_sending);
    m_send->setDisabledFlag(m_rating == 0);
    m_thanksText->setText(m_rating < 4 ? u"הפידבק נשמר בצוות הפיתוח ונבחן באמת. תודה על העזרה לשפר."_s
                                       : u"שמחים שאתה אוהב את Nuvela. הדירוג נשמר בצוות הפיתוח."_s);
    m_views->setCurrentIndex(m_sent ? 1 : 0);
}

QCoro::Task<> RatingDialog::send()
{
    // m_sending is set before the first suspension, so a second click finds it and returns. After
    // a success m_sent blocks any repeat.
    if (m_sending || m_sent || m_rating == 0)
        co_return;
    // The card can be destroyed during the request, for instance after a tap outside. Members may
    // be touched after the await only while this pointer still holds.
    QPointer<RatingDialog> self(this);
    m_sending = true;
    m_error.reset();
    refresh();
    // Read again after the await, before the check of self, so it must be a local and not the
    // member.
    const int rating = m_rating;
    // Sent as typed, even when the field was hidden by a rating of 4 or 5.
    const QString feedback = m_feedback->toPlainText().trimmed();
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (token && !token->isEmpty()) {
            co_await m_auth->api().submitAppRating(*token, feedback, rating);
            // Comes before the check of self, so an accepted rating is remembered even if the
            // dialog was closed meanwhile. A failed request throws past it.
            RatingService::rememberRating(rating);
        }
        if (!self)
            co_return;
        m_sent = true;
        m_sending = false;
    } catch (...) {
        if (!self)
            co_return;
        // The rating and the typed text are left alone, so pressing send again retries with the
        // same answer.
        m_error = friendlyErrorMessage(std::current_exception());
        m_sending = false;
    }
    refresh();
}

// Returns at once, showing nothing, when the context is null or has no navigator. Without a scope
// the dialog gets no provider, and send() then takes its path without a session.
QCoro::Task<> RatingDialog::show(QWidget *context)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    AppScope *scope = AppScope::of(context);
    co_await navigator->push(new RatingDialog(scope ? scope->auth() : nullptr), RouteSettings::popup(u"/app-rating"_s));
}

void RatingDialog::install()
{
    // The lambda captures nothing on purpose of lifetime: a coroutine lambda's captures live in
    // the closure object, not in the coroutine's frame. A context that is null or not a widget
    // ends it without a dialog.
    RatingService::setDialogPresenter([](QObject *context) -> QCoro::Task<> {
        QPointer<QWidget> widget(qobject_cast<QWidget *>(context));
        if (!widget)
            co_return;
        co_await RatingDialog::show(widget);
    });
}

} // namespace nuvela

#include "moc_rating_dialog.cpp"
