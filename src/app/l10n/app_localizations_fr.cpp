// French texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Supplies the French wording for the consent, exit and account deletion steps as one constant
// list of UTF-16 texts. The texts are assigned by position, and the name behind an entry is only a
// comment, so an entry added, dropped or moved must keep the order that Table expects.
// Neighbouring literals with no comma between them join into one entry, which is why a broken line
// ends in a space: "services de " followed by "l'application.". A comma lost between two entries
// would merge them in the same way and move each later text up one place. Sentences address the
// user with the formal "vous".
const AppLocalizations::Table kFrench = {
    u"Bienvenue sur Nuvela", // welcomeToApp
    u"Avant de commencer, veuillez lire et approuver les documents suivants", // consentsSubtitle
    u"Langue", // language
    u"Politique de confidentialité", // privacyPolicy
    u"Nous protégeons votre vie privée. Vos informations sont sécurisées et utilisées uniquement pour les services de "
    u"l'application.", // privacyPolicyDesc
    u"Conditions d'utilisation", // termsOfService
    u"En utilisant l'application, vous acceptez les conditions d'utilisation et le code de conduite.", // termsOfServiceDesc
    u"Lire le document complet", // readFullDocument
    u"Obligatoire", // required
    u"J'ai lu et j'accepte toutes les conditions", // iAgreeToAllTerms
    u"Accepter et continuer", // agreeAndContinue
    u"Je n'accepte pas", // doNotAgree
    u"Impossible d'ouvrir le lien", // cannotOpenLink
    u"Erreur", // error
    u"Quitter l'application", // exitApp
    u"Vous ne pouvez pas utiliser l'application sans accepter les conditions d'utilisation et la politique de "
    u"confidentialité.\n\nÊtes-vous sûr de vouloir quitter ?", // exitAppMessage
    u"Quitter", // exit
    u"Retour", // back
    u"Continuer", // continueButton
    u"Annuler", // cancel
    u"Supprimer le compte", // accountDeletion
    u"La suppression du compte est une étape importante. Veuillez lire les détails ci-dessous pour comprendre ce qui "
    u"sera supprimé et ce qui sera conservé.", // accountDeletionExplain
    u"Ce qui sera supprimé", // accountDeletionWillDeleteTitle
    u"Ce qui sera conservé (obligation légale)", // accountDeletionWillRetainTitle
    u"Profil du parent, messages et discussions avec l'équipe, photo de profil, notifications push, sessions actives "
    u"et jetons de connexion", // accountDeletionParentDeleteList
    u"Profil de l'employé, photo de profil, signatures numériques internes, notifications push, sessions actives et "
    u"jetons de connexion", // accountDeletionEmployeeDeleteList
    u"Données personnelles du propriétaire, sessions actives et jetons de connexion, notifications push", // accountDeletionOwnerDeleteList
    u"Registres de présence de l'enfant, factures et paiements, déclarations de santé (obligation légale de "
    u"l'établissement éducatif)", // accountDeletionParentRetainList
    u"Relevés d'heures de travail, fiches de paie, documents fiscaux, contrats de travail (obligation légale de "
    u"l'employeur)", // accountDeletionEmployeeRetainList
    u"Données de la crèche, dossiers des enfants et du personnel, historique de présence, factures et paiements "
    u"(traités séparément avec le support)", // accountDeletionOwnerRetainList
    u"Les registres de présence, la paie, les documents fiscaux et les factures doivent être conservés par la loi "
    u"(jusqu'à 7 ans) et ne peuvent pas être supprimés.", // accountDeletionRetainExplain
    u"La demande sera transmise à la directrice de la crèche, qui l'approuvera dans un délai de 30 jours.", // accountDeletionParentNotice
    u"La demande sera transmise au propriétaire de la crèche, qui l'approuvera dans un délai de 30 jours.", // accountDeletionEmployeeNotice
    u"La demande sera transmise au support. Si la crèche est active, nous vous contacterons pour organiser le "
    u"transfert de propriété ou la fermeture.", // accountDeletionOwnerNotice
    u"Raison de la suppression (facultatif)", // accountDeletionReasonLabel
    u"Continuer vers la vérification", // accountDeletionRequestButton
    u"Nous vous avons envoyé un code de vérification par SMS. Saisissez-le pour confirmer la suppression.", // accountDeletionOtpInstruction
    u"Code de vérification", // accountDeletionOtpField
    u"Confirmer la suppression du compte", // accountDeletionConfirmButton
    u"Demande reçue", // accountDeletionSuccessTitle
    u"Votre demande de suppression de compte a été envoyée pour approbation. Vous pouvez l'annuler dans les 30 jours "
    u"depuis cet écran.", // accountDeletionSuccessBody
    u"Vous avez une demande de suppression de compte en attente", // accountDeletionPendingBanner
    u"Annuler la demande de suppression", // accountDeletionCancelRequest
    u"Une erreur est survenue. Veuillez réessayer.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
