// Spanish texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Holds the Spanish texts for the code "es"; regional locales such as es_MX share it, since only
// the language is compared. The wording addresses the user informally throughout ("lee", "tu
// cuenta" style forms such as "Tu solicitud"), which a new or changed text should follow. The
// array size comes from Key::count, so adding a key means adding a text at the same position here
// too: an entry too many does not compile, but one too few does, leaving a null pointer at the end
// and shifting the texts after the gap. The "\n\n" in exitAppMessage puts a blank line before the
// question.
const AppLocalizations::Table kSpanish = {
    u"Bienvenido a Nuvela", // welcomeToApp
    u"Antes de comenzar, lee y aprueba los siguientes documentos", // consentsSubtitle
    u"Idioma", // language
    u"Política de privacidad", // privacyPolicy
    u"Protegemos tu privacidad. Tu información está segura y se usa solo para los servicios de la aplicación.", // privacyPolicyDesc
    u"Términos de servicio", // termsOfService
    u"Al usar la aplicación, aceptas los términos de servicio y el código de conducta.", // termsOfServiceDesc
    u"Leer documento completo", // readFullDocument
    u"Obligatorio", // required
    u"He leído y acepto todos los términos", // iAgreeToAllTerms
    u"Aceptar y continuar", // agreeAndContinue
    u"No acepto", // doNotAgree
    u"No se puede abrir el enlace", // cannotOpenLink
    u"Error", // error
    u"Salir de la aplicación", // exitApp
    u"No puedes usar la aplicación sin aceptar los términos de servicio y la política de privacidad.\n\n¿Seguro que "
    u"quieres salir?", // exitAppMessage
    u"Salir", // exit
    u"Volver", // back
    u"Continuar", // continueButton
    u"Cancelar", // cancel
    u"Eliminar cuenta", // accountDeletion
    u"Eliminar la cuenta es un paso importante. Lee los detalles a continuación para entender qué se eliminará y qué "
    u"se conservará.", // accountDeletionExplain
    u"Qué se eliminará", // accountDeletionWillDeleteTitle
    u"Qué se conservará (obligación legal)", // accountDeletionWillRetainTitle
    u"Perfil del padre o la madre, mensajes y chats con el personal, foto de perfil, notificaciones push, sesiones "
    u"activas y tokens de inicio de sesión", // accountDeletionParentDeleteList
    u"Perfil del empleado, foto de perfil, firmas digitales internas, notificaciones push, sesiones activas y tokens "
    u"de inicio de sesión", // accountDeletionEmployeeDeleteList
    u"Datos personales del propietario, sesiones activas y tokens de inicio de sesión, notificaciones push", // accountDeletionOwnerDeleteList
    u"Registros de asistencia del niño, facturas y pagos, declaraciones de salud (obligación legal de la institución "
    u"educativa)", // accountDeletionParentRetainList
    u"Registros de horas de trabajo, nóminas, documentos fiscales, contratos de trabajo (obligación legal del "
    u"empleador)", // accountDeletionEmployeeRetainList
    u"Datos de la guardería, registros de niños y personal, historial de asistencia, facturas y pagos (gestionados por "
    u"separado con soporte)", // accountDeletionOwnerRetainList
    u"Los registros de asistencia, nóminas, documentos fiscales y facturas deben conservarse por ley (hasta 7 años) y "
    u"no se pueden eliminar.", // accountDeletionRetainExplain
    u"La solicitud se enviará a la directora de la guardería, que la aprobará en un plazo de 30 días.", // accountDeletionParentNotice
    u"La solicitud se enviará al propietario de la guardería, que la aprobará en un plazo de 30 días.", // accountDeletionEmployeeNotice
    u"La solicitud se enviará a soporte. Si la guardería está activa, nos pondremos en contacto contigo para coordinar "
    u"la transferencia de propiedad o el cierre.", // accountDeletionOwnerNotice
    u"Motivo de la eliminación (opcional)", // accountDeletionReasonLabel
    u"Continuar a la verificación", // accountDeletionRequestButton
    u"Te enviamos un código de verificación por SMS. Introdúcelo para confirmar la eliminación.", // accountDeletionOtpInstruction
    u"Código de verificación", // accountDeletionOtpField
    u"Confirmar eliminación de cuenta", // accountDeletionConfirmButton
    u"Solicitud recibida", // accountDeletionSuccessTitle
    u"Tu solicitud de eliminación de cuenta se ha enviado para su aprobación. Puedes cancelarla en un plazo de 30 días "
    u"desde esta pantalla.", // accountDeletionSuccessBody
    u"Tienes una solicitud de eliminación de cuenta pendiente", // accountDeletionPendingBanner
    u"Cancelar solicitud de eliminación", // accountDeletionCancelRequest
    u"Algo salió mal. Inténtalo de nuevo.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
