#pragma once

// The sign-in screen shown while no session exists: the role, the mobile
// number, a one-time code through the channels the backend picks, and the
// code check. A successful check changes AuthProvider; the router then
// replaces this screen with the role's home.
//
// A small "מצב טאבלט" button at the bottom turns the screen into the kiosk
// tablet's activation: the phone entry gives way to an activation-code
// field, and tapping a role in the selector goes back to that role's phone
// entry.

#include "theme/fonts.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QBoxLayout;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CustomButton;
struct OtpDeepLinkEvent;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // Channels the first request offers the backend, in this order.
    static const QStringList kFirstRequestChannels;

    explicit LoginScreen(AuthProvider *auth, QWidget *parent = nullptr);
    ~LoginScreen() override;

    // "050-123-4567" from whatever was typed: digits only, at most ten.
    static QString formatPhone(const QString &typed);
    // The field message for the phone text, or empty when it is valid.
    static QString phoneError(const QString &text);
    // "התראת פוש", "מייל", "SMS", "מצב הדגמה", else "הקוד".
    static QString channelName(const QString &channel);
    // The channels a resend may use: push twice when available, then e-mail.
    static QStringList resendOrder(const QStringList &available);
    // "ABCD-1234-EFGH" from whatever was typed: letters, digits and dashes
    // kept (at most 14 characters), upper-cased, at most 12 without dashes.
    static QString formatDeviceKey(const QString &typed);
    // The field message for the activation code, or empty when it is valid.
    static QString deviceKeyError(const QString &text);
    // The code step's message for "אימות והתחברות" with an empty code.
    static const QString kEmptyCodeText;
    // Whether a failed request or check is an answer about the account that
    // recovery can release (locked, too many tries); a connection failure or
    // a wrong code is not.
    static bool offersRecovery(const std::exception_ptr &failure);
    // The fonts of the first step's texts, in the order its first layout
    // measures them (at the current text scale).
    static QList<FontFace> firstStepFaces();
    // The secure-storage key (and the older preference key) of the
    // activation code a tablet last connected with.
    static const QString kTabletDeviceKey;

    // ---- State (read by the role router and tests) ----
    QString userType() const { return m_userType; }
    // "tablet" turns on the kiosk activation mode; any role leaves it.
    void setUserType(const QString &type);
    bool isTabletMode() const;
    bool otpSent() const { return m_otpSent; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> daycareName() const { return m_daycareName; }
    std::optional<QString> channelUsed() const { return m_channelUsed; }
    QStringList channelsUsed() const { return m_channelsUsed; }
    QStringList availableChannels() const { return m_availableChannels; }
    int resendIndex() const { return m_resendIndex; }

    // ---- Controls ----
    // The parts of the code step, of the kiosk mode and the error box, the
    // phone's message and the daycare line are made when first shown;
    // asking for one of their controls makes its part (hidden while its
    // step is not on show).
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *codeField();
    CustomButton *submitButton() const { return m_submit; }
    QPushButton *resendButton();
    QPushButton *backButton();
    QPushButton *recoveryLink();
    QPushButton *roleButton(const QString &type) const;
    QLabel *phoneErrorLabel();
    QLabel *codeErrorLabel();
    QLabel *errorLabel();
    QLabel *bannerLabel();
    QLabel *statusLabel();
    QLabel *availableLabel();
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *titleLabel() const { return m_title; }
    QLineEdit *deviceKeyField();
    QLabel *deviceKeyErrorLabel();
    QWidget *tabletInfoBox();
    // The small text button at the bottom that opens the kiosk mode.
    QPushButton *tabletModeButton() const { return m_tabletModeButton; }
    // Whether the code step's, the kiosk mode's or the error box's part has
    // been made.
    bool hasCodeStep() const { return m_codeSection != nullptr; }
    bool hasKioskParts() const { return m_deviceKeySection != nullptr; }
    bool hasErrorBox() const { return m_errorBox != nullptr; }

    // ---- Actions (the controls run these) ----
    QCoro::Task<> requestCode();
    QCoro::Task<> resend();
    QCoro::Task<> verifyCode();
    QCoro::Task<> openRecovery();
    // The kiosk mode's submit: connects the tablet with the typed code and
    // keeps the code in the secure storage.
    QCoro::Task<> connectTablet();
    // Moves an activation code left in the preferences by an older
    // installation into the secure storage and puts a saved code into the
    // activation-code field. Run at start, not waited for.
    QCoro::Task<> checkSavedTabletMode();
    void goBack();
    // A code that arrived by sign-in link: fills the code field (and the
    // role, in the phone step, when the link names one of the four) and
    // checks it on the next event-loop pass, as if typed.
    void onOtpFromLink(const OtpDeepLinkEvent &event);

    // The banner and status line texts for the current state.
    QString bannerText() const;
    QString statusText() const;
    QString resendButtonLabel() const;

private:
    QCoro::Task<> attemptChannel(QString channel, QStringList tried);
    void submit();
    void applyReply(const QJsonObject &reply);
    void setError(std::optional<QString> text);
    void refresh();
    static QString failureText(const std::exception_ptr &error);
    // Make a part once, in its place in the column; true when made now.
    bool ensureCodeStep();
    bool ensureKioskParts();
    bool ensureErrorBox();
    void placeInColumn(QWidget *part, Qt::Alignment alignment = {});
    // Puts a one-line text made later into `in` after `after`, and before
    // `before` among their parent's children (the order assistive tools
    // read them in).
    static void placeLine(QLabel *line, QBoxLayout *in, QWidget *after, QWidget *before);
    // The daycare line under the subtitle, made when first asked for.
    QLabel *daycareLine();
    void orderTabs();

    QPointer<AuthProvider> m_auth;

    QString m_userType = QStringLiteral("parent");
    bool m_otpSent = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    // The error box offers "נעול? שחזור גישה דרך מייל ופוש" for this error.
    bool m_errorOffersRecovery = false;
    std::optional<QString> m_daycareName;
    std::optional<QString> m_channelUsed;
    QStringList m_channelsUsed;
    QStringList m_availableChannels;
    int m_resendIndex = 0;
    bool m_androidSmsRetriever = false;
    QSet<QString> m_triedCodes;

    QLabel *m_logo = nullptr;
    QLabel *m_roleIcon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_daycare = nullptr;
    QWidget *m_roles = nullptr;
    QList<QPair<QString, QPushButton *>> m_roleButtons;
    QLineEdit *m_phone = nullptr;
    QLabel *m_phoneError = nullptr;
    QLabel *m_phoneNote = nullptr;
    QWidget *m_codeSection = nullptr;
    QLabel *m_banner = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_codeError = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_resend = nullptr;
    QLabel *m_available = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_recoveryLink = nullptr;
    CustomButton *m_submit = nullptr;
    QPushButton *m_back = nullptr;
    QWidget *m_phoneSection = nullptr;
    QWidget *m_deviceKeySection = nullptr;
    QLineEdit *m_deviceKey = nullptr;
    QLabel *m_deviceKeyError = nullptr;
    QFrame *m_tabletInfo = nullptr;
    QPushButton *m_tabletModeButton = nullptr;
    QVBoxLayout *m_column = nullptr;
    // A saved activation code waiting for the kiosk mode's field.
    QString m_savedDeviceKey;
};

} // namespace nuvela
