#pragma once

// The texts shown in the language chosen at first run: the consent screen
// with its exit dialog, and the account-deletion screen with its drawer
// entry. Every other text of the program is fixed Hebrew.
//
// Nine languages, each with every key, so there is no fallback between
// them. The texts are compiled in; nothing is read at run time.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

namespace nuvela {

class AppLocalizations {
public:
    enum class Key {
        welcomeToApp,
        consentsSubtitle,
        language,
        privacyPolicy,
        privacyPolicyDesc,
        termsOfService,
        termsOfServiceDesc,
        readFullDocument,
        required,
        iAgreeToAllTerms,
        agreeAndContinue,
        doNotAgree,
        cannotOpenLink,
        error,
        exitApp,
        exitAppMessage,
        exit,
        back,
        continueButton,
        cancel,
        accountDeletion,
        accountDeletionExplain,
        accountDeletionWillDeleteTitle,
        accountDeletionWillRetainTitle,
        accountDeletionParentDeleteList,
        accountDeletionEmployeeDeleteList,
        accountDeletionOwnerDeleteList,
        accountDeletionParentRetainList,
        accountDeletionEmployeeRetainList,
        accountDeletionOwnerRetainList,
        accountDeletionRetainExplain,
        accountDeletionParentNotice,
        accountDeletionEmployeeNotice,
        accountDeletionOwnerNotice,
        accountDeletionReasonLabel,
        accountDeletionRequestButton,
        accountDeletionOtpInstruction,
        accountDeletionOtpField,
        accountDeletionConfirmButton,
        accountDeletionSuccessTitle,
        accountDeletionSuccessBody,
        accountDeletionPendingBanner,
        accountDeletionCancelRequest,
        accountDeletionGenericError,
        count
    };
    static constexpr int kKeyCount = static_cast<int>(Key::count);
    using Table = std::array<const char16_t *, kKeyCount>;

    // "am", "ar", "en", "es", "fr", "he", "hu", "ro", "ru", in this order.
    static const QStringList &supportedLanguages();
    // Whether the locale's language (country and script ignored) has a table.
    static bool isSupported(const QLocale &locale);
    // The table of the locale's language; throws UnsupportedLocale for a
    // language outside the list. Legacy codes ("iw", "mo") are read as the
    // current ones by QLocale.
    static AppLocalizations lookup(const QLocale &locale);
    // The texts of the program's current locale (QLocale's default, which
    // the root sets); Hebrew when that language has no table.
    static AppLocalizations current();

    QString languageCode() const { return m_code; }
    QString text(Key key) const;

    QString welcomeToApp() const { return text(Key::welcomeToApp); }
    QString consentsSubtitle() const { return text(Key::consentsSubtitle); }
    QString language() const { return text(Key::language); }
    QString privacyPolicy() const { return text(Key::privacyPolicy); }
    QString privacyPolicyDesc() const { return text(Key::privacyPolicyDesc); }
    QString termsOfService() const { return text(Key::termsOfService); }
    QString termsOfServiceDesc() const { return text(Key::termsOfServiceDesc); }
    QString readFullDocument() const { return text(Key::readFullDocument); }
    QString required() const { return text(Key::required); }
    QString iAgreeToAllTerms() const { return text(Key::iAgreeToAllTerms); }
    QString agreeAndContinue() const { return text(Key::agreeAndContinue); }
    QString doNotAgree() const { return text(Key::doNotAgree); }
    QString cannotOpenLink() const { return text(Key::cannotOpenLink); }
    QString error() const { return text(Key::error); }
    QString exitApp() const { return text(Key::exitApp); }
    QString exitAppMessage() const { return text(Key::exitAppMessage); }
    QString exit() const { return text(Key::exit); }
    QString back() const { return text(Key::back); }
    QString continueButton() const { return text(Key::continueButton); }
    QString cancel() const { return text(Key::cancel); }
    QString accountDeletion() const { return text(Key::accountDeletion); }
    QString accountDeletionExplain() const { return text(Key::accountDeletionExplain); }
    QString accountDeletionWillDeleteTitle() const { return text(Key::accountDeletionWillDeleteTitle); }
    QString accountDeletionWillRetainTitle() const { return text(Key::accountDeletionWillRetainTitle); }
    QString accountDeletionParentDeleteList() const { return text(Key::accountDeletionParentDeleteList); }
    QString accountDeletionEmployeeDeleteList() const { return text(Key::accountDeletionEmployeeDeleteList); }
    QString accountDeletionOwnerDeleteList() const { return text(Key::accountDeletionOwnerDeleteList); }
    QString accountDeletionParentRetainList() const { return text(Key::accountDeletionParentRetainList); }
    QString accountDeletionEmployeeRetainList() const { return text(Key::accountDeletionEmployeeRetainList); }
    QString accountDeletionOwnerRetainList() const { return text(Key::accountDeletionOwnerRetainList); }
    QString accountDeletionRetainExplain() const { return text(Key::accountDeletionRetainExplain); }
    QString accountDeletionParentNotice() const { return text(Key::accountDeletionParentNotice); }
    QString accountDeletionEmployeeNotice() const { return text(Key::accountDeletionEmployeeNotice); }
    QString accountDeletionOwnerNotice() const { return text(Key::accountDeletionOwnerNotice); }
    QString accountDeletionReasonLabel() const { return text(Key::accountDeletionReasonLabel); }
    QString accountDeletionRequestButton() const { return text(Key::accountDeletionRequestButton); }
    QString accountDeletionOtpInstruction() const { return text(Key::accountDeletionOtpInstruction); }
    QString accountDeletionOtpField() const { return text(Key::accountDeletionOtpField); }
    QString accountDeletionConfirmButton() const { return text(Key::accountDeletionConfirmButton); }
    QString accountDeletionSuccessTitle() const { return text(Key::accountDeletionSuccessTitle); }
    QString accountDeletionSuccessBody() const { return text(Key::accountDeletionSuccessBody); }
    QString accountDeletionPendingBanner() const { return text(Key::accountDeletionPendingBanner); }
    QString accountDeletionCancelRequest() const { return text(Key::accountDeletionCancelRequest); }
    QString accountDeletionGenericError() const { return text(Key::accountDeletionGenericError); }

    class UnsupportedLocale : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

private:
    AppLocalizations(QString code, const Table *table) : m_code(std::move(code)), m_table(table) { }
    QString m_code;
    const Table *m_table;
};

namespace l10n {
extern const AppLocalizations::Table kHebrew; // he
extern const AppLocalizations::Table kEnglish; // en
extern const AppLocalizations::Table kSpanish; // es
extern const AppLocalizations::Table kFrench; // fr
extern const AppLocalizations::Table kRussian; // ru
extern const AppLocalizations::Table kArabic; // ar
extern const AppLocalizations::Table kAmharic; // am
extern const AppLocalizations::Table kHungarian; // hu
extern const AppLocalizations::Table kRomanian; // ro
} // namespace l10n

} // namespace nuvela
