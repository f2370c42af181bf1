// English texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Holds the English texts, read by key index for the code "en". Long texts are split over two
// adjacent literals that the compiler joins, so only the second piece has the comma and the key
// name, and the first must keep its trailing space: "you want " and "to exit?" form one entry. A
// comma after the first piece would make it an entry of its own, one too many for the fixed-size
// array. Texts are returned as written, with no placeholders filled in, so the 30 days and 7 years
// are literal words to change by hand in each language.
const AppLocalizations::Table kEnglish = {
    u"Welcome to Nuvela", // welcomeToApp
    u"Before we begin, please read and approve the following documents", // consentsSubtitle
    u"Language", // language
    u"Privacy Policy", // privacyPolicy
    u"We protect your privacy. Your information is secure and used only for app services.", // privacyPolicyDesc
    u"Terms of Service", // termsOfService
    u"By using the app, you agree to the terms of service and code of conduct.", // termsOfServiceDesc
    u"Read Full Document", // readFullDocument
    u"Required", // required
    u"I have read and agree to all terms", // iAgreeToAllTerms
    u"Agree and Continue", // agreeAndContinue
    u"Do Not Agree", // doNotAgree
    u"Cannot open link", // cannotOpenLink
    u"Error", // error
    u"Exit Application", // exitApp
    u"You cannot use the app without agreeing to the terms of service and privacy policy.\n\nAre you sure you want "
    u"to exit?", // exitAppMessage
    u"Exit", // exit
    u"Back", // back
    u"Continue", // continueButton
    u"Cancel", // cancel
    u"Delete Account", // accountDeletion
    u"Account deletion is a significant step. Please read the details below to understand what will be deleted and "
    u"what will be retained.", // accountDeletionExplain
    u"What will be deleted", // accountDeletionWillDeleteTitle
    u"What will be retained (legal obligation)", // accountDeletionWillRetainTitle
    u"Parent profile, messages and chats with staff, profile photo, push notifications, active sessions and login "
    u"tokens", // accountDeletionParentDeleteList
    u"Employee profile, profile photo, internal digital signatures, push notifications, active sessions and login "
    u"tokens", // accountDeletionEmployeeDeleteList
    u"Owner personal details, active sessions and login tokens, push notifications", // accountDeletionOwnerDeleteList
    u"Child attendance records, invoices and payments, health declarations (legal obligation of the educational "
    u"institution)", // accountDeletionParentRetainList
    u"Work hour records, payslips, tax documents, employment contracts (legal obligation of the employer)", // accountDeletionEmployeeRetainList
    u"Daycare records, children and staff records, attendance history, invoices and payments (handled separately "
    u"by support)", // accountDeletionOwnerRetainList
    u"Attendance, payroll, tax documents and invoices must be retained by law (up to 7 years) and cannot be "
    u"deleted.", // accountDeletionRetainExplain
    u"The request will be forwarded to the daycare manager, who will approve it within 30 days.", // accountDeletionParentNotice
    u"The request will be forwarded to the daycare owner, who will approve it within 30 days.", // accountDeletionEmployeeNotice
    u"The request will be forwarded to support. If the daycare is active, we will contact you to coordinate "
    u"ownership transfer or closure.", // accountDeletionOwnerNotice
    u"Reason for deletion (optional)", // accountDeletionReasonLabel
    u"Continue to verification", // accountDeletionRequestButton
    u"We sent you a verification code by SMS. Enter it to confirm the deletion.", // accountDeletionOtpInstruction
    u"Verification code", // accountDeletionOtpField
    u"Confirm account deletion", // accountDeletionConfirmButton
    u"Request received", // accountDeletionSuccessTitle
    u"Your account deletion request has been submitted for approval. You may cancel the request within 30 days "
    u"from this screen.", // accountDeletionSuccessBody
    u"You have a pending account deletion request", // accountDeletionPendingBanner
    u"Cancel deletion request", // accountDeletionCancelRequest
    u"Something went wrong. Please try again.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
