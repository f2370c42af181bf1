/*
 * Lets the owner tick employees for one class, give each a position percentage and optional hours,
 * and send the whole set. load() fills the selection, stored percentages and times from the
 * server; rebuildRows() creates a row per employee and refreshRow() brings one row in line with
 * that state. The state lives in containers keyed by employee id, not in the widgets, so edits
 * survive when rows are built again. save() checks the selection, asks before an employee would
 * exceed 100% in total, and passes the request between beginSave() and endSave() of the base
 * sheet.
 */
#include "screens/owner/classes/staff_assignment_sheet.h"

#include "models/employee.h"
#include "providers/owner_provider.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A whole number from a JSON integer or from its text form.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    // JSON numbers arrive as doubles, so a value passes only if converting it to an integer and
    // back changes nothing: 50.0 gives 50 and 50.5 gives no value.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return qint64(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // Text must be a whole number apart from surrounding spaces: " 40 " gives 40, while "40.0"
        // and an empty string give no value.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QString timeText(const std::optional<QTime> &time)
{
    return time ? time->toString(u"HH:mm"_s) : u"--:--"_s;
}

// Returns null both without a provider and for an id the staff list lacks, so each caller has a
// fallback for null.
const Employee *findEmployee(const OwnerProvider *owner, qint64 id)
{
    if (!owner)
        return nullptr;
    for (const Employee &employee : owner->employees())
        if (employee.id == id)
            return &employee;
    return nullptr;
}

} // namespace

namespace staff_assignment {

// An assignment to this class takes precedence over the overall load: 30 here out of 100 in total
// shows the 30% label, not the full-position one. Without one, a total of 60 reads as 60% taken
// and 100 or more as full. A background of 0 means no fill, and a total of 0 gives an empty status
// whose label is hidden.
Status statusOf(qint64 here, qint64 total)
{
    if (here > 0)
        return {u"משובץ כאן (%1%)"_s.arg(here), AppTheme::kOfflineBlue, AppTheme::kOfflineTint};
    if (total >= 100)
        return {u"משרה מלאה"_s, AppTheme::kOverCapacity, 0};
    if (total >= 1)
        return {u"%1% תפוס"_s.arg(total), AppTheme::kChannelEmail, 0};
    return {};
}

std::optional<QTime> readServerTime(const QJsonValue &value)
{
    // Only the start is anchored, so "08:30:00" is read as 08:30 and the seconds are ignored.
    // Minutes need two digits, so "7:5" does not match, and a value that is not a string reads as
    // empty and fails as well.
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2})"_s);
    const QRegularExpressionMatch match = pattern.match(value.toString().trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    // The pattern lets any two digits through, so 24:00 and 10:75 are turned away here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

} // namespace staff_assignment

// The base sheet builds the frame, title and save button; this adds the instruction beneath the
// title and connects the button. daycareClass is not moved, because its name is read in the same
// argument list.
StaffAssignmentSheet::StaffAssignmentSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved,
                                           ErrorCallback onError, QWidget *parent)
    : ClassAssignSheet(owner, daycareClass, std::move(onSaved), std::move(onError), 0.7, u"StaffAssignment"_s,
                       u"שיוך צוות לכיתה — "_s + daycareClass.name, u"שמור שיבוצים"_s, parent)
{
    auto *instruction = new QLabel(u"בחרו עובדים, הזינו אחוז משרה (1-100), ובאופן אופציונלי טווח שעות מועדף. אם "
                                   u"מציינים טווח — חובה גם התחלה וגם סיום."_s,
                                   m_title->parentWidget());
    instruction->setWordWrap(true);
    AppTheme::setStyle(instruction, u"color: @secondaryText; font-size: @fs(13);"_s);
    column()->insertWidget(1, instruction);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

StaffAssignmentSheet::~StaffAssignmentSheet() = default;

// Fetches the employees first and then this class, whose staff become the initial selection. The
// sheet can be closed or destroyed during either wait, so both are followed by a test, and false
// tells the caller not to go on with it.
QCoro::Task<bool> StaffAssignmentSheet::load()
{
    const QPointer<StaffAssignmentSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner) {
        co_await owner->loadEmployees();
        if (!self || !self->isOpen() || !owner)
            co_return false;
        const OwnerProvider::Reply reply = co_await owner->fetchOwnerClass(m_class.id);
        if (!self || !self->isOpen())
            co_return false;
        // Without a reply, or without a staff list in it, toArray() is empty and no employee is
        // preselected.
        const QJsonValue staff = reply ? reply->value(u"class"_s)[u"staff"] : QJsonValue();
        for (const QJsonValue &value : staff.toArray()) {
            if (!value.isObject())
                continue;
            const std::optional<qint64> id = integerOf(value[u"id"]);
            if (!id)
                continue;
            // An id listed twice is selected once; its later entry overwrites the percentage and
            // times of the earlier one.
            if (!m_selection.contains(*id))
                m_selection.append(*id);
            const std::optional<qint64> percent = integerOf(value[u"position_percent"]);
            // A percentage outside 1 to 100 or unreadable is not stored. The employee stays
            // selected, with an empty field that save() will ask to have filled.
            if (percent && *percent >= 1 && *percent <= 100)
                m_stored.insert(*id, *percent);
            m_start.insert(*id, staff_assignment::readServerTime(value[u"start_time"]));
            m_end.insert(*id, staff_assignment::readServerTime(value[u"end_time"]));
        }
    }
    co_return self && self->isOpen();
}

// No value means the server gave no usable percentage for this employee in this class.
std::optional<qint64> StaffAssignmentSheet::storedPercent(qint64 employeeId) const
{
    if (!m_stored.contains(employeeId))
        return std::nullopt;
    return m_stored.value(employeeId);
}

QString StaffAssignmentSheet::percentText(qint64 employeeId) const
{
    // Text typed by the user wins over the stored number even when it is empty, so a cleared field
    // stays cleared after the rows are rebuilt.
    if (m_percentTexts.contains(employeeId))
        return m_percentTexts.value(employeeId);
    return m_stored.contains(employeeId) ? QString::number(m_stored.value(employeeId)) : QString();
}

QString StaffAssignmentSheet::nameOf(qint64 employeeId) const
{
    const Employee *employee = findEmployee(m_owner, employeeId);
    // The id stands in for an employee who is not in the list or has neither name, so that
    // messages can still point to one person.
    if (!employee || (employee->firstName.isEmpty() && employee->lastName.isEmpty()))
        return u"עובד #"_s + QString::number(employeeId);
    return employee->fullName();
}

QWidget *StaffAssignmentSheet::row(qint64 employeeId) const
{
    return list_parts::shownChild(m_scroll->widget(), u"StaffRow_"_s + QString::number(employeeId));
}

// Compares the staff data with what was last drawn and recreates the rows only on a difference.
// Selection, percentages and times are not part of the comparison; changes in them go through
// refreshRow() or the field itself.
void StaffAssignmentSheet::rebuildRows()
{
    const QList<Employee> staff = m_owner ? m_owner->employees() : QList<Employee>();
    // Built again only when the staff list shows something new.
    QByteArray drawn;
    for (const Employee &employee : staff) {
        drawn += QByteArray::number(employee.id) + ':' + employee.firstName.toUtf8() + ' ' + employee.lastName.toUtf8()
            + ':' + QByteArray::number(employee.totalAssignedPercent.value_or(0)) + ':';
        for (const QJsonObject &assigned : employee.assignedClassesData.value_or(QList<QJsonObject>()))
            drawn += QJsonDocument(assigned).toJson(QJsonDocument::Compact);
        drawn += ';';
    }
    // An empty staff list gives an empty string, which equals the initial m_drawn. The count test
    // lets that first call through, and the stretch added at the end makes the count positive from
    // then on.
    if (drawn == m_drawn && m_rows->count() > 0)
        return;
    m_drawn = drawn;
    page_parts::clearLayout(m_rows);
    QWidget *list = m_scroll->widget();
    for (const Employee &employee : staff) {
        const qint64 id = employee.id;
        auto *line = new QFrame(list);
        line->setObjectName(u"StaffRow_"_s + QString::number(id));
        auto *rowBox = new QHBoxLayout(line);
        rowBox->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
        rowBox->setSpacing(AppTheme::Space::s);

        auto *check = new QCheckBox(line);
        check->setObjectName(u"StaffRowCheck"_s);
        check->setAccessibleName(nameOf(id));
        rowBox->addWidget(check);

        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        auto *nameLine = new QHBoxLayout;
        nameLine->setSpacing(AppTheme::Space::xs);
        auto *name = new ElidedLabel(nameOf(id), 1, line);
        name->setObjectName(u"StaffRowName"_s);
        AppTheme::setStyle(name, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
        nameLine->addWidget(name, 1);
        auto *status = new QLabel(line);
        status->setObjectName(u"StaffRowStatus"_s);
        nameLine->addWidget(status);
        names->addLayout(nameLine);
        QStringList assigned;
        for (const QJsonObject &entry : employee.assignedClassesData.value_or(QList<QJsonObject>())) {
            // A numeric percentage is written without trailing zeros, 50 as "50" and 33.5 as
            // "33.5"; any other kind is shown in its text form.
            const QJsonValue percent = entry.value(u"percent"_s);
            assigned << u"%1 (%2%)"_s.arg(entry.value(u"class_name"_s).toVariant().toString(),
                                          percent.isDouble() ? QString::number(percent.toDouble(), 'g', 10)
                                                             : percent.toVariant().toString());
        }
        if (!assigned.isEmpty()) {
            auto *classes = new ElidedLabel(u"משויך ל: "_s + assigned.join(u", "_s), 1, line);
            classes->setObjectName(u"StaffRowClasses"_s);
            AppTheme::setStyle(classes, u"color: @secondaryText; font-size: @fs(12);"_s);
            names->addWidget(classes);
        }
        rowBox->addLayout(names, 1);

        auto *percent = new QLineEdit(percentText(id), line);
        percent->setObjectName(u"StaffRowPercent"_s);
        percent->setPlaceholderText(u"אחוז"_s);
        percent->setAlignment(Qt::AlignCenter);
        // This is only a hint to on-screen keyboards and does not limit what can be typed, so
        // save() parses the text and checks its range.
        percent->setInputMethodHints(Qt::ImhDigitsOnly);
        percent->setFixedWidth(AppTheme::scaledPx(64));
        rowBox->addWidget(percent);
        auto *suffix = new QLabel(u"%"_s, line);
        rowBox->addWidget(suffix);

        auto *times = new QWidget(line);
        setDirection(times, Direction::digits);
        auto *timesBox = new QHBoxLayout(times);
        timesBox->setContentsMargins(0, 0, 0, 0);
        timesBox->setSpacing(2);
        auto *start = new QPushButton(times);
        start->setObjectName(u"StaffRowStart"_s);
        start->setAccessibleName(u"שעת התחלה"_s);
        auto *arrow = new QLabel(u"→"_s, times);
        auto *end = new QPushButton(times);
        end->setObjectName(u"StaffRowEnd"_s);
        end->setAccessibleName(u"שעת סיום"_s);
        for (QPushButton *button : {start, end}) {
            button->setCursor(Qt::PointingHandCursor);
            button->setFixedWidth(AppTheme::scaledPx(62));
            AppTheme::setStyle(button,
                               u"QPushButton { padding: 6px 2px; border: 1px solid @border; border-radius: 8px;"
                               u" background: @surface; color: @text; font-size: @fs(14); }"
                               u" QPushButton:disabled { color: @secondaryText; background: @page; }"_s);
        }
        timesBox->addWidget(start);
        timesBox->addWidget(arrow);
        timesBox->addWidget(end);
        rowBox->addWidget(times);

        auto *clear = new QToolButton(line);
        clear->setObjectName(u"StaffRowClearTimes"_s);
        clear->setIcon(appIcon(u"close"_s, QColor(AppTheme::kGreyText)));
        clear->setToolTip(u"נקה שעות"_s);
        clear->setAccessibleName(u"נקה שעות"_s);
        clear->setAutoRaise(true);
        rowBox->addWidget(clear);

        // The handlers capture the id and not the employee, so they stay valid when the provider
        // replaces its list.
        connect(check, &QCheckBox::toggled, this, [this, id](bool on) { setSelected(id, on); });
        // The field received its first text in its constructor, before this connection, so a
        // stored percentage is not recorded as typed until the user changes it.
        connect(percent, &QLineEdit::textEdited, this, [this, id](const QString &text) { m_percentTexts[id] = text; });
        connect(percent, &QLineEdit::textChanged, this, [this, id](const QString &text) { m_percentTexts[id] = text; });
        connect(start, &QPushButton::clicked, this, [this, id] { pickTime(id, true); });
        connect(end, &QPushButton::clicked, this, [this, id] { pickTime(id, false); });
        connect(clear, &QToolButton::clicked, this, [this, id] { clearTimes(id); });
        m_rows->addWidget(line);
        // The row is named, filled, added and shown before the refresh, because refreshRow() finds
        // it again through row() and then looks up its controls by name.
        line->show();
        refreshRow(id);
    }
    m_rows->addStretch();
}

// Applies the current state to an existing row and does nothing if the employee has none. The
// percentage text is left alone, since the field holds what the user is typing.
void StaffAssignmentSheet::refreshRow(qint64 employeeId)
{
    QWidget *line = row(employeeId);
    if (!line)
        return;
    const bool selected = m_selection.contains(employeeId);
    const Employee *employee = findEmployee(m_owner, employeeId);
    // The status uses the stored percentage, not the typed one, so it describes the assignment as
    // loaded and does not change with edits.
    const staff_assignment::Status status = staff_assignment::statusOf(
        m_stored.value(employeeId, 0), employee ? employee->totalAssignedPercent.value_or(0) : 0);

    auto *check = line->findChild<QCheckBox *>(u"StaffRowCheck"_s);
    {
        // Without the blocker, ticking the box from here would emit toggled, and setSelected()
        // would call this method again from within itself.
        const QSignalBlocker block(check);
        check->setChecked(selected);
    }
    auto *label = line->findChild<QLabel *>(u"StaffRowStatus"_s);
    label->setVisible(!status.label.isEmpty());
    label->setText(status.label.isEmpty() ? QString() : u"("_s + status.label + u')');
    label->setProperty("statusColor", status.color ? QColor::fromRgba(status.color) : QColor());
    AppTheme::setStyle(
        label, u"color: %1; font-size: @fs(12); font-weight: 600;"_s.arg(QColor::fromRgba(status.color).name()));

    // The fill needs both a tick and a status with a background, which only an assignment to this
    // class has. Unticking such an employee removes the fill but leaves the label; the empty style
    // below clears the earlier one.
    const QColor background = selected && status.background ? QColor::fromRgba(status.background) : QColor();
    line->setProperty("rowBackground", background);
    AppTheme::setStyle(line,
                       background.isValid()
                           ? u"#%1 { background: %2; border-radius: 8px; }"_s.arg(line->objectName(), background.name())
                           : QString());

    line->findChild<QLineEdit *>(u"StaffRowPercent"_s)->setEnabled(selected);
    for (const auto &[name, time] : {std::pair{u"StaffRowStart"_s, m_start.value(employeeId)},
                                     std::pair{u"StaffRowEnd"_s, m_end.value(employeeId)}}) {
        auto *button = line->findChild<QPushButton *>(name);
        button->setText(timeText(time));
        button->setEnabled(selected);
    }
    // Clearing is offered when the employee is selected and at least one of the two times is set,
    // so a half-entered range can be cleared too.
    line->findChild<QToolButton *>(u"StaffRowClearTimes"_s)
        ->setVisible(selected && (m_start.value(employeeId) || m_end.value(employeeId)));
}

// Unticking leaves the percentage and times in their containers, so ticking again brings them
// back; save() reads only the ids in m_selection. An id is added once, at the end, which makes the
// order of ticking the order of sending.
void StaffAssignmentSheet::setSelected(qint64 employeeId, bool selected)
{
    if (selected && !m_selection.contains(employeeId))
        m_selection.append(employeeId);
    else if (!selected)
        m_selection.removeAll(employeeId);
    refreshRow(employeeId);
}

QCoro::Task<> StaffAssignmentSheet::pickTime(qint64 employeeId, bool start)
{
    if (!m_selection.contains(employeeId))
        co_return;
    const QPointer<StaffAssignmentSheet> self(this);
    const std::optional<QTime> current = start ? m_start.value(employeeId) : m_end.value(employeeId);
    // The picker opens at the time already set, or at 07:00 if there is none. Cancelling returns
    // no value and leaves the old time in place.
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, current.value_or(QTime(7, 0)));
    if (!self || !self->isOpen() || !picked)
        co_return;
    (start ? m_start : m_end).insert(employeeId, *picked);
    refreshRow(employeeId);
}

void StaffAssignmentSheet::clearTimes(qint64 employeeId)
{
    // Changes only the local state; the server learns of it with the next save, where both times
    // are then left out.
    m_start.insert(employeeId, std::nullopt);
    m_end.insert(employeeId, std::nullopt);
    refreshRow(employeeId);
}

// Checks everything before sending anything: the first problem found is reported and ends the
// attempt, and nothing of the selection is sent. What is sent is the full list of selected
// employees, not just the changes.
QCoro::Task<> StaffAssignmentSheet::save()
{
    const QPointer<StaffAssignmentSheet> self(this);
    // Used by the refusals: it shows the text through the error callback, if one was given, and
    // then emits saveEnded so that a listener sees the attempt finish.
    const auto report = [self](const QString &text) {
        if (self && self->m_onError)
            self->m_onError(text);
        if (self)
            Q_EMIT self->saveEnded();
    };
    // A second click during a save, or a click while the provider is loading, is ignored without a
    // message or a signal.
    if (m_saving || (m_owner && m_owner->isLoading()))
        co_return;
    if (m_selection.isEmpty()) {
        report(u"יש לבחור לפחות עובד אחד ולהזין אחוז משרה"_s);
        co_return;
    }
    QList<QJsonObject> assignments;
    QStringList warnings;
    // There is no wait inside this loop, so the selection cannot change while it is being checked.
    for (const qint64 id : std::as_const(m_selection)) {
        bool read = false;
        qint64 percent = percentText(id).trimmed().toLongLong(&read);
        // Unreadable or empty text becomes 0 and so falls under the same range message as a number
        // outside 1 to 100.
        if (!read)
            percent = 0;
        const QString name = nameOf(id);
        if (percent < 1 || percent > 100) {
            report(u"יש להזין אחוז משרה (1-100) עבור "_s + name);
            co_return;
        }
        const std::optional<QTime> start = m_start.value(id);
        const std::optional<QTime> end = m_end.value(id);
        // The hours are optional but only as a pair: both set or both empty passes, one alone is
        // refused.
        if (start.has_value() != end.has_value()) {
            report(u"יש להזין שעת התחלה וסיום (או להשאיר ריק) עבור "_s + name);
            co_return;
        }
        // Compared in whole minutes, the precision that is shown and sent. Equal times are
        // refused, and so is a range across midnight such as 22:00 to 06:00.
        if (start && end && end->msecsSinceStartOfDay() / 60000 <= start->msecsSinceStartOfDay() / 60000) {
            report(u"שעת הסיום חייבת להיות אחרי שעת ההתחלה עבור "_s + name);
            co_return;
        }
        QJsonObject assignment{{u"employee_id"_s, id}, {u"position_percent"_s, percent}};
        // Without hours the two keys are left out of the object instead of being sent empty.
        if (start && end) {
            assignment.insert(u"start_time"_s, start->toString(u"HH:mm"_s));
            assignment.insert(u"end_time"_s, end->toString(u"HH:mm"_s));
        }
        assignments.append(assignment);
        // A staff member the list lacks counts as assigned here only.
        const Employee *employee = findEmployee(m_owner, id);
        const qint64 here = m_stored.value(id, 0);
        const qint64 total = employee ? employee->totalAssignedPercent.value_or(0) : here;
        // The total includes this class's old share, which the new percentage replaces, so it is
        // taken off first. With a total of 80, 30 of it here, and 60 typed, the other classes hold
        // 50 and the new sum is 110, which adds a warning; exactly 100 does not.
        const qint64 other = total - here;
        if (other + percent > 100)
            warnings << u"%1: %2% + %3% = %4%"_s.arg(name).arg(other).arg(percent).arg(other + percent);
    }
    // Exceeding 100% is allowed after confirmation, unlike the refusals above. One dialog lists
    // all the employees concerned, so the user answers once.
    if (!warnings.isEmpty()) {
        auto *dialog = new ConfirmDialog(u"סך אחוזי משרה יעלה על 100%"_s,
                                         u"לעובדים הבאים סך אחוזי המשרה יעלה על 100%:\n\n"_s + warnings.join(u'\n')
                                             + u"\n\nהאם להמשיך בכל זאת?"_s,
                                         u"ביטול"_s, u"המשך"_s, false);
        dialog->setObjectName(u"StaffOverflowDialog"_s);
        const QVariant answer = co_await openPopup(this, dialog, u"/owner/classes/staff/overflow"_s);
        if (!self)
            co_return;
        if (!answer.toBool()) {
            Q_EMIT saveEnded();
            co_return;
        }
    }
    // The sheet may have been closed while the dialog was open, in which case nothing is sent.
    if (!isOpen())
        co_return;
    QPointer<OwnerProvider> owner = m_owner;
    if (!owner) {
        report(u"שגיאה בשמירה"_s);
        co_return;
    }
    // Reached only after the checks and any confirmation, so a refused attempt does not enter the
    // saving state.
    beginSave();
    const OwnerProvider::Reply reply = co_await owner->assignStaffToClassWithPercent(m_class.id, assignments);
    if (!self || !self->isOpen())
        co_return;
    // The reply goes to the base sheet, which takes over the end of the save; a sheet closed
    // during the request does not get this far.
    co_await endSave(reply, true);
}

} // namespace nuvela

#include "moc_staff_assignment_sheet.cpp"
