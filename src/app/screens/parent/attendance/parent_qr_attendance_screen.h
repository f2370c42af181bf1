#pragma once

// A parent's QR attendance screen, opened from the parent form of the
// location failure recovery sheet: scanning the daycare's door code records
// a child's arrival or departure. When the backend answers that the parent
// has several children, "איזה ילד/ה לסמן?" asks which one. It closes with
// true after a saved mark when "סיום" is pressed, and without a value by
// the back arrow.
//
// The camera keeps running while a scan is handled (detections meanwhile
// are ignored); a code that stays in view is reported again. After a failed
// scan the screen waits 1500 ms before it handles the next detection, so a
// refused code left in front of the camera is not sent over and over.

#include "widgets/attendance/qr_scan_page.h"

#include <QCoro/QCoroTask>

namespace nuvela {

class ParentQrAttendanceScreen : public QrScanPage {
    Q_OBJECT
public:
    ParentQrAttendanceScreen(AuthProvider *auth, AttendanceProvider *attendance, QWidget *parent = nullptr);

protected:
    void scan(QString text) override { onDetect(std::move(text)); }

private:
    QCoro::Task<> onDetect(QString text);
    QCoro::Task<std::optional<qint64>> showChildPicker(QList<qr_attendance::ChildChoice> children);
};

} // namespace nuvela
