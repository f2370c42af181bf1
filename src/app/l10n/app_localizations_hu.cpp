// Hungarian texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Provides the Hungarian texts a user meets when accepting the documents, quitting or requesting
// account deletion. Entries are matched by order, so the role variants must not trade places: the
// delete lists, the retain lists and the notices each run parent, employee, owner. A swap would
// still compile but tell a user the wrong facts, since a parent's request goes to the head of the
// nursery, an employee's to its owner and an owner's to customer support. Long texts are split
// into adjacent literals that join without a separator, so the space before the break belongs to
// the text. The wording keeps the polite form of address.
const AppLocalizations::Table kHungarian = {
    u"Üdvözöljük a Nuvela-ben", // welcomeToApp
    u"Mielőtt elkezdenénk, kérjük, olvassa el és hagyja jóvá a következő dokumentumokat", // consentsSubtitle
    u"Nyelv", // language
    u"Adatvédelmi szabályzat", // privacyPolicy
    u"Védjük az adatait. Az adatai biztonságban vannak, és csak az alkalmazás szolgáltatásaihoz használjuk "
    u"őket.", // privacyPolicyDesc
    u"Szolgáltatási feltételek", // termsOfService
    u"Az alkalmazás használatával elfogadja a szolgáltatási feltételeket és a magatartási szabályokat.", // termsOfServiceDesc
    u"Teljes dokumentum megtekintése", // readFullDocument
    u"Kötelező", // required
    u"Elolvastam és elfogadom az összes feltételt", // iAgreeToAllTerms
    u"Elfogadom és folytatom", // agreeAndContinue
    u"Nem fogadom el", // doNotAgree
    u"A hivatkozás nem nyitható meg", // cannotOpenLink
    u"Hiba", // error
    u"Alkalmazás bezárása", // exitApp
    u"Az alkalmazás nem használható a szolgáltatási feltételek és az adatvédelmi szabályzat elfogadása "
    u"nélkül.\n\nBiztosan ki szeretne lépni?", // exitAppMessage
    u"Kilépés", // exit
    u"Vissza", // back
    u"Tovább", // continueButton
    u"Mégse", // cancel
    u"Fiók törlése", // accountDeletion
    u"A fiók törlése jelentős lépés. Kérjük, olvassa el az alábbi részleteket, hogy megértse, mi kerül "
    u"törlésre és mi marad meg.", // accountDeletionExplain
    u"Mi kerül törlésre", // accountDeletionWillDeleteTitle
    u"Mi marad meg (jogi kötelezettség)", // accountDeletionWillRetainTitle
    u"Szülői profil, üzenetek és csevegések a munkatársakkal, profilkép, push-értesítések, aktív munkamenetek "
    u"és bejelentkezési tokenek", // accountDeletionParentDeleteList
    u"Munkavállalói profil, profilkép, belső digitális aláírások, push-értesítések, aktív munkamenetek és "
    u"bejelentkezési tokenek", // accountDeletionEmployeeDeleteList
    u"A tulajdonos személyes adatai, aktív munkamenetek és bejelentkezési tokenek, push-értesítések", // accountDeletionOwnerDeleteList
    u"A gyermek jelenléti nyilvántartása, számlák és befizetések, egészségügyi nyilatkozatok (az oktatási "
    u"intézmény jogi kötelezettsége)", // accountDeletionParentRetainList
    u"Munkaidő-nyilvántartás, bérjegyzékek, adódokumentumok, munkaszerződések (a munkáltató jogi "
    u"kötelezettsége)", // accountDeletionEmployeeRetainList
    u"A bölcsőde adatai, a gyermekek és a munkatársak nyilvántartása, jelenléti előzmények, számlák és "
    u"befizetések (külön kezeli az ügyfélszolgálat)", // accountDeletionOwnerRetainList
    u"A jelenléti, bér-, adó- és számlanyilvántartást a törvény szerint meg kell őrizni (legfeljebb 7 évig), "
    u"ezek nem törölhetők.", // accountDeletionRetainExplain
    u"A kérelmet továbbítjuk a bölcsőde vezetőjének, aki 30 napon belül jóváhagyja.", // accountDeletionParentNotice
    u"A kérelmet továbbítjuk a bölcsőde tulajdonosának, aki 30 napon belül jóváhagyja.", // accountDeletionEmployeeNotice
    u"A kérelmet továbbítjuk az ügyfélszolgálatnak. Ha a bölcsőde működik, felvesszük Önnel a kapcsolatot a "
    u"tulajdonátruházás vagy a bezárás egyeztetéséhez.", // accountDeletionOwnerNotice
    u"A törlés oka (nem kötelező)", // accountDeletionReasonLabel
    u"Tovább a megerősítéshez", // accountDeletionRequestButton
    u"SMS-ben elküldtük a megerősítő kódot. Adja meg a törlés megerősítéséhez.", // accountDeletionOtpInstruction
    u"Megerősítő kód", // accountDeletionOtpField
    u"Fiók törlésének megerősítése", // accountDeletionConfirmButton
    u"Kérelem fogadva", // accountDeletionSuccessTitle
    u"A fiók törlésére vonatkozó kérelmét jóváhagyásra elküldtük. A kérelmet 30 napon belül visszavonhatja "
    u"ezen a képernyőn.", // accountDeletionSuccessBody
    u"Önnek van egy függőben lévő fiók törlési kérelme", // accountDeletionPendingBanner
    u"Törlési kérelem visszavonása", // accountDeletionCancelRequest
    u"Valami hiba történt. Kérjük, próbálja újra.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
