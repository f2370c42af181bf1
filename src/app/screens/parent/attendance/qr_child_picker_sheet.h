#pragma once

// "איזה ילד/ה לסמן?": the sheet a parent with several children gets when a
// door code's mark needs to know which child. It closes with the chosen
// child's id, or without a value (cancel, a tap outside, a row without a
// readable id).

#include "services/attendance/qr_attendance_payload.h"
#include "widgets/frame/bottom_sheet.h"

#include <QList>

class QAbstractButton;

namespace nuvela {

class QrChildPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit QrChildPickerSheet(const QList<qr_attendance::ChildChoice> &children, QWidget *parent = nullptr);

    const QList<QAbstractButton *> &rows() const { return m_rows; }
    QAbstractButton *cancelButton() const { return m_cancel; }

private:
    QList<QAbstractButton *> m_rows;
    QAbstractButton *m_cancel = nullptr;
};

} // namespace nuvela
