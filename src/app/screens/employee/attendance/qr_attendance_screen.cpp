/*
 * Turns a scanned door code into an attendance mark for the signed-in staff member. A fixed look
 * configures the base page, and a code then runs through one coroutine that parses it, checks the
 * session, matches it to the member's daycare, sends it and shows the reply. Refusals along the
 * way are thrown, so one place at the end turns them into the text for failScan.
 */
#include "screens/employee/attendance/qr_attendance_screen.h"

#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace qa = qr_attendance;

namespace {

QrScanPage::Look staffLook()
{
    QrScanPage::Look look;
    look.title = u"סריקת QR לסימון"_s;
    look.accentBar = true;
    look.torch = true;
    look.mode = QrScannerController::DetectionMode::noDuplicates;
    look.hint = u"כוון/י את המצלמה אל קוד ה-QR שמודבק ליד הדלת.\nיש קוד נפרד לכניסה ולקוד נפרד ליציאה."_s;
    look.hintPlacement = QrViewfinderOverlay::HintPlacement::top;
    look.processingText = u"מאמת..."_s;
    look.bannerIcon = true;
    look.bannerGap = 32;
    look.reader = qa::Reader::staff;
    return look;
}

} // namespace

QrAttendanceScreen::QrAttendanceScreen(AuthProvider *auth, AttendanceProvider *attendance, QWidget *parent)
    : QrScanPage(staffLook(), auth, attendance, parent)
{
    setObjectName(u"QrAttendanceScreen"_s);
}

QCoro::Task<> QrAttendanceScreen::onDetect(QString text)
{
    // The screen can be destroyed while the request is awaited, so members are touched afterwards
    // only once this pointer has been checked.
    const QPointer<QrAttendanceScreen> self(this);
    AuthProvider *auth = this->auth();
    AttendanceProvider *attendance = this->attendance();
    beginProcessing();
    scanner()->stop();

    std::exception_ptr failure;
    try {
        const std::optional<QJsonObject> payload = qa::readPayload(text, qa::Reader::staff);
        if (!payload)
            throw AppException(qa::kNotAPayload);
        const std::optional<QString> token = auth ? auth->token() : std::nullopt;
        const std::optional<qint64> daycare = auth ? auth->daycareId() : std::nullopt;
        // This check must come before the dereferences of token and daycare below.
        if (!token || !daycare || !attendance)
            throw AppException(qa::kSignInAgain);
        const qa::MarkCheck check = qa::markFor(*payload, daycare);
        if (!check.mark)
            throw AppException(check.error);
        // No person: the backend marks the signed-in staff member.
        const QJsonObject reply = co_await attendance->qrMarkAttendanceWithOfflineFallback(
            *token, check.mark->daycareId, check.mark->direction, check.mark->signature);
        if (!self)
            co_return;
        // A reply can arrive and still report an unsaved mark, which has to take the error path
        // instead of the success view.
        if (const std::optional<QString> reason = qa::unsavedReason(reply))
            throw AppException(*reason);
        showResult(reply);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        failScan(friendlyErrorMessage(failure));
}

} // namespace nuvela

#include "moc_qr_attendance_screen.cpp"
