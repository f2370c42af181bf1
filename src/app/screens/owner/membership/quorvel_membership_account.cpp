// The account part of the association membership screen: the card page,
// the standing order's status card, the personal details, the bank debit
// and the cancellation request.

#include "screens/owner/membership/quorvel_membership_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/api_service.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/page/page_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The three association constants come from macros set in the build. QStringLiteral takes a string
// literal and nothing else, so each macro must expand to a quoted one or the file doesn't compile.
const QString kAssociationInstitutionCode = QStringLiteral(NUVELA_ASSOCIATION_INSTITUTION_CODE);
const QString kAssociationWhatsApp = QStringLiteral(NUVELA_ASSOCIATION_WHATSAPP);
const QString kAssociationAuthMail = QStringLiteral(NUVELA_ASSOCIATION_AUTH_MAIL);

// Labels on this page go through here so they wrap and show their text as written. PlainText
// matters for the messages built from server replies: markup in them appears as characters instead
// of being rendered. The name defaults to empty for labels nobody looks up.
QLabel *accountText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(label, style);
    return label;
}

// The colour may be a theme token such as @main or a plain hex value; arg() puts it in first and
// AppTheme::setStyle gets the finished sheet. The disabled rule is needed because the fixed
// background would otherwise stay the same while a request holds the button disabled.
QPushButton *accountButton(const QString &text, const QString &name, QWidget *parent, const QString &color)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                       u" padding: 8px 18px; font-weight: 600; } QPushButton:disabled { background: @border;"
                       u" color: @secondaryText; }"_s.arg(color));
    return button;
}

// The label serves as placeholder and as accessible name, since the placeholder disappears once
// text is typed and no separate label is drawn beside the field.
QLineEdit *accountField(const QString &label, const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    return field;
}

// A frame whose style applies to itself alone. Qt style sheets cascade to child widgets, so the
// QFrame#name selector keeps the background and border off the labels inside. The selector and the
// object name must therefore stay equal.
QFrame *tintedBox(const QString &name, const QString &style, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the style is
    // not taken for another placeholder.
    AppTheme::setStyle(box, u"QFrame#%1 { %2 }"_s.arg(name, style));
    return box;
}

} // namespace

// Builds the widgets once and stores the ones that change later; the values and enabled states
// come from renderStatus() and renderCancel(). Both use these members without null checks, so this
// has to run before either of them. The returned box belongs to the parent through Qt's ownership.
QWidget *QuorvelMembershipScreen::buildAccount(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);

    m_cardButton = accountButton(u"💳 החלפת כרטיס אשראי (Cardcom)"_s, u"QuorvelCardButton"_s, box, u"@main"_s);
    // The click drops the returned task. A QCoro task starts at once and runs on without its
    // handle, so the coroutine itself has to cope with the screen being destroyed meanwhile. The
    // other action buttons work the same way.
    connect(m_cardButton, &QPushButton::clicked, this, [this] { startCardUpdate(); });
    column->addWidget(m_cardButton, 0, Qt::AlignLeading);

    QFrame *status = tintedBox(u"QuorvelStatusCard"_s, u"background: #F2F3F5; border-radius: 12px;"_s, box);
    auto *statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(14, 12, 14, 12);
    statusColumn->addWidget(accountText(u"ⓘ סטטוס המנוי שלך"_s, u"color: @text; font-weight: 700;"_s, status));
    // Starts empty; renderStatus() fills it. Adding it to statusColumn gives it an owner and makes
    // its parentWidget() the status frame, which renderStatus() relies on to parent the labels.
    m_statusRows = new QVBoxLayout;
    statusColumn->addLayout(m_statusRows);
    column->addWidget(status);

    m_detailsSection = new ExpandableSection(u"עדכון פרטים אישיים"_s, u"edit"_s, box);
    m_detailsSection->setObjectName(u"QuorvelDetailsSection"_s);
    QVBoxLayout *details = m_detailsSection->body();
    details->addWidget(accountText(u"שינוי כאן יסונכרן אוטומטית גם בפרופיל המשתמש שלך באתר ובכרטיס המעון. רק שדות "
                                   u"שמולאו יעודכנו."_s,
                                   u"color: @secondaryText; font-size: @fs(13);"_s, m_detailsSection));
    // The order is a contract: saveAccountDetails() and the hints below address the fields by
    // position, 0 for the name, 1 mail, 2 mobile, 3 city, 4 street and 5 postal code. Insert or
    // move an entry and those indexes must change too, or a value is sent as the wrong detail.
    const QList<QPair<QString, QString>> fields{{u"שם מלא / חברה"_s, u"QuorvelFullName"_s},
                                                {u"דוא״ל"_s, u"QuorvelEmail"_s},
                                                {u"נייד"_s, u"QuorvelMobile"_s},
                                                {u"עיר"_s, u"QuorvelCity"_s},
                                                {u"רחוב"_s, u"QuorvelStreet"_s},
                                                {u"מיקוד"_s, u"QuorvelZip"_s}};
    for (const auto &[label, name] : fields) {
        QLineEdit *field = accountField(label, name, m_detailsSection);
        details->addWidget(field);
        // Fields are appended, so a second build would leave indexes 0 to 5 pointing at the first
        // set of widgets.
        m_detailFields << field;
    }
    m_detailFields.at(1)->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_detailFields.at(2)->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto *detailsRow = new QHBoxLayout;
    m_detailsSave = accountButton(u"שמור"_s, u"QuorvelDetailsSave"_s, m_detailsSection, u"@main"_s);
    connect(m_detailsSave, &QPushButton::clicked, this, [this] { saveAccountDetails(); });
    m_detailsMessage = accountText(QString(), u"color: @text;"_s, m_detailsSection, u"QuorvelDetailsMessage"_s);
    detailsRow->addWidget(m_detailsSave);
    detailsRow->addWidget(m_detailsMessage, 1);
    details->addLayout(detailsRow);
    column->addWidget(m_detailsSection);

    m_bankSection = new ExpandableSection(u"הוראת קבע בנקאית — החלפת חשבון"_s, u"bank"_s, box);
    m_bankSection->setObjectName(u"QuorvelBankSection"_s);
    QVBoxLayout *bank = m_bankSection->body();
    bank->addWidget(accountText(u"מילוי הטופס יחליף את חשבון הבנק במנוי. ההוראה תוקפא עד להגעת אישור הקמת הרשאה לחיוב "
                                u"חשבון מהבנק (קוד מוסד "_s
                                    + kAssociationInstitutionCode + u") ואישור האדמין."_s,
                                u"color: @secondaryText; font-size: @fs(13);"_s, m_bankSection));
    m_bankChoice = new QComboBox(m_bankSection);
    m_bankChoice->setObjectName(u"QuorvelBankChoice"_s);
    m_bankChoice->setAccessibleName(u"בנק"_s);
    // The heading entry carries an invalid QVariant, which marks "no bank chosen". The real
    // entries carry their bank code as data.
    m_bankChoice->addItem(u"בנק"_s, QVariant());
    for (const membership::Bank &entry : membership::banks())
        m_bankChoice->addItem(QString::fromUtf16(entry.name) + u" ("_s + QString::number(entry.code) + u")"_s,
                              entry.code);
    // Connected after the list is filled, so the combo's own selection of its first entry is not
    // reported here. Going back to the heading entry resets m_bankCode to nullopt, and
    // saveBankInfo() then refuses to send.
    connect(m_bankChoice, &QComboBox::currentIndexChanged, this, [this] {
        const QVariant code = m_bankChoice->currentData();
        m_bankCode = code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt;
    });
    bank->addWidget(m_bankChoice);
    m_branchField = accountField(u"מספר סניף"_s, u"QuorvelBranch"_s, m_bankSection);
    // The digit hints steer on-screen keyboards but do not validate: a physical keyboard can still
    // enter other characters. That is why saveBankInfo() passes both numbers through membership
    // helpers before sending them.
    m_branchField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_accountField = accountField(u"מספר חשבון"_s, u"QuorvelAccount"_s, m_bankSection);
    m_accountField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_bankNoteField = accountField(u"הערה (אופציונלי)"_s, u"QuorvelBankNote"_s, m_bankSection);
    m_bankNoteField->setMaxLength(50);
    auto *counter = accountText(u"0/50"_s, u"color: @secondaryText; font-size: @fs(12);"_s, m_bankSection);
    // The label is the connection's context object, so the connection ends with it and the
    // captured pointer is not used after its deletion. Typing 12 characters shows "12/50"; the 50
    // is written out here, in the initial text and in setMaxLength(), and the three must agree.
    connect(m_bankNoteField, &QLineEdit::textChanged, counter,
            [counter](const QString &text) { counter->setText(u"%1/50"_s.arg(text.size())); });
    bank->addWidget(m_branchField);
    bank->addWidget(m_accountField);
    bank->addWidget(m_bankNoteField);
    bank->addWidget(counter, 0, Qt::AlignTrailing);
    QFrame *steps = tintedBox(u"QuorvelBankSteps"_s, u"background: #E3F2FD; border-radius: 8px;"_s, m_bankSection);
    auto *stepsColumn = new QVBoxLayout(steps);
    stepsColumn->addWidget(accountText(u"אחרי השמירה: היכנס/י לחשבון הבנק שלך באינטרנט או באפליקציה והקם/י \"הרשאה "
                                       u"לחיוב חשבון\" לקוד מוסד "_s
                                           + kAssociationInstitutionCode + u". שלח/י את האישור לוואטסאפ "_s
                                           + kAssociationWhatsApp + u" או למייל "_s + kAssociationAuthMail
                                           + u". ההוראה תופעל לאחר אישור האדמין."_s,
                                       u"color: #0D47A1; font-size: @fs(13);"_s, steps));
    bank->addWidget(steps);
    auto *bankRow = new QHBoxLayout;
    m_bankSave = accountButton(u"שמור פרטי בנק (יוקפא עד אישור)"_s, u"QuorvelBankSave"_s, m_bankSection, u"@main"_s);
    connect(m_bankSave, &QPushButton::clicked, this, [this] { saveBankInfo(); });
    m_bankMessage = accountText(QString(), u"color: @text;"_s, m_bankSection, u"QuorvelBankMessage"_s);
    bankRow->addWidget(m_bankSave);
    bankRow->addWidget(m_bankMessage, 1);
    bank->addLayout(bankRow);
    column->addWidget(m_bankSection);

    m_cancelSection = new ExpandableSection(u"ביטול מנוי"_s, u"close_circle"_s, box);
    m_cancelSection->setObjectName(u"QuorvelCancelSection"_s);
    AppTheme::setStyle(m_cancelSection->header(), u"color: #C62828;"_s);
    QVBoxLayout *cancel = m_cancelSection->body();
    // The section holds two alternatives, this notice and m_cancelForm below. Both are built here,
    // and renderCancel() decides which one shows.
    m_cancelRecorded =
        tintedBox(u"QuorvelCancelRecorded"_s, u"background: #E3F2FD; border: 1px solid #1565C0; border-radius: 8px;"_s,
                  m_cancelSection);
    auto *recorded = new QVBoxLayout(m_cancelRecorded);
    recorded->addWidget(accountText(u"המנוי כבר נשלח לביטול."_s, u"color: #0D47A1; font-weight: 700;"_s,
                                    m_cancelRecorded, u"QuorvelCancelRecordedTitle"_s));
    recorded->addWidget(accountText(u"חיוב נוסף יבוצע לפי תקנון העמותה."_s, u"color: @text;"_s, m_cancelRecorded));
    recorded->addWidget(accountText(u"לא ניתן ללחוץ על ביטול שוב. יש לפנות למנהל העמותה לבירור נוסף."_s,
                                    u"color: @text;"_s, m_cancelRecorded));
    m_cancelRecordedLine = accountText(QString(), u"color: @secondaryText; font-size: @fs(12);"_s, m_cancelRecorded,
                                       u"QuorvelCancelRecordedLine"_s);
    recorded->addWidget(m_cancelRecordedLine);
    cancel->addWidget(m_cancelRecorded);
    m_cancelForm = new QWidget(m_cancelSection);
    auto *form = new QVBoxLayout(m_cancelForm);
    form->setContentsMargins(0, 0, 0, 0);
    QFrame *rules = tintedBox(u"QuorvelCancelRules"_s, u"background: #FFF8E1; border-radius: 8px;"_s, m_cancelForm);
    auto *rulesColumn = new QVBoxLayout(rules);
    rulesColumn->addWidget(accountText(u"תקנון העמותה: נדרשת הודעה מוקדמת של 30 יום מראש. לאחר הבקשה יבוצע חיוב נוסף "
                                       u"אחד ואז המנוי יסתיים אוטומטית."_s,
                                       u"color: #5D4037;"_s, rules));
    form->addWidget(rules);
    m_cancelConfirm =
        new QCheckBox(u"אני מאשר/ת שקראתי את סעיף 30 הימים בתקנון העמותה ומבקש/ת לבטל את המנוי"_s, m_cancelForm);
    m_cancelConfirm->setObjectName(u"QuorvelCancelConfirm"_s);
    // Ticking the box changes nothing but the button's state, which renderCancel() works out from
    // the tick and the running request together. Enabling the button directly here would let a
    // toggle during a request switch it back on.
    connect(m_cancelConfirm, &QCheckBox::toggled, this, [this] { renderCancel(); });
    form->addWidget(m_cancelConfirm);
    auto *cancelRow = new QHBoxLayout;
    m_cancelButton = accountButton(u"בטל את המנוי"_s, u"QuorvelCancelButton"_s, m_cancelForm, u"#C62828"_s);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelSubscription(); });
    m_cancelMessage = accountText(QString(), u"color: @text;"_s, m_cancelForm, u"QuorvelCancelMessage"_s);
    cancelRow->addWidget(m_cancelButton);
    cancelRow->addWidget(m_cancelMessage, 1);
    form->addLayout(cancelRow);
    cancel->addWidget(m_cancelForm);
    column->addWidget(m_cancelSection);
    return box;
}

// Redraws the status card and the three buttons from the current flags. The action coroutines call
// it after setting their flag and again after clearing it, so it must stay cheap and free of side
// effects on the input fields.
void QuorvelMembershipScreen::renderStatus()
{
    m_cardButton->setEnabled(!m_openingCard);
    m_cardButton->setText(m_openingCard ? u"פותח…"_s : u"💳 החלפת כרטיס אשראי (Cardcom)"_s);
    // The rows are rebuilt on each call, so the old ones go first; otherwise five more lines would
    // pile up below them every time.
    page_parts::clearLayout(m_statusRows);
    // Without a loaded reply, statusRows() receives an empty order and still supplies the texts,
    // so the card keeps its five lines.
    const std::optional<QJsonObject> order =
        m_recurring ? membership::shownStandingOrder(*m_recurring) : std::optional<QJsonObject>();
    const membership::StatusRows rows = membership::statusRows(order);
    // rows.active has three states and the first test asks whether there is a value at all: none
    // gives grey #757575, true gives green #2E7D32 and false gives red #C62828. Testing
    // *rows.active first would read an empty optional.
    const QList<std::tuple<QString, QString, QString>> lines{{u"אמצעי תשלום"_s, rows.method, QString()},
                                                             {u"סכום חודשי"_s, rows.monthly, QString()},
                                                             {u"חיוב הבא"_s, rows.nextCharge, QString()},
                                                             {u"חיובים שבוצעו"_s, rows.charged, QString()},
                                                             {u"מצב"_s, rows.state,
                                                              !rows.active       ? u"#757575"_s
                                                                  : *rows.active ? u"#2E7D32"_s
                                                                                 : u"#C62828"_s}};
    QWidget *card = m_statusRows->parentWidget();
    for (const auto &[label, value, color] : lines) {
        auto *line = new QHBoxLayout;
        QLabel *name = accountText(label, u"color: @secondaryText;"_s, card);
        // Each line is a layout of its own, so a fixed width for the caption is what lines the
        // values up in a column.
        name->setFixedWidth(110);
        line->addWidget(name);
        // Four of the lines pass an empty colour and fall back to @text; the state line is the one
        // that brings its own.
        line->addWidget(accountText(value, u"font-weight: 600; color: %1;"_s.arg(color.isEmpty() ? u"@text"_s : color),
                                    card, u"QuorvelStatusValue"_s),
                        1);
        m_statusRows->addLayout(line);
    }
    m_detailsSave->setEnabled(!m_savingDetails);
    m_bankSave->setEnabled(!m_savingBank);
}

// Chooses between the notice and the form. An empty request time, or no loaded reply, counts as
// "not requested", so the form shows. Dereferencing m_recurring for the notice is sound because a
// non-empty time can come from nowhere else.
void QuorvelMembershipScreen::renderCancel()
{
    const QString requested = m_recurring ? membership::cancelRequestedAt(*m_recurring) : QString();
    const bool recorded = !requested.isEmpty();
    m_cancelRecorded->setVisible(recorded);
    m_cancelForm->setVisible(!recorded);
    if (recorded)
        m_cancelRecordedLine->setText(membership::cancelRecordedLine(*m_recurring));
    // Both conditions are needed: the tick is the owner's consent, and m_cancelling blocks a
    // second request while the first is running.
    m_cancelButton->setEnabled(m_cancelConfirm->isChecked() && !m_cancelling);
}

// Asks the server for a card page address and opens it in the browser. m_openingCard spans the
// request, and renderStatus() turns it into a disabled button with a waiting text.
QCoro::Task<> QuorvelMembershipScreen::startCardUpdate()
{
    // The screen can be deleted while the coroutine is suspended. This guarded pointer becomes
    // null then, and it must be checked after the await before a member is touched.
    const QPointer<QuorvelMembershipScreen> self(this);
    const std::optional<qint64> daycare = daycareId();
    if (!daycare)
        co_return;
    m_openingCard = true;
    renderStatus();
    const QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    // With no owner provider the reply stays empty and the code goes on to the failure branch.
    if (owner)
        reply = co_await owner->quorvelAssociationStartCardUpdate(*daycare);
    if (!self)
        co_return;
    // Two cases end in a message: no reply at all, and a reply whose url is absent, empty or not a
    // string, since toString() gives an empty string for each of them.
    QString failure;
    if (!reply)
        failure = owner_list::errorOr(owner, u"שגיאה"_s);
    else if (reply->value(u"url"_s).toString().isEmpty())
        failure = u"לא התקבל קישור לעדכון כרטיס"_s;
    if (!failure.isEmpty()) {
        UiBridge::snack(friendlyErrorMessage(failure));
    } else {
        const QUrl url(reply->value(u"url"_s).toString());
        if (url.isValid() && UrlLauncher::instance().canOpen(url))
            UrlLauncher::instance().open(url);
    }
    // The flag is cleared before the redraw, because renderStatus() reads it to enable the button
    // and restore its text. The signal goes last, so listeners see the settled state.
    m_openingCard = false;
    renderStatus();
    Q_EMIT actionEnded();
}

// Sends the filled-in details and shows the outcome beside the button. Token and daycare are
// copied into locals, which live in the coroutine frame and so stay valid through the await.
QCoro::Task<> QuorvelMembershipScreen::saveAccountDetails()
{
    const QPointer<QuorvelMembershipScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    const std::optional<qint64> daycare = daycareId();
    if (!token || !daycare) {
        m_detailsMessage->setText(u"חסר טוקן או מעון"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    m_savingDetails = true;
    m_detailsMessage->setText(u"שומר…"_s);
    renderStatus();
    // Blank means "leave unchanged": a field holding nothing but spaces becomes nullopt, while "
    // Haifa " is sent as "Haifa". It reads the widgets through this, so it may be called before
    // the await but not after it without a check.
    const auto value = [this](int index) -> std::optional<QString> {
        const QString text = m_detailFields.at(index)->text().trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    QString message;
    try {
        // The shared pointer keeps the service alive while the request is suspended, even if the
        // screen goes away. The reference below depends on it.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        // The arguments follow the API's order and not that of the form: city, mail, name, mobile,
        // then after the daycare street and postal code.
        const QJsonObject reply = co_await api.ownerQuorvelAssociationUpdateAccountDetails(
            *token, value(3), value(1), value(0), value(2), *daycare, value(4), value(5));
        // The comparison is strict about type: true counts as success, while 1, "true" or a
        // missing key goes to the failure text. The self check comes first because this branch
        // touches the fields.
        if (self && reply.value(u"success"_s) == QJsonValue(true)) {
            message = u"✅ עודכן בקארדקום ובאתר"_s;
            // Clearing after success keeps the next save from sending the same values again. After
            // a failure the text stays for another try.
            for (QLineEdit *field : std::as_const(m_detailFields))
                field->clear();
        } else {
            message = membership::replyFailureText(reply);
        }
    } catch (const std::exception &error) {
        message = u"שגיאה: "_s + friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    m_detailsMessage->setText(message);
    m_savingDetails = false;
    renderStatus();
    Q_EMIT actionEnded();
}

// Checks its input before setting m_savingBank, so the early returns have no flag to undo. They
// still emit actionEnded(), as the normal end does.
QCoro::Task<> QuorvelMembershipScreen::saveBankInfo()
{
    const QPointer<QuorvelMembershipScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    const std::optional<qint64> daycare = daycareId();
    if (!token || !daycare) {
        m_bankMessage->setText(u"חסר טוקן או מעון"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    const QString branch = m_branchField->text().trimmed();
    const QString account = m_accountField->text().trimmed();
    // Bank, branch and account are required together; text made up of spaces counts as empty after
    // trimming.
    if (!m_bankCode || branch.isEmpty() || account.isEmpty()) {
        m_bankMessage->setText(u"נדרשים בנק, סניף ומספר חשבון"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    m_savingBank = true;
    m_bankMessage->setText(u"שומר…"_s);
    renderStatus();
    const QString note = m_bankNoteField->text().trimmed();
    QString message;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        // The argument expressions are evaluated before the coroutine suspends, so reading the
        // account field here is fine. A blank note is passed as nullopt instead of an empty
        // string.
        const QJsonObject reply = co_await api.ownerQuorvelAssociationUpdateBankInfo(
            *token, membership::accountDigits(m_accountField->text()), *m_bankCode, membership::branchValue(branch),
            note.isEmpty() ? std::nullopt : std::optional<QString>(note), *daycare);
        message = reply.value(u"success"_s) == QJsonValue(true) ? u"✅ נשמר, ממתין לאישור הרשאת בנק"_s
                                                                : membership::replyFailureText(reply);
    } catch (const std::exception &error) {
        message = u"שגיאה: "_s + friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    // The message was gathered in a local because the widgets may be gone by the time the reply or
    // exception arrives; it reaches the label after the self check.
    m_bankMessage->setText(message);
    m_savingBank = false;
    renderStatus();
    Q_EMIT actionEnded();
}

// Runs in two waits, the confirmation dialog and then the request, and checks self after each.
// m_cancelling is set between them, so it covers the request and not the time the dialog is open.
QCoro::Task<> QuorvelMembershipScreen::cancelSubscription()
{
    const QPointer<QuorvelMembershipScreen> self(this);
    auto *dialog = new ConfirmDialog(u"אישור ביטול מנוי"_s, u"האם את/ה בטוח/ה? יבוצע חיוב נוסף אחד ואז המנוי יסתיים."_s,
                                     u"ביטול"_s, u"כן, בטל את המנוי"_s, true);
    dialog->setObjectName(u"QuorvelCancelDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/quorvel/cancel"_s);
    if (!self)
        co_return;
    // Going on takes a valid answer that is true. An invalid one, or false, ends here with nothing
    // sent and the message label unchanged.
    if (!answer.isValid() || !answer.toBool()) {
        Q_EMIT actionEnded();
        co_return;
    }
    // Read after the dialog closes, so the request uses the login and daycare that hold at that
    // moment and not those from when the button was pressed.
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    const std::optional<qint64> daycare = daycareId();
    if (!token || !daycare) {
        m_cancelMessage->setText(u"חסר טוקן או מעון"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    m_cancelling = true;
    m_cancelMessage->setText(u"מבטל…"_s);
    renderCancel();
    QString message;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        const QJsonObject reply = co_await api.ownerQuorvelAssociationCancelSubscription(*token, *daycare);
        message = reply.value(u"success"_s) == QJsonValue(true)
            ? u"✅ הביטול נרשם — יבוצע חיוב נוסף אחד ואז המנוי יסתיים"_s
            : membership::replyFailureText(reply);
    } catch (const std::exception &error) {
        message = u"שגיאה: "_s + friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    m_cancelMessage->setText(message);
    // Cleared before renderCancel(), which would otherwise leave the button disabled. This path
    // ends in renderCancel() and not renderStatus(), because the cancel button is handled there.
    m_cancelling = false;
    renderCancel();
    Q_EMIT actionEnded();
}

} // namespace nuvela
