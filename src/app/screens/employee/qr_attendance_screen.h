#pragma once

// The staff member's QR attendance screen, opened from the location
// failure recovery sheet: scanning the daycare's door code records the
// member's arrival or departure. It closes with true after a saved mark
// when "סיום" is pressed, and without a value by the back arrow.
//
// scanning → processing (camera stopped) → success (final)
//                                        → error banner → scanning again 1500 ms later
// The same code is not reported twice in a row.

#include "widgets/qr_scan_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace nuvela {

class AttendanceProvider;
class AuthProvider;

class QrAttendanceScreen : public QrScanPage {
    Q_OBJECT
public:
    // Without holders, the screen reads them from its scope when a code is scanned.
    explicit QrAttendanceScreen(AuthProvider *auth = nullptr, AttendanceProvider *attendance = nullptr,
                                QWidget *parent = nullptr);

    void handleCapture(const PlatformQrCapture &capture) override;

private:
    QCoro::Task<> onDetect(QString text);

    QPointer<AuthProvider> m_auth;
    QPointer<AttendanceProvider> m_attendance;
};

} // namespace nuvela
