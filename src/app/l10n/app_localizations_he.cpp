// Hebrew texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Holds the Hebrew wording for agreeing to the documents, leaving the app and asking for an
// account to be deleted. Position alone ties a text to its use, so the order has to stay that of
// Table, whatever the trailing names say. The characters are stored in reading order and turned
// right to left only on display, so an editor may show the quotes, comma and trailing name of a
// line in an unexpected place; check the order of the characters before moving any. The consent
// choices use slash forms for both genders, while the deletion instructions address the reader in
// the feminine.
const AppLocalizations::Table kHebrew = {
    u"ברוכים הבאים ל-Nuvela", // welcomeToApp
    u"לפני שנתחיל, נא לקרוא ולאשר את המסמכים הבאים", // consentsSubtitle
    u"שפה", // language
    u"מדיניות פרטיות", // privacyPolicy
    u"אנו שומרים על פרטיותך. המידע שלך מאובטח ומשמש רק לצורך שירותי האפליקציה.", // privacyPolicyDesc
    u"תנאי שימוש", // termsOfService
    u"בשימוש באפליקציה הנך מסכים לתנאי השימוש ולכללי ההתנהגות.", // termsOfServiceDesc
    u"קרא את המסמך המלא", // readFullDocument
    u"חובה", // required
    u"קראתי ואני מסכים/ה לכל התנאים", // iAgreeToAllTerms
    u"מסכים/ה והמשך", // agreeAndContinue
    u"לא מסכים/ה", // doNotAgree
    u"לא ניתן לפתוח את הקישור", // cannotOpenLink
    u"שגיאה", // error
    u"יציאה מהאפליקציה", // exitApp
    u"לא ניתן להשתמש באפליקציה ללא הסכמה לתנאי השימוש ומדיניות הפרטיות.\n\nהאם אתה בטוח שברצונך לצאת?", // exitAppMessage
    u"יציאה", // exit
    u"חזרה", // back
    u"המשך", // continueButton
    u"ביטול", // cancel
    u"מחיקת חשבון", // accountDeletion
    u"מחיקת החשבון היא צעד משמעותי. לפני שתמשיכי, אנא קראי את הפירוט בהמשך כדי להבין מה יימחק ומה יישמר.", // accountDeletionExplain
    u"מה יימחק", // accountDeletionWillDeleteTitle
    u"מה יישמר (חובה חוקית)", // accountDeletionWillRetainTitle
    u"פרופיל ההורה, הודעות ושיחות עם הצוות, תמונת פרופיל, התראות פוש, סשנים פעילים וטוקני התחברות", // accountDeletionParentDeleteList
    u"פרופיל העובד, תמונת פרופיל, חתימות דיגיטליות פנימיות, התראות פוש, סשנים פעילים וטוקני התחברות", // accountDeletionEmployeeDeleteList
    u"פרטי בעלים אישיים, סשנים פעילים וטוקני התחברות, התראות פוש", // accountDeletionOwnerDeleteList
    u"רישומי נוכחות של הילד, חשבוניות ותשלומים, הצהרות בריאות (חובה משפטית למוסד החינוכי)", // accountDeletionParentRetainList
    u"רישומי שעות עבודה, תלושי שכר, מסמכי מס, חוזי העסקה (חובה משפטית של מעסיק)", // accountDeletionEmployeeRetainList
    u"נתוני המעון, רישומי ילדים ועובדים, היסטוריית נוכחות, חשבוניות ותשלומים (לטיפול נפרד מול תמיכה)", // accountDeletionOwnerRetainList
    u"רישומי נוכחות, שכר, מסמכי מס וחשבוניות נדרשים לשמירה לפי חוק (עד 7 שנים) ולא ניתן למחקם.", // accountDeletionRetainExplain
    u"הבקשה תועבר למנהלת המעון, שתאשר אותה תוך 30 ימים.", // accountDeletionParentNotice
    u"הבקשה תועבר לבעלי המעון, שיאשרו אותה תוך 30 ימים.", // accountDeletionEmployeeNotice
    u"הבקשה תועבר לתמיכה. אם המעון פעיל, ניצור איתך קשר לתיאום העברת בעלות או סגירת המעון.", // accountDeletionOwnerNotice
    u"סיבת המחיקה (אופציונלי)", // accountDeletionReasonLabel
    u"המשך לאימות", // accountDeletionRequestButton
    u"שלחנו לך קוד אישור במייל ובהתראה. הזיני אותו כדי לאשר את המחיקה.", // accountDeletionOtpInstruction
    u"קוד אימות", // accountDeletionOtpField
    u"אשרי מחיקת חשבון", // accountDeletionConfirmButton
    u"הבקשה התקבלה", // accountDeletionSuccessTitle
    u"בקשת מחיקת החשבון נשלחה לאישור. ניתן לבטל את הבקשה תוך 30 ימים מתוך מסך זה.", // accountDeletionSuccessBody
    u"יש לך בקשת מחיקת חשבון ממתינה לאישור", // accountDeletionPendingBanner
    u"בטל בקשת מחיקה", // accountDeletionCancelRequest
    u"אירעה שגיאה. נסי שוב.", // accountDeletionGenericError
};

} // namespace nuvela::l10n
