/*
 * Shows one staff member's month as editable day cards and stores the changes. load() fills the
 * rows, buildDay() makes the widgets for each row, and an edit updates its row before handing that
 * day to the auto save; saveAll() sends all rows at once, then loads again. The selection says
 * whom to load next, while m_loadedFor says whose rows are held, and saving follows the latter. A
 * serial number lets a late reply be told from the current one. render() derives the texts and
 * visibility from this state and is called after it changes.
 */
#include "screens/owner/work_hours/work_hours_timesheet_card.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "services/work_hours/timesheet_auto_save.h"
#include "services/work_hours/timesheet_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using timesheet::SaveState;

const QString kSignedOut = u"לא מחובר"_s;

// One day's save, with the values of that moment.
QCoro::Task<> storeDay(std::shared_ptr<ApiService> api, std::optional<QString> token, qint64 employeeId,
                       QJsonObject row)
{
    // A missing token is thrown, so whoever awaits the task sees it as a failed save like a
    // refused request. The parameters are taken by value because they must live in the coroutine
    // across the wait.
    if (!token)
        throw AppException(kSignedOut);
    // The request takes a list of days, so a single day travels as a list of one.
    QList<QJsonObject> rows;
    rows.append(row);
    co_await api->ownerSaveEmployeeTimesheet(*token, employeeId, rows);
}

void showSnack(const QString &text, SnackKind kind)
{
    if (UiBridge *bridge = UiBridge::instance())
        bridge->showSnackBar(text, kind);
}

} // namespace

WorkHoursTimesheetCard::WorkHoursTimesheetCard(AuthProvider *auth, QWidget *parent)
    : ExpansionCard(u"עריכת גיליון נוכחות (ימים)"_s, parent),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"WorkHoursTimesheetCard"_s);
    AppTheme::setStyle(this,
                       u"#WorkHoursTimesheetCard { background: @surface; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    // An auth provider passed in wins over the one in the scope. If neither exists, m_auth stays
    // null, token() gives nullopt, and loading and saving do nothing.
    if (!auth) {
        if (AppScope *scope = AppScope::of(this))
            auth = scope->auth();
    }
    m_auth = auth;
    // The callback holds the service and the auth provider itself and does not capture the card,
    // because the destructor still sends waiting days through it. The token is read when the
    // callback runs, not when the day was edited.
    m_autoSave = new TimesheetAutoSave(
        [api = m_api, source = m_auth](qint64 employeeId, QJsonObject row) {
            return storeDay(api, source ? source->token() : std::nullopt, employeeId, std::move(row));
        },
        this);
    // Saves may still finish for someone loaded earlier; those must not touch the chips on show.
    // The month needs no test of its own, since showChip() finds no widgets for a date that is not
    // on the card.
    connect(m_autoSave, &TimesheetAutoSave::stateChanged, this, [this](qint64 employeeId, const QString &date) {
        if (m_loadedFor && m_loadedFor->employeeId == employeeId)
            showChip(date);
    });

    m_hint = new QLabel(bodyWidget());
    m_hint->setObjectName(u"TimesheetHint"_s);
    m_hint->setWordWrap(true);
    AppTheme::setStyle(m_hint, u"color: @secondaryText;"_s);
    body()->addWidget(m_hint);

    m_controls = new QWidget(bodyWidget());
    auto *buttons = new QHBoxLayout(m_controls);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(AppTheme::Space::s);
    m_loadButton = new QPushButton(u"טען גיליון"_s, m_controls);
    m_loadButton->setObjectName(u"TimesheetLoad"_s);
    m_loadButton->setProperty("buttonStyle", u"outlined"_s);
    connect(m_loadButton, &QPushButton::clicked, this, [this] { load(); });
    buttons->addWidget(m_loadButton, 1);
    m_saveButton = new QPushButton(m_controls);
    m_saveButton->setObjectName(u"TimesheetSave"_s);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveAll(); });
    buttons->addWidget(m_saveButton, 1);
    body()->addWidget(m_controls);

    m_progress = ScreenA11y::loading(new ProgressRing(28, 2, bodyWidget()));
    body()->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_days = new QWidget(bodyWidget());
    m_dayList = new QVBoxLayout(m_days);
    m_dayList->setContentsMargins(0, 0, 0, 0);
    m_dayList->setSpacing(6);
    body()->addWidget(m_days);
    render();
}

// The auto save is a child object, deleted by the QObject destructor after this body, so it still
// exists here.
WorkHoursTimesheetCard::~WorkHoursTimesheetCard()
{
    // The days still waiting go out for their staff member.
    m_autoSave->finish();
}

std::optional<QString> WorkHoursTimesheetCard::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

// Sets the target of the next load and nothing more. The rows held, m_loadedFor and a running load
// stay as they are; reset() is the call that drops them.
void WorkHoursTimesheetCard::setSelection(std::optional<qint64> employeeId, int year, int month)
{
    m_employeeId = employeeId;
    m_year = year;
    m_month = month;
    render();
}

void WorkHoursTimesheetCard::reset()
{
    // Raising the serial makes a running load discard its reply. That load then returns before
    // clearing m_loading, so the flag has to be cleared here.
    ++m_loadSerial;
    m_loading = false;
    m_rows.clear();
    m_summary.reset();
    m_generation = 0;
    m_loadedFor.reset();
    rebuildDays();
    render();
    Q_EMIT summaryChanged();
}

QCoro::Task<> WorkHoursTimesheetCard::load()
{
    const std::optional<QString> tok = token();
    if (!tok || !m_employeeId)
        co_return;
    const QPointer<WorkHoursTimesheetCard> self(this);
    // Each load takes its own number. If load 4 is still waiting when load 5 starts, the reply to
    // 4 finds m_loadSerial at 5 and is dropped.
    const quint64 serial = ++m_loadSerial;
    // The target is copied before the wait because the selection can change meanwhile. The same
    // copy goes into the request and later into m_loadedFor, so the rows keep their true owner.
    const Loaded target{*m_employeeId, m_year, m_month};
    m_loading = true;
    // The old rows go before the request starts, so they cannot be edited or saved while the new
    // ones are on their way.
    m_rows.clear();
    m_summary.reset();
    m_loadedFor.reset();
    rebuildDays();
    render();
    Q_EMIT summaryChanged();
    // The local shared pointer keeps the service alive for the request even if the card is
    // destroyed first.
    const std::shared_ptr<ApiService> api = m_api;
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    try {
        reply = co_await api->ownerGetEmployeeTimesheet(*tok, target.employeeId, target.year, target.month);
    } catch (...) {
        // The exception is only kept here, so that the test below can first rule out a destroyed
        // card or an outdated load; neither should show an error.
        failure = std::current_exception();
    }
    // A newer load, or another staff member or month, took over meanwhile.
    if (!self || serial != m_loadSerial)
        co_return;
    // The rows are collected in a local list and taken over only if every entry is an object. One
    // bad entry fails the whole load and leaves the card empty, not half filled. A missing or
    // non-array value gives an empty list, which counts as an empty month.
    QList<QJsonObject> rows;
    if (!failure) {
        const QJsonValue list = reply->value(u"timesheet"_s);
        for (const QJsonValue &row : list.toArray()) {
            if (!row.isObject()) {
                failure = std::make_exception_ptr(AppException(u"תשובה לא תקינה מהשרת."_s));
                break;
            }
            rows.append(row.toObject());
        }
    }
    m_loading = false;
    // After a failure m_loadedFor stays empty. The cleared summary was already announced before
    // the request, so no second signal is needed.
    if (failure) {
        render();
        showSnack(u"שגיאה בטעינת גיליון: "_s + friendlyErrorMessage(failure), SnackKind::failure);
        co_return;
    }
    m_rows = rows;
    const QJsonValue summary = reply->value(u"summary"_s);
    m_summary = summary.isObject() ? std::optional<QJsonObject>(summary.toObject()) : std::nullopt;
    ++m_generation;
    // This must be set before rebuildDays(): buildDay() ends in showChip(), which looks up the
    // save state by the loaded staff member and would otherwise hide every chip.
    m_loadedFor = target;
    rebuildDays();
    render();
    Q_EMIT summaryChanged();
}

QCoro::Task<> WorkHoursTimesheetCard::saveAll()
{
    const std::optional<QString> tok = token();
    // m_saving turns away a second call while one is running. It stays set through the reload and
    // m_afterSave, so the button is not released between those steps.
    if (!tok || !m_employeeId || !m_loadedFor || m_rows.isEmpty() || m_saving)
        co_return;
    const QPointer<WorkHoursTimesheetCard> self(this);
    m_saving = true;
    render();
    // The bodies are fixed before the request is sent. A day edited during the wait is not among
    // them and goes through the auto save.
    QList<QJsonObject> bodies;
    for (const QJsonObject &row : std::as_const(m_rows))
        bodies.append(timesheet::rowForApi(row));
    const std::shared_ptr<ApiService> api = m_api;
    std::exception_ptr failure;
    try {
        // The rows are sent for the staff member they were loaded for, even if the selection has
        // moved on.
        co_await api->ownerSaveEmployeeTimesheet(*tok, m_loadedFor->employeeId, bodies);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showSnack(u"שגיאה בשמירת גיליון: "_s + friendlyErrorMessage(failure), SnackKind::failure);
    } else {
        showSnack(u"גיליון הנוכחות נשמר"_s, SnackKind::success);
        // Reloading replaces the rows and the summary with the server's. load() reports a failed
        // request itself, so the steps below still run after one. The card can vanish during each
        // wait, hence the repeated tests of self.
        co_await load();
        if (!self)
            co_return;
        if (m_employeeId && m_afterSave)
            co_await m_afterSave();
        if (!self)
            co_return;
    }
    m_saving = false;
    render();
}

void WorkHoursTimesheetCard::render()
{
    setSubtitle(timesheet::cardSubtitle(m_summary));
    const bool chosen = m_employeeId.has_value();
    m_controls->setVisible(chosen);
    m_loadButton->setEnabled(!m_loading);
    m_saveButton->setText(m_saving ? u"שומר…"_s : u"שמור לשרת"_s);
    m_saveButton->setEnabled(!m_saving && !m_rows.isEmpty());
    m_progress->setVisible(chosen && m_loading);
    m_days->setVisible(chosen && !m_loading && !m_rows.isEmpty());
    if (!chosen)
        m_hint->setText(u"בחרו עובד/ת כדי לטעון גיליון"_s);
    else
        m_hint->setText(u"לחצו «טען גיליון» — יופיעו כל ימי החודש לעריכה (כמו באתר)."_s);
    // The hint fills the gap when there is nothing to show: nobody chosen, or someone chosen with
    // no rows and no load running. During a load the progress ring takes its place.
    m_hint->setVisible(!chosen || (!m_loading && m_rows.isEmpty()));
    // The hint of an empty month follows the buttons; the choose line stands alone.
    body()->removeWidget(m_hint);
    // The index counts without the hint, which was just removed: the controls are then at 0, so 1
    // places the hint between them and the progress ring, and 0 places it on top.
    body()->insertWidget(chosen ? 1 : 0, m_hint);
}

// Replaces all day cards with new ones for m_rows. It must run whenever the rows are replaced,
// because the handlers of each card hold the row's index.
void WorkHoursTimesheetCard::rebuildDays()
{
    // The map holds plain pointers to the widgets deleted below, so it is emptied first and a
    // state change cannot reach them.
    m_dayWidgets.clear();
    while (QLayoutItem *item = m_dayList->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // takeAt() hands over ownership of the layout item, and deleting the item does not delete
        // its widget. Both therefore need their own deletion.
        delete item;
    }
    for (int i = 0; i < m_rows.size(); ++i)
        m_dayList->addWidget(buildDay(i));
}

QWidget *WorkHoursTimesheetCard::buildDay(int index)
{
    const QJsonObject &row = m_rows.at(index);
    const QString date = timesheet::dateOf(row);
    auto *day = new ExpansionCard(timesheet::dayTitle(row), m_days);
    day->setObjectName(u"TimesheetDay"_s);
    day->setProperty("date", date);
    const bool weekend = timesheet::isWeekend(row);
    AppTheme::setStyle(day,
                       u"#TimesheetDay { background: %1; border: 1px solid @border; border-radius: 10px; }"_s.arg(
                           work_hours_ui::withAlpha(QColor::fromRgba(AppTheme::kSurface), weekend ? 0.85 : 1.0)));
    AppTheme::setStyle(day->titleLabel(),
                       weekend ? u"font-size: @fs(14); font-weight: 600; color: @secondaryText;"_s
                               : u"font-size: @fs(14); font-weight: 600; color: @text;"_s);
    day->setSubtitle(timesheet::daySubtitle(row));
    DayWidgets widgets;
    widgets.card = day;

    auto *status = new QComboBox;
    status->setObjectName(u"TimesheetStatus"_s);
    status->setAccessibleName(u"סטטוס יום "_s + date);
    for (const timesheet::StatusOption &option : timesheet::dayStatuses())
        status->addItem(option.label, option.value);
    // A value that is not in the list gives index -1, which leaves the box without a selection.
    status->setCurrentIndex(status->findData(timesheet::choiceOf(row)));
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so filling the
    // box does not schedule a save.
    connect(status, &QComboBox::activated, this,
            [this, index, status](int chosen) { chooseStatus(index, status->itemData(chosen).toString()); });
    day->body()->addWidget(labelledField(u"סטטוס"_s, status, day));
    widgets.status = status;

    const QStringList &keys = timesheet::timeKeys();
    for (int pair = 0; pair < 3; ++pair) {
        auto *line = new QHBoxLayout;
        line->setSpacing(AppTheme::Space::s);
        for (int side = 0; side < 2; ++side) {
            // The keys alternate between entry and exit, and six are needed. Pair 1 with side 1
            // takes key 3, labelled as the second exit.
            const QString key = keys.at(pair * 2 + side);
            const QString label = (side == 0 ? u"כניסה "_s : u"יציאה "_s) + QString::number(pair + 1);
            auto *field = new QLineEdit(timesheet::normTimeField(row.value(key)));
            field->setObjectName(u"TimesheetTime_"_s + key);
            field->setPlaceholderText(u"HH:MM"_s);
            field->setInputMethodHints(Qt::ImhPreferNumbers);
            field->setAccessibleName(label + u' ' + date);
            setDirection(field, Direction::digits);
            // textEdited reports typing only, so the text set in the constructor does not count as
            // an edit.
            connect(field, &QLineEdit::textEdited, this,
                    [this, index, key](const QString &text) { editTime(index, key, text); });
            line->addWidget(labelledField(label, field, day), 1);
            widgets.times.insert(key, field);
        }
        day->body()->addLayout(line);
    }

    auto *notes = new QPlainTextEdit;
    notes->setObjectName(u"TimesheetNotes"_s);
    notes->setAccessibleName(u"הערות ליום "_s + date);
    notes->setPlainText(row.value(u"notes"_s).toString());
    // Two lines of the inputs' text inside their padding (12 each side) and border.
    notes->setFixedHeight(QFontMetrics(AppTheme::font(16, QFont::Normal)).lineSpacing() * 2
                          + 2 * int(notes->document()->documentMargin()) + 2 * AppTheme::Space::m + 4);
    // textChanged also fires for setPlainText(), so it is connected after the stored notes are in
    // place. Connected earlier, building the card would schedule a save.
    connect(notes, &QPlainTextEdit::textChanged, this,
            [this, index, notes] { editNotes(index, notes->toPlainText()); });
    day->body()->addWidget(labelledField(u"הערות"_s, notes, day));
    widgets.notes = notes;

    auto *chip = new QFrame(day);
    chip->setObjectName(u"TimesheetSaveChip"_s);
    chip->setAttribute(Qt::WA_StyledBackground);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xxs, AppTheme::Space::s, AppTheme::Space::xxs);
    chipRow->setSpacing(AppTheme::Space::xs);
    widgets.chipIcon = new QLabel(chip);
    chipRow->addWidget(widgets.chipIcon);
    widgets.chipText = new QLabel(chip);
    widgets.chipText->setObjectName(u"TimesheetSaveChipText"_s);
    chipRow->addWidget(widgets.chipText);
    chip->hide();
    day->body()->addSpacing(6);
    day->body()->addWidget(chip, 0, Qt::AlignLeading);
    widgets.chip = chip;
    // showChip() finds the widgets by date, so they are registered first. The call brings back the
    // chip of a day whose save state is still known after a rebuild.
    m_dayWidgets.insert(date, widgets);
    showChip(date);
    return day;
}

void WorkHoursTimesheetCard::editTime(int index, const QString &key, const QString &text)
{
    // A card awaiting deletion still holds its old index, which can lie past the end once the rows
    // have been cleared.
    if (index >= m_rows.size())
        return;
    m_rows[index].insert(key, text.trimmed());
    schedule(index, false);
}

void WorkHoursTimesheetCard::editNotes(int index, const QString &text)
{
    if (index >= m_rows.size())
        return;
    m_rows[index].insert(u"notes"_s, text);
    schedule(index, false);
}

void WorkHoursTimesheetCard::chooseStatus(int index, const QString &status)
{
    // An entry without data yields an empty string, which must not overwrite the stored status.
    if (index >= m_rows.size() || status.isEmpty())
        return;
    m_rows[index].insert(u"status"_s, status);
    const DayWidgets widgets = m_dayWidgets.value(timesheet::dateOf(m_rows.at(index)));
    // The subtitle is worked out from the row, so it is refreshed after the new status has been
    // written.
    if (widgets.card)
        widgets.card->setSubtitle(timesheet::daySubtitle(m_rows.at(index)));
    // A status is complete with one choice and asks for an instant save; typing in the time and
    // notes fields passes false.
    schedule(index, true);
}

// Hands the current row to the auto save. Without a token, a selection or loaded rows nothing is
// scheduled, but the edit remains in m_rows, where saveAll() can pick it up.
void WorkHoursTimesheetCard::schedule(int index, bool instant)
{
    // The rows are those of the staff member they were loaded for.
    if (!token() || !m_employeeId || !m_loadedFor)
        return;
    m_autoSave->schedule(m_loadedFor->employeeId, m_rows.at(index), instant);
}

// Paints the save state of one day, or hides the chip when the auto save knows no state for it. A
// date that is not on the card is ignored.
void WorkHoursTimesheetCard::showChip(const QString &date)
{
    const DayWidgets widgets = m_dayWidgets.value(date);
    if (!widgets.chip)
        return;
    const std::optional<SaveState> state =
        m_loadedFor ? m_autoSave->state(m_loadedFor->employeeId, date) : std::nullopt;
    if (!state) {
        widgets.chip->hide();
        return;
    }
    const timesheet::SaveChip look = timesheet::saveChip(*state);
    const QColor textColor = work_hours_ui::tokenColor(look.textColor);
    const int icon = AppTheme::scaledPx(12);
    widgets.chipIcon->setPixmap(appIcon(look.icon, textColor).pixmap(icon, icon));
    widgets.chipText->setText(look.text);
    AppTheme::setStyle(
        widgets.chipText,
        u"color: %1; font-size: @fs(11); font-weight: 600; background: transparent;"_s.arg(textColor.name()));
    AppTheme::setStyle(widgets.chip,
                       u"#TimesheetSaveChip { background: %1; border-radius: 8px; }"_s.arg(
                           work_hours_ui::tokenColor(look.boxColor).name()));
    widgets.chip->show();
}

ExpansionCard *WorkHoursTimesheetCard::dayCard(const QString &date) const
{
    return m_dayWidgets.value(date).card;
}

QLineEdit *WorkHoursTimesheetCard::timeField(const QString &date, const QString &key) const
{
    // An unknown date or key gives null.
    return m_dayWidgets.value(date).times.value(key);
}

QComboBox *WorkHoursTimesheetCard::statusBox(const QString &date) const
{
    return m_dayWidgets.value(date).status;
}

QPlainTextEdit *WorkHoursTimesheetCard::notesField(const QString &date) const
{
    return m_dayWidgets.value(date).notes;
}

QLabel *WorkHoursTimesheetCard::saveChip(const QString &date) const
{
    const DayWidgets widgets = m_dayWidgets.value(date);
    // isHidden() tells whether the chip itself was hidden. isVisible() would also be false
    // whenever a parent is not on show, as in a collapsed day.
    return widgets.chip && !widgets.chip->isHidden() ? widgets.chipText : nullptr;
}

} // namespace nuvela

#include "moc_work_hours_timesheet_card.cpp"
