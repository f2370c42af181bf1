/*
 * Runs a Google sign-in and hands back the account's email and server auth code. Each signIn call
 * looks up the current client, signs it out, then awaits a new sign-in. A null result means no
 * account came back.
 */
#include "services/integrations/google_oauth_service.h"

#include "services/platform/google_sign_in.h"
#include "utils/errors.h"
#include "utils/log_categories.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

GoogleOAuthService &GoogleOAuthService::instance()
{
    static GoogleOAuthService service;
    return service;
}

GoogleSignIn &GoogleOAuthService::ensureSignIn()
{
    // A replacement installed later (tests) is taken as well.
    GoogleSignIn &current = GoogleSignIn::instance();
    if (m_signIn != &current)
        m_signIn = &current;
    return *m_signIn;
}

QCoro::Task<std::optional<GoogleOAuthResult>> GoogleOAuthService::signIn()
{
    // This reference is used across both awaits, so the client must outlive the whole flow.
    GoogleSignIn &client = ensureSignIn();
    try {
        co_await client.signOut();
    } catch (...) {
        qCDebug(lcPlatform).noquote()
            << u"[googleOAuth/signIn] pre-signIn signOut failed — usually means no prior session: "_s
                + errorText(std::current_exception());
    }
    // Outside the try block, so unlike a failed sign-out, an exception here reaches the caller.
    const std::optional<GoogleSignInAccount> account = co_await client.signIn();
    if (!account)
        co_return std::nullopt;
    co_return GoogleOAuthResult{account->email, account->serverAuthCode};
}

} // namespace nuvela
