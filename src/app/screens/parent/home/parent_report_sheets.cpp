/*
 * Builds two bottom sheets in which a parent picks a child and sends something to the backend: an
 * absence or a health declaration. The chosen child, and for an absence the reason and dates, live
 * in members; setters change them and end in render(), which brings the widgets in line. The send
 * coroutines read those members, call the ApiService with the token from AuthProvider, then close
 * the sheet or show the error. A sheet can be destroyed while a picker or request is pending, so
 * the coroutines hold a QPointer to it and test it before touching the sheet again.
 */
#include "screens/parent/home/parent_report_sheets.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/parent/attendance/parent_attendance_sheet.h"
#include "services/api_service.h"
#include "services/parent/parent_day_state.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// How many days after its first day each picker's range ends: with an absence starting on 1 March,
// the end picker runs to 30 April.
constexpr int kAbsenceRangeDays = 60;

// Uses the Hebrew locale whatever the application's own language is. The letter ב in the pattern
// is no format code, so QLocale copies it as it is in front of the month name.
QString hebrewDay(const QDate &day)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(day, u"dddd, d בMMMM yyyy"_s);
}

QLabel *fieldTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    return label;
}

// One choice chip per child, labelled with the first name.
void fillChildChips(FlowLayout *chips, QWidget *host, const QList<Child> &children, std::optional<qint64> chosen,
                    const std::function<void(qint64, bool)> &onToggle)
{
    // Empties the row first, so a second call replaces the chips. takeAt() hands the item to the
    // caller, hence the delete; the button goes through deleteLater() in case one of its signals
    // is still running.
    while (QLayoutItem *item = chips->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Child &child : children) {
        auto *chip = new QPushButton(child.firstName, host);
        chip->setObjectName(u"ParentChildChip"_s);
        // render() reads this id back to tell which child a chip stands for. The label would not
        // do, as two children can share a first name.
        chip->setProperty("childId", child.id);
        chip->setCheckable(true);
        // Set before toggled is connected, so filling the row does not call onToggle. With no
        // chosen child the chips all start off.
        chip->setChecked(chosen && *chosen == child.id);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(36);
        AppTheme::setStyle(chip,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @border; "
                           u"border-radius: 18px; padding: 4px 16px; font-size: @fs(14); }"
                           u"QPushButton:checked { background: @chipSelected; border-color: @main; "
                           u"font-weight: bold; }"_s);
        const qint64 id = child.id;
        // The id is copied because child is a loop reference. With host as the context object, the
        // connection ends when host is destroyed.
        QObject::connect(chip, &QPushButton::toggled, host, [onToggle, id](bool on) { onToggle(id, on); });
        chips->addWidget(chip);
    }
}

// Returns the buttons in layout order. Items that hold no button are skipped, since qobject_cast
// gives null for them.
QList<QAbstractButton *> chipsOf(FlowLayout *chips)
{
    QList<QAbstractButton *> out;
    for (int i = 0; i < chips->count(); ++i) {
        if (auto *chip = qobject_cast<QAbstractButton *>(chips->itemAt(i)->widget()))
            out.append(chip);
    }
    return out;
}

// A tappable box with a calendar icon and a text.
QPushButton *reportDateBox(const QString &name, QWidget *parent)
{
    auto *box = new QPushButton(parent);
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    box->setMinimumHeight(48);
    box->setIconSize(QSize(20, 20));
    return box;
}

// active colours the border and the icon, hint greys the text. Both colour names go in through one
// arg() call, which fills %1 and %2 in a single pass; the @ names are left for AppTheme::setStyle
// to resolve.
void styleDateBox(QPushButton *box, bool active, const QString &text, bool hint)
{
    box->setIcon(appIcon(u"calendar"_s, QColor::fromRgb(active ? AppTheme::kMain : AppTheme::kMuted)));
    box->setText(text);
    AppTheme::setStyle(box,
                       u"QPushButton { background: @surface; border: 1px solid %1; border-radius: 12px; "
                       u"padding: 8px 12px; text-align: @leading; color: %2; font-size: @fs(14); }"_s.arg(
                           active ? u"@main"_s : u"@border"_s, hint ? u"@muted"_s : u"@text"_s));
}

} // namespace

// ---- Absence ----

ParentAbsenceSheet::ParentAbsenceSheet(AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_auth(auth),
      m_children(children),
      m_start(Clock::instance().now().date())
{
    setObjectName(u"ParentAbsenceSheet"_s);
    parent_sheets::styleParentSheet(this, u"דיווח היעדרות"_s);
    QWidget *host = panel();

    content()->addWidget(fieldTitle(u"בחר ילד:"_s, host));
    auto *chipsHost = new QWidget(host);
    m_chips = new FlowLayout(chipsHost, AppTheme::Space::s);
    content()->addWidget(chipsHost);

    content()->addWidget(fieldTitle(u"סיבת היעדרות:"_s, host));
    m_reasonBox = new QComboBox(host);
    m_reasonBox->setObjectName(u"ParentAbsenceReason"_s);
    m_reasonBox->setMinimumHeight(44);
    // First the value that is sent, then the label shown. setReason() and the default "sick" work
    // with the values, and "other" is the one that brings up the free text field.
    const QList<std::pair<QString, QString>> reasons{{u"sick"_s, u"חולה"_s},
                                                     {u"vacation"_s, u"חופשה"_s},
                                                     {u"doctor"_s, u"ביקור רופא"_s},
                                                     {u"family"_s, u"משפחתי"_s},
                                                     {u"other"_s, u"אחר"_s}};
    for (const auto &[value, label] : reasons)
        m_reasonBox->addItem(label, value);
    // activated fires for a choice by the user but not for setCurrentIndex(), so render() can set
    // the index without ending up back in setReason().
    connect(m_reasonBox, &QComboBox::activated, this,
            [this](int index) { setReason(m_reasonBox->itemData(index).toString()); });
    content()->addWidget(m_reasonBox);

    m_reasonField = new QWidget(host);
    auto *reasonColumn = new QVBoxLayout(m_reasonField);
    reasonColumn->setContentsMargins(0, 0, 0, 0);
    reasonColumn->setSpacing(AppTheme::Space::xs);
    auto *reasonLabel = new QLabel(u"פרט את הסיבה"_s, m_reasonField);
    AppTheme::setStyle(reasonLabel, u"color: @secondaryText; font-size: @fs(13);"_s);
    m_reasonText = new QPlainTextEdit(m_reasonField);
    m_reasonText->setObjectName(u"ParentAbsenceReasonText"_s);
    m_reasonText->setPlaceholderText(u"הזן סיבת היעדרות..."_s);
    // Room for two lines of text plus 20 px: a line spacing of 17 gives 2 * 17 + 20 = 54 px.
    m_reasonText->setFixedHeight(m_reasonText->fontMetrics().lineSpacing() * 2 + 20);
    reasonColumn->addWidget(reasonLabel);
    reasonColumn->addWidget(m_reasonText);
    content()->addWidget(m_reasonField);

    content()->addWidget(fieldTitle(u"מתאריך:"_s, host));
    m_startBox = reportDateBox(u"ParentAbsenceStart"_s, host);
    connect(m_startBox, &QPushButton::clicked, this, [this] { pickStart(); });
    content()->addWidget(m_startBox);

    auto *endLine = new QHBoxLayout;
    endLine->addWidget(fieldTitle(u"עד תאריך (אופציונלי):"_s, host), 1);
    auto *clear = new QPushButton(u"הסר"_s, host);
    clear->setObjectName(u"ParentAbsenceClearEnd"_s);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFlat(true);
    AppTheme::setStyle(
        clear,
        u"QPushButton { color: @error; background: transparent; border: none; font-size: @fs(13); padding: 2px 8px; }"_s);
    // Passing nullopt turns the report back into a single day.
    connect(clear, &QPushButton::clicked, this, [this] { setEndDate(std::nullopt); });
    m_clearEnd = clear;
    endLine->addWidget(clear);
    content()->addLayout(endLine);
    m_endBox = reportDateBox(u"ParentAbsenceEnd"_s, host);
    connect(m_endBox, &QPushButton::clicked, this, [this] { pickEnd(); });
    content()->addWidget(m_endBox);

    m_total = new QLabel(host);
    m_total->setObjectName(u"ParentAbsenceTotal"_s);
    AppTheme::setStyle(m_total,
                       u"background: @chipSelected; color: @text; border-radius: 8px; padding: 4px 10px; "
                       u"font-size: @fs(13); font-weight: bold;"_s);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(m_total);
    totalRow->addStretch();
    content()->addLayout(totalRow);

    m_send = new CustomButton(u"שלח דיווח"_s, host);
    m_send->setObjectName(u"ParentAbsenceSend"_s);
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_send, &QPushButton::clicked, this, [this] { submitAbsence(); });
    content()->addWidget(m_send);

    // The chips are made once, from the list as it is now; children loaded later do not appear in
    // an open sheet. Without a provider the row stays empty and the send button disabled.
    fillChildChips(m_chips, chipsHost, m_children ? m_children->children() : QList<Child>(), m_child,
                   [this](qint64 id, bool on) { chooseChild(id, on); });
    // Must come last, because render() goes through the widget pointers set above, which are null
    // until then.
    render();
}

QCoro::Task<> ParentAbsenceSheet::show(QWidget *context, AuthProvider *auth, ChildrenProvider *children)
{
    co_await BottomSheet::open(context, new ParentAbsenceSheet(auth, children), u"/parent/absence-report"_s);
}

QList<QAbstractButton *> ParentAbsenceSheet::childChips() const
{
    return chipsOf(m_chips);
}

// Keeps the choice to at most one child. A chip that goes off clears the choice only if it is the
// chosen one. With child 3 chosen, a tap on child 5 stores 5 and render() unticks 3; a second tap
// on 5 leaves no choice.
void ParentAbsenceSheet::chooseChild(qint64 id, bool chosen)
{
    if (chosen)
        m_child = id;
    else if (m_child == id)
        m_child.reset();
    render();
}

void ParentAbsenceSheet::setReason(const QString &reason)
{
    // itemData() gives an empty string for an index without data; the former reason is then kept.
    if (reason.isEmpty())
        return;
    m_reason = reason;
    render();
}

void ParentAbsenceSheet::setStartDate(const QDate &day)
{
    m_start = day;
    // An end before the new start is dropped, not moved. With an end on the 12th, a start on the
    // 14th clears it, while a start on the 12th keeps it as a range of one day.
    if (m_end && *m_end < m_start)
        m_end.reset();
    render();
}

// Does not compare day with m_start. The lower bound of the picker in pickEnd() keeps the order,
// so other callers must pass a day that is not before the start.
void ParentAbsenceSheet::setEndDate(const std::optional<QDate> &day)
{
    m_end = day;
    render();
}

QCoro::Task<> ParentAbsenceSheet::pickStart()
{
    QPointer<ParentAbsenceSheet> self(this);
    const QDate today = Clock::instance().now().date();
    // The range begins today, not at m_start, so the start can be moved back as well as forward.
    // If the picker returns no day, the start stays as it was.
    const std::optional<QDate> day = co_await pickDate(this, m_start, today, today.addDays(kAbsenceRangeDays));
    if (self && day)
        setStartDate(*day);
}

// The picker's range begins on the first day of the absence. It opens on the present end or, if
// there is none, on the start itself.
QCoro::Task<> ParentAbsenceSheet::pickEnd()
{
    QPointer<ParentAbsenceSheet> self(this);
    const QDate start = m_start;
    const std::optional<QDate> day =
        co_await pickDate(this, m_end.value_or(start), start, start.addDays(kAbsenceRangeDays));
    if (self && day)
        setEndDate(*day);
}

// The one place that writes the members' state to the widgets, safe to repeat because it sets
// everything anew. refit() comes last, since showing or hiding the reason field and the total
// changes how much content there is.
void ParentAbsenceSheet::render()
{
    for (QAbstractButton *chip : childChips()) {
        // Without the blocker, unticking the former chip would emit toggled, call chooseChild()
        // and enter render() again from inside this loop.
        const QSignalBlocker quiet(chip);
        chip->setChecked(m_child && *m_child == chip->property("childId").toLongLong());
    }
    // findData() gives -1 for a reason that is not in the list, which leaves the box with no
    // selection.
    m_reasonBox->setCurrentIndex(m_reasonBox->findData(m_reason));
    m_reasonField->setVisible(m_reason == u"other"_s);
    styleDateBox(m_startBox, false, hebrewDay(m_start), false);
    styleDateBox(m_endBox, m_end.has_value(), m_end ? hebrewDay(*m_end) : u"בחר תאריך סיום (יום בודד אם לא נבחר)"_s,
                 !m_end);
    m_clearEnd->setVisible(m_end.has_value());
    m_total->setVisible(m_end.has_value());
    // With no end date the label has just been hidden, so its old text can stay.
    if (m_end)
        m_total->setText(u"סה\"כ: "_s + QString::number(parent_day::absenceDayCount(m_start, m_end)) + u" ימים"_s);
    m_send->setLabel(m_sending ? u"שולח..."_s : u"שלח דיווח"_s);
    m_send->setLoading(m_sending);
    m_send->setDisabledFlag(!m_child || m_sending);
    refit();
}

QCoro::Task<> ParentAbsenceSheet::submitAbsence()
{
    // A tap during a pending send stops here. m_sending is set before the first co_await, so no
    // second request can slip in between.
    if (!m_child || m_sending)
        co_return;
    m_sending = true;
    render();
    QPointer<ParentAbsenceSheet> self(this);
    QPointer<AuthProvider> auth(m_auth);
    QPointer<ChildrenProvider> children(m_children);
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    const QString date = m_start.toString(u"yyyy-MM-dd"_s);
    const std::optional<QString> endDate = m_end ? std::optional(m_end->toString(u"yyyy-MM-dd"_s)) : std::nullopt;
    // Text typed for "other" stays in the hidden field when another reason is chosen later, so it
    // is sent for that reason only.
    const std::optional<QString> reasonText =
        m_reason == u"other"_s ? std::optional(m_reasonText->toPlainText()) : std::nullopt;
    // Counted before the wait, as the dates may have changed or the sheet may be gone by the time
    // the reply arrives.
    const int computed = parent_day::absenceDayCount(m_start, m_end);
    try {
        // Thrown inside the try so that a missing login takes the same path as a failed request: a
        // failure snack, then the button is released.
        if (!token)
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply =
            co_await api->parentReportAbsence(*token, *m_child, m_reason, date, endDate, reasonText);
        // The sheet may have been closed during the request. The report went through all the same,
        // so the message and the reload below do not depend on it.
        if (self)
            finish();
        UiBridge::snack(parent_day::absenceSavedMessage(parent_day::recordedAbsenceDays(reply, computed)),
                        SnackKind::success, 4s);
        // The token is read afresh: during the request the parent may have logged out, or a
        // provider may have been destroyed.
        if (children && auth && auth->token())
            co_await children->loadChildren(*auth->token(), ChildrenCacheOwner::of(*auth), true);
    } catch (...) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (!self)
        co_return;
    // Reached after success and failure alike. After a success that is only once the children have
    // been reloaded, so the sheet counts as sending until then.
    m_sending = false;
    render();
    Q_EMIT sendEnded();
}

// ---- Health declaration ----

ParentHealthDeclarationSheet::ParentHealthDeclarationSheet(AuthProvider *auth, ChildrenProvider *children,
                                                           QWidget *parent)
    : BottomSheet(0.0, parent),
      m_auth(auth),
      m_children(children)
{
    setObjectName(u"ParentHealthDeclarationSheet"_s);
    parent_sheets::styleParentSheet(this, u"הצהרת בריאות"_s);
    QWidget *host = panel();
    content()->addWidget(fieldTitle(u"בחר ילד:"_s, host));
    auto *chipsHost = new QWidget(host);
    m_chips = new FlowLayout(chipsHost, AppTheme::Space::s);
    content()->addWidget(chipsHost);
    // The order matters: submitDeclaration() maps the boxes by position to is_healthy, no_symptoms
    // and no_contact.
    const QStringList statements{u"הילד/ה בריא/ה וחש/ה בטוב"_s, u"אין תסמיני מחלה (חום, שיעול, כאבים)"_s,
                                 u"לא היה מגע עם חולים"_s};
    for (const QString &statement : statements) {
        auto *box = new QCheckBox(statement, host);
        box->setObjectName(u"ParentHealthConfirmation"_s);
        // Done before toggled is connected; otherwise render() would run here while m_send is
        // still null.
        box->setChecked(true);
        box->setMinimumHeight(40);
        AppTheme::setStyle(box, u"QCheckBox { color: @text; font-size: @fs(14); spacing: 10px; }"_s);
        connect(box, &QCheckBox::toggled, this, &ParentHealthDeclarationSheet::render);
        content()->addWidget(box);
        m_boxes.append(box);
    }
    m_send = new CustomButton(u"שלח הצהרה"_s, host);
    m_send->setObjectName(u"ParentHealthSend"_s);
    connect(m_send, &QPushButton::clicked, this, [this] { submitDeclaration(); });
    content()->addWidget(m_send);
    fillChildChips(m_chips, chipsHost, m_children ? m_children->children() : QList<Child>(), m_child,
                   [this](qint64 id, bool on) { chooseChild(id, on); });
    render();
}

QCoro::Task<> ParentHealthDeclarationSheet::show(QWidget *context, AuthProvider *auth, ChildrenProvider *children)
{
    co_await BottomSheet::open(context, new ParentHealthDeclarationSheet(auth, children),
                               u"/parent/health-declaration"_s);
}

QList<QAbstractButton *> ParentHealthDeclarationSheet::childChips() const
{
    return chipsOf(m_chips);
}

// Follows the same single-choice rule as the absence sheet: the last chip ticked wins, and
// unticking it leaves no child.
void ParentHealthDeclarationSheet::chooseChild(qint64 id, bool chosen)
{
    if (chosen)
        m_child = id;
    else if (m_child == id)
        m_child.reset();
    render();
}

void ParentHealthDeclarationSheet::render()
{
    for (QAbstractButton *chip : childChips()) {
        const QSignalBlocker quiet(chip);
        chip->setChecked(m_child && *m_child == chip->property("childId").toLongLong());
    }
    // The boxes hold their own state, so unlike the chips they are read here and not written. One
    // unticked box is enough to disable the button.
    bool allTicked = true;
    for (QCheckBox *box : std::as_const(m_boxes))
        allTicked = allTicked && box->isChecked();
    m_send->setDisabledFlag(!m_child || !allTicked);
    refit();
}

QCoro::Task<> ParentHealthDeclarationSheet::submitDeclaration()
{
    // The button's conditions are checked again because this method is public and can be called
    // without the button. The size test also covers the at(0) to at(2) calls below.
    if (!m_child || m_boxes.size() != 3)
        co_return;
    for (QCheckBox *box : std::as_const(m_boxes)) {
        if (!box->isChecked())
            co_return;
    }
    QPointer<ParentHealthDeclarationSheet> self(this);
    QPointer<AuthProvider> auth(m_auth);
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    const qint64 childId = *m_child;
    QJsonObject declaration;
    declaration.insert(u"is_healthy"_s, m_boxes.at(0)->isChecked());
    declaration.insert(u"no_symptoms"_s, m_boxes.at(1)->isChecked());
    declaration.insert(u"no_contact"_s, m_boxes.at(2)->isChecked());
    try {
        if (!token)
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->submitHealthDeclaration(*token, childId, declaration);
        // An exception skips this call, so after a failure the sheet stays open with its child and
        // ticks.
        if (self)
            finish();
        UiBridge::snack(u"הצהרת הבריאות נשלחה בהצלחה"_s, SnackKind::success, 4s);
    } catch (...) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (self)
        Q_EMIT sendEnded();
}

} // namespace nuvela

#include "moc_parent_report_sheets.cpp"
