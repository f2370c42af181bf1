/*
 * Lets a child be picked, fetches that child's code and shows or shares it. A choice in the picker
 * goes to selectChild(), which clears the former result and starts generateQr(); the reply lands
 * in m_qrText, m_childName and m_error, and render() turns these, with m_loading, into a page of
 * the stack. share() works from the stored code. m_request numbers the requests, so a late reply
 * to an earlier one can be told apart. Changes in the owner provider refill the picker but do not
 * touch the shown code.
 */
#include "screens/owner/security/qr_generate_screen.h"

#include "models/child.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/attendance/qr_code_view.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/share_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The values are indexes into m_views, in the order in which the constructor adds the pages.
enum QrPage { qrLoadingPage = 0, qrMessagePage = 1, qrCodePage = 2 };

QLabel *qrLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// A text reply field; a value of another kind fails the request.
std::optional<QString> qrFieldText(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    // A missing or null field is no error and gives no text. A number such as 123 goes on to
    // throw, and generateQr() turns that into the error shown.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error("unexpected reply");
    return value.toString();
}

} // namespace

QrGenerateScreen::QrGenerateScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"QrGenerateScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // Without a scope either provider can end up null. The picker then stays empty, or
    // generateQr() reports that nobody is signed in.
    AppScope *scope = AppScope::current();
    m_auth = auth ? auth : (scope ? scope->auth() : nullptr);
    m_owner = owner ? owner : (scope ? scope->owner() : nullptr);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"יצירת QR לילד"_s, this);
    bar->setColors(QColor::fromRgba(AppTheme::kMain), Qt::white);
    page->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    auto *pickerRow = new QHBoxLayout;
    auto *childIcon = new QLabel(content);
    childIcon->setPixmap(appIcon(u"child"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(24, 24));
    pickerRow->addWidget(childIcon);
    m_picker = new QComboBox(content);
    m_picker->setObjectName(u"QrChildPicker"_s);
    m_picker->setPlaceholderText(u"בחר ילד"_s);
    m_picker->setAccessibleName(u"בחר ילד"_s);
    page_parts::styleDropDown(m_picker);
    pickerRow->addWidget(m_picker, 1);
    column->addLayout(pickerRow);

    m_views = new QStackedWidget(content);
    auto *loading = new QWidget(m_views);
    {
        auto *box = new QVBoxLayout(loading);
        auto *ring = new ProgressRing(36, 3, loading);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        box->addWidget(ScreenA11y::loading(ring, u"יוצר QR"_s), 0, Qt::AlignCenter);
    }
    m_views->addWidget(loading);

    auto *message = new QWidget(m_views);
    auto *messageColumn = new QVBoxLayout(message);
    messageColumn->addSpacing(AppTheme::Space::xl);
    m_messageIcon = new QLabel(message);
    messageColumn->addWidget(m_messageIcon, 0, Qt::AlignCenter);
    // Built without text or style; render() sets both, as this page serves the placeholder and the
    // error alike.
    m_message = qrLabel(QString(), QString(), message);
    m_message->setObjectName(u"QrMessage"_s);
    m_message->setAlignment(Qt::AlignCenter);
    messageColumn->addWidget(m_message);
    messageColumn->addStretch();
    m_views->addWidget(message);

    auto *shown = new QWidget(m_views);
    auto *shownColumn = new QVBoxLayout(shown);
    shownColumn->setSpacing(AppTheme::Space::m);
    auto *card = new QFrame(shown);
    card->setObjectName(u"QrCard"_s);
    AppTheme::setStyle(card, u"#QrCard { background: white; border: 1px solid @border; border-radius: 16px; }"_s);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    m_name = qrLabel(QString(), u"color: @heading; font-size: @fs(20); font-weight: bold;"_s, card);
    m_name->setObjectName(u"QrChildName"_s);
    m_name->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(m_name);
    m_code = new QrCodeView(card);
    cardColumn->addWidget(m_code, 0, Qt::AlignCenter);
    auto *caption = qrLabel(u"הורה סורק את הקוד בכניסה וביציאה"_s, u"color: @greyText; font-size: @fs(13);"_s, card);
    caption->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(caption);
    shownColumn->addWidget(card);
    m_share = new QPushButton(appIcon(u"upload"_s, Qt::white), u"שתף / שלח להורה"_s, shown);
    m_share->setObjectName(u"QrShare"_s);
    m_share->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_share,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       " padding: 10px 18px; font-size: @fs(15); font-weight: 600; }"_s);
    connect(m_share, &QPushButton::clicked, this, [this] { share(); });
    shownColumn->addWidget(m_share);
    auto *hint = new QFrame(shown);
    hint->setObjectName(u"QrHint"_s);
    AppTheme::setStyle(hint, u"#QrHint { background: @offlineTint; border-radius: 12px; }"_s);
    auto *hintRow = new QHBoxLayout(hint);
    auto *hintIcon = new QLabel(hint);
    hintIcon->setPixmap(appIcon(u"info_circle"_s, QColor(AppTheme::kOfflineBlue)).pixmap(20, 20));
    hintRow->addWidget(hintIcon, 0, Qt::AlignTop);
    hintRow->addWidget(
        qrLabel(u"ניתן להדפיס את הקוד ולצרף לתיק הילד. סריקה במסך \"סריקת QR\" תסמן כניסה או יציאה אוטומטית."_s,
                u"color: @sendSheetTitle; font-size: @fs(12);"_s, hint),
        1);
    shownColumn->addWidget(hint);
    shownColumn->addStretch();
    m_views->addWidget(shown);
    column->addWidget(m_views);
    column->addStretch();
    scroll->setWidget(content);
    page->addWidget(ScreenA11y::body(scroll, u"יצירת QR לילד"_s), 1);

    // activated comes from the user's own choice, even of the item already current, which asks for
    // the code anew. Setting the index from code does not emit it, so selectChild() can do that
    // without being called again.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            selectChild(m_picker->itemData(index).toLongLong());
    });
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { fillPicker(); });
    fillPicker();
    render();
}

void QrGenerateScreen::fillPicker()
{
    // Clearing and refilling can move the current index several times; the blocker keeps those
    // steps from anyone listening to the picker.
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    if (!m_owner)
        return;
    for (const Child &child : m_owner->children())
        m_picker->addItem(child.firstName + u' ' + child.lastName, child.id);
    // The choice is found again by id because positions shift: with ids 4, 7, 9 and 7 selected the
    // index is 1, and 0 once 4 is gone. If 7 itself is gone, findData() gives -1 and the
    // placeholder shows.
    m_picker->setCurrentIndex(m_selected ? m_picker->findData(*m_selected) : -1);
}

void QrGenerateScreen::selectChild(qint64 childId)
{
    // The id is accepted only when it is among the owner's children; otherwise nothing is selected
    // and generateQr() returns without a request.
    m_selected.reset();
    if (m_owner)
        for (const Child &child : m_owner->children())
            if (child.id == childId) {
                m_selected = child.id;
                break;
            }
    // Dropped before the new request, so share() cannot send the former child's code under the new
    // choice.
    m_qrText.reset();
    m_error.reset();
    {
        const QSignalBlocker blocker(m_picker);
        m_picker->setCurrentIndex(m_selected ? m_picker->findData(*m_selected) : -1);
    }
    render();
    generateQr();
}

QCoro::Task<> QrGenerateScreen::generateQr()
{
    if (!m_selected)
        co_return;
    const QPointer<QrGenerateScreen> self(this);
    const qint64 childId = *m_selected;
    // Two requests can be under way at once. If request 1 for child 5 is followed by request 2 for
    // child 8, reply 1 finds m_request at 2 and is dropped. When the same child is asked for
    // twice, the number alone tells the replies apart. A dropped reply leaves m_loading as it is
    // and emits no requestEnded.
    const quint64 request = ++m_request;
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_error = u"לא מחובר"_s;
        m_loading = false;
        render();
        Q_EMIT requestEnded();
        co_return;
    }
    // The outcome is collected in locals and stored after the check below, so a screen that closed
    // during the wait is not written to.
    std::optional<QString> qrText;
    std::optional<QString> childName;
    std::optional<QString> error;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getChildQrData(*token, childId);
        // Success means the JSON value true itself; 1 or "true" leads to the error text.
        if (reply.value(u"success"_s) == QJsonValue(true)) {
            qrText = qrFieldText(reply, u"qr_data"_s);
            childName = qrFieldText(reply, u"child_name"_s);
        } else {
            error = u"שגיאה ביצירת QR"_s;
        }
    } catch (...) {
        error = friendlyErrorMessage(std::current_exception());
    }
    // A reply for another choice, or for a closed screen, changes nothing.
    if (!self || request != m_request || m_selected != childId)
        co_return;
    m_qrText = qrText;
    m_childName = childName;
    m_error = error;
    m_loading = false;
    render();
    Q_EMIT requestEnded();
}

QString QrGenerateScreen::messageText() const
{
    // The label keeps its last text when another page is shown, so the current page is checked
    // first.
    return m_views->currentIndex() == qrMessagePage ? m_message->text() : QString();
}

void QrGenerateScreen::render()
{
    // The order of the tests is the order of precedence: loading hides an error, and an error
    // hides a code.
    if (m_loading) {
        m_views->setCurrentIndex(qrLoadingPage);
        return;
    }
    if (m_error) {
        m_messageIcon->setPixmap(appIcon(u"warning_2"_s, QColor(AppTheme::kBoardAbsence)).pixmap(48, 48));
        m_message->setText(*m_error);
        AppTheme::setStyle(m_message, u"color: @errorStrong; font-size: @fs(15);"_s);
        m_views->setCurrentIndex(qrMessagePage);
        return;
    }
    // Reached before a child is chosen, and also when a successful reply carried no code.
    if (!m_qrText) {
        m_messageIcon->setPixmap(appIcon(u"qr_scan"_s, QColor(AppTheme::kPlaceholderIcon)).pixmap(64, 64));
        m_message->setText(u"בחר ילד כדי ליצור קוד QR"_s);
        AppTheme::setStyle(m_message, u"color: @greyText; font-size: @fs(15);"_s);
        m_views->setCurrentIndex(qrMessagePage);
        return;
    }
    m_name->setText(m_childName.value_or(QString()));
    m_code->setText(*m_qrText);
    m_views->setCurrentIndex(qrCodePage);
}

// Writes the code as plain text into a temporary file and hands its path to the share dialog. The
// members are read before the wait and nothing of the screen is touched after it, so no QPointer
// is held here.
QCoro::Task<> QrGenerateScreen::share()
{
    if (!m_qrText)
        co_return;
    const QString name = m_childName.value_or(QString());
    const QString body = u"קוד QR לנוכחות — "_s + name + u"\nנא להדפיס ולצרף לתיק הילד.\nקוד: "_s + *m_qrText;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // The id keeps the children's files apart: child 12 gives qr-attendance-12.txt, which a second
    // share for the same child overwrites.
    const QString fileName = u"qr-attendance-%1.txt"_s.arg(m_selected.value_or(0));
    const QString path = QDir(dir).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return;
    file.write(body.toUtf8());
    // Closing flushes the buffered text, so the share dialog finds the whole file.
    file.close();
    // Made before the wait: GCC 12 mishandles temporaries inside a co_await.
    SharePayload payload;
    payload.filePath = path;
    payload.fileName = fileName;
    payload.mimeType = u"text/plain"_s;
    payload.subject = u"QR נוכחות — "_s + name;
    co_await shareFile(this, std::move(payload));
}

} // namespace nuvela
