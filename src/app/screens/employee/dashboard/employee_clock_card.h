#pragma once

// The clock card of the staff dashboard: whether the staff member is at work
// today and since when, and the one button that clocks in or out. It draws
// the given clock state; the dashboard runs the actions.

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

namespace nuvela {

class EmployeeClockState;
class ProgressRing;

class EmployeeClockCard : public QFrame {
    Q_OBJECT
public:
    explicit EmployeeClockCard(const EmployeeClockState *state, QWidget *parent = nullptr);

    QLabel *statusLabel() const { return m_status; }
    // Under the status line once the day is finished: its two times.
    QLabel *dayRecordLabel() const { return m_dayRecord; }
    QPushButton *button() const { return m_button; }
    // "כניסה לעבודה" / "יציאה מהעבודה".
    QString buttonText() const;
    // Draws the state's current fields.
    void refresh();

Q_SIGNALS:
    void clockInPressed();
    void clockOutPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void styleButton(bool atWork);

    const EmployeeClockState *m_state;
    QLabel *m_status = nullptr;
    QLabel *m_dayRecord = nullptr;
    QLabel *m_icon = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_buttonIcon = nullptr;
    QLabel *m_buttonLabel = nullptr;
    ProgressRing *m_spinner = nullptr;
    // The state the button's colours were last set for.
    std::optional<bool> m_styledAtWork;
};

} // namespace nuvela
