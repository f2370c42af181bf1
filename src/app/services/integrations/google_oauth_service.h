#pragma once

// The one Google sign-in of the program, for linking the daycare's Gmail:
// every sign-in first forgets the account chosen before, so the user picks
// again and Google issues a new one-time code for the backend.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace nuvela {

class GoogleSignIn;

struct GoogleOAuthResult {
    QString email; // the Google account's address (may be empty)
    std::optional<QString> serverAuthCode;
};

class GoogleOAuthService {
public:
    static GoogleOAuthService &instance();

    // The chosen account and its code; none when the user cancels. Throws
    // when the sign-in itself fails.
    QCoro::Task<std::optional<GoogleOAuthResult>> signIn();

private:
    GoogleOAuthService() = default;
    // The platform's sign-in, taken at the first call and kept.
    GoogleSignIn &ensureSignIn();

    GoogleSignIn *m_signIn = nullptr;
};

} // namespace nuvela
