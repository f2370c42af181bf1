#pragma once

// The location failure recovery sheet: offered when the backend refused an
// attendance mark for its location check (and, on the staff dashboard, when
// a clock-in failed for any reason). It offers the routes that work without
// a location, scanning the daycare's QR code and, except for parents, the
// verified route, and answers whether one of them recorded the mark.

#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QLabel;
class QAbstractButton;

namespace nuvela {

struct GpsRecoveryRequest {
    QString action; // "check_out" reads as a departure, anything else as an arrival
    QString personName; // passed on to the verified route
    QString daycareName; // passed on to the verified route
    QString message; // shown at the top; nothing when empty
    QString code; // the failure reason for the verified route
    QString personType; // "employee" or "child"
    bool forParent = false;
    std::optional<double> gpsLat;
    std::optional<double> gpsLng;
    std::optional<double> gpsAccuracy;
    std::optional<qint64> personId;
};

// The pages the sheet's QR option opens, by route name: the screens that
// provide them register them with Navigator::registerPage at start
// (registerAttendanceRoutePages()). Without one, the option says that
// scanning is not available.
inline const QString kStaffQrAttendanceRoute = QStringLiteral("/qr-attendance");
inline const QString kParentQrAttendanceRoute = QStringLiteral("/parent-qr-attendance");
// The verified route's page, opened by the sheet's verified option with
// the request's "action", "fail_reason", "person_type", "person_id",
// "person_name", "daycare_name" and the fix's "gps_lat", "gps_lng" and
// "gps_accuracy" (each only when known).
inline const QString kHardenedAttendanceRoute = QStringLiteral("/hardened-attendance");

class GpsFailureRecoverySheet : public BottomSheet {
    Q_OBJECT
public:
    explicit GpsFailureRecoverySheet(GpsRecoveryRequest request, QWidget *parent = nullptr);

    const GpsRecoveryRequest &request() const { return m_request; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *promptLabel() const { return m_prompt; }
    QAbstractButton *qrOption() const { return m_qr; }
    QAbstractButton *verifiedOption() const { return m_verified; } // null in the parent form
    QAbstractButton *cancelButton() const { return m_cancel; }

private:
    QCoro::Task<> openQr();
    QCoro::Task<> openHardened();

    GpsRecoveryRequest m_request;
    QLabel *m_message = nullptr;
    QLabel *m_prompt = nullptr;
    QAbstractButton *m_qr = nullptr;
    QAbstractButton *m_verified = nullptr;
    QAbstractButton *m_cancel = nullptr;
};

// Opens the sheet over `context`; true when the mark was recorded through
// one of its routes.
QCoro::Task<bool> showGpsFailureRecoverySheet(QWidget *context, GpsRecoveryRequest request);

} // namespace nuvela
