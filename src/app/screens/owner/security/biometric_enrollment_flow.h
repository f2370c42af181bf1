#pragma once

// The owner's four steps that enrol a staff member's face ("רישום פנים"):
// the staff member signs the consent on the pad, the manager's PIN obtains
// an enrolment token, three guided photos give the face template, and the
// template is saved with the signature. Opened from the staff form with
// the record's id and shown name, or from the re-enrolment by code with a
// token the backend already issued (then the PIN step is passed over). The
// steps only move forward; after a saved enrolment the page closes with
// true, any other way out gives no value.

#include "services/attendance/face_capture.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace nuvela {

class AuthProvider;
class CustomButton;
class SignaturePad;

class BiometricEnrollmentFlow : public QWidget {
    Q_OBJECT
public:
    enum Step { consentStep, pinStep, captureStep, saveStep };

    BiometricEnrollmentFlow(qint64 staffId, QString displayName, std::optional<QString> enrollToken = std::nullopt,
                            AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    qint64 staffId() const { return m_staffId; }
    const QString &displayName() const { return m_name; }
    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &enrollToken() const { return m_enrollToken; }
    const std::optional<FaceCaptureResult> &captureResult() const { return m_capture; }

    SignaturePad *signaturePad() const { return m_pad; }
    QLineEdit *pinField() const { return m_pin; }
    CustomButton *consentButton() const { return m_consent; }
    CustomButton *clearButton() const { return m_clear; }
    CustomButton *pinButton() const { return m_pinButton; }
    CustomButton *captureButton() const { return m_captureButton; }
    CustomButton *saveButton() const { return m_save; }
    QLabel *photoView() const { return m_photo; }
    QLabel *countLine() const { return m_count; }

    // The step actions of the buttons.
    void submitConsent();
    QCoro::Task<> submitPin();
    QCoro::Task<> captureFace();
    QCoro::Task<> submitToServer();

Q_SIGNALS:
    void pinEnded();
    void captureEnded();
    void saveEnded(bool saved);

private:
    AuthProvider *auth() const;
    std::optional<QString> sessionToken() const;
    QWidget *buildHeader();
    QWidget *buildConsentCard();
    QWidget *buildPinCard();
    QWidget *buildCaptureCard();
    QWidget *buildSaveCard();
    void setStep(int step);
    void render();

    qint64 m_staffId;
    QString m_name;
    std::optional<QString> m_givenToken;
    QPointer<AuthProvider> m_auth;

    int m_step = consentStep;
    bool m_busy = false;
    std::optional<QString> m_enrollToken;
    std::optional<FaceCaptureResult> m_capture;

    QList<QLabel *> m_stepLabels;
    QList<QWidget *> m_stepBars;
    QList<QWidget *> m_cards;
    SignaturePad *m_pad = nullptr;
    QLineEdit *m_pin = nullptr;
    CustomButton *m_clear = nullptr;
    CustomButton *m_consent = nullptr;
    CustomButton *m_pinButton = nullptr;
    CustomButton *m_captureButton = nullptr;
    CustomButton *m_save = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace nuvela
