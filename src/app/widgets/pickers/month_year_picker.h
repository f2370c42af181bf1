#pragma once

// The month and year of a monthly screen, side by side: "חודש" with the
// twelve Hebrew month names and "שנה" with six years, two before the
// current year to three after it. A value that is not among the entries
// shows no choice. Only the user's choices are signalled.

#include <QWidget>

#include <optional>

class QComboBox;

namespace nuvela {

class MonthYearPicker : public QWidget {
    Q_OBJECT
public:
    explicit MonthYearPicker(int currentYear, QWidget *parent = nullptr);

    void setPeriod(int year, int month);
    std::optional<int> shownYear() const;
    std::optional<int> shownMonth() const;
    QComboBox *monthBox() const { return m_month; }
    QComboBox *yearBox() const { return m_year; }

Q_SIGNALS:
    void monthChosen(int month);
    void yearChosen(int year);

private:
    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
};

} // namespace nuvela
