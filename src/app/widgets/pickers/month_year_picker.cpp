/*
 * Shows a month and a year drop-down side by side, each entry carrying its number as item data.
 * Reading, setting and signalling all go through that data, so the visible texts can change
 * without affecting callers.
 */
#include "widgets/pickers/month_year_picker.h"

#include "services/work_hours/work_hours_record.h"
#include "theme/theme.h"
#include "widgets/base/labelled_field.h"

#include <QComboBox>
#include <QHBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// An index of -1 means nothing is selected; without this check the missing data would read as 0.
std::optional<int> chosen(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toInt();
}

} // namespace

MonthYearPicker::MonthYearPicker(int currentYear, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"MonthYearPicker"_s);
    m_month = new QComboBox;
    m_month->setObjectName(u"MonthBox"_s);
    m_month->setAccessibleName(u"חודש"_s);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(work_hours::monthName(month), month);
    m_year = new QComboBox;
    m_year->setObjectName(u"YearBox"_s);
    m_year->setAccessibleName(u"שנה"_s);
    for (const int year : work_hours::pickerYears(currentYear))
        m_year->addItem(QString::number(year), year);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(labelledField(u"חודש"_s, m_month, this), 1);
    row->addWidget(labelledField(u"שנה"_s, m_year, this), 1);

    // QComboBox emits activated only for the user's own choice, even of the same entry again, so
    // setPeriod does not send these signals.
    connect(m_month, &QComboBox::activated, this,
            [this](int index) { Q_EMIT monthChosen(m_month->itemData(index).toInt()); });
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { Q_EMIT yearChosen(m_year->itemData(index).toInt()); });
}

// findData answers -1 for a value that is not listed, and that index clears the selection;
// shownYear or shownMonth is then empty.
void MonthYearPicker::setPeriod(int year, int month)
{
    m_year->setCurrentIndex(m_year->findData(year));
    m_month->setCurrentIndex(m_month->findData(month));
}

std::optional<int> MonthYearPicker::shownYear() const
{
    return chosen(m_year);
}

std::optional<int> MonthYearPicker::shownMonth() const
{
    return chosen(m_month);
}

} // namespace nuvela

#include "moc_month_year_picker.cpp"
