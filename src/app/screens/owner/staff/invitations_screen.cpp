/*
 * Shows an owner's invitations as filterable cards and lets the owner send, resend, cancel or
 * resolve them. load() fetches through OwnerProvider into m_invitations, and rebuild() turns that
 * list, the two filters and m_loading into one of three pages. Dialogs return their choice as a
 * QVariant to the coroutine that opened them, which sends the request and passes the outcome to
 * endAction(); that shows a message and reloads after a success. The invitations_ui helpers work
 * on plain data and know nothing of the screen. The coroutines keep a QPointer to the screen,
 * since it can be destroyed while they wait.
 */
#include "screens/owner/staff/invitations_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/owner/owner_people_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;
using list_parts::pillStyle;
using owner_list::errorOr;
using page_parts::clearLayout;

// The invitation states' colours.

QString nameOf(const Invitation &invitation)
{
    // A missing name and an empty one end in the same fallback text, so titles and messages have
    // no gap. A name made only of spaces is passed through as it is.
    const QString name = invitation.inviteName.value_or(QString());
    return name.isEmpty() ? u"ללא שם"_s : name;
}

QString entityIcon(const QString &type)
{
    // Built once, on the first call. A type without an entry gets the person icon, so its card
    // still has an avatar.
    static const QHash<QString, QString> icons{
        {u"employee"_s, u"work"_s}, {u"parent"_s, u"family"_s}, {u"child"_s, u"child"_s}, {u"contact"_s, u"card"_s}};
    return icons.value(type, u"person"_s);
}

// "ביטול הזמנה": true on "כן, בטל".
class CancelDialog : public DismissibleModalCard {
public:
    // Both buttons close the dialog with a bool. A dialog closed in another way brings no true
    // value, and cancel() reads the answer with toBool(), so only the explicit yes leads to a
    // request.
    explicit CancelDialog(const QString &name) : DismissibleModalCard(u"ביטול הזמנה"_s, QString())
    {
        setObjectName(u"InvitationCancelDialog"_s);
        body()->addWidget(
            wrappedLabel(u"בטל הזמנה של "_s + name + u"?"_s, u"color: @text; font-size: @fs(15);"_s, box()));
        auto *no = new QPushButton(u"לא"_s, box());
        no->setObjectName(u"InvitationCancelNo"_s);
        no->setProperty("buttonStyle", u"text"_s);
        connect(no, &QPushButton::clicked, this, [this] { finish(false); });
        auto *yes = new QPushButton(u"כן, בטל"_s, box());
        yes->setObjectName(u"InvitationCancelYes"_s);
        yes->setProperty("buttonStyle", u"destructive"_s);
        connect(yes, &QPushButton::clicked, this, [this] { finish(true); });
        actions()->addWidget(no);
        actions()->addWidget(yes);
    }
};

// "יישוב קונפליקט": closes with the choice; it has no close button and a
// tap outside sends nothing.
class ResolveDialog : public DismissibleModalCard {
public:
    // The choice strings set here are not what the backend receives: showResolveDialog() passes
    // the chosen one through inviterResolution(). If "approve_transfer" is renamed here, it has to
    // be renamed there too, or the choice would fall into that function's default result.
    explicit ResolveDialog(const Invitation &invitation) : DismissibleModalCard(u"יישוב קונפליקט"_s, QString())
    {
        setObjectName(u"InvitationResolveDialog"_s);
        setDirection(this, Direction::rightToLeft);
        body()->addWidget(
            wrappedLabel(nameOf(invitation) + u" - "_s + invitations_ui::entityLabel(invitation.entityType),
                         u"color: @heading; font-weight: bold; font-size: @fs(15);"_s, box()));
        if (invitation.sourceDaycareName) {
            QLabel *source = wrappedLabel(
                u"קונפליקט עם: "_s + *invitation.sourceDaycareName,
                u"font-size: @fs(14); color: %1;"_s.arg(QColor::fromRgba(AppTheme::kCounterLate).name()), box());
            source->setObjectName(u"InvitationResolveSource"_s);
            body()->addWidget(source);
        }
        body()->addWidget(wrappedLabel(u"בחר פתרון:"_s, u"color: @text; font-size: @fs(14);"_s, box()));
        // The lambda for the click captures choice by value, because the parameter is gone long
        // before the user clicks. The three buttons share one object name, so the "choice"
        // property is what tells them apart from outside.
        const auto add = [this](const QString &label, const QString &choice, const QString &style) {
            auto *button = new QPushButton(label, box());
            button->setObjectName(u"InvitationResolveChoice"_s);
            button->setProperty("choice", choice);
            AppTheme::setStyle(button, style);
            connect(button, &QPushButton::clicked, this, [this, choice] { finish(choice); });
            body()->addWidget(button);
        };
        add(u"אשר מעבר"_s, u"approve_transfer"_s,
            u"QPushButton { background: %1; color: white; border: none; border-radius: 18px; padding: 10px; }"_s.arg(
                QColor::fromRgba(AppTheme::kSuccessGreen).name()));
        add(u"השאר אצלנו"_s, u"keep_current"_s,
            u"QPushButton { background: @main; color: white; border: none; border-radius: 18px; padding: 10px; }"_s);
        add(u"בטל הזמנה"_s, u"cancel"_s,
            u"QPushButton { background: transparent; color: @main; border: 1px solid @main; border-radius: 18px;"
            u" padding: 10px; }"_s);
    }
};

} // namespace

namespace invitations_ui {

// Gives a status its label, colour and icon from a table built on the first call. A status without
// an entry is shown as its own raw text in the placeholder colour with the info icon: "archived"
// would give the label "archived". A new backend status therefore still appears in the summary.
StatusMeta statusMeta(const QString &status)
{
    static const QHash<QString, StatusMeta> metas{
        {u"pending_invitee"_s, {u"ממתין"_s, AppTheme::kChannelEmail, u"timer_1"_s}},
        {u"pending_both"_s, {u"ממתין לשניהם"_s, AppTheme::kWaitingDeepOrange, u"timer_1"_s}},
        {u"accepted"_s, {u"אושר"_s, AppTheme::kSuccessGreen, u"tick_circle"_s}},
        {u"rejected"_s, {u"נדחה"_s, AppTheme::kRejectedRed, u"close"_s}},
        {u"cancelled"_s, {u"בוטל"_s, AppTheme::kPlaceholderText, u"person_off"_s}},
        {u"conflict"_s, {u"קונפליקט"_s, AppTheme::kRejectedRed, u"warning_2"_s}},
        {u"expired"_s, {u"פג תוקף"_s, AppTheme::kPlaceholderText, u"clock"_s}}};
    return metas.value(status, StatusMeta{status, AppTheme::kPlaceholderText, u"info_circle"_s});
}

QRgb statusColor(const QString &status)
{
    return statusMeta(status).color;
}

// An unlisted type comes back unchanged, so the chip shows the raw key instead of an empty box.
QString entityLabel(const QString &entityType)
{
    static const QHash<QString, QString> labels{{u"employee"_s, u"עובד/ת"_s},
                                                {u"parent"_s, u"הורה"_s},
                                                {u"child"_s, u"ילד/ה"_s},
                                                {u"contact"_s, u"איש/ת קשר"_s}};
    return labels.value(entityType, entityType);
}

// Pairs of key and label, in the order the combo box shows them. The key is sent to the backend
// and compared with Invitation::status, so it has to match exactly; only the label is free text.
// The reference points to a function-local static and stays valid for the whole run.
const QList<QPair<QString, QString>> &statusFilters()
{
    static const QList<QPair<QString, QString>> entries{
        {u"pending_invitee"_s, u"ממתין"_s}, {u"conflict"_s, u"קונפליקט"_s}, {u"accepted"_s, u"אושר"_s},
        {u"rejected"_s, u"נדחה"_s},         {u"cancelled"_s, u"בוטל"_s},    {u"expired"_s, u"פג תוקף"_s}};
    return entries;
}

// The same key and label scheme as statusFilters(), with the keys compared against
// Invitation::entityType. The labels are plurals, unlike the singular ones in entityLabel().
const QList<QPair<QString, QString>> &typeFilters()
{
    static const QList<QPair<QString, QString>> entries{{u"employee"_s, u"עובדים"_s},
                                                        {u"parent"_s, u"הורים"_s},
                                                        {u"child"_s, u"ילדים"_s},
                                                        {u"contact"_s, u"אנשי קשר"_s}};
    return entries;
}

// Builds one picker row. For name "Dana", relation "אמא", child "Noam", class "A" and phone "050"
// the result is "Dana (אמא של Noam • A) — 050". With an empty class name the bullet is left out
// too, so no separator hangs before the bracket.
QString ParentSuggestion::line() const
{
    QString out = name + u" ("_s + relation + u" של "_s + childName;
    if (!className.isEmpty())
        out += u" • "_s + className;
    return out + u") — "_s + phone;
}

// Collects the parents of the children as candidates for an invitation. Each child gives up to two
// entries, and a parent lacking a name or a phone after trimming is skipped, because send() needs
// both. A parent of several children appears once, with the relation text naming the first of
// those children in the list.
QList<ParentSuggestion> parentSuggestions(const QList<Child> &children)
{
    QList<ParentSuggestion> out;
    QSet<QString> seen;
    for (const Child &child : children) {
        const std::array<std::tuple<std::optional<QString>, std::optional<QString>, QString, QString>, 2> parents{
            std::tuple{child.fatherName, child.fatherPhone, u"f|"_s, u"אבא"_s},
            std::tuple{child.motherName, child.motherPhone, u"m|"_s, u"אמא"_s}};
        for (const auto &[name, phone, prefix, relation] : parents) {
            const QString trimmedName = name.value_or(QString()).trimmed();
            const QString trimmedPhone = phone.value_or(QString()).trimmed();
            if (trimmedName.isEmpty() || trimmedPhone.isEmpty())
                continue;
            // The prefix keeps fathers and mothers apart: phone "050" gives "f|050" and "m|050",
            // so a couple sharing one number yields two entries. Two siblings with the same father
            // give "f|050" twice, and the second is dropped. The name plays no part in the key.
            const QString key = prefix + trimmedPhone;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.append({trimmedName, trimmedPhone, relation, child.fullName(), child.className.value_or(QString())});
        }
    }
    // Sorted by name, and stable, so that parents with equal names keep the order of the children
    // list. The order is settled here, before the dialog gets the list, because the dialog uses
    // the picker's row number as an index into it.
    std::stable_sort(out.begin(), out.end(),
                     [](const ParentSuggestion &a, const ParentSuggestion &b) { return a.name < b.name; });
    return out;
}

// Turns a ResolveDialog choice into the resolution sent to the backend. "approve_transfer" depends
// on the entity type: "child" gives "child_transfer", while "employee" gives "employee_leaving".
// The other two choices, "keep_current" and "cancel", both end as "mistake".
QString inviterResolution(const QString &choice, const QString &entityType)
{
    if (choice == u"approve_transfer")
        return entityType == u"child" ? u"child_transfer"_s : u"employee_leaving"_s;
    return u"mistake"_s;
}

// An empty filter lets everything through, and two set filters must both match. With status
// "accepted" and an empty type, accepted invitations of all types stay, in their original order.
QList<Invitation> filtered(const QList<Invitation> &invitations, const QString &status, const QString &entityType)
{
    QList<Invitation> out;
    for (const Invitation &invitation : invitations)
        if ((status.isEmpty() || invitation.status == status)
            && (entityType.isEmpty() || invitation.entityType == entityType))
            out.append(invitation);
    return out;
}

// Counts invitations per status, in the order in which the statuses first appear. The statuses
// accepted, conflict, accepted give the pairs (accepted, 2) and (conflict, 1). A status with no
// invitations has no pair, so the summary shows no zero chips.
QList<QPair<QString, int>> statusCounts(const QList<Invitation> &invitations)
{
    QList<QPair<QString, int>> out;
    for (const Invitation &invitation : invitations) {
        // A linear search over the pairs found so far keeps the order of first appearance, which a
        // hash would lose. The list stays as short as the number of different statuses.
        auto it =
            std::find_if(out.begin(), out.end(), [&](const auto &pair) { return pair.first == invitation.status; });
        if (it == out.end())
            out.append({invitation.status, 1});
        else
            ++it->second;
    }
    return out;
}

} // namespace invitations_ui

// ---- the send dialog ----

SendInvitationDialog::SendInvitationDialog(QList<invitations_ui::ParentSuggestion> suggestions, QWidget *parent)
    : DismissibleModalCard(u"שלח הזמנה"_s, QString(), parent),
      m_suggestions(std::move(suggestions))
{
    setObjectName(u"SendInvitationDialog"_s);
    setDirection(this, Direction::rightToLeft);
    // With no suggestions there is nothing to pick from, so the mode goes to manual; refresh()
    // hides the mode box in that case as well, leaving the typed fields as the only way in.
    if (m_suggestions.isEmpty())
        m_mode = u"manual"_s;
    QWidget *host = box();
    host->setMinimumWidth(380);
    body()->addWidget(wrappedLabel(u"סוג"_s, u"color: @secondaryText; font-size: @fs(13);"_s, host));
    m_type = new QComboBox(host);
    m_type->setObjectName(u"SendInvitationType"_s);
    m_type->setAccessibleName(u"סוג"_s);
    m_type->addItem(u"הורה"_s, u"parent"_s);
    m_type->addItem(u"עובד/ת"_s, u"employee"_s);
    m_type->addItem(u"איש/ת קשר"_s, u"contact"_s);
    body()->addWidget(m_type);

    m_modeBox = new QFrame(host);
    m_modeBox->setObjectName(u"SendInvitationModeBox"_s);
    AppTheme::setStyle(m_modeBox,
                       u"#SendInvitationModeBox { background: @offlineTint; border: 1px solid @channelOff;"
                       u" border-radius: 10px; }"_s);
    auto *modeColumn = new QVBoxLayout(m_modeBox);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QString segmentStyle =
        u"QPushButton { background: white; color: @text; border: 1px solid @channelOff; padding: 6px 10px; }"
        u" QPushButton:checked { background: @chipSelected; color: @mainDeep; font-weight: 600; }"_s;
    m_existing = new QPushButton(u"בחר מהורי המעון"_s, m_modeBox);
    m_existing->setObjectName(u"SendInvitationExisting"_s);
    m_manual = new QPushButton(u"הזנה ידנית"_s, m_modeBox);
    m_manual->setObjectName(u"SendInvitationManual"_s);
    for (QPushButton *segment : {m_existing, m_manual}) {
        segment->setCheckable(true);
        AppTheme::setStyle(segment, segmentStyle);
        segments->addWidget(segment, 1);
    }
    modeColumn->addLayout(segments);
    m_found = wrappedLabel(QString::number(m_suggestions.size()) + u" הורים זוהו מתוך רשימת הילדים במעון"_s,
                           u"color: @text; font-size: @fs(12); border: none;"_s, m_modeBox);
    m_found->setObjectName(u"SendInvitationFound"_s);
    modeColumn->addWidget(m_found);
    body()->addWidget(m_modeBox);

    m_picker = new QComboBox(host);
    m_picker->setObjectName(u"SendInvitationParent"_s);
    m_picker->setAccessibleName(u"בחר הורה"_s);
    m_picker->setPlaceholderText(u"בחר הורה"_s);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(20);
    // One row per suggestion, in the same order and without any other row, so that row n is
    // m_suggestions[n]. send() relies on this; an extra heading row or a sorted combo box would
    // make it invite the wrong parent.
    for (const invitations_ui::ParentSuggestion &suggestion : m_suggestions)
        m_picker->addItem(suggestion.line());
    // Index -1 shows the placeholder text and means that no parent is chosen, so the first one is
    // not invited by mere inattention.
    m_picker->setCurrentIndex(-1);
    body()->addWidget(m_picker);

    // Adds each input to the dialog at once, so the order of the calls below is the order on
    // screen. The label serves as both placeholder and accessible name, since the field has no
    // separate caption.
    const auto field = [&](const QString &label, const QString &name) {
        auto *input = new QLineEdit(host);
        input->setObjectName(name);
        input->setPlaceholderText(label);
        input->setAccessibleName(label);
        body()->addWidget(input);
        return input;
    };
    m_name = field(u"שם"_s, u"SendInvitationName"_s);
    m_phone = field(u"טלפון"_s, u"SendInvitationPhone"_s);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = field(u"אימייל (אופציונלי)"_s, u"SendInvitationEmail"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    m_cancel = new QPushButton(u"ביטול"_s, host);
    m_cancel->setObjectName(u"SendInvitationCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_send = new QPushButton(u"שלח"_s, host);
    m_send->setObjectName(u"SendInvitationSend"_s);
    AppTheme::setStyle(m_send,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 8px 22px; }"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_send);

    // The activated signal comes from a choice by the user and not from setCurrentIndex().
    // refresh() can therefore set the index of this box without calling setEntityType() again and
    // looping.
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { setEntityType(m_type->itemData(index).toString()); });
    connect(m_existing, &QPushButton::clicked, this, [this] { setMode(u"existing"_s); });
    connect(m_manual, &QPushButton::clicked, this, [this] { setMode(u"manual"_s); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    // Has to come last, because refresh() writes to the type box, both segments, the picker and
    // the inputs, which must all exist by then.
    refresh();
}

// Decides whether the recipient comes from the picker or from the typed fields. refresh() uses it
// to show the right inputs and send() to read them, so the two cannot disagree. For the type
// "employee" the typed fields count even while the mode is still "existing".
bool SendInvitationDialog::isPicking() const
{
    return m_entityType == u"parent" && m_mode == u"existing" && !m_suggestions.isEmpty();
}

// Drops the picked parent, so a selection made before a change of type does not come back
// unnoticed. The mode and the typed texts stay, which lets the user correct the type without
// typing again.
void SendInvitationDialog::setEntityType(const QString &type)
{
    m_entityType = type;
    m_picker->setCurrentIndex(-1);
    refresh();
}

// Going to "existing" empties the typed name and phone, so old text does not reappear on the way
// back to manual entry. The email stays, because send() adds it in both modes.
void SendInvitationDialog::setMode(const QString &mode)
{
    m_mode = mode;
    m_picker->setCurrentIndex(-1);
    if (mode == u"existing") {
        m_name->clear();
        m_phone->clear();
    }
    refresh();
}

// Brings the widgets in line with m_entityType, m_mode and the suggestions, and is called after
// each change to the type or the mode. It changes no data itself, so calling it again does no
// harm.
void SendInvitationDialog::refresh()
{
    m_type->setCurrentIndex(m_type->findData(m_entityType));
    const bool parentWithSuggestions = m_entityType == u"parent" && !m_suggestions.isEmpty();
    m_modeBox->setVisible(parentWithSuggestions);
    // Clicking a checkable button toggles it, so a click on the active segment would switch it
    // off. Setting both states from m_mode after the click keeps exactly the current mode's
    // segment pressed.
    m_existing->setChecked(m_mode == u"existing");
    m_manual->setChecked(m_mode == u"manual");
    m_found->setVisible(m_mode == u"existing");
    const bool picking = isPicking();
    m_picker->setVisible(picking);
    m_name->setVisible(!picking);
    m_phone->setVisible(!picking);
}

// Checks the input and closes the dialog with a map for showSendDialog(). On a missing choice or a
// missing name or phone it shows a message and returns without finish(), so the dialog stays open
// with what was entered.
void SendInvitationDialog::send()
{
    QString name;
    QString phone;
    if (isPicking()) {
        const int index = m_picker->currentIndex();
        // Covers the index -1 of an untouched picker and keeps at() within the bounds of the list.
        if (index < 0 || index >= m_suggestions.size()) {
            UiBridge::snack(u"יש לבחור הורה מהרשימה"_s);
            return;
        }
        name = m_suggestions.at(index).name;
        phone = m_suggestions.at(index).phone;
    } else {
        name = m_name->text().trimmed();
        phone = m_phone->text().trimmed();
        if (name.isEmpty() || phone.isEmpty()) {
            UiBridge::snack(u"יש למלא שם וטלפון"_s);
            return;
        }
    }
    // The keys follow the names used for the request. The email is optional and its key is added
    // only for text that remains after trimming, so an untouched field sends no empty address.
    QVariantMap body{{u"entity_type"_s, m_entityType}, {u"name"_s, name}, {u"phone"_s, phone}};
    const QString email = m_email->text().trimmed();
    if (!email.isEmpty())
        body.insert(u"email"_s, email);
    finish(body);
}

// ---- the screen ----

InvitationsScreen::InvitationsScreen(bool embedded, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_embedded(embedded)
{
    // A provider passed by the caller wins; otherwise the one from the current AppScope is used.
    // Without a scope m_owner stays null, which the coroutines below check before they send a
    // request.
    if (!m_owner) {
        if (AppScope *scope = AppScope::current())
            m_owner = scope->owner();
    }
    setObjectName(u"InvitationsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An embedded screen gets no app bar of its own, and its send button is the floating one made
    // further down. So m_bar and m_addAction are set only in the standalone form and m_fab only in
    // the embedded one.
    if (!embedded) {
        m_bar = new NuvelaAppBar(u"הזמנות למעון"_s, this);
        m_addAction = list_parts::addBarAction(m_bar, u"InvitationsAddAction"_s, u"שלח הזמנה"_s);
        column->addWidget(m_bar);
        connect(m_addAction, &QToolButton::clicked, this, [this] { showSendDialog(); });
    }

    // One stack holds the loading, empty and list pages, and rebuild() chooses between them. The
    // filters sit inside the list page, so they are visible only along with it.
    m_states = new QStackedWidget(this);
    column->addWidget(ScreenA11y::body(m_states, u"הזמנות למעון"_s), 1);
    m_loadingView = list_parts::spinnerPage(m_states, u"טוען הזמנות"_s);
    m_states->addWidget(m_loadingView);

    m_emptyView = new QWidget(m_states);
    m_emptyView->setObjectName(u"InvitationsEmpty"_s);
    auto *emptyBox = new QVBoxLayout(m_emptyView);
    emptyBox->setContentsMargins(AppTheme::Space::l, 80, AppTheme::Space::l, 0);
    auto *mail = new QLabel(m_emptyView);
    mail->setPixmap(appIcon(u"mail"_s, QColor::fromRgba(AppTheme::kPlaceholderText)).pixmap(72, 72));
    emptyBox->addWidget(mail, 0, Qt::AlignHCenter);
    QLabel *none = wrappedLabel(
        u"אין הזמנות עדיין"_s,
        u"color: %1; font-size: @fs(18);"_s.arg(QColor::fromRgba(AppTheme::kPlaceholderText).name()), m_emptyView);
    none->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(none);
    QLabel *hint = wrappedLabel(u"הזמנות נשלחות בעת הוספת עובד או ילד חדש"_s, u"color: @muted; font-size: @fs(13);"_s,
                                m_emptyView);
    hint->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(hint);
    emptyBox->addStretch();
    m_states->addWidget(m_emptyView);

    m_listView = new QWidget(m_states);
    auto *listColumn = new QVBoxLayout(m_listView);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    m_statusBox = new QComboBox(m_listView);
    m_statusBox->setObjectName(u"InvitationsStatusFilter"_s);
    m_statusBox->setAccessibleName(u"סטטוס"_s);
    m_statusBox->setPlaceholderText(u"סטטוס"_s);
    // The entry for all statuses carries an empty string. load() sends that as no filter at all,
    // and filtered() lets every status through. The type box below works the same way.
    m_statusBox->addItem(u"כל הסטטוסים"_s, QString());
    for (const auto &[value, label] : invitations_ui::statusFilters())
        m_statusBox->addItem(label, value);
    m_statusBox->setCurrentIndex(-1);
    m_typeBox = new QComboBox(m_listView);
    m_typeBox->setObjectName(u"InvitationsTypeFilter"_s);
    m_typeBox->setAccessibleName(u"סוג"_s);
    m_typeBox->setPlaceholderText(u"סוג"_s);
    m_typeBox->addItem(u"כל הסוגים"_s, QString());
    for (const auto &[value, label] : invitations_ui::typeFilters())
        m_typeBox->addItem(label, value);
    m_typeBox->setCurrentIndex(-1);
    filters->addWidget(m_statusBox, 1);
    filters->addWidget(m_typeBox, 1);
    listColumn->addLayout(filters);
    connect(m_statusBox, &QComboBox::activated, this,
            [this](int index) { setStatusFilter(m_statusBox->itemData(index).toString()); });
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { setTypeFilter(m_typeBox->itemData(index).toString()); });

    m_summaryScroll = new QScrollArea(m_listView);
    m_summaryScroll->setObjectName(u"InvitationsSummary"_s);
    m_summaryScroll->setFrameShape(QFrame::NoFrame);
    m_summaryScroll->setWidgetResizable(true);
    m_summaryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chips lie in a single row, so sideways scrolling is the only kind needed. The fixed
    // height keeps the strip from taking room away from the list, which has the stretch.
    m_summaryScroll->setFixedHeight(80);
    listColumn->addWidget(m_summaryScroll);

    // rowsScroll() returns the scroll area and fills m_list with the layout for the rows.
    // rebuild() clears and refills that layout while the scroll area itself stays.
    m_listScroll =
        list_parts::rowsScroll(m_listView, u"InvitationsList"_s,
                               QMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::l),
                               AppTheme::Space::m, &m_list);
    listColumn->addWidget(m_listScroll, 1);
    m_states->addWidget(m_listView);

    // The floating button is a direct child of the screen and in no layout, so placeFab() has to
    // position it. It is created after the stack, and Qt paints later siblings on top, which puts
    // it above the list.
    if (embedded) {
        m_fab = new QPushButton(appIcon(u"add_circle"_s, Qt::white), u"שלח הזמנה"_s, this);
        m_fab->setObjectName(u"InvitationsAddFab"_s);
        m_fab->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(m_fab,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 24px;"
                           u" padding: 12px 20px; font-size: @fs(15); }"_s);
        m_fab->adjustSize();
        connect(m_fab, &QPushButton::clicked, this, [this] { showSendDialog(); });
    }

    page_parts::onRefreshKey(this, [this] { load(); });
    rebuild();
}

// Derived from the page the stack shows, not from a variable of its own, so it cannot drift from
// what the user sees.
QString InvitationsScreen::state() const
{
    return list_parts::shownState(m_states, m_loadingView, m_emptyView);
}

// Starts the first load on showing instead of in the constructor, so a screen that is built but
// not shown sends no request. The children are fetched too if the provider has none, because
// showSendDialog() takes its parent suggestions from them; until they arrive the dialog offers
// manual entry only.
void InvitationsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFab();
    list_parts::runOnceSoon(this, m_started, [this] {
        load();
        OwnerProvider *owner = m_owner;
        if (owner && owner->children().isEmpty())
            owner->loadChildren(std::nullopt, false);
    });
}

void InvitationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

// The button floats outside the layouts, so each show and each resize has to place it again. Its
// size is adjusted first, since the position at the end depends on its width and height.
void InvitationsScreen::placeFab()
{
    if (!m_fab)
        return;
    m_fab->adjustSize();
    list_parts::placeAtEnd(m_fab, this);
}

// Fetches the invitations for the current filters. The part before the request runs within the
// call itself, so the loading page is up when the call returns. If the screen still exists
// afterwards, loadEnded is emitted whether or not the request succeeded.
QCoro::Task<> InvitationsScreen::load()
{
    const QPointer<InvitationsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    m_loading = true;
    rebuild();
    OwnerProvider::Reply reply;
    // Empty filters go out as nullopt, meaning no restriction. Without a provider the request is
    // skipped and the reply stays empty, which then takes the same path as a failed request.
    if (owner)
        reply = co_await owner->getInvitations(
            m_typeFilter.isEmpty() ? std::nullopt : std::optional<QString>(m_typeFilter),
            m_statusFilter.isEmpty() ? std::nullopt : std::optional<QString>(m_statusFilter));
    // The screen may have been destroyed during the wait. From here on members are used, so this
    // check has to come before them.
    if (!self)
        co_return;
    // The list is replaced only by a reply that really holds an "invitations" array. After a
    // failed request the earlier invitations stay on screen rather than giving way to the empty
    // page.
    if (reply && reply->value(u"invitations"_s).isArray()) {
        QList<Invitation> loaded;
        for (const QJsonValue &value : reply->value(u"invitations"_s).toArray())
            loaded.append(Invitation::fromJson(value.toObject()));
        m_invitations = loaded;
    }
    m_loading = false;
    rebuild();
    Q_EMIT loadEnded();
}

// load() reads the filter members when it starts, so the new value has to be stored before the
// call. The type filter's setter below keeps the same order.
void InvitationsScreen::setStatusFilter(const QString &status)
{
    m_statusFilter = status;
    rebuild();
    load();
}

void InvitationsScreen::setTypeFilter(const QString &entityType)
{
    m_typeFilter = entityType;
    rebuild();
    load();
}

// Chooses the page and refills the list page from the current members. Loading comes before the
// test for an empty list, so a first load does not flash the empty page. It is called again after
// changes and reads no state from the old widgets.
void InvitationsScreen::rebuild()
{
    if (m_loading) {
        m_states->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_invitations.isEmpty()) {
        m_states->setCurrentWidget(m_emptyView);
        return;
    }
    // setWidget() would delete the old strip on the spot. Taking it out first and using
    // deleteLater() lets it go once control is back in the event loop.
    if (m_summaryScroll->widget())
        m_summaryScroll->takeWidget()->deleteLater();
    m_summaryScroll->setWidget(summary(m_summaryScroll));
    clearLayout(m_list);
    QWidget *page = m_listScroll->widget();
    // The reply was already restricted by the backend, but after a failed load m_invitations can
    // still hold rows fetched under earlier filters. Filtering again here keeps the cards in line
    // with the chosen filters. The summary above counts the whole fetched list instead.
    for (const Invitation &invitation : invitations_ui::filtered(m_invitations, m_statusFilter, m_typeFilter))
        m_list->addWidget(card(invitation, page));
    // An empty strip of 72 pixels after the last card lets the user scroll that card's buttons
    // clear of the floating button. It is needed only in the embedded form, where that button
    // exists.
    if (m_fab) {
        auto *room = new QWidget(page);
        room->setFixedHeight(72);
        m_list->addWidget(room);
    }
    // Takes up the spare height, so a few cards stay at the top at their natural size instead of
    // being spread over the page.
    m_list->addStretch();
    m_states->setCurrentWidget(m_listView);
}

// Builds one chip per status with its icon, count and label, coloured by statusMeta(). The caller
// owns placing the strip and replaces it as a whole, so the counts are never updated in place.
QWidget *InvitationsScreen::summary(QWidget *parent)
{
    auto *strip = new QWidget(parent);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::xs, AppTheme::Space::l, AppTheme::Space::xs);
    row->setSpacing(AppTheme::Space::s);
    for (const auto &[status, count] : invitations_ui::statusCounts(m_invitations)) {
        const invitations_ui::StatusMeta meta = invitations_ui::statusMeta(status);
        const QColor color = QColor::fromRgba(meta.color);
        // A faint version of the status colour for the background. HexArgb is needed in the style
        // below, because plain name() gives only red, green and blue and would turn the 12 percent
        // tint into the full colour.
        QColor tint = color;
        tint.setAlphaF(0.12f);
        auto *chip = new QFrame(strip);
        chip->setObjectName(u"InvitationsSummaryChip"_s);
        chip->setProperty("status", status);
        AppTheme::setStyle(
            chip,
            u"#InvitationsSummaryChip { background: %1; border-radius: 10px; }"_s.arg(tint.name(QColor::HexArgb)));
        auto *inside = new QVBoxLayout(chip);
        inside->setContentsMargins(AppTheme::Space::m, AppTheme::Space::xs, AppTheme::Space::m, AppTheme::Space::xs);
        inside->setSpacing(0);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel(chip);
        icon->setPixmap(appIcon(meta.icon, color).pixmap(16, 16));
        top->addWidget(icon);
        QLabel *number = wrappedLabel(QString::number(count),
                                      u"color: %1; font-weight: bold; font-size: @fs(16);"_s.arg(color.name()), chip);
        number->setObjectName(u"InvitationsSummaryCount"_s);
        top->addWidget(number);
        inside->addLayout(top);
        QLabel *label = wrappedLabel(meta.label, u"color: @greyText; font-size: @fs(11);"_s, chip);
        label->setObjectName(u"InvitationsSummaryLabel"_s);
        label->setWordWrap(false);
        inside->addWidget(label);
        row->addWidget(chip);
    }
    row->addStretch();
    return strip;
}

// Builds one card: name, status and contact details on top, then a footer that depends on the
// state. Parts without a value, such as phone, creation time or source, are left out, so cards
// differ in height.
QWidget *InvitationsScreen::card(const Invitation &invitation, QWidget *parent)
{
    const QColor color = QColor::fromRgba(invitations_ui::statusColor(invitation.status));
    auto *card = new QFrame(parent);
    card->setObjectName(u"InvitationCard"_s);
    card->setProperty("invitationId", invitation.id);
    QColor border = color;
    border.setAlphaF(0.45f);
    AppTheme::setStyle(card,
                       u"#InvitationCard { background: white; border: 1px solid %1; border-radius: 12px; }"_s.arg(
                           border.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);

    auto *first = new QHBoxLayout;
    auto *avatar = new QLabel(card);
    QColor avatarTint = color;
    avatarTint.setAlphaF(0.15f);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(appIcon(entityIcon(invitation.entityType), color).pixmap(22, 22));
    AppTheme::setStyle(avatar,
                       u"background: %1; border-radius: 20px; border: none;"_s.arg(avatarTint.name(QColor::HexArgb)));
    first->addWidget(avatar, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel *title = wrappedLabel(nameOf(invitation),
                                 u"color: @heading; font-weight: bold; font-size: @fs(15); border: none;"_s, card);
    title->setObjectName(u"InvitationCardTitle"_s);
    names->addWidget(title);
    // Email is tested for an empty text as well as for a missing one, so the dereference in the
    // next step has a value and no blank line appears under the name.
    if (!invitation.inviteEmail.value_or(QString()).isEmpty())
        names->addWidget(
            wrappedLabel(*invitation.inviteEmail, u"color: @muted; font-size: @fs(12); border: none;"_s, card));
    first->addLayout(names, 1);
    auto *pill = new QLabel(invitation.statusLabel(), card);
    pill->setObjectName(u"InvitationStatusPill"_s);
    pill->setProperty("pillColor", color);
    AppTheme::setStyle(pill, pillStyle(color));
    first->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    const QString greyChip = u"color: @text; background: @greyTint; border: none; border-radius: 8px; padding: 2px 8px;"
                             u" font-size: @fs(12);"_s;
    QLabel *kind = wrappedLabel(invitations_ui::entityLabel(invitation.entityType), greyChip, card);
    kind->setObjectName(u"InvitationEntityChip"_s);
    kind->setWordWrap(false);
    second->addWidget(kind);
    if (invitation.invitePhone) {
        QLabel *phone = wrappedLabel(u"☎ "_s + *invitation.invitePhone, greyChip, card);
        phone->setObjectName(u"InvitationPhoneChip"_s);
        phone->setWordWrap(false);
        second->addWidget(phone);
    }
    second->addStretch();
    if (invitation.createdAt) {
        QLabel *when = wrappedLabel(invitation.createdAt->toString(u"dd/MM/yyyy HH:mm"_s),
                                    u"color: @muted; font-size: @fs(12); border: none;"_s, card);
        when->setObjectName(u"InvitationCreated"_s);
        when->setWordWrap(false);
        second->addWidget(when);
    }
    column->addLayout(second);

    if (invitation.sourceDaycareName) {
        QLabel *source = wrappedLabel(
            u"⚠ מ: "_s + *invitation.sourceDaycareName,
            u"color: %1; font-size: @fs(13); border: none;"_s.arg(QColor::fromRgba(AppTheme::kCounterLate).name()),
            card);
        source->setObjectName(u"InvitationSource"_s);
        column->addWidget(source);
    }

    const auto divider = [&] {
        auto *line = new QFrame(card);
        line->setFrameShape(QFrame::HLine);
        AppTheme::setStyle(line, u"color: @divider; border: none; background: @divider; max-height: 1px;"_s);
        column->addWidget(line);
    };
    // Pending invitations can be resent or cancelled, and conflicts can be resolved. For the
    // remaining states neither branch runs, so those cards end without a divider or buttons.
    if (invitation.isPending()) {
        divider();
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        auto *again = new QPushButton(appIcon(u"sms"_s, Qt::white), u"שלח שוב"_s, card);
        again->setObjectName(u"InvitationResend"_s);
        AppTheme::setStyle(again,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 16px;"
                           u" padding: 6px 14px; }"_s);
        // The invitation is captured by value. The reference given to card() points into the
        // temporary list from filtered(), which is gone after rebuild(), while the button can be
        // clicked much later. The other buttons on the card do the same.
        connect(again, &QPushButton::clicked, this, [this, invitation] { resend(invitation); });
        auto *stop = new QPushButton(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kRejectedRed)), u"ביטול"_s, card);
        stop->setObjectName(u"InvitationCancel"_s);
        AppTheme::setStyle(
            stop,
            u"QPushButton { color: %1; border: none; background: transparent; padding: 6px 10px; }"_s.arg(
                QColor::fromRgba(AppTheme::kRejectedRed).name()));
        connect(stop, &QPushButton::clicked, this, [this, invitation] { cancel(invitation); });
        actions->addWidget(again);
        actions->addWidget(stop);
        column->addLayout(actions);
    } else if (invitation.isConflict()) {
        divider();
        auto *resolveButton = new QPushButton(appIcon(u"gavel"_s, Qt::white), u"פתור קונפליקט"_s, card);
        resolveButton->setObjectName(u"InvitationResolve"_s);
        AppTheme::setStyle(
            resolveButton,
            u"QPushButton { background: %1; color: white; border: none; border-radius: 16px; padding: 6px 14px; }"_s
                .arg(QColor::fromRgba(AppTheme::kChannelEmail).name()));
        connect(resolveButton, &QPushButton::clicked, this, [this, invitation] { showResolveDialog(invitation); });
        // Where the layout direction is right to left, Qt mirrors this alignment, so the button
        // sits at the right edge, where the text starts.
        column->addWidget(resolveButton, 0, Qt::AlignLeft);
    }
    return card;
}

// The common end of the four actions. On success it shows the message at once and then waits for
// the reload, so actionEnded comes after loadEnded, with the new list in place. On failure nothing
// is reloaded. The texts are taken by value, because the caller's temporaries must not be needed
// after the wait.
QCoro::Task<> InvitationsScreen::endAction(bool done, QString doneText, QString failureText)
{
    const QPointer<InvitationsScreen> self(this);
    if (done) {
        UiBridge::snack(doneText, SnackKind::success);
        co_await load();
        if (!self)
            co_return;
    } else {
        // A caller's own failure text wins; with an empty one the text comes from errorOr(), given
        // the provider and a general fallback.
        UiBridge::snack(failureText.isEmpty() ? errorOr(m_owner, u"הפעולה נכשלה"_s) : failureText, SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

// Opens the send dialog, waits for it and sends the invitation. The suggestions are worked out at
// this moment from the provider's children, so children that load while the dialog is open do not
// show up in it.
QCoro::Task<> InvitationsScreen::showSendDialog()
{
    const QPointer<InvitationsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    auto *dialog =
        new SendInvitationDialog(invitations_ui::parentSuggestions(owner ? owner->children() : QList<Child>()));
    QCoro::Task<QVariant> closed = openPopup(this, dialog, u"/owner/invitations/send"_s);
    // Emitted after the popup is opened and before the wait, so a listener receives a dialog that
    // is in use. Emitting it after the wait would hand out a dialog that has already closed.
    Q_EMIT dialogOpened(dialog);
    const QVariant answer = co_await std::move(closed);
    // A dialog closed without a valid answer, or a provider that went away meanwhile, ends the
    // action quietly: no request and no message, but still actionEnded, so whoever waits for the
    // signal is not left hanging.
    if (!self || !answer.isValid() || !owner) {
        if (self)
            Q_EMIT self->actionEnded();
        co_return;
    }
    const OwnerProvider::Reply reply =
        co_await owner->sendInvitation(owner_people::invitationRequest(QJsonObject::fromVariantMap(answer.toMap())));
    if (!self)
        co_return;
    co_await endAction(bool(reply), u"ההזמנה נשלחה!"_s);
}

// Sends the invitation again without asking first. The parameter is a copy, because the reload at
// the end replaces the cards, and a reference into their data would not survive the waits.
QCoro::Task<> InvitationsScreen::resend(Invitation invitation)
{
    const QPointer<InvitationsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->resendInvitation(invitation.id);
    if (!self)
        co_return;
    // A reply alone does not count as sent here: its "success" value must be the JSON boolean
    // true, and a missing key or the text "true" counts as failure. The other actions are
    // satisfied with a reply being present.
    const bool sent = reply && reply->value(u"success"_s) == QJsonValue(true);
    const QString failure = sent ? QString() : u"שגיאה בשליחה: "_s + errorOr(owner, u"לא ידוע"_s);
    co_await endAction(sent, u"ההזמנה נשלחה שוב ל-"_s + nameOf(invitation), failure);
}

// Asks through CancelDialog before cancelling. An answer other than yes, including a closed
// dialog, sends no request and shows no message, yet actionEnded still follows.
QCoro::Task<> InvitationsScreen::cancel(Invitation invitation)
{
    const QPointer<InvitationsScreen> self(this);
    auto *dialog = new CancelDialog(nameOf(invitation));
    QCoro::Task<QVariant> closed = openPopup(this, dialog, u"/owner/invitations/cancel"_s);
    Q_EMIT dialogOpened(dialog);
    const QVariant answer = co_await std::move(closed);
    QPointer<OwnerProvider> owner = m_owner;
    if (!self || !answer.toBool() || !owner) {
        if (self)
            Q_EMIT self->actionEnded();
        co_return;
    }
    const OwnerProvider::Reply reply = co_await owner->cancelInvitation(invitation.id);
    if (!self)
        co_return;
    co_await endAction(bool(reply), u"ההזמנה בוטלה"_s);
}

// Lets the user choose how to settle a conflict and passes the translated choice to resolve(). The
// entity type is needed for the translation, since approving a transfer means something else for a
// child than for an employee.
QCoro::Task<> InvitationsScreen::showResolveDialog(Invitation invitation)
{
    const QPointer<InvitationsScreen> self(this);
    auto *dialog = new ResolveDialog(invitation);
    QCoro::Task<QVariant> closed = openPopup(this, dialog, u"/owner/invitations/resolve"_s);
    Q_EMIT dialogOpened(dialog);
    const QVariant answer = co_await std::move(closed);
    if (!self)
        co_return;
    // A tap outside closes the dialog without a choice. This has to be caught here, because
    // inviterResolution() would turn an empty choice into "mistake" and send it.
    if (!answer.isValid()) {
        Q_EMIT actionEnded();
        co_return;
    }
    co_await resolve(invitation, invitations_ui::inviterResolution(answer.toString(), invitation.entityType));
}

// Sends the resolution and reports through endAction(). Without a provider the reply stays empty,
// so the user gets the failure message rather than silence. Both parameters are copies, since they
// are read after the caller may have moved on.
QCoro::Task<> InvitationsScreen::resolve(Invitation invitation, QString resolution)
{
    const QPointer<InvitationsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->resolveInvitation(invitation.id, resolution);
    if (!self)
        co_return;
    co_await endAction(bool(reply), u"הקונפליקט נפתר"_s);
}

} // namespace nuvela

#include "moc_invitations_screen.cpp"
