// Arabic texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Holds the Arabic texts, reached through the code "ar" and read by key index. The strings are
// stored in reading order and drawn right to left only on display, so an editor may show a line's
// quotes, comma and key name in a confusing arrangement; the order of characters in the file is
// what counts. The Arabic comma inside a text is ordinary content, whereas the ASCII comma after
// the closing quote ends the entry. Losing that one would join the text to the next literal and
// move every later text one key forward.
const AppLocalizations::Table kArabic = {
    u"مرحباً بكم في Nuvela", // welcomeToApp
    u"قبل أن نبدأ، يرجى قراءة المستندات التالية والموافقة عليها", // consentsSubtitle
    u"اللغة", // language
    u"سياسة الخصوصية", // privacyPolicy
    u"نحن نحمي خصوصيتك. معلوماتك آمنة وتُستخدم فقط لخدمات التطبيق.", // privacyPolicyDesc
    u"شروط الاستخدام", // termsOfService
    u"باستخدامك للتطبيق فإنك توافق على شروط الاستخدام وقواعد السلوك.", // termsOfServiceDesc
    u"قراءة المستند الكامل", // readFullDocument
    u"مطلوب", // required
    u"لقد قرأت وأوافق على جميع الشروط", // iAgreeToAllTerms
    u"موافق ومتابعة", // agreeAndContinue
    u"لا أوافق", // doNotAgree
    u"لا يمكن فتح الرابط", // cannotOpenLink
    u"خطأ", // error
    u"الخروج من التطبيق", // exitApp
    u"لا يمكن استخدام التطبيق دون الموافقة على شروط الاستخدام وسياسة الخصوصية.\n\nهل أنت متأكد أنك تريد الخروج؟", // exitAppMessage
    u"خروج", // exit
    u"رجوع", // back
    u"متابعة", // continueButton
    u"إلغاء", // cancel
    u"حذف الحساب", // accountDeletion
    u"حذف الحساب خطوة مهمة. يرجى قراءة التفاصيل أدناه لفهم ما سيتم حذفه وما سيتم الاحتفاظ به.", // accountDeletionExplain
    u"ما الذي سيتم حذفه", // accountDeletionWillDeleteTitle
    u"ما سيتم الاحتفاظ به (التزام قانوني)", // accountDeletionWillRetainTitle
    u"ملف ولي الأمر، الرسائل والمحادثات مع الطاقم، صورة الملف الشخصي، الإشعارات، الجلسات النشطة ورموز الدخول", // accountDeletionParentDeleteList
    u"ملف الموظف، صورة الملف الشخصي، التواقيع الرقمية الداخلية، الإشعارات، الجلسات النشطة ورموز الدخول", // accountDeletionEmployeeDeleteList
    u"البيانات الشخصية للمالك، الجلسات النشطة ورموز الدخول، الإشعارات", // accountDeletionOwnerDeleteList
    u"سجلات حضور الطفل، الفواتير والمدفوعات، التصاريح الصحية (التزام قانوني على المؤسسة التعليمية)", // accountDeletionParentRetainList
    u"سجلات ساعات العمل، قسائم الرواتب، المستندات الضريبية، عقود العمل (التزام قانوني على صاحب العمل)", // accountDeletionEmployeeRetainList
    u"بيانات الحضانة، سجلات الأطفال والموظفين، سجل الحضور، الفواتير والمدفوعات (تُعالج بشكل منفصل مع الدعم)", // accountDeletionOwnerRetainList
    u"يجب الاحتفاظ بسجلات الحضور والرواتب والمستندات الضريبية والفواتير بموجب القانون (حتى 7 سنوات) ولا يمكن حذفها.", // accountDeletionRetainExplain
    u"سيتم تحويل الطلب إلى مديرة الحضانة التي ستوافق عليه خلال 30 يومًا.", // accountDeletionParentNotice
    u"سيتم تحويل الطلب إلى مالك الحضانة الذي سيوافق عليه خلال 30 يومًا.", // accountDeletionEmployeeNotice
    u"سيتم تحويل الطلب إلى الدعم. إذا كانت الحضانة نشطة، فسنتواصل معك لتنسيق نقل الملكية أو إغلاق الحضانة.", // accountDeletionOwnerNotice
    u"سبب الحذف (اختياري)", // accountDeletionReasonLabel
    u"متابعة إلى التحقق", // accountDeletionRequestButton
    u"أرسلنا لك رمز التحقق عبر الرسائل القصيرة. أدخله لتأكيد الحذف.", // accountDeletionOtpInstruction
    u"رمز التحقق", // accountDeletionOtpField
    u"تأكيد حذف الحساب", // accountDeletionConfirmButton
    u"تم استلام الطلب", // accountDeletionSuccessTitle
    u"تم إرسال طلب حذف الحساب للموافقة. يمكنك إلغاء الطلب خلال 30 يومًا من هذه الشاشة.", // accountDeletionSuccessBody
    u"لديك طلب حذف حساب قيد الانتظار", // accountDeletionPendingBanner
    u"إلغاء طلب الحذف", // accountDeletionCancelRequest
    u"حدث خطأ. يرجى المحاولة مرة أخرى.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
