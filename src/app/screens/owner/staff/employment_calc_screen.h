#pragma once

// "מחשבון אחוזי משרה": the owner describes a working week (sector, five or
// six days, each day's hours with the statutory break) and gets the weekly
// and monthly hours, the working days, the break minutes and the
// percentage of a full-time position. Reads and stores nothing.

#include "services/staff/employment_calc.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class CustomButton;
class NuvelaAppBar;

class EmploymentCalcScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmploymentCalcScreen(QWidget *parent = nullptr);
    ~EmploymentCalcScreen() override;

    const employment_calc::Settings &settings() const { return m_settings; }
    const QList<employment_calc::DayData> &days() const { return m_days; }
    const std::optional<employment_calc::Result> &result() const { return m_result; }

    // The settings as their selectors change them.
    void setSector(const QString &sector);
    void setDaysPerWeek(int days);
    void setInputMode(const QString &mode);
    void setDeductBreak(bool on);
    // A day's values as its card changes them.
    void setDay(int position, const employment_calc::DayData &day);
    void calculate();

    NuvelaAppBar *appBar() const { return m_bar; }
    // The segment of a selector by its value ("private", "6", "hours", …).
    QPushButton *segment(const QString &value) const;
    QCheckBox *breakSwitch() const { return m_breakSwitch; }
    CustomButton *calculateButton() const { return m_calculate; }
    // The parts of the day card at `position`, as built now.
    QWidget *dayCard(int position) const;
    QCheckBox *daySwitch(int position) const;
    QPushButton *timeButton(int position, bool end) const;
    QLineEdit *hoursField(int position) const;
    QLabel *netLabel(int position) const;
    QWidget *resultsPanel() const { return m_results; }
    // A figure of the results panel by its caption ("שעות שבועיות", …).
    QString figure(const QString &caption) const;
    QString percentText() const;
    QString bandText() const;

private:
    QWidget *buildHeader();
    QWidget *buildSettings();
    QWidget *toggleRow(const QString &caption, const QList<std::pair<QString, QString>> &options);
    QWidget *buildDayCard(int position);
    QWidget *buildLegalReference();
    void rebuildDays();
    void renderSegments();
    void renderResults();
    void renderNet(int position);
    QCoro::Task<> pickTime(int position, bool end);

    employment_calc::Settings m_settings;
    QList<employment_calc::DayData> m_days;
    std::optional<employment_calc::Result> m_result;

    NuvelaAppBar *m_bar = nullptr;
    QList<QPushButton *> m_segments;
    QCheckBox *m_breakSwitch = nullptr;
    QVBoxLayout *m_daysColumn = nullptr;
    QList<QWidget *> m_dayCards;
    CustomButton *m_calculate = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultsColumn = nullptr;
};

} // namespace nuvela
