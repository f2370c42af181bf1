#pragma once

// The staff of one class, as a bottom sheet: the owner ticks who works in
// the class, gives each one's position percentage in it and, if she wants,
// a range of hours. Each row shows how busy the staff member is already;
// a save that takes someone past 100% in all asks first. The assignments
// of the class go in one request; the opener hears of the outcome through
// its two callbacks.

#include "screens/owner/classes/class_assign_sheet.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QTime>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class CustomButton;
class OwnerProvider;

namespace staff_assignment {

// How busy a staff member is, from the percentage in this class and the
// total over all classes: a label, its colour and the background of the
// row while it is selected (all empty / 0 when there is nothing to say).
struct Status {
    QString label;
    QRgb color = 0;
    QRgb background = 0;
};
Status statusOf(qint64 here, qint64 total);
// A time the server sent ("7:30", "07:30:00" …); none when it is not one.
std::optional<QTime> readServerTime(const QJsonValue &value);

} // namespace staff_assignment

class StaffAssignmentSheet : public ClassAssignSheet {
    Q_OBJECT
public:
    StaffAssignmentSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved, ErrorCallback onError,
                         QWidget *parent = nullptr);
    ~StaffAssignmentSheet() override;

    QLabel *titleLabel() const { return m_title; }
    // The row of a staff member (null when the staff list has none).
    QWidget *row(qint64 employeeId) const;
    const QList<qint64> &selection() const { return m_selection; }
    std::optional<qint64> storedPercent(qint64 employeeId) const;
    std::optional<QTime> startTime(qint64 employeeId) const { return m_start.value(employeeId); }
    std::optional<QTime> endTime(qint64 employeeId) const { return m_end.value(employeeId); }

    // The row's controls, as a tap runs them.
    void setSelected(qint64 employeeId, bool selected);
    QCoro::Task<> pickTime(qint64 employeeId, bool start);
    void clearTimes(qint64 employeeId);
    QCoro::Task<> save();

private:
    QCoro::Task<bool> load() override;
    void rebuildRows() override;
    void refreshRow(qint64 employeeId);
    QString nameOf(qint64 employeeId) const;
    QString percentText(qint64 employeeId) const;

    QList<qint64> m_selection;
    QHash<qint64, QString> m_percentTexts;
    QHash<qint64, qint64> m_stored;
    QHash<qint64, std::optional<QTime>> m_start;
    QHash<qint64, std::optional<QTime>> m_end;
};

} // namespace nuvela
