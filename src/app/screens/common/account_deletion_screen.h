#pragma once

// The person's own request to delete their account: what goes and what the
// daycare must keep by law (by the user type the backend reports), the
// request, its confirmation by a one-time code, a request waiting for
// approval and its cancellation. The screen never signs the user out.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace nuvela {

class ApiService;
class AppLocalizations;
class AuthProvider;
class NuvelaAppBar;

namespace account_deletion {

// The three texts of a user type ("parent", "employee", "owner"; anything
// else gives empty texts; the caller reads a missing type as "parent").
QString deleteListText(const AppLocalizations &l10n, const QString &userType);
QString retainListText(const AppLocalizations &l10n, const QString &userType);
QString noticeText(const AppLocalizations &l10n, const QString &userType);
// The error's text, cut to 220 characters and "…" when longer.
QString shortened(const QString &text);

} // namespace account_deletion

class AccountDeletionScreen : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, explain, otp, pending, success, error };
    Q_ENUM(Phase)

    // Without `auth` the screen reads the signed-in state of the application.
    explicit AccountDeletionScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    Phase phase() const { return m_phase; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QJsonObject &info() const { return m_info; }
    const std::optional<QJsonObject> &status() const { return m_status; }
    QLineEdit *codeField() const { return m_codeField; }
    QPlainTextEdit *reasonField() const { return m_reasonField; }

    QCoro::Task<> bootstrap();
    QCoro::Task<> submitRequest();
    QCoro::Task<> submitConfirm();
    QCoro::Task<> submitCancel();

Q_SIGNALS:
    void phaseChanged(Phase phase);
    // An action (request, confirm, cancel) came to its end, sent or not.
    void actionEnded();

private:
    std::optional<QString> token() const;
    void setPhase(Phase phase);
    void setError(const QString &text);
    void rebuild();
    // One step sent by `send`, the buttons off meanwhile: a failure stays on
    // the page in a snack, a success goes on with `sent` and the reply.
    // Ends with actionEnded.
    QCoro::Task<> runStep(std::function<QCoro::Task<QJsonObject>(ApiService &)> send,
                          std::function<void(const QJsonObject &)> sent);
    QWidget *buildExplainView();
    QWidget *buildOtpView();
    QWidget *buildPendingView();
    QWidget *buildSuccessView();
    QWidget *buildErrorView();

    QPointer<AuthProvider> m_auth;
    Phase m_phase = Phase::loading;
    QJsonObject m_info;
    std::optional<QJsonObject> m_status;
    std::optional<QString> m_error;
    bool m_busy = false;

    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_explainView = nullptr;
    QWidget *m_otpView = nullptr;
    QWidget *m_pendingView = nullptr;
    QWidget *m_successView = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_deleteList = nullptr;
    QLabel *m_retainList = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_windowNote = nullptr;
    QPlainTextEdit *m_reasonField = nullptr;
    QLabel *m_reasonCounter = nullptr;
    QPushButton *m_requestButton = nullptr;
    QLineEdit *m_codeField = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QLabel *m_pendingUntil = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_errorLabel = nullptr;
};

} // namespace nuvela
