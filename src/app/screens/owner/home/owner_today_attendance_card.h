#pragma once

// The dashboard's card of today's attendance: four counters of the
// children (arrived, missing, sick, on vacation) that open the attendance
// tab's children page with that filter, the staff present in every class
// against what the class needs today, and, on request, the attendance tab's
// two lists inside the card.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>

class QPushButton;
class QVBoxLayout;

namespace nuvela {

class OwnerHomeScreen;

class OwnerTodayAttendanceCard : public QFrame {
    Q_OBJECT
public:
    explicit OwnerTodayAttendanceCard(OwnerHomeScreen *home, QWidget *parent = nullptr);

    QPushButton *expandButton() const { return m_expand; }
    // The counter of "present", "absent", "sick" or "vacation".
    QWidget *counter(const QString &filter) const;

private:
    void refresh();
    QString signature() const;
    QWidget *buildStaffingBlock();

    QPointer<OwnerHomeScreen> m_home;
    QVBoxLayout *m_column = nullptr;
    QPushButton *m_expand = nullptr;
    QString m_builtSignature;
};

namespace owner_today_attendance {

// Loads today's staffing of every class into the home's state; a failed or
// malformed reply, a Saturday or a home gone away leave it as it was.
QCoro::Task<> loadTodayStaffing(QPointer<OwnerHomeScreen> home);

} // namespace owner_today_attendance

} // namespace nuvela
