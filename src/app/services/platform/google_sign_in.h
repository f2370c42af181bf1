#pragma once

// Signing in with a Google account to hand the backend a one-time server
// authorisation code. The real sign-in runs Google's code flow in the
// system browser and takes the answer on a loopback address of this
// machine; its client id and scopes are settings of the build, and without
// a client id it fails. Tests install a replacement.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace nuvela {

struct GoogleSignInAccount {
    QString email; // empty where the flow does not name the account
    std::optional<QString> serverAuthCode;
};

class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;

    // The chosen account, or none when the user cancels; throws
    // AppException when the sign-in itself fails.
    virtual QCoro::Task<std::optional<GoogleSignInAccount>> signIn() = 0;
    // Forgets an account signed in before; throws when that fails.
    virtual QCoro::Task<> signOut() = 0;

    static GoogleSignIn &instance();
    // Installs a replacement (tests); nullptr restores the real one. The
    // caller keeps ownership.
    static void setInstance(GoogleSignIn *signIn);
};

// What the real sign-in asks Google for.
struct GoogleSignInSettings {
    QString clientId; // the backend's server client; empty: not configured
    QStringList scopes; // besides "openid email profile"
    QString authorizationEndpoint;
    // How long the browser may take before the sign-in counts as cancelled.
    std::chrono::milliseconds answerTimeout{std::chrono::minutes(5)};

    // The build's settings.
    static GoogleSignInSettings fromBuild();
};

namespace google_sign_in {

// The address of Google's consent page for a loopback redirect.
QString authorizationAddress(const GoogleSignInSettings &settings, quint16 port, const QString &state);

// What the browser brought back to the loopback address: the request line's
// query. `code` is set for a grant, `cancelled` when the user refused and
// `error` for any other failure Google names; none of them for a request
// that is not the answer (a page's icon, another state).
struct LoopbackAnswer {
    std::optional<QString> code;
    bool cancelled = false;
    std::optional<QString> error;
    bool answered() const { return code.has_value() || cancelled || error.has_value(); }
};
LoopbackAnswer readLoopbackRequest(const QByteArray &requestHead, const QString &expectedState);

} // namespace google_sign_in

} // namespace nuvela
