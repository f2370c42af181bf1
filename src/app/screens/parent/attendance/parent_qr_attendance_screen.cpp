/*
 * Turns the text of a scanned door code into an attendance mark for one child. onDetect reads and
 * checks the payload, sends the mark and, when the backend answers that there are several
 * children, awaits the picker and sends the same mark again with the chosen id. Bad codes, a
 * missing sign-in, failed requests and unsaved replies travel as exceptions to one outer catch.
 * While the screen lives, a scan opened by beginProcessing therefore ends in showResult,
 * endProcessing or failScan.
 */
#include "screens/parent/attendance/parent_qr_attendance_screen.h"

#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "screens/parent/attendance/qr_child_picker_sheet.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace qa = qr_attendance;

namespace {

QrScanPage::Look parentLook()
{
    QrScanPage::Look look;
    look.title = u"סריקת QR לסימון ילד/ה"_s;
    look.mode = QrScannerController::DetectionMode::normal;
    look.hint = u"הצמד את קוד ה-QR למסגרת"_s;
    look.hintPlacement = QrViewfinderOverlay::HintPlacement::bottom;
    look.processingText = u"מעבד סריקה..."_s;
    look.bannerGap = 120;
    look.reader = qa::Reader::parent;
    return look;
}

} // namespace

ParentQrAttendanceScreen::ParentQrAttendanceScreen(AuthProvider *auth, AttendanceProvider *attendance, QWidget *parent)
    : QrScanPage(parentLook(), auth, attendance, parent)
{
    setObjectName(u"ParentQrAttendanceScreen"_s);
}

// scan() does not wait for this task, so the text is taken by value: the copy in the coroutine
// frame outlives the caller's string.
QCoro::Task<> ParentQrAttendanceScreen::onDetect(QString text)
{
    const QPointer<ParentQrAttendanceScreen> self(this);
    AuthProvider *auth = this->auth();
    const QPointer<AttendanceProvider> attendance = this->attendance();
    beginProcessing();

    std::exception_ptr failure;
    try {
        // decodeError separates broken JSON, which is logged, from a payload that is missing for
        // another reason; the user gets the same message for both.
        QString decodeError;
        const std::optional<QJsonObject> payload = qa::readPayload(text, qa::Reader::parent, &decodeError);
        if (!payload) {
            if (!decodeError.isEmpty())
                qCWarning(lcQrAttendance).noquote()
                    << u"[parentQr/parseQr] jsonDecode failed on QR payload — treating as invalid QR: "_s + decodeError;
            throw AppException(qa::kNotAPayload);
        }
        const qa::MarkCheck check = qa::markFor(*payload, auth ? auth->daycareId() : std::nullopt);
        if (!check.mark)
            throw AppException(check.error);
        const std::optional<QString> token = auth ? auth->token() : std::nullopt;
        if (!token || !attendance)
            throw AppException(qa::kSignInAgain);
        const qa::DoorMark mark = *check.mark;

        QJsonObject reply;
        std::optional<std::optional<QJsonObject>> severalChildren;
        try {
            reply = co_await attendance->qrMarkAttendanceWithOfflineFallback(*token, mark.daycareId, mark.direction,
                                                                             mark.signature);
        } catch (const NuvelaApiException &refused) {
            // A refusal with another code, or one without data to build the choices from, goes on
            // to the outer catch.
            if (refused.code != u"multiple_children" || !refused.data)
                throw;
            // co_await is not allowed inside a catch block, so the refusal is only kept here and
            // the picker opens after the handler.
            severalChildren = refused.data;
        }
        if (!self)
            co_return;
        if (severalChildren) {
            const std::optional<qint64> child = co_await showChildPicker(qa::childChoices(*severalChildren));
            if (!self)
                co_return;
            // Closing the picker without a choice is not a failure: processing ends with no
            // message and no second request.
            if (!child) {
                endProcessing();
                co_return;
            }
            // The provider may have been destroyed while the picker was open, so it is checked
            // again.
            if (!attendance)
                throw AppException(qa::kSignInAgain);
            reply = co_await attendance->qrMarkAttendanceWithOfflineFallback(*token, mark.daycareId, mark.direction,
                                                                             mark.signature, *child, u"child"_s);
            if (!self)
                co_return;
        }
        // A request can return normally and still not have saved the mark; throwing the reason
        // sends it down the same path as a refused one.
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

QCoro::Task<std::optional<qint64>> ParentQrAttendanceScreen::showChildPicker(QList<qr_attendance::ChildChoice> children)
{
    const QVariant chosen = co_await BottomSheet::open(this, new QrChildPickerSheet(children), u"/qr-child-picker"_s);
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toLongLong();
}

} // namespace nuvela

#include "moc_parent_qr_attendance_screen.cpp"
