/*
 * Shows the account's identifying details in six fields and sends edits to the backend as a change
 * request. The membership functions turn the reply into texts and compare them with what is typed.
 * Showing the page starts load(), which fills m_loaded and the fields; save() and openCardUpdate()
 * are started by the two buttons and share m_busy. These coroutines change the state members first
 * and then call render(), which derives the visible page and the buttons from them. A sent request
 * does not alter m_loaded.
 */
#include "screens/owner/membership/membership_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/sensitive_auth.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace membership {

// The order is shared: the constructor's labels, m_fields, typed() and restoreLoaded() pair with
// these keys by index, so a new key needs a label at the same position. The constructor's keyboard
// hints for indexes 1 to 3 depend on it too.
const QStringList &detailKeys()
{
    static const QStringList keys{u"full_name"_s, u"email"_s, u"mobile"_s, u"phone"_s, u"city"_s, u"street1"_s};
    return keys;
}

// Missing sections read as empty objects, so an incomplete reply gives empty texts and not an
// error. The source order differs by detail: the email prefers cardcom, then store, then profile,
// while phone prefers store over cardcom.
QHash<QString, QString> loadedDetails(const QJsonObject &reply)
{
    const auto part = [&reply](const QString &key) { return reply.value(key).toObject(); };
    const QJsonObject cardcom = part(u"cardcom"_s);
    const QJsonObject profile = part(u"profile"_s);
    const QJsonObject store = part(u"store"_s);
    // Takes the first source whose text is not blank: when cardcom's email holds just spaces and
    // the store has one, the store's is used.
    const auto first = [](const QList<std::pair<QJsonObject, QString>> &sources) {
        for (const auto &[object, key] : sources) {
            const QJsonValue value = object.value(key);
            // toString() gives an empty text for a JSON number, so numbers are converted apart: a
            // mobile sent as 521234567 is shown with those digits.
            const QString text = value.isDouble() ? QString::number(value.toInteger()) : value.toString();
            if (!text.trimmed().isEmpty())
                return text;
        }
        return QString();
    };
    return {
        {u"full_name"_s, first({{cardcom, u"name"_s}, {profile, u"full_name"_s}})},
        {u"email"_s, first({{cardcom, u"email"_s}, {store, u"email"_s}, {profile, u"email"_s}})},
        {u"mobile"_s, first({{cardcom, u"mobile"_s}})},
        {u"phone"_s, first({{store, u"phone"_s}, {cardcom, u"phone"_s}})},
        {u"city"_s, first({{store, u"city"_s}})},
        {u"street1"_s, first({{store, u"address"_s}})},
    };
}

// Only differing keys go in, so an empty object means there is nothing to send. With "Haifa"
// loaded, " Haifa " gives no change, while a cleared field gives its key with an empty text.
QJsonObject detectChanges(const QHash<QString, QString> &typed, const QHash<QString, QString> &loaded)
{
    QJsonObject changes;
    for (const QString &key : detailKeys()) {
        const QString text = typed.value(key).trimmed();
        if (text != loaded.value(key))
            changes.insert(key, text);
    }
    return changes;
}

} // namespace membership

MembershipScreen::MembershipScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"MembershipScreen"_s);
    if (!owner)
        if (AppScope *scope = AppScope::current())
            owner = scope->owner();
    m_owner = owner;
    const QString title = u"ניהול מנוי אישי"_s;
    QVBoxLayout *column = page_parts::pageColumn(this, title);
    column->addWidget(new NuvelaAppBar(title, this));
    m_body = new QStackedWidget(this);
    // The order of adding fixes the indexes render() picks: 0 spinner, 1 error text, 2 the form.
    m_body->addWidget(list_parts::spinnerPage(m_body));
    m_errorText = new QLabel(m_body);
    m_errorText->setObjectName(u"MembershipError"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_errorText);
    QVBoxLayout *rows = nullptr;
    m_body->addWidget(list_parts::centredRowsScroll(m_body, u"MembershipList"_s, AppTheme::Space::m, &rows));
    QWidget *page = rows->parentWidget();
    auto *note = new QLabel(u"שינוי פרטים מזהים (שם, מייל, טלפון, כתובת) מחייב עדכון בכל המערכות כולל החיובים והאתר, "
                            u"ולכן עובר לאישור האדמין לפני שמתעדכן."_s,
                            page);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"background: #FFF8E1; border-radius: 10px; padding: 10px; font-size: @fs(13);"_s);
    rows->addWidget(note);
    const QStringList labels{u"שם מלא / חברה"_s, u"דוא״ל"_s, u"נייד"_s, u"טלפון נייח"_s, u"עיר"_s, u"רחוב"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto *field = new QLineEdit(page);
        field->setObjectName(u"MembershipField_"_s + membership::detailKeys().at(i));
        field->setPlaceholderText(labels.at(i));
        field->setAccessibleName(labels.at(i));
        if (i == 1)
            field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        else if (i == 2 || i == 3)
            field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        rows->addWidget(new QLabel(labels.at(i), page));
        rows->addWidget(field);
        m_fields << field;
    }
    m_cardRow = new QPushButton(u"💳 החלפת אמצעי תשלום (אשראי)\nמתבצעת בדף מאובטח של חברת הסליקה.  ‹"_s, page);
    m_cardRow->setObjectName(u"MembershipCardRow"_s);
    m_cardRow->setProperty("buttonStyle", u"light"_s);
    AppTheme::setStyle(m_cardRow,
                       u"QPushButton { text-align: @leading; background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; padding: 12px; }"_s);
    // The returned task is dropped: a QCoro task starts at once and runs on without a holder.
    connect(m_cardRow, &QPushButton::clicked, this, [this] { openCardUpdate(); });
    rows->addWidget(m_cardRow);
    m_save = new QPushButton(u"💾 שמירה — שליחה לאישור"_s, page);
    m_save->setObjectName(u"MembershipSave"_s);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 10px 20px; font-weight: 600; } QPushButton:disabled { background: @border; }"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    rows->addWidget(m_save);
    rows->addStretch(1);
    column->addWidget(m_body, 1);
    render();
}

// The request hangs on showing, not on construction, so a page that is built but not shown loads
// nothing by itself.
void MembershipScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

QHash<QString, QString> MembershipScreen::typed() const
{
    QHash<QString, QString> out;
    for (int i = 0; i < m_fields.size(); ++i)
        out.insert(membership::detailKeys().at(i), m_fields.at(i)->text());
    return out;
}

void MembershipScreen::restoreLoaded()
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(m_loaded.value(membership::detailKeys().at(i)));
}

void MembershipScreen::render()
{
    // Loading wins over an error, and an error over the form.
    m_body->setCurrentIndex(m_loading ? 0 : !m_error.isEmpty() ? 1 : 2);
    m_errorText->setText(m_error);
    m_cardRow->setVisible(m_hasAccount);
    m_cardRow->setEnabled(!m_busy);
    m_save->setEnabled(!m_busy);
    m_save->setText(m_busy ? u"…"_s : u"💾 שמירה — שליחה לאישור"_s);
}

// Ends with loadEnded() on success, on failure and without a token; a page destroyed during the
// request ends silently.
QCoro::Task<> MembershipScreen::load()
{
    // The page may be destroyed while the request is pending, so this pointer is checked after the
    // co_await before a member is touched.
    const QPointer<MembershipScreen> self(this);
    const std::optional<QString> token = m_owner ? m_owner->token() : std::nullopt;
    if (!token) {
        m_loading = false;
        m_error = u"אינך מחובר."_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    QJsonObject reply;
    bool failed = false;
    try {
        // Held in the coroutine's frame so that the service outlives the wait for the reply.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.ownerGetMembership(*token);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_error = u"טעינת פרטי המנוי נכשלה."_s;
    } else {
        m_loaded = membership::loadedDetails(reply);
        restoreLoaded();
        // Only a JSON true counts; a missing field, a 1 or the text "true" leaves the card row
        // hidden.
        m_hasAccount = reply.value(u"has_account"_s) == QJsonValue(true);
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Passes three gates before the request: a real change, the sensitive authentication and the
// confirmation. A refusal at one of them emits actionEnded() and leaves the typed text and m_busy
// as they were.
QCoro::Task<> MembershipScreen::save()
{
    const QPointer<MembershipScreen> self(this);
    // Taken before the prompts, so the request carries the fields as they stood when saving began.
    const QJsonObject changes = membership::detectChanges(typed(), m_loaded);
    if (changes.isEmpty()) {
        UiBridge::snack(u"לא בוצע שינוי"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    const bool allowed = co_await requireSensitiveAuth(this, u"עדכון פרטי מנוי"_s);
    if (!self)
        co_return;
    if (!allowed) {
        Q_EMIT actionEnded();
        co_return;
    }
    auto *dialog = new ConfirmDialog(
        u"עדכון פרטים מזהים"_s,
        u"בקשתך תועבר לאישור האדמין מכיוון ששינוי זה מחייב עדכון כלל המערכות כולל מערכת החיובים והתשלומים, המשתמש "
        u"שלך והאזור האישי שלך באתר המשפיעים ישירות על תפקוד האפליקציה. הפרטים יתעדכנו לאחר אישור."_s,
        u"ביטול"_s, u"אישור — שליחה לאדמין"_s, false);
    dialog->setObjectName(u"MembershipConfirm"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/membership/confirm"_s);
    if (!self)
        co_return;
    if (!answer.isValid() || !answer.toBool()) {
        Q_EMIT actionEnded();
        co_return;
    }
    m_busy = true;
    render();
    const std::optional<QString> token = m_owner ? m_owner->token() : std::nullopt;
    bool success = false;
    // Without a token nothing is sent and success stays false, so the failure message is shown.
    if (token) {
        try {
            const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
            ApiService &api = *client;
            const QJsonObject reply = co_await api.ownerCreateChangeRequest(*token, changes, std::nullopt);
            success = reply.value(u"identity_change_pending"_s) == QJsonValue(true)
                || reply.value(u"success"_s) == QJsonValue(true);
        } catch (const std::exception &) {
            success = false;
        }
    }
    if (!self)
        co_return;
    // From here success and failure share the path: the buttons are released and the fields return
    // to the loaded values, and only the message differs.
    m_busy = false;
    // The change takes effect only after approval.
    restoreLoaded();
    render();
    if (success)
        UiBridge::snack(u"בקשתך נשלחה לאישור האדמין. הפרטים יתעדכנו בכל המערכות לאחר אישור."_s, SnackKind::warning);
    else
        UiBridge::snack(u"שליחת הבקשה נכשלה. נסו שוב."_s, SnackKind::failure);
    Q_EMIT actionEnded();
}

// Does nothing without a token or while another action holds m_busy. The flag covers just the
// fetch of the address and is released before the page is opened.
QCoro::Task<> MembershipScreen::openCardUpdate()
{
    const QPointer<MembershipScreen> self(this);
    const std::optional<QString> token = m_owner ? m_owner->token() : std::nullopt;
    if (!token || m_busy)
        co_return;
    m_busy = true;
    render();
    QString address;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        address = co_await api.ownerCardUpdateUrl(*token);
    } catch (const std::exception &) {
        address.clear();
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (address.isEmpty()) {
        UiBridge::snack(u"פתיחת דף החלפת הכרטיס נכשלה. נסו שוב מאוחר יותר."_s, SnackKind::failure);
    } else {
        // Strict parsing makes a malformed address invalid instead of repairing it, and a relative
        // one has no scheme; neither is passed to the launcher.
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && UrlLauncher::instance().canOpen(url))
            UrlLauncher::instance().open(url);
    }
    Q_EMIT actionEnded();
}

} // namespace nuvela
