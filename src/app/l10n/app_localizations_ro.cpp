// Romanian texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Contains the Romanian wording of the consent, exit and account deletion dialogue, one text per
// position in the order Table lays down. The texts have no placeholders: the limit of 7 years for
// kept records and the 30 days for approval and for cancelling are written out in the sentences,
// so a changed period means editing each sentence that names it. Full sentences address the user
// in the polite plural ("Puteți"), while short action labels use the singular imperative
// ("Continuă", "Anulează"). The letters ș and ț carry a comma below and are different characters
// from the similar ones with a cedilla, which matters when searching or pasting text.
const AppLocalizations::Table kRomanian = {
    u"Bun venit la Nuvela", // welcomeToApp
    u"Înainte de a începe, vă rugăm să citiți și să aprobați următoarele documente", // consentsSubtitle
    u"Limbă", // language
    u"Politica de confidențialitate", // privacyPolicy
    u"Vă protejăm confidențialitatea. Informațiile dumneavoastră sunt în siguranță și sunt folosite doar pentru "
    u"serviciile aplicației.", // privacyPolicyDesc
    u"Termeni de utilizare", // termsOfService
    u"Folosind aplicația, sunteți de acord cu termenii de utilizare și cu regulile de conduită.", // termsOfServiceDesc
    u"Citește documentul complet", // readFullDocument
    u"Obligatoriu", // required
    u"Am citit și sunt de acord cu toți termenii", // iAgreeToAllTerms
    u"Sunt de acord și continui", // agreeAndContinue
    u"Nu sunt de acord", // doNotAgree
    u"Nu se poate deschide linkul", // cannotOpenLink
    u"Eroare", // error
    u"Ieșire din aplicație", // exitApp
    u"Nu puteți folosi aplicația fără acordul pentru termenii de utilizare și politica de confidențialitate.\n\nSigur "
    u"doriți să ieșiți?", // exitAppMessage
    u"Ieși", // exit
    u"Înapoi", // back
    u"Continuă", // continueButton
    u"Anulează", // cancel
    u"Șterge contul", // accountDeletion
    u"Ștergerea contului este un pas important. Vă rugăm să citiți detaliile de mai jos pentru a înțelege ce va fi "
    u"șters și ce va fi păstrat.", // accountDeletionExplain
    u"Ce va fi șters", // accountDeletionWillDeleteTitle
    u"Ce va fi păstrat (obligație legală)", // accountDeletionWillRetainTitle
    u"Profilul părintelui, mesajele și conversațiile cu personalul, fotografia de profil, notificările push, sesiunile "
    u"active și tokenurile de autentificare", // accountDeletionParentDeleteList
    u"Profilul angajatului, fotografia de profil, semnăturile digitale interne, notificările push, sesiunile active și "
    u"tokenurile de autentificare", // accountDeletionEmployeeDeleteList
    u"Datele personale ale proprietarului, sesiunile active și tokenurile de autentificare, notificările push", // accountDeletionOwnerDeleteList
    u"Evidența prezenței copilului, facturile și plățile, declarațiile de sănătate (obligație legală a instituției de "
    u"învățământ)", // accountDeletionParentRetainList
    u"Evidența orelor de lucru, fluturașii de salariu, documentele fiscale, contractele de muncă (obligație legală a "
    u"angajatorului)", // accountDeletionEmployeeRetainList
    u"Datele grădiniței, evidența copiilor și a personalului, istoricul prezenței, facturile și plățile (tratate "
    u"separat cu asistența)", // accountDeletionOwnerRetainList
    u"Evidența prezenței, salariile, documentele fiscale și facturile trebuie păstrate prin lege (până la 7 ani) și nu "
    u"pot fi șterse.", // accountDeletionRetainExplain
    u"Cererea va fi transmisă directoarei grădiniței, care o va aproba în termen de 30 de zile.", // accountDeletionParentNotice
    u"Cererea va fi transmisă proprietarului grădiniței, care o va aproba în termen de 30 de zile.", // accountDeletionEmployeeNotice
    u"Cererea va fi transmisă echipei de asistență. Dacă grădinița este activă, vă vom contacta pentru a coordona "
    u"transferul proprietății sau închiderea.", // accountDeletionOwnerNotice
    u"Motivul ștergerii (opțional)", // accountDeletionReasonLabel
    u"Continuă spre verificare", // accountDeletionRequestButton
    u"V-am trimis un cod de verificare prin SMS. Introduceți-l pentru a confirma ștergerea.", // accountDeletionOtpInstruction
    u"Cod de verificare", // accountDeletionOtpField
    u"Confirmă ștergerea contului", // accountDeletionConfirmButton
    u"Cerere primită", // accountDeletionSuccessTitle
    u"Cererea de ștergere a contului a fost trimisă spre aprobare. Puteți anula cererea în termen de 30 de zile din "
    u"acest ecran.", // accountDeletionSuccessBody
    u"Aveți o cerere de ștergere a contului în așteptare", // accountDeletionPendingBanner
    u"Anulează cererea de ștergere", // accountDeletionCancelRequest
    u"A apărut o eroare. Vă rugăm să încercați din nou.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
