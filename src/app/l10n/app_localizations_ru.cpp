// Russian texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Lists the Russian texts for accepting the terms, closing the app and deleting an account, in the
// fixed order by which Table takes them. The deletion part reads as a sequence: an explanation,
// what goes and what stays for each role, who decides, the code check, then the confirmation and
// the pending state. Terms should therefore stay the same from one entry to the next, as with
// "аккаунт" for the account and "детский сад" for the nursery. The 30 days stand in the parent
// notice, the employee notice and the success text, and have to be changed together; the owner
// notice promises no period.
const AppLocalizations::Table kRussian = {
    u"Добро пожаловать в Nuvela", // welcomeToApp
    u"Прежде чем начать, прочитайте и подтвердите следующие документы", // consentsSubtitle
    u"Язык", // language
    u"Политика конфиденциальности", // privacyPolicy
    u"Мы защищаем вашу конфиденциальность. Ваши данные в безопасности и используются только для работы "
    u"приложения.", // privacyPolicyDesc
    u"Условия использования", // termsOfService
    u"Используя приложение, вы соглашаетесь с условиями использования и правилами поведения.", // termsOfServiceDesc
    u"Читать полный документ", // readFullDocument
    u"Обязательно", // required
    u"Я прочитал и согласен со всеми условиями", // iAgreeToAllTerms
    u"Согласен и продолжить", // agreeAndContinue
    u"Не согласен", // doNotAgree
    u"Невозможно открыть ссылку", // cannotOpenLink
    u"Ошибка", // error
    u"Выйти из приложения", // exitApp
    u"Нельзя пользоваться приложением без согласия с условиями использования и политикой "
    u"конфиденциальности.\n\nВы уверены, что хотите выйти?", // exitAppMessage
    u"Выход", // exit
    u"Назад", // back
    u"Продолжить", // continueButton
    u"Отмена", // cancel
    u"Удалить аккаунт", // accountDeletion
    u"Удаление аккаунта — серьёзный шаг. Прочитайте подробности ниже, чтобы понять, что будет удалено, а что "
    u"сохранится.", // accountDeletionExplain
    u"Что будет удалено", // accountDeletionWillDeleteTitle
    u"Что сохранится (юридическое обязательство)", // accountDeletionWillRetainTitle
    u"Профиль родителя, сообщения и чаты с персоналом, фото профиля, push-уведомления, активные сеансы и "
    u"токены входа", // accountDeletionParentDeleteList
    u"Профиль сотрудника, фото профиля, внутренние цифровые подписи, push-уведомления, активные сеансы и "
    u"токены входа", // accountDeletionEmployeeDeleteList
    u"Личные данные владельца, активные сеансы и токены входа, push-уведомления", // accountDeletionOwnerDeleteList
    u"Записи о посещаемости ребёнка, счета и платежи, декларации о здоровье (юридическое обязательство "
    u"учебного учреждения)", // accountDeletionParentRetainList
    u"Учёт рабочего времени, расчётные листы, налоговые документы, трудовые договоры (юридическое "
    u"обязательство работодателя)", // accountDeletionEmployeeRetainList
    u"Данные детского сада, записи о детях и сотрудниках, история посещаемости, счета и платежи (решается "
    u"отдельно со службой поддержки)", // accountDeletionOwnerRetainList
    u"Записи о посещаемости, зарплате, налоговые документы и счета по закону хранятся (до 7 лет) и не могут "
    u"быть удалены.", // accountDeletionRetainExplain
    u"Заявка будет передана заведующей детского сада, которая утвердит её в течение 30 дней.", // accountDeletionParentNotice
    u"Заявка будет передана владельцу детского сада, который утвердит её в течение 30 дней.", // accountDeletionEmployeeNotice
    u"Заявка будет передана в службу поддержки. Если детский сад работает, мы свяжемся с вами, чтобы "
    u"согласовать передачу владения или закрытие.", // accountDeletionOwnerNotice
    u"Причина удаления (необязательно)", // accountDeletionReasonLabel
    u"Перейти к подтверждению", // accountDeletionRequestButton
    u"Мы отправили вам код подтверждения по эл. почте и push-уведомлению. Введите его, чтобы подтвердить "
    u"удаление.", // accountDeletionOtpInstruction
    u"Код подтверждения", // accountDeletionOtpField
    u"Подтвердить удаление аккаунта", // accountDeletionConfirmButton
    u"Заявка получена", // accountDeletionSuccessTitle
    u"Ваша заявка на удаление аккаунта отправлена на утверждение. Вы можете отменить её в течение 30 дней на "
    u"этом экране.", // accountDeletionSuccessBody
    u"У вас есть ожидающая заявка на удаление аккаунта", // accountDeletionPendingBanner
    u"Отменить запрос на удаление", // accountDeletionCancelRequest
    u"Что-то пошло не так. Попробуйте снова.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
