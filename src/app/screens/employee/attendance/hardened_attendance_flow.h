#pragma once

// The verified attendance route: a full page of four steps that records a
// mark when the location check cannot be used or the backend demands it.
// The backend sends two one-time codes (a notification and a mail), the
// person types both, takes a stamped selfie, and the photo goes to the
// backend, which records the mark (at once or pending a manager's
// approval). Before the first use the backend asks for a one-time consent.
//
// sending (0) → codes (1) → photo (2) → done (3) → "סיום" closes with true
// A refused consent closes with false. Closed any other way the page gives
// no value, except after an accepted photo: the mark is recorded then, so
// the back arrow answers true as well. The selfie and the stamped photo
// live in a private folder of the page's own, removed when it closes.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace nuvela {

class ApiService;
class AuthProvider;
class CustomButton;
class NuvelaAppBar;

struct HardenedAttendanceInput {
    QString action; // "check_out" is a departure, anything else an arrival
    QString failReason;
    QString daycareName; // stamped on the photo
    QString name; // stamped on the photo
    std::optional<double> gpsLat;
    std::optional<double> gpsLng;
    std::optional<double> gpsAccuracy;
    QString personType; // "employee" or "child"
    std::optional<qint64> personId;

    // As the page's route carries them: "action", "fail_reason",
    // "daycare_name", "person_name", "gps_lat", "gps_lng", "gps_accuracy",
    // "person_type", "person_id".
    static HardenedAttendanceInput fromArguments(const QVariantMap &arguments);
    QVariantMap toArguments() const;
};

class HardenedAttendanceFlow : public QWidget {
    Q_OBJECT
public:
    enum Step { sending = 0, codes = 1, photo = 2, done = 3 };

    HardenedAttendanceFlow(AuthProvider *auth, HardenedAttendanceInput input, QWidget *parent = nullptr);
    ~HardenedAttendanceFlow() override;

    static inline const QString kNoReceptionText = QStringLiteral(
        "אין קליטה לשרת — מסלול מאומת דורש קליטה כדי לשלוח התראה+מייל. נסה/י QR (עובד גם בלי קליטה — נשמר "
        "מקומית) או חכה/י שתחזור הקליטה.");

    const HardenedAttendanceInput &input() const { return m_input; }
    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }
    std::optional<qint64> attemptId() const { return m_attemptId; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    const QString &photoPath() const { return m_photoPath; }
    // The folder the selfie and its stamped copy are kept in while the page lives.
    QString photoFolder() const { return m_photos->path(); }
    bool markRecorded() const { return m_submitReply.has_value(); }

    NuvelaAppBar *appBar() const { return m_bar; }
    QAbstractButton *backButton() const { return m_back; }
    QList<QLabel *> stepLabels() const { return m_stepLabels; }
    QLabel *errorLabel() const { return m_errorText; }
    QWidget *errorBanner() const { return m_errorBanner; }
    QLabel *sendingLabel() const { return m_sendingText; }
    QWidget *statusBox() const { return m_statusBox; }
    QLabel *pushLine() const { return m_pushText; }
    QLabel *mailLine() const { return m_mailText; }
    QLabel *validityLine() const { return m_validity; }
    QLineEdit *pushCodeField() const { return m_pushCode; }
    QLineEdit *mailCodeField() const { return m_mailCode; }
    CustomButton *verifyButton() const { return m_verify; }
    QAbstractButton *resendButton() const { return m_resend; }
    CustomButton *captureButton() const { return m_capture; }
    QLabel *doneTitle() const { return m_doneTitle; }
    QLabel *doneMessage() const { return m_doneMessage; }
    QWidget *pendingBox() const { return m_pendingBox; }
    QWidget *donePhoto() const { return m_donePhoto; }
    QAbstractButton *finishButton() const { return m_finish; }

    QCoro::Task<> requestOtp();
    QCoro::Task<> verifyOtp();
    QCoro::Task<> captureAndSubmit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildStepHeader();
    QWidget *buildSendingStep();
    QWidget *buildVerifyStep();
    QWidget *buildCaptureStep();
    QWidget *buildDoneStep();
    std::optional<QString> token() const;
    void setBusy(bool busy);
    void setError(std::optional<QString> text);
    void refresh();
    QString word() const;
    void close(const QVariant &result);

    QPointer<AuthProvider> m_auth;
    HardenedAttendanceInput m_input;
    std::shared_ptr<ApiService> m_api;
    std::unique_ptr<QTemporaryDir> m_photos;
    bool m_started = false;

    int m_step = sending;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<qint64> m_attemptId;
    std::optional<QString> m_phoneMasked;
    std::optional<QString> m_emailMasked;
    bool m_pushSent = false;
    bool m_emailSent = false;
    std::optional<QDateTime> m_expiresAt;
    QString m_photoPath;
    std::optional<QJsonObject> m_submitReply;

    NuvelaAppBar *m_bar = nullptr;
    QAbstractButton *m_back = nullptr;
    QList<QLabel *> m_stepCircles;
    QList<QLabel *> m_stepLabels;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QStackedWidget *m_steps = nullptr;
    QLabel *m_sendingText = nullptr;
    QWidget *m_statusBox = nullptr;
    QWidget *m_pushRow = nullptr;
    QLabel *m_pushIcon = nullptr;
    QLabel *m_pushText = nullptr;
    QWidget *m_mailRow = nullptr;
    QLabel *m_mailIcon = nullptr;
    QLabel *m_mailText = nullptr;
    QLabel *m_validity = nullptr;
    QLineEdit *m_pushCode = nullptr;
    QLineEdit *m_mailCode = nullptr;
    CustomButton *m_verify = nullptr;
    QAbstractButton *m_resend = nullptr;
    CustomButton *m_capture = nullptr;
    QLabel *m_doneIcon = nullptr;
    QLabel *m_doneTitle = nullptr;
    QLabel *m_doneMessage = nullptr;
    QWidget *m_pendingBox = nullptr;
    QWidget *m_donePhoto = nullptr;
    QAbstractButton *m_finish = nullptr;
};

// "הסכמה חד-פעמית — מסלול מאומת": true for "מאשר/ת", false for "סירוב".
QCoro::Task<bool> showHardenedConsentDialog(QWidget *context);

} // namespace nuvela
