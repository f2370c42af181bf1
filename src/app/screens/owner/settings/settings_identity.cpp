/*
 * Manages the identity details of the daycare: editing them, asking for approval of a change, and
 * showing what still waits. A committed edit goes out with the automatic save, and afterSave()
 * then reloads the pending requests and shows the stored values again. A manual save instead
 * compares the values with the stored record, asks the owner and sends a change request. The
 * screen's settings values are shared by both paths, and the changed() signal tells the widgets
 * when the edit mode, the values or the pending set may differ. Most steps are coroutines, so the
 * object and the screen are tested again after a wait.
 */
#include "screens/owner/settings/settings_identity.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_dialogs.h"
#include "services/api_service.h"
#include "services/settings/settings_document.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr auto kSnackTime = std::chrono::milliseconds(4000);

// The five details in the order of the edit commit, with the texts they are
// held in and the line that says what a change touches.
struct IdentityDetail {
    const char16_t *key; // of the edit snapshot
    // A pointer to the member, so that one loop can copy, compare and restore all the details. A
    // new detail needs only a new entry in the list below.
    QString SettingsValues::*text;
    const char16_t *consequence;
};

// Built once, on first use. The order here is the order of the lines in the confirmation dialog.
const QList<IdentityDetail> &identityDetails()
{
    static const QList<IdentityDetail> details{
        {u"name", &SettingsValues::name, u"שם המעון — מופיע על חשבוניות, באתר ובהתכתבויות."},
        {u"address", &SettingsValues::address, u"כתובת — מופיעה בחשבוניות ובהוראות הגעה ללקוחות."},
        {u"phone", &SettingsValues::phone, u"טלפון — מופיע ללקוחות; שינוי משפיע על שיחות נכנסות."},
        {u"email", &SettingsValues::email, u"מייל — כתובת הקשר עם ההורים והרשויות."},
        {u"manager", &SettingsValues::manager, u"שם מנהל/ת — מופיע על חוזים ועל מיילים יוצאים."},
    };
    return details;
}

// The four details a change request carries: document key, label, text.
struct RequestDetail {
    // Used as the key in the request and again in m_pending, where keys reported by the backend
    // are kept as well.
    const char16_t *field;
    const char16_t *label;
    QString SettingsValues::*text;
    std::optional<QString> DaycareSettings::*stored;
};

// The manager's name is held in the edit snapshot but is not in this list, so changing it alone
// raises no approval dialog on a manual save.
const QList<RequestDetail> &requestDetails()
{
    static const QList<RequestDetail> details{
        {u"daycare_name", u"שם המעון", &SettingsValues::name, &DaycareSettings::daycareName},
        {u"daycare_address", u"כתובת המעון", &SettingsValues::address, &DaycareSettings::daycareAddress},
        {u"daycare_phone", u"טלפון המעון", &SettingsValues::phone, &DaycareSettings::daycarePhone},
        {u"email", u"דוא״ל המעון", &SettingsValues::email, &DaycareSettings::email},
    };
    return details;
}

// Keeps only the ASCII digits, so numbers can be compared whatever their punctuation: "050-123"
// and "050 123" both become "050123". Digits of other scripts are dropped, which QChar::isDigit
// would have let through.
QString identityDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

// The error as the owner reads it: the backend's message, not its class.
QString identityErrorText(const std::exception_ptr &error)
{
    // The type behind an exception_ptr can be examined only by throwing it again, so the pointer
    // must not be null. Anything but a NuvelaError falls out of the empty handler to the general
    // text below.
    try {
        std::rethrow_exception(error);
    } catch (const NuvelaError &own) {
        return own.message();
    } catch (...) {
    }
    return friendlyErrorMessage(error);
}

// Keeps an empty side visible in the approval dialog, where a detail may have been blank before or
// after the change.
QString orDash(const QString &text)
{
    return text.isEmpty() ? u"—"_s : text;
}

} // namespace

// The screen is the QObject parent and deletes this object. The values and controls are held by
// reference and must live at least as long.
SettingsIdentity::SettingsIdentity(OwnerSettingsScreen *screen, SettingsValues &values, SettingsControls &controls)
    : QObject(screen),
      m_screen(screen),
      m_values(values),
      m_controls(controls)
{
    connect(screen, &OwnerSettingsScreen::saveFinished, this, &SettingsIdentity::afterSave);
}

// Gives nothing when the screen, its owner provider or the token is missing; callers then leave
// without contacting the backend.
std::optional<QString> SettingsIdentity::token() const
{
    OwnerProvider *owner = m_screen ? m_screen->owner() : nullptr;
    return owner ? owner->token() : std::nullopt;
}

// ---- The edit mode ----

void SettingsIdentity::enterEditMode()
{
    // The snapshot is both what cancelEdit restores and what automatic saves send while the edit
    // is open.
    m_snapshot.clear();
    for (const IdentityDetail &detail : identityDetails())
        m_snapshot.insert(QString::fromUtf16(detail.key), m_values.*detail.text);
    m_editing = true;
    Q_EMIT changed();
}

void SettingsIdentity::cancelEdit()
{
    for (const IdentityDetail &detail : identityDetails())
        m_values.*detail.text = m_snapshot.value(QString::fromUtf16(detail.key));
    // Cleared before the refresh and the signal, so whoever reacts to them already sees the edit
    // mode as ended.
    m_editing = false;
    m_controls.refreshAll();
    Q_EMIT changed();
}

// Returns the first problem only, in the order name, manager, address, telephone, mail, since the
// caller shows it in a single snack bar.
std::optional<QString> SettingsIdentity::validate(const SettingsValues &values)
{
    // A plus sign or digit followed by at least six digits, hyphens, spaces or brackets.
    // Separators count towards the seven characters: "050-123" passes and "050-12" does not.
    static const QRegularExpression phoneShape(u"^[\\+\\d][\\d\\-\\s\\(\\)]{6,}$"_s);
    static const QRegularExpression mailShape(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]{2,}$"_s);
    if (values.name.trimmed().isEmpty())
        return u"שם המעון לא יכול להישאר ריק."_s;
    if (values.manager.trimmed().isEmpty())
        return u"שם המנהל/ת לא יכול להישאר ריק."_s;
    if (values.address.trimmed().isEmpty())
        return u"הכתובת לא יכולה להישאר ריקה."_s;
    // With PayCall on there is no telephone field to correct.
    if (!values.paycallActive) {
        const QString phone = values.phone.trimmed();
        if (phone.isEmpty())
            return u"הטלפון לא יכול להישאר ריק."_s;
        if (!phoneShape.match(phone).hasMatch())
            return u"מבנה הטלפון נראה לא תקין. ודאו ספרות ולפחות 7 תווים."_s;
    }
    // The mail address is optional; its shape is checked only when something is entered.
    const QString mail = values.email.trimmed();
    if (!mail.isEmpty() && !mailShape.match(mail).hasMatch())
        return u"כתובת המייל לא תקינה."_s;
    return std::nullopt;
}

// Compares the exact texts, so an added space counts as a change too. The result means something
// only against the snapshot taken by enterEditMode.
QStringList SettingsIdentity::editConsequences() const
{
    QStringList lines;
    for (const IdentityDetail &detail : identityDetails())
        if (m_values.*detail.text != m_snapshot.value(QString::fromUtf16(detail.key)))
            lines.append(QString::fromUtf16(detail.consequence));
    return lines;
}

QCoro::Task<> SettingsIdentity::commitEdit()
{
    // The screen may be closed while the dialog is open, which deletes this object. The guarded
    // pointer lives in the coroutine frame and can still be tested afterwards.
    const QPointer<SettingsIdentity> self(this);
    // A failure leaves the edit mode on with the typed text in place, so the owner can correct it.
    if (const std::optional<QString> failure = validate(m_values)) {
        UiBridge::snack(*failure, SnackKind::failure);
        co_return;
    }
    const QStringList lines = editConsequences();
    // Nothing differs from the snapshot, so the edit ends without a question and without a save.
    if (lines.isEmpty()) {
        m_editing = false;
        Q_EMIT changed();
        co_return;
    }
    auto *dialog = new SettingsDialog(u"IdentityEditConfirmDialog"_s, u"אישור שינוי פרטים מזהים"_s, true);
    QStringList shown{u"אתם עומדים לעדכן פרטים מזהים של המעון. השינויים ייכנסו לתוקף מיד וישפיעו על:"_s};
    for (const QString &line : lines)
        shown.append(u"• "_s + line);
    shown.append(u"הפעולה מתועדת בלוג המעון (מי, מה, מתי). הסכמה לעדכן?"_s);
    dialog->addScrollingLines(shown);
    dialog->addAction(u"IdentityEditCancel"_s, u"בטל"_s, u"text"_s, false);
    dialog->addAction(u"IdentityEditConfirm"_s, u"כן, שמור"_s, QString(), true);
    const QVariant answer = co_await SettingsDialog::ask(m_screen, dialog);
    if (!self || !m_screen)
        co_return;
    // Both the cancel button, which answers false, and a dismissal, which answers nothing, leave
    // the edit open.
    if (answer.isValid() && answer.toBool()) {
        // This has to come before the save is scheduled: while m_editing is set, forQuietSave
        // sends the snapshot in place of the new details.
        m_editing = false;
        // Tells afterSave that the next successful automatic save carries this edit.
        m_committedEditWaiting = true;
        m_controls.scheduleAutoSave();
        Q_EMIT changed();
    }
}

SettingsValues SettingsIdentity::forQuietSave(const SettingsValues &values) const
{
    // Works on a copy, so the owner's half-typed text stays on the screen. If the name was "A" and
    // "AB" has been typed so far, the save sends "A" together with the current values of the other
    // settings.
    SettingsValues sent = values;
    if (m_editing)
        for (const IdentityDetail &detail : identityDetails())
            sent.*detail.text = m_snapshot.value(QString::fromUtf16(detail.key));
    return sent;
}

// ---- The manual save ----

QList<SettingsIdentity::Change> SettingsIdentity::detectIdentityChanges(const std::optional<DaycareSettings> &stored,
                                                                        const SettingsValues &values)
{
    QList<Change> changes;
    // Without a loaded record there is nothing to compare with, and reporting every filled field
    // as a change would be wrong.
    if (!stored)
        return changes;
    for (const RequestDetail &detail : requestDetails()) {
        // Both sides are trimmed and a missing stored value counts as empty. So a stored "A"
        // against a typed " A " is no change, and neither is a missing value against a blank
        // field.
        const QString old = ((*stored).*detail.stored).value_or(QString()).trimmed();
        const QString now = (values.*detail.text).trimmed();
        if (old != now)
            changes.append({QString::fromUtf16(detail.field), QString::fromUtf16(detail.label), old, now});
    }
    return changes;
}

QCoro::Task<> SettingsIdentity::runManualSaveStep()
{
    const QPointer<SettingsIdentity> self(this);
    // "שמירה" is the other way out of edit mode.
    if (m_editing) {
        // Done before the comparison, so the edit mode ends even when no detail was changed.
        m_editing = false;
        Q_EMIT changed();
    }
    OwnerProvider *owner = m_screen ? m_screen->owner() : nullptr;
    // The list is computed once and used for both the dialog and the request, so what is sent is
    // exactly what the owner was shown, even if the values change meanwhile.
    const QList<Change> changes =
        detectIdentityChanges(owner ? owner->settings() : std::optional<DaycareSettings>(), m_values);
    if (changes.isEmpty())
        co_return;
    const std::optional<bool> answer = co_await showIdentityApprovalDialog(changes);
    if (!self || !m_screen)
        co_return;
    // A cancel and a missing answer are treated alike: the typed details are put back and nothing
    // is sent.
    if (answer.value_or(false)) {
        const bool accepted = co_await submitIdentityChangeRequest(changes);
        if (!self || !m_screen)
            co_return;
        // Runs whether or not the request was accepted, because the stored details stay in force
        // until a change is approved.
        revertIdentityControllers();
        if (accepted)
            UiBridge::snack(u"בקשתך נשלחה לאישור האדמין. הפרטים יתעדכנו בכל המערכות לאחר אישור."_s,
                            SnackKind::declined);
        else
            UiBridge::snack(u"שליחת הבקשה נכשלה. נסו שוב."_s, SnackKind::failure);
    } else {
        revertIdentityControllers();
    }
    Q_EMIT changed();
}

// The list is taken by value because the coroutine suspends; a reference could outlive the
// caller's list.
QCoro::Task<std::optional<bool>> SettingsIdentity::showIdentityApprovalDialog(QList<Change> changes)
{
    // Not dismissible, so a tap outside or Escape does not count as an answer here and the owner
    // has to choose a button.
    auto *dialog = new SettingsDialog(u"IdentityApprovalDialog"_s, u"שינוי פרטים מזהים"_s, false);
    const QString heading = u"פרטים לעדכון:"_s;
    QStringList lines{u"בקשתך התקבלה והועברה לטיפול האדמין מכיוון ששינוי זה מחייב עדכון כלל המערכות כולל מערכת החיובים "
                      u"והתשלומים, המשתמש שלך והאזור האישי שלך באתר המשפיעים ישירות על תפקוד האפליקציה."_s,
                      heading};
    // A line reads "label: old ← new"; the arrow points left because the dialog reads from right
    // to left.
    for (const Change &change : changes)
        lines.append(u"• "_s + change.label + u": "_s + orDash(change.old) + u" ← "_s + orDash(change.now));
    // The heading passed as the second argument is matched by its text, which makes that one line
    // bold.
    dialog->addScrollingLines(lines, {heading});
    dialog->addAction(u"IdentityApprovalCancel"_s, u"ביטול"_s, u"text"_s, false);
    dialog->addAction(u"IdentityApprovalSend"_s, u"אישור — שליחה לאדמין"_s, QString(), true);
    const QVariant answer = co_await SettingsDialog::ask(m_screen, dialog);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<bool> SettingsIdentity::submitIdentityChangeRequest(QList<Change> changes)
{
    const QPointer<SettingsIdentity> self(this);
    const std::optional<QString> session = token();
    if (!session || !m_screen)
        co_return false;
    QJsonObject map;
    for (const Change &change : changes)
        map.insert(change.field, change.now);
    // The shared pointer keeps the client alive during the request, even if the screen goes away.
    const std::shared_ptr<ApiService> client = AppScope::apiFor(m_screen);
    try {
        // No verification code is passed here; only the flow for the real telephone number
        // supplies one.
        const QJsonObject reply = co_await client->ownerCreateChangeRequest(*session, map, std::nullopt);
        if (!isAccepted(reply))
            co_return false;
        // The request was accepted even if this object is gone by now, so only the local
        // bookkeeping is skipped and the result is still true.
        if (self) {
            // Added at once, so the notice appears without loading the list of requests again.
            for (const Change &change : changes)
                m_pending.insert(change.field);
            Q_EMIT changed();
        }
        co_return true;
    } catch (...) {
        // A failed call looks the same to the caller as a refused request, and both lead to the
        // same message.
        co_return false;
    }
}

void SettingsIdentity::revertIdentityControllers()
{
    OwnerProvider *owner = m_screen ? m_screen->owner() : nullptr;
    // With no stored record the values stay as they are instead of being blanked.
    if (!owner || !owner->settings())
        return;
    const DaycareSettings &stored = *owner->settings();
    // Covers the four details a request can carry, so a newly typed manager's name is kept. The
    // PayCall values below are put back as well, since the telephone shown depends on them.
    for (const RequestDetail &detail : requestDetails())
        m_values.*detail.text = (stored.*detail.stored).value_or(QString());
    m_values.paycallActive = stored.paycallActive;
    m_values.paycallVirtualPhone = stored.paycallVirtualPhone.value_or(QString());
    m_values.paycallRealPhone = stored.paycallRealPhone.value_or(QString());
    // Only after all values are written, because the controls read them during the refresh.
    m_controls.refreshAll();
    Q_EMIT changed();
}

bool SettingsIdentity::isAccepted(const QJsonObject &reply)
{
    // Either flag is enough; one that is missing counts as false.
    return safeBool(reply.value(u"identity_change_pending"_s)).value_or(false)
        || safeBool(reply.value(u"success"_s)).value_or(false);
}

// A committed edit went out with a quiet save: the backend keeps identity
// details for the administrator's approval, so the card shows the stored
// values again beside the notice of what waits.
void SettingsIdentity::afterSave(bool silent, bool ok)
{
    // A manual or failed save leaves the flag set, so the next automatic save that succeeds still
    // does the work.
    if (!silent || !ok || !m_committedEditWaiting)
        return;
    // Cleared before the wait, so another save finishing in the meantime does not start the same
    // work twice.
    m_committedEditWaiting = false;
    // The guarded pointer is a parameter and not a capture, so it is stored in the coroutine frame
    // and survives the suspension.
    [](QPointer<SettingsIdentity> self) -> QCoro::Task<> {
        co_await self->loadPendingChangeRequests();
        // The owner may have opened the edit mode again during the wait; putting the stored values
        // back now would wipe out the new typing.
        if (!self || self->m_editing)
            co_return;
        OwnerProvider *owner = self->m_screen ? self->m_screen->owner() : nullptr;
        // The values are put back only if one of the requested details differs from the record,
        // which avoids a needless refresh.
        if (!detectIdentityChanges(owner ? owner->settings() : std::optional<DaycareSettings>(), self->m_values)
                 .isEmpty())
            self->revertIdentityControllers();
    }(this);
}

// ---- Pending requests ----

QCoro::Task<> SettingsIdentity::loadPendingChangeRequests()
{
    const QPointer<SettingsIdentity> self(this);
    const std::optional<QString> session = token();
    if (!session || !m_screen)
        co_return;
    const std::shared_ptr<ApiService> client = AppScope::apiFor(m_screen);
    try {
        const QList<QJsonObject> requests = co_await client->ownerListChangeRequests(*session);
        if (!self || !m_screen)
            co_return;
        // Collects the keys over all the requests: one with "daycare_name" and another with
        // "daycare_name" and "email" give two entries.
        QSet<QString> keys;
        for (const QJsonObject &request : requests) {
            const QJsonValue changes = request.value(u"field_changes"_s);
            // A request without an object of field changes has no keys to add and is skipped.
            if (!changes.isObject())
                continue;
            const QJsonObject map = changes.toObject();
            for (auto it = map.begin(); it != map.end(); ++it)
                keys.insert(it.key());
        }
        // Replaces the whole set, so keys the backend no longer lists disappear. This happens only
        // after a complete reply.
        m_pending = keys;
        Q_EMIT changed();
    } catch (...) {
        // The set stays as it was.
    }
}

QWidget *SettingsIdentity::pendingNotice(QWidget *parent)
{
    auto *notice = new QFrame(parent);
    notice->setObjectName(u"IdentityPendingNotice"_s);
    // The selector names the frame itself; a plain QFrame rule would also draw the border around
    // the labels inside, as QLabel is a QFrame.
    AppTheme::setStyle(notice,
                       u"#IdentityPendingNotice { background: #FFF3E0; border: 1px solid #FFB74D;"
                       u" border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(notice);
    icon->setPixmap(appIcon(u"clock"_s, QColor(0xE6, 0x51, 0x00)).pixmap(22, 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(u"יש שינוי פרטים מזהים הממתין לאישור האדמין. הפרטים יתעדכנו בכל המערכות (כולל החיובים "
                            u"והאתר) רק לאחר אישור."_s,
                            notice);
    text->setWordWrap(true);
    AppTheme::setStyle(text, u"color: #E65100; font-size: @fs(13);"_s);
    row->addWidget(text, 1);
    notice->setVisible(!m_pending.isEmpty());
    const QPointer<QFrame> shown(notice);
    // The notice is the context of the connection, so the connection ends when the notice is
    // deleted. Until then it appears and disappears with the pending set.
    connect(this, &SettingsIdentity::changed, notice, [this, shown] {
        if (shown)
            shown->setVisible(!m_pending.isEmpty());
    });
    return notice;
}

// ---- PayCall ----

QCoro::Task<> SettingsIdentity::showPaycallInfo()
{
    auto *dialog = new SettingsDialog(u"PaycallInfoDialog"_s, u"המספר הוירטואלי שלך"_s, true);
    // The empty strings become blank lines between the paragraphs. The dialog has a single button,
    // and its answer is not used.
    dialog->addScrollingLines({
        u"המספר שמוצג ללקוחות הוא מספר וירטואלי של מערכת PayCall, ולא הנייד הפרטי שלך. זה נותן לך כמה יתרונות חשובים:"_s,
        QString(),
        u"• מעקב אחרי כל השיחות הנכנסות והיוצאות"_s,
        u"• הקלטת שיחות לבקרה ולשירות"_s,
        u"• ניתוב חכם של שיחות ליעד שתבחר"_s,
        u"• קבלת הודעות SMS למספר"_s,
        u"• הפרדה בין הנייד האישי שלך למספר העסקי"_s,
        u"• אפשרות להחליף נייד בלי לשנות את המספר שהלקוחות מכירים"_s,
        QString(),
        u"לכן מומלץ לא לשנות את המספר. אם תחליף נייד, נעדכן רק את יעד הניתוב והשיחות ימשיכו להגיע — המספר הוירטואלי "
        u"יישאר זהה."_s,
    });
    dialog->addAction(u"PaycallInfoClose"_s, u"הבנתי"_s, QString(), true);
    co_await SettingsDialog::ask(m_screen, dialog);
}

QCoro::Task<> SettingsIdentity::changeRealPhoneFlow()
{
    const QPointer<SettingsIdentity> self(this);
    // Tests self first, so m_screen is not read through a deleted object. Each step below calls it
    // right after its wait, before anything else of this object is used.
    const auto gone = [&self, this] { return !self || !m_screen; };
    const std::optional<QString> session = token();
    if (!session || !m_screen)
        co_return;

    auto *warning = new SettingsDialog(u"RealPhoneWarningDialog"_s, u"שינוי המספר האמיתי"_s, true);
    warning->addText(u"המספר האמיתי הוא היעד שאליו מנותבות השיחות מהמספר הוירטואלי. לא מומלץ לשנות, ושינוי שגוי עלול "
                     u"לפגוע במנוי. המספר הוירטואלי שהלקוחות מכירים יישאר זהה — רק היעד יתעדכן. להמשיך?"_s);
    warning->addAction(u"RealPhoneWarningCancel"_s, u"ביטול"_s, u"text"_s, false);
    warning->addAction(u"RealPhoneWarningContinue"_s, u"המשך"_s, QString(), true);
    const QVariant goOn = co_await SettingsDialog::ask(m_screen, warning);
    if (gone() || !(goOn.isValid() && goOn.toBool()))
        co_return;

    auto *input = new SettingsDialog(u"RealPhoneInputDialog"_s, u"המספר האמיתי החדש"_s, true);
    input->addField(u"נייד חדש (יעד הניתוב)"_s, m_values.paycallRealPhone, true)
        ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The cancel button carries an invalid value here, not false, because the other button answers
    // with text and the check below only asks whether the answer is valid.
    input->addAction(u"RealPhoneInputCancel"_s, u"ביטול"_s, u"text"_s, QVariant());
    input->addFieldAction(u"RealPhoneInputContinue"_s, u"המשך"_s, QString());
    const QVariant typed = co_await SettingsDialog::ask(m_screen, input);
    if (gone() || !typed.isValid())
        co_return;
    const QString digits = identityDigits(typed.toString());
    // Ends without a message when nothing was entered or when the number is the present one
    // written differently.
    if (digits.isEmpty() || digits == identityDigits(m_values.paycallRealPhone))
        co_return;

    auto *confirm = new SettingsDialog(u"RealPhoneConfirmDialog"_s, u"אישור נוסף"_s, true);
    confirm->addText(u"לשנות את יעד הניתוב למספר "_s + digits
                     + u"? נשלח קוד אימות למספר הנוכחי, למספר החדש ולמייל, והבקשה תועבר לאישור מנהל."_s);
    confirm->addAction(u"RealPhoneConfirmCancel"_s, u"ביטול"_s, u"text"_s, false);
    confirm->addAction(u"RealPhoneConfirmSend"_s, u"שלח קוד אימות"_s, QString(), true);
    const QVariant send = co_await SettingsDialog::ask(m_screen, confirm);
    if (gone() || !(send.isValid() && send.toBool()))
        co_return;

    // The same object goes with the request for the code and with the change request, so both name
    // the same number.
    const QJsonObject changes{{u"paycall_real_phone"_s, digits}};
    const std::shared_ptr<ApiService> client = AppScope::apiFor(m_screen);
    try {
        co_await client->ownerSendChangeRequestOtp(*session, changes);
    } catch (...) {
        if (!gone())
            UiBridge::snack(u"שליחת קוד האימות נכשלה. נסו שוב."_s, SnackKind::failure, kSnackTime);
        // Without a code that was sent there is nothing to enter, so the flow stops here and the
        // owner has to start again.
        co_return;
    }
    if (gone())
        co_return;

    auto *codeDialog = new SettingsDialog(u"RealPhoneCodeDialog"_s, u"קוד אימות"_s, true);
    codeDialog->addText(u"שלחנו קוד בן 6 ספרות במייל ובהתראה (תקף 15 דקות). הזינו אותו כאן."_s);
    // Without a label the field has no caption; the text above already says what to enter.
    QLineEdit *codeField = codeDialog->addField(QString(), QString(), true);
    codeField->setMaxLength(6);
    codeField->setAlignment(Qt::AlignCenter);
    codeField->setInputMethodHints(Qt::ImhDigitsOnly);
    codeDialog->addAction(u"RealPhoneCodeCancel"_s, u"ביטול"_s, u"text"_s, QVariant());
    codeDialog->addFieldAction(u"RealPhoneCodeConfirm"_s, u"אישור"_s, QString());
    const QVariant entered = co_await SettingsDialog::ask(m_screen, codeDialog);
    if (gone() || !entered.isValid())
        co_return;
    // Spaces or hyphens typed or pasted with the code are removed before it is sent.
    const QString code = identityDigits(entered.toString());
    if (code.isEmpty())
        co_return;

    try {
        const QJsonObject reply = co_await client->ownerCreateChangeRequest(*session, changes, code);
        if (gone())
            co_return;
        if (isAccepted(reply)) {
            // Only the pending set changes. paycallRealPhone keeps the present number, since the
            // new one still waits for approval.
            m_pending.insert(u"paycall_real_phone"_s);
            Q_EMIT changed();
            UiBridge::snack(u"הבקשה התקבלה בהצלחה והועברה לאישור המנהל."_s, SnackKind::success, kSnackTime);
        } else {
            // Prefers the reason given by the backend and falls back to a general sentence when
            // there is none.
            const QString message = safeString(reply.value(u"message"_s)).value_or(QString());
            UiBridge::snack(message.isEmpty() ? u"הבקשה לא נשלחה."_s : message, SnackKind::failure, kSnackTime);
        }
    } catch (...) {
        // Must be taken inside the handler; outside it std::current_exception() would be null,
        // which identityErrorText cannot rethrow.
        const std::exception_ptr error = std::current_exception();
        if (!gone())
            UiBridge::snack(u"שגיאה: "_s + identityErrorText(error), SnackKind::failure, kSnackTime);
    }
}

} // namespace nuvela

#include "moc_settings_identity.cpp"
