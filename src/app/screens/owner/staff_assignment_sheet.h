#pragma once

// The staff of one class, as a bottom sheet: the owner ticks who works in
// the class, gives each one's position percentage in it and, if she wants,
// a range of hours. Each row shows how busy the staff member is already;
// a save that takes someone past 100% in all asks first. The assignments
// of the class go in one request; the opener hears of the outcome through
// its two callbacks.

#include "models/daycare_class.h"
#include "widgets/bottom_sheet.h"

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

class StaffAssignmentSheet : public BottomSheet {
    Q_OBJECT
public:
    using SavedCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const QString &)>;

    StaffAssignmentSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved, ErrorCallback onError,
                         QWidget *parent = nullptr);
    ~StaffAssignmentSheet() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QLabel *titleLabel() const { return m_title; }
    CustomButton *saveButton() const { return m_save; }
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

Q_SIGNALS:
    // The staff list and the class's staff have been read.
    void opened();
    // A save has ended, sent or not.
    void saveEnded();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<> open();
    void rebuildRows();
    void refreshRow(qint64 employeeId);
    void refreshSaveButton();
    QString nameOf(qint64 employeeId) const;
    QString percentText(qint64 employeeId) const;
    bool isOpen() const { return !m_closed; }

    QPointer<OwnerProvider> m_owner;
    DaycareClass m_class;
    SavedCallback m_onSaved;
    ErrorCallback m_onError;

    QList<qint64> m_selection;
    QHash<qint64, QString> m_percentTexts;
    QHash<qint64, qint64> m_stored;
    QHash<qint64, std::optional<QTime>> m_start;
    QHash<qint64, std::optional<QTime>> m_end;
    bool m_loading = true;
    bool m_saving = false;
    bool m_closed = false;
    QByteArray m_drawn;

    QWidget *m_loadingView = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    CustomButton *m_save = nullptr;
};

} // namespace nuvela
