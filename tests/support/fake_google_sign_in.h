#pragma once

#include "services/platform/google_sign_in.h"
#include "utils/errors.h"

namespace nuvela::test {

// A Google sign-in that answers as told: an account with a code, a cancel
// or a failure; installs itself for its lifetime and counts its calls.
class FakeGoogleSignIn final : public GoogleSignIn {
public:
    enum class Answer { account, cancel, failure };

    FakeGoogleSignIn() { GoogleSignIn::setInstance(this); }
    ~FakeGoogleSignIn() override { GoogleSignIn::setInstance(nullptr); }

    Answer answer = Answer::account;
    GoogleSignInAccount account{QStringLiteral("owner@gmail.example"), QStringLiteral("4/fake-code")};
    QString failureText = QStringLiteral("sign-in failed");
    bool signOutFails = false;
    int signIns = 0;
    int signOuts = 0;

    QCoro::Task<std::optional<GoogleSignInAccount>> signIn() override
    {
        ++signIns;
        if (answer == Answer::failure)
            throw AppException(failureText);
        if (answer == Answer::cancel)
            co_return std::nullopt;
        // A copy: the task takes what it is given by moving.
        co_return std::optional<GoogleSignInAccount>(account);
    }
    QCoro::Task<> signOut() override
    {
        ++signOuts;
        if (signOutFails)
            throw AppException(QStringLiteral("no session"));
        co_return;
    }
};

} // namespace nuvela::test
