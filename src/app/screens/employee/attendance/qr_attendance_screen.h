#pragma once

// The staff member's QR attendance screen, opened from the location
// failure recovery sheet: scanning the daycare's door code records the
// member's arrival or departure. It closes with true after a saved mark
// when "סיום" is pressed, and without a value by the back arrow.
//
// scanning → processing (camera stopped) → success (final)
//                                        → error banner → scanning again 1500 ms later
// The same code is not reported twice in a row.

#include "widgets/attendance/qr_scan_page.h"

#include <QCoro/QCoroTask>

namespace nuvela {

class QrAttendanceScreen : public QrScanPage {
    Q_OBJECT
public:
    QrAttendanceScreen(AuthProvider *auth, AttendanceProvider *attendance, QWidget *parent = nullptr);

protected:
    void scan(QString text) override { onDetect(std::move(text)); }

private:
    QCoro::Task<> onDetect(QString text);
};

} // namespace nuvela
