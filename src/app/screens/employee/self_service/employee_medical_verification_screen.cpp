/*
 * Lists the medical documents waiting for a decision and sends an approval or a rejection to the
 * backend. load() fills m_documents, and render() turns that into one of three stack pages:
 * spinner, empty notice or cards. A card knows nothing of the backend; its two buttons call
 * functions made by render(), which lead to verify(). m_busy holds the ids of documents being
 * decided and outlives the cards, so a card rebuilt by a load in the meantime comes up locked.
 * After a successful decision verify() loads the list again instead of removing the card itself.
 */
#include "screens/employee/self_service/employee_medical_verification_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_personal_pages.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace sp = staff_personal;

namespace {

constexpr int kVerificationPhotoSide = 56;

// A value that cannot be read as a string comes back as an empty one, which the card takes as the
// sign to leave out the class line, the note or the document button.
QString verificationText(const QJsonObject &document, const QString &key)
{
    return safeString(document.value(key)).value_or(QString());
}

// Fills the whole square without distortion: the picture is enlarged or reduced until its shorter
// side fits, centred, and cut at the rounded outline.
QPixmap roundedSquare(const QPixmap &picture, int side)
{
    QPixmap out(side, side);
    // A new QPixmap has undefined content, so it is cleared first; the corners outside the clip
    // keep this transparency.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), AppTheme::Radius::s, AppTheme::Radius::s);
    painter.setClipPath(clip);
    // A 200 by 100 picture with a side of 56 becomes 112 by 56 and is drawn at x = (56 - 112) / 2
    // = -28, so 28 pixels fall away on the left and on the right.
    const QPixmap scaled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return out;
}

} // namespace

// The texts are read from the document once, here. Later only the photo and the busy state change,
// so new data needs a new card, which is how render() handles it.
MedicalDocCard::MedicalDocCard(const QJsonObject &document, bool busy, std::function<void()> onApprove,
                               std::function<void()> onReject, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"MedicalDocCard"_s);
    AppTheme::setStyle(this,
                       u"QFrame#MedicalDocCard { background: @surface; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *top = new QHBoxLayout;
    top->setSpacing(AppTheme::Space::m);
    m_photo = new QLabel(this);
    m_photo->setObjectName(u"MedicalDocPhoto"_s);
    m_photo->setFixedSize(kVerificationPhotoSide, kVerificationPhotoSide);
    m_photo->setAlignment(Qt::AlignCenter);
    // Drawn before any photo is looked up, so it stays in place when the child has none, while one
    // is loading and when loading yields an empty picture.
    showPlaceholder();
    top->addWidget(m_photo, 0, Qt::AlignTop);
    if (const QString url = PersonAvatar::resolvePhotoUrl(verificationText(document, u"child_photo"_s));
        !url.isEmpty()) {
        // The picture may arrive after render() has replaced this card, so the callback holds a
        // guarded pointer and not the bare this.
        QPointer<MedicalDocCard> self(this);
        // Used for both a held and a fetched picture, so the two end in the same state.
        const auto show = [self](const QPixmap &picture) {
            if (!self || picture.isNull())
                return;
            // Takes away the placeholder's background, which would otherwise show through the
            // transparent parts of the rounded picture.
            AppTheme::setStyle(self->m_photo, QString());
            self->m_photo->setPixmap(roundedSquare(picture, kVerificationPhotoSide));
            self->m_showsPhoto = true;
        };
        // A held picture is shown at once, without the placeholder flashing up on each rebuild of
        // the list. Otherwise the reply is kept so that the destructor can stop it.
        if (const QPixmap held = NetworkImageCache::cached(url); !held.isNull())
            show(held);
        else
            m_reply = NetworkImageCache::fetch(url, this, show);
    }

    auto *who = new QVBoxLayout;
    who->setSpacing(AppTheme::Space::xxs);
    auto *name = new QLabel(verificationText(document, u"child_name"_s), this);
    name->setObjectName(u"MedicalDocChild"_s);
    AppTheme::setStyle(name, u"color: @heading; font-weight: bold; font-size: @fs(16);"_s);
    who->addWidget(name);
    if (const QString cls = verificationText(document, u"class_name"_s); !cls.isEmpty()) {
        auto *line = new QLabel(u"כיתת "_s + cls, this);
        line->setObjectName(u"MedicalDocClass"_s);
        AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(13);"_s);
        who->addWidget(line);
    }
    // Made without a test for missing values, unlike the class line: with no uploader the text
    // simply ends after its fixed words.
    auto *uploaded = new QLabel(u"הועלה ב "_s + sp::uploadTime(verificationText(document, u"uploaded_at"_s))
                                    + u" על ידי "_s + verificationText(document, u"uploaded_by"_s),
                                this);
    uploaded->setObjectName(u"MedicalDocUploaded"_s);
    uploaded->setWordWrap(true);
    AppTheme::setStyle(uploaded, u"color: @secondaryText; font-size: @fs(12);"_s);
    who->addWidget(uploaded);
    top->addLayout(who, 1);
    column->addLayout(top);

    if (const QString description = verificationText(document, u"description"_s); !description.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(u"MedicalDocNote"_s);
        // Bound to the object name, since the labels inside are QFrames as well and would take the
        // same background and corners.
        AppTheme::setStyle(box, u"QFrame#MedicalDocNote { background: @medicalNoteBox; border-radius: 8px; }"_s);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
        auto *icon = new QLabel(box);
        icon->setPixmap(appIcon(u"note_add"_s, QColor::fromRgb(AppTheme::kPendingDark)).pixmap(18, 18));
        auto *text = new QLabel(description, box);
        text->setObjectName(u"MedicalDocDescription"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @text; font-size: @fs(13);"_s);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        column->addWidget(box);
    }

    if (const QString file = verificationText(document, u"file_url"_s); !file.isEmpty()) {
        m_view = new QPushButton(appIcon(u"document_text"_s, QColor::fromRgb(AppTheme::kMain)), u"צפיה במסמך"_s, this);
        m_view->setObjectName(u"MedicalDocView"_s);
        m_view->setCursor(Qt::PointingHandCursor);
        m_view->setMinimumHeight(40);
        AppTheme::setStyle(m_view,
                           u"QPushButton { background: transparent; color: @main; border: 1px solid @main; "
                           u"border-radius: 8px; font-size: @fs(14); }"_s);
        // The link is captured by value, because the local string is gone long before the button
        // is pressed.
        connect(m_view, &QPushButton::clicked, this, [file] { sp::openWebLink(file); });
        column->addWidget(m_view);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::s);
    m_reject = new QPushButton(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kErrorStrong)), u"דחה"_s, this);
    m_reject->setObjectName(u"MedicalDocReject"_s);
    AppTheme::setStyle(m_reject,
                       u"QPushButton { background: transparent; color: @errorStrong; border: 1px solid "
                       u"@errorStrong; border-radius: 8px; font-size: @fs(14); }"
                       u"QPushButton:disabled { color: @disabledText; border-color: @border; }"_s);
    m_approve = new QPushButton(appIcon(u"check"_s, Qt::white), u"אשר"_s, this);
    m_approve->setObjectName(u"MedicalDocApprove"_s);
    AppTheme::setStyle(m_approve,
                       u"QPushButton { background: @turnCompleted; color: white; border: none; "
                       u"border-radius: 8px; font-weight: 600; font-size: @fs(14); }"
                       u"QPushButton:disabled { background: @inactive; }"_s);
    // Equal stretch gives the two decisions the same share of the row.
    for (QPushButton *button : {m_reject, m_approve}) {
        button->setMinimumHeight(42);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    // The spinner stands in the approve button's icon place while busy.
    m_ring = new ProgressRing(16, 2, m_approve);
    // The ring is a child of the approve button but in no layout, so setBusy() has to place it by
    // hand.
    m_ring->setColor(Qt::white);
    m_ring->hide();
    // Either function may be empty, in which case its button does nothing.
    connect(m_approve, &QPushButton::clicked, this, [onApprove = std::move(onApprove)] {
        if (onApprove)
            onApprove();
    });
    connect(m_reject, &QPushButton::clicked, this, [onReject = std::move(onReject)] {
        if (onReject)
            onReject();
    });
    column->addLayout(buttons);
    // Comes last because setBusy() touches both buttons and the ring. A card rebuilt while its
    // decision is still being sent starts out locked here.
    setBusy(busy);
}

// Stops a photo download that is still held, as a card can be replaced long before its picture is
// in.
MedicalDocCard::~MedicalDocCard()
{
    if (m_reply)
        m_reply->abort();
}

void MedicalDocCard::showPlaceholder()
{
    AppTheme::setStyle(m_photo, u"background: @medicalPhotoBox; border-radius: 8px;"_s);
    m_photo->setPixmap(appIcon(u"person"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(28, 28));
    m_showsPhoto = false;
}

// Locks both buttons and not just the pressed one, so a rejection cannot follow an approval that
// is still on its way.
void MedicalDocCard::setBusy(bool busy)
{
    m_busy = busy;
    m_approve->setEnabled(!busy);
    m_reject->setEnabled(!busy);
    m_approve->setText(busy ? u"מעבד..."_s : u"אשר"_s);
    // The check mark is removed while busy, since the ring is drawn in its place.
    m_approve->setIcon(busy ? QIcon() : appIcon(u"check"_s, Qt::white));
    if (busy) {
        const QFontMetrics metrics(m_approve->font());
        // Measured after setText(), so it is the width of the busy wording that counts.
        const int textWidth = metrics.horizontalAdvance(m_approve->text());
        const int gap = AppTheme::Space::s;
        // The text is centred, so its right end lies at half of button plus text: for a button of
        // 200 and a text of 60 that is 130, and the gap is added to it.
        const int x = (m_approve->width() + textWidth) / 2 + gap;
        // The limit keeps the 16 pixel ring inside a narrow button: at a width of 200 it starts at
        // 180 at the latest. At a height of 42 it sits at y = (42 - 16) / 2 = 13.
        m_ring->move(std::min(x, m_approve->width() - 20), (m_approve->height() - 16) / 2);
    }
    m_ring->setVisible(busy);
}

// Only builds the page; the first request waits for showEvent(). m_refresh, m_emptyError and
// m_list must be set before the render() at the end.
EmployeeMedicalVerificationScreen::EmployeeMedicalVerificationScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"EmployeeMedicalVerificationScreen"_s);
    auto *outer = page_parts::pageColumn(this, u"אישורים רפואיים לאימות"_s);
    auto *bar = new NuvelaAppBar(u"אישורים רפואיים לאימות"_s, this);
    m_refresh = bar->addRefreshAction(u"MedicalRefresh"_s, u"רענן"_s, [this] { load(); });
    outer->addWidget(bar);

    m_stack = new QStackedWidget(this);
    // render() addresses the pages by number: 0 is this spinner, 1 the empty notice, 2 the list.
    // Keep the order in which they are added.
    m_stack->addWidget(page_parts::loadingView(u"טוען"_s));

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl,
                                    AppTheme::Space::xxl);
    auto *icon = new QLabel(empty);
    QColor paleGreen = QColor::fromRgb(AppTheme::kSuccessGreen);
    // Changes a local copy of the colour to 45 percent opacity; the theme's green is untouched.
    paleGreen.setAlphaF(0.45);
    icon->setPixmap(appIcon(u"verified_user"_s, paleGreen).pixmap(80, 80));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(u"אין אישורים רפואיים ממתינים לאימות"_s, empty);
    title->setObjectName(u"MedicalEmptyTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @heading; font-weight: 600; font-size: @fs(16);"_s);
    auto *subtitle = new QLabel(u"כשהורה יעלה אישור רפואי הוא יופיע כאן לאישור"_s, empty);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(14);"_s);
    m_emptyError = new QLabel(empty);
    m_emptyError->setObjectName(u"MedicalEmptyError"_s);
    m_emptyError->setAlignment(Qt::AlignCenter);
    m_emptyError->setWordWrap(true);
    AppTheme::setStyle(m_emptyError, u"color: @errorStrong; font-size: @fs(14);"_s);
    emptyColumn->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{icon, title, subtitle, m_emptyError})
        emptyColumn->addWidget(w);
    emptyColumn->addStretch();
    m_stack->addWidget(empty);

    QScrollArea *scroll = page_parts::scrollingList(u"MedicalList"_s, 720, &m_list);
    m_list->setSpacing(10);
    m_stack->addWidget(scroll);
    outer->addWidget(m_stack, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    render();
}

// Starts the first load when the page is first shown, so a page that is built but not opened sends
// no request.
void EmployeeMedicalVerificationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // std::exchange returns the old value while setting the flag, so only the first show gets
    // through. The zero timer lets the show event finish first, and with this as its context it is
    // dropped if the page goes away.
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { load(); });
}

// Chooses exactly one page: loading wins over everything, then the empty notice, then the cards.
void EmployeeMedicalVerificationScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    // Returns without touching the cards, so those of the last list still exist behind the spinner
    // and setCardBusy() can still reach them.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_documents.isEmpty()) {
        m_emptyError->setText(m_error);
        m_emptyError->setVisible(!m_error.isEmpty());
        m_stack->setCurrentIndex(1);
        return;
    }
    // The layout and the id map are emptied together, so that the map does not go on pointing at
    // cards that were taken out.
    page_parts::clearLayout(m_list);
    m_cards.clear();
    QPointer<EmployeeMedicalVerificationScreen> self(this);
    for (const QJsonObject &document : std::as_const(m_documents)) {
        // A document without a readable id is still listed, but its buttons do nothing and it is
        // not entered in m_cards.
        const std::optional<qint64> id = sp::documentId(document);
        // Makes one callback per decision. It copies the id and the guarded pointer and takes
        // nothing from the loop's document by reference, since the callback runs long after the
        // loop.
        const auto action = [self, id](bool approve) {
            return [self, id, approve] {
                if (self && id)
                    self->verify(*id, approve);
            };
        };
        auto *card = new MedicalDocCard(document, id && m_busy.contains(*id), action(true), action(false));
        if (id)
            m_cards.insert(*id, card);
        m_list->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top and are not spread over the page.
    m_list->addStretch();
    m_stack->setCurrentIndex(2);
}

// Records the state in m_busy whether or not a card exists; the next render() reads it from there.
void EmployeeMedicalVerificationScreen::setCardBusy(qint64 documentId, bool busy)
{
    if (busy)
        m_busy.insert(documentId);
    else
        m_busy.remove(documentId);
    // Gives null for an id without a card, for example when the document has left the list.
    if (MedicalDocCard *card = m_cards.value(documentId))
        card->setBusy(busy);
}

QCoro::Task<> EmployeeMedicalVerificationScreen::load()
{
    QPointer<EmployeeMedicalVerificationScreen> self(this);
    // Without a session nothing changes: the page keeps the state it was in.
    if (!m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    m_loading = true;
    m_error.clear();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // Received in a local and moved to the member only after the check below; assigning the
        // awaited result directly could write into a page that no longer exists.
        QList<QJsonObject> documents = co_await api->ownerGetPendingMedicalDocuments(token);
        if (!self)
            co_return;
        m_documents = std::move(documents);
    } catch (...) {
        if (!self)
            co_return;
        // Documents listed before stay; the text shows only with an empty list.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    // Also reached after a failure, which brings back the earlier cards and frees the refresh
    // button.
    m_loading = false;
    render();
}

// Sends one decision. The id stays in m_busy from before the request until after the reload, so
// the same document cannot be decided twice in that time.
QCoro::Task<> EmployeeMedicalVerificationScreen::verify(qint64 documentId, bool approve)
{
    QPointer<EmployeeMedicalVerificationScreen> self(this);
    // The test is per document: a second press for the same id is ignored, while other documents
    // can be decided side by side.
    if (!m_auth || !m_auth->token() || m_busy.contains(documentId))
        co_return;
    const QString token = *m_auth->token();
    setCardBusy(documentId, true);
    bool done = false;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->ownerVerifyMedicalDocument(token, documentId, approve);
        done = true;
    } catch (...) {
        // The message is skipped when the page was left, though the request itself was still
        // carried through to its end.
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (!self)
        co_return;
    if (done) {
        if (approve)
            UiBridge::snack(u"האישור אומת. הילד/ה יכול/ה לחזור לגן."_s, SnackKind::success, 4s);
        else
            UiBridge::snack(u"האישור נדחה. ההורה יקבל הודעה."_s, SnackKind::declined, 4s);
        // Waiting here keeps the decided card locked until the new list has replaced it. load()
        // handles its own request failures, so a failed reload does not turn the finished decision
        // into an error.
        co_await load();
        if (!self)
            co_return;
    }
    // After a failed request this frees the buttons for another try; after a success it clears the
    // id, and any card the new list still has for it is unlocked.
    setCardBusy(documentId, false);
}

} // namespace nuvela
