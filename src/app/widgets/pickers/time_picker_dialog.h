#pragma once

// The 24-hour time picker: a dialog over the window with the hour (00 to
// 23) and the minute (00 to 59) side by side, "ביטול" and "אישור". A tap
// outside the box cancels, as "ביטול" does.
//
//   const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, QTime(7, 0));

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QTime>

#include <optional>

class QPushButton;
class QSpinBox;

namespace nuvela {

class TimePickerDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    explicit TimePickerDialog(const QTime &initial, const QString &title = QStringLiteral("בחירת שעה"),
                              QWidget *parent = nullptr);

    QSpinBox *hourBox() const { return m_hour; }
    QSpinBox *minuteBox() const { return m_minute; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QTime time() const;

    // Shows the picker over the navigator of `context`; none when it was
    // cancelled (or there is no navigator).
    static QCoro::Task<std::optional<QTime>> pick(QWidget *context, QTime initial, QString title = {});

private:
    QSpinBox *m_hour = nullptr;
    QSpinBox *m_minute = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace nuvela
