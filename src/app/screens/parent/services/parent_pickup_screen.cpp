/*
 * Shows the pickup people of each child and runs the requests that list, add, change and remove
 * them. The page's state is the lists per child, the set of children now loading and one error
 * text; render() rebuilds the whole column from these and from the two providers. A save or a
 * removal that succeeds ends in loadForChild, which fetches that child's list again, redraws and
 * emits changed(). The coroutines hold a QPointer to the page and test it after a wait before they
 * touch members, since the page can be closed meanwhile.
 */
#include "screens/parent/services/parent_pickup_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/parent/services/parent_pickup_form_dialog.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/photo_tile.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace pss = parent_self_service;

namespace {

const QString kLoadError = u"לא ניתן לטעון את רשימת מורשי האיסוף. נסו שוב מאוחר יותר."_s;

// A kind that is neither of the two named, an empty one included, gets the teal of the permanent
// kind. kindIcon falls back in the same way, so colour and icon stay in step.
QColor kindColor(const QString &kind)
{
    if (kind == u"temporary")
        return QColor::fromRgb(AppTheme::kPendingAmber);
    if (kind == u"one_time")
        return QColor::fromRgb(AppTheme::kEmployeeRole);
    return QColor::fromRgb(AppTheme::kDashTeal);
}

QString kindIcon(const QString &kind)
{
    if (kind == u"temporary")
        return u"calendar"_s;
    if (kind == u"one_time")
        return u"calendar_tick"_s;
    return u"shield_tick"_s;
}

// Wraps long text, so a caller that needs a single line has to turn wrapping off again.
QLabel *smallLine(const QString &text, QWidget *parent, const QString &style = u"color: @text; font-size: @fs(13);"_s)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// The button shows no text, so the tooltip also serves as the name that a screen reader speaks.
QToolButton *iconButton(const QString &name, const QString &icon, const QString &tooltip, QRgb colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(appIcon(icon, QColor::fromRgb(colour)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ParentPickupScreen::ParentPickupScreen(AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_children(children)
{
    setObjectName(u"ParentPickupScreen"_s);
    auto *outer = page_parts::pageColumn(this, u"מורשי איסוף"_s);
    outer->addWidget(new NuvelaAppBar(u"מורשי איסוף"_s, this));
    QScrollArea *scroll = page_parts::scrollingList(u"ParentPickupList"_s, 720, &m_column);
    m_column->setSpacing(AppTheme::Space::m);
    // The widget that holds the column is the parent for what render() creates.
    m_content = m_column->parentWidget();
    ScreenA11y::body(scroll, u"מורשי איסוף"_s);
    outer->addWidget(scroll, 1);
    page_parts::onRefreshKey(this, [this] { loadAll(); });
    // A change in either provider redraws the page from the lists it already holds; it starts no
    // request.
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ParentPickupScreen::render);
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, &ParentPickupScreen::render);
    render();
    // Runs from the event loop, after the constructor has returned.
    QTimer::singleShot(0, this, [this] { loadAll(); });
}

// Works on copies of the token and the children taken at the start, because both can change while
// a request is awaited. The error is cleared here and nowhere else, so a message from one child
// survives the loads of the children after it.
QCoro::Task<> ParentPickupScreen::loadAll()
{
    QPointer<ParentPickupScreen> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    m_loadError.clear();
    render();
    for (const Child &child : children) {
        co_await loadForChild(token, child.id);
        if (!self)
            co_return;
    }
}

// The token is taken by value: the coroutine can outlive the caller's string. A failure is handled
// here and not passed on, so loadAll goes on to the next child.
QCoro::Task<> ParentPickupScreen::loadForChild(QString token, qint64 childId)
{
    QPointer<ParentPickupScreen> self(this);
    m_loading.insert(childId);
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<QJsonObject> list = co_await api->getPickupAuthorizations(token, childId);
        if (!self)
            co_return;
        m_lists.insert(childId, list);
    } catch (...) {
        if (!self)
            co_return;
        // A failed load drops the rows held before, and the page-wide message tells why the list
        // is empty.
        m_lists.insert(childId, {});
        m_loadError = kLoadError;
    }
    // The mark has to go before render(), or the child would still be drawn as loading. Listeners
    // of changed() then see the final state.
    m_loading.remove(childId);
    render();
    Q_EMIT changed();
}

// Empties the column and builds it anew, so no pointer to a row or card may be kept across a call.
// The error comes first and is shown together with whichever view follows: children loading, no
// children, or the children with their people.
void ParentPickupScreen::render()
{
    page_parts::clearLayout(m_column);
    const bool signedIn = m_auth && m_auth->token();
    if (!m_loadError.isEmpty()) {
        QLabel *error = smallLine(m_loadError, m_content, u"color: @errorText; font-size: @fs(14);"_s);
        error->setObjectName(u"PickupLoadError"_s);
        // darker(160) divides the brightness of the error colour by 1.6, which sets the text apart
        // from the plain error colour behind it.
        AppTheme::setStyle(error,
                           u"color: "_s + QColor::fromRgb(AppTheme::kError).darker(160).name() + u"; background: "_s
                               + QColor::fromRgb(AppTheme::kError).name() + u"; border-radius: 8px; padding: 8px;"_s);
        m_column->addWidget(error);
    }
    if (m_children && m_children->isLoading()) {
        m_column->addWidget(page_parts::loadingView(u"טוען נתונים"_s));
        m_column->addStretch();
        return;
    }
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    if (children.isEmpty()) {
        m_column->addWidget(smallLine(u"אין ילדים משויכים לחשבון"_s, m_content));
        m_column->addStretch();
        return;
    }
    for (const Child &child : children) {
        auto *header = new QWidget(m_content);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLabel(child.fullName(), header);
        AppTheme::setStyle(name, u"color: @heading; font-weight: bold; font-size: @fs(16);"_s);
        auto *add =
            new QPushButton(appIcon(u"add_circle"_s, QColor::fromRgb(AppTheme::kMain)), u"הוסף מורשה"_s, header);
        add->setObjectName(u"PickupAdd_"_s + QString::number(child.id));
        add->setProperty("buttonStyle", u"text"_s);
        add->setEnabled(signedIn);
        // Copied for the click handler, which runs long after the loop's `child` is gone.
        const qint64 childId = child.id;
        connect(add, &QPushButton::clicked, this, [this, childId] { openAddDialog(childId); });
        row->addWidget(name, 1);
        row->addWidget(add);
        m_column->addWidget(header);
        const QList<QJsonObject> list = m_lists.value(child.id);
        // Loading is tested before the list, so a refresh shows the loading view in place of the
        // old cards, and a first load does not claim that nobody is registered.
        if (m_loading.contains(child.id)) {
            m_column->addWidget(page_parts::loadingView(u"טוען מורשים"_s));
        } else if (list.isEmpty()) {
            auto *none = smallLine(u"אין מורשי איסוף רשומים"_s, m_content,
                                   u"QLabel { background: white; border: 1px solid @border; border-radius: 10px; "
                                   u"padding: 14px; color: @secondaryText; }"_s);
            none->setObjectName(u"PickupNone_"_s + QString::number(child.id));
            m_column->addWidget(none);
        } else {
            for (const QJsonObject &record : list)
                m_column->addWidget(card(child.id, record, signedIn));
        }
    }
    m_column->addStretch();
}

// Builds one person's card from the raw record. The kind picks the colour shared by chip and dates
// line, while the chip's text comes ready in the record; without that text there is no chip. A
// signed-out page gets the card without its buttons.
QWidget *ParentPickupScreen::card(qint64 childId, const QJsonObject &record, bool withActions)
{
    const QString kind = pss::jsonText(record.value(u"authorization_type"_s));
    const QString kindLabel = pss::jsonText(record.value(u"authorization_type_label"_s));
    const QColor colour = kindColor(kind);
    const bool expiring = pss::pickupExpiringSoon(record);
    auto *card = new QFrame(m_content);
    card->setObjectName(u"PickupCard"_s);
    card->setProperty("pickupName", pss::pickupName(record));
    // The selector ties the border to the card itself. Labels are frames too and would each get
    // one from a rule without it.
    AppTheme::setStyle(card,
                       u"QFrame#PickupCard { background: white; border-radius: 12px; border: "_s
                           + (expiring ? u"1.5px solid @amberBorder"_s : u"1px solid @border"_s) + u"; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto *photo = new PhotoTile(pss::pickupPhoto(record).value_or(QString()), QString(), card);
    photo->setFixedSize(56, 56);
    photo->setRadius(10);
    photo->setColors(QColor::fromRgb(AppTheme::kPhotoPlaceholder), QColor::fromRgb(AppTheme::kMain));
    photo->setFallbackIcon(appIcon(u"person"_s, QColor::fromRgb(AppTheme::kMain)));
    row->addWidget(photo, 0, Qt::AlignTop);

    auto *details = new QVBoxLayout;
    details->setSpacing(3);
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(pss::pickupName(record), card);
    AppTheme::setStyle(name, u"font-weight: bold; font-size: @fs(15);"_s);
    nameRow->addWidget(name);
    if (!kindLabel.isEmpty()) {
        auto *chip = new QFrame(card);
        chip->setObjectName(u"PickupKindChip"_s);
        QColor fill = colour;
        // The alpha of 0.12 is about 30 of 255. It reaches the style sheet only because the name
        // is written as HexArgb; the default form drops it and the chip would be filled solid.
        fill.setAlphaF(0.12f);
        QColor border = colour;
        border.setAlphaF(0.4f);
        AppTheme::setStyle(chip,
                           u"QFrame#PickupKindChip { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
                               fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(6, 1, 6, 1);
        chipRow->setSpacing(4);
        auto *chipIcon = new QLabel(chip);
        chipIcon->setPixmap(appIcon(kindIcon(kind), colour).pixmap(12, 12));
        auto *chipText = new QLabel(kindLabel, chip);
        AppTheme::setStyle(
            chipText,
            u"color: %1; font-size: @fs(11); font-weight: 600; background: transparent;"_s.arg(colour.name()));
        chipRow->addWidget(chipIcon);
        chipRow->addWidget(chipText);
        nameRow->addWidget(chip);
    }
    nameRow->addStretch();
    details->addLayout(nameRow);
    details->addWidget(smallLine(u"ת״ז: "_s + pss::pickupIdNumber(record), card));
    details->addWidget(smallLine(u"טלפון: "_s + pss::pickupPhone(record), card));
    details->addWidget(smallLine(u"קרבה: "_s + pss::pickupRelationship(record), card));
    // The kind decides how the two dates are worded; an empty result leaves the line out.
    const QString dates = pss::pickupDatesLine(kind, pss::hebrewCardDate(pss::jsonText(record.value(u"valid_from"_s))),
                                               pss::hebrewCardDate(pss::jsonText(record.value(u"valid_until"_s))));
    if (!dates.isEmpty()) {
        QLabel *line = smallLine(dates, card, u"color: %1; font-weight: 600; font-size: @fs(13);"_s.arg(colour.name()));
        line->setObjectName(u"PickupDates"_s);
        details->addWidget(line);
    }
    if (const std::optional<QString> badge = pss::pickupExpiryBadge(record)) {
        QLabel *label =
            smallLine(*badge, card,
                      u"QLabel { background: @pendingTint; border: 1px solid @amberBorder; color: @amberInk; "
                      u"border-radius: 8px; padding: 2px 8px; font-weight: bold; font-size: @fs(11); }"_s);
        label->setObjectName(u"PickupExpiryBadge"_s);
        // smallLine turned wrapping on. The badge stays on one line, and the leading alignment
        // keeps it as wide as its text, not as wide as the card.
        label->setWordWrap(false);
        details->addWidget(label, 0, Qt::AlignLeading);
    }
    const QString notes = pss::jsonText(record.value(u"notes"_s));
    if (!notes.isEmpty())
        details->addWidget(
            smallLine(u"הערות: "_s + notes, card, u"color: @secondaryText; font-style: italic; font-size: @fs(12);"_s));
    row->addLayout(details, 1);

    if (withActions) {
        auto *actions = new QVBoxLayout;
        QToolButton *edit = iconButton(u"PickupEdit"_s, u"edit"_s, u"עריכה"_s, AppTheme::kMain, card);
        QToolButton *remove = iconButton(u"PickupRemove"_s, u"delete"_s, u"הסר"_s, AppTheme::kError, card);
        // The handlers own a copy of the record and pass another by value into the coroutine. That
        // matters because a redraw deletes this card, and its handlers with it, while the dialog
        // may still be open.
        connect(edit, &QToolButton::clicked, this, [this, childId, record] { openEditDialog(childId, record); });
        connect(remove, &QToolButton::clicked, this, [this, childId, record] { removePerson(childId, record); });
        actions->addWidget(edit);
        actions->addWidget(remove);
        actions->addStretch();
        row->addLayout(actions);
    }
    return card;
}

QCoro::Task<> ParentPickupScreen::openAddDialog(qint64 childId)
{
    return openForm(childId, std::nullopt);
}

QCoro::Task<> ParentPickupScreen::openEditDialog(qint64 childId, QJsonObject record)
{
    return openForm(childId, std::move(record));
}

// Serves both adding and editing: without a record the form starts empty. The id is looked up
// before the dialog is made, because an update cannot be sent without it.
QCoro::Task<> ParentPickupScreen::openForm(qint64 childId, std::optional<QJsonObject> record)
{
    QPointer<ParentPickupScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_auth || !m_auth->token())
        co_return;
    std::optional<qint64> recordId;
    if (record) {
        recordId = pss::pickupId(*record);
        if (!recordId) {
            UiBridge::snack(u"לא ניתן לערוך — חסר מזהה רשומה"_s);
            co_return;
        }
    }
    // Stays empty when the child is not in the provider's list.
    QString childName;
    for (const Child &child : m_children ? m_children->children() : QList<Child>()) {
        if (child.id == childId)
            childName = child.fullName();
    }
    auto *dialog =
        new PickupFormDialog(childId, childName, record ? pss::pickupFormFrom(*record) : pss::PickupForm(), recordId);
    // A QPointer, so it turns null by itself once the dialog is destroyed.
    m_form = dialog;
    QPointer<PickupFormDialog> guarded(dialog);
    // The guarded pointer travels into saveForm, which can then tell that the dialog was closed
    // during the request.
    connect(dialog, &PickupFormDialog::saveRequested, this, [this, guarded] { saveForm(guarded); });
    co_await navigator->push(dialog, RouteSettings::popup(u"/parent/pickup-form"_s));
}

// Checks the form, marks the dialog as saving, sends the request, then closes the dialog and
// reloads the child's list. Values are read from the dialog before the wait, so typing during the
// request does not alter what is sent.
QCoro::Task<> ParentPickupScreen::saveForm(QPointer<PickupFormDialog> dialog)
{
    QPointer<ParentPickupScreen> self(this);
    if (!dialog || dialog->isSaving() || !m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    const bool adding = !dialog->isEdit();
    const pss::PickupForm form = dialog->form();
    // An empty text means the form is accepted. A refusal returns before the saving flag is set,
    // so the dialog stays open and its save button keeps working.
    const QString refusal = pss::pickupFormError(form, adding);
    if (!refusal.isEmpty()) {
        UiBridge::snack(refusal);
        co_return;
    }
    const qint64 childId = dialog->childId();
    const std::optional<qint64> recordId = dialog->recordId();
    dialog->setSaving(true);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The id can be dereferenced in the second branch because isEdit() is true exactly when
        // the dialog has one.
        if (adding)
            co_await api->addPickupAuthorization(token, childId, pss::pickupPerson(form, true));
        else
            co_await api->updatePickupAuthorization(token, childId, *recordId, pss::pickupPerson(form, false));
    } catch (...) {
        // The flag is lifted so the user can try again with the fields intact. If the dialog has
        // been closed, no message is shown.
        if (dialog) {
            dialog->setSaving(false);
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()));
        }
        if (self)
            Q_EMIT changed();
        co_return;
    }
    // Closed some other way meanwhile: nothing more.
    if (!dialog || !self)
        co_return;
    // The saving flag is left set, so a press while the dialog closes sends nothing. The list is
    // fetched afterwards, with the form already out of the way.
    dialog->finish(true);
    UiBridge::snack(adding ? u"מורשה האיסוף נוסף"_s : u"פרטי המורשה עודכנו"_s);
    co_await loadForChild(token, childId);
}

// Asks first, then removes. The token is read before the question, so the request uses the one
// that was valid when the button was pressed.
QCoro::Task<> ParentPickupScreen::removePerson(qint64 childId, QJsonObject record)
{
    QPointer<ParentPickupScreen> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    const std::optional<qint64> recordId = pss::pickupId(record);
    if (!recordId) {
        UiBridge::snack(u"לא ניתן למחוק — חסר מזהה רשומה"_s);
        co_return;
    }
    const bool yes = co_await confirm_dialog::ask(this, u"PickupRemoveDialog"_s, u"הסרת מורשה"_s,
                                                  u"להסיר את "_s + pss::pickupName(record) + u" מרשימת מורשי האיסוף?"_s,
                                                  u"ביטול"_s, u"הסר"_s, true);
    // The page can disappear while the question is open, even when the answer is yes; then no
    // request is sent.
    if (!yes || !self)
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->removePickupAuthorization(token, childId, *recordId);
    } catch (...) {
        // The list was not touched, so the card remains and only listeners are told that the
        // attempt ended.
        if (self) {
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()));
            Q_EMIT changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"המורשה הוסר מהרשימה"_s);
    // The card goes when the new list arrives; nothing is taken out of the held list by hand. This
    // call also emits changed() for the successful case.
    co_await loadForChild(token, childId);
}

} // namespace nuvela

#include "moc_parent_pickup_screen.cpp"
