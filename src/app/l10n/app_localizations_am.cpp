// Amharic texts of the localisation table.
#include "l10n/app_localizations.h"

namespace nuvela::l10n {

// Holds the Amharic texts that lookup() selects for the code "am". Position alone ties a text to
// its key: the first entry is index 0, welcomeToApp, and the last is index 43,
// accountDeletionGenericError. The names at the line ends are for the reader and are not checked
// by the compiler, so two swapped entries would build and show the wrong texts. The header must
// stay included, because its extern declaration gives this const array external linkage; without
// that, a const at namespace scope is visible in its own source file only.
const AppLocalizations::Table kAmharic = {
    u"እንኳን ደህና መጡ ወደ Nuvela", // welcomeToApp
    u"ከመጀመራችን በፊት፣ እባክዎ የሚከተሉትን ሰነዶች ያንብቡ እና ያጽድቁ", // consentsSubtitle
    u"ቋንቋ", // language
    u"የግላዊነት ፖሊሲ", // privacyPolicy
    u"ግላዊነትዎን እንጠብቃለን። መረጃዎ ደህንነቱ የተጠበቀ ነው እና ለመተግበሪያው አገልግሎቶች ብቻ ጥቅም ላይ ይውላል።", // privacyPolicyDesc
    u"የአገልግሎት ውል", // termsOfService
    u"መተግበሪያውን በመጠቀም በአገልግሎት ውሎች እና በሥነ ምግባር ደንቦች ይስማማሉ።", // termsOfServiceDesc
    u"ሙሉውን ሰነድ ያንብቡ", // readFullDocument
    u"ግዴታ", // required
    u"ሁሉንም ውሎች አንብቻለሁ እና ተስማምቻለሁ", // iAgreeToAllTerms
    u"ተስማምቻለሁ እና ይቀጥሉ", // agreeAndContinue
    u"አልተስማምኩም", // doNotAgree
    u"አገናኝ መክፈት አልተቻለም", // cannotOpenLink
    u"ስህተት", // error
    u"መተግበሪያ ውጣ", // exitApp
    u"የአገልግሎት ውሎችን እና የግላዊነት ፖሊሲን ሳይቀበሉ መተግበሪያውን መጠቀም አይቻልም።\n\nእርግጠኛ ነዎት መውጣት ይፈልጋሉ?", // exitAppMessage
    u"ውጣ", // exit
    u"ተመለስ", // back
    u"ይቀጥሉ", // continueButton
    u"ሰርዝ", // cancel
    u"መለያ ሰርዝ", // accountDeletion
    u"መለያን መሰረዝ ትልቅ እርምጃ ነው። ምን እንደሚሰረዝ እና ምን እንደሚቀመጥ ለመረዳት እባክዎ ከዚህ በታች ያሉትን ዝርዝሮች ያንብቡ።", // accountDeletionExplain
    u"ምን ይሰረዛል", // accountDeletionWillDeleteTitle
    u"ምን ይቀራል (ሕጋዊ ግዴታ)", // accountDeletionWillRetainTitle
    u"የወላጅ መገለጫ፣ ከሠራተኞች ጋር የተደረጉ መልዕክቶች እና ውይይቶች፣ የመገለጫ ፎቶ፣ የግፋ ማሳወቂያዎች፣ ንቁ ክፍለ ጊዜዎች እና የመግቢያ ቶከኖች", // accountDeletionParentDeleteList
    u"የሠራተኛ መገለጫ፣ የመገለጫ ፎቶ፣ የውስጥ ዲጂታል ፊርማዎች፣ የግፋ ማሳወቂያዎች፣ ንቁ ክፍለ ጊዜዎች እና የመግቢያ ቶከኖች", // accountDeletionEmployeeDeleteList
    u"የባለቤቱ የግል ዝርዝሮች፣ ንቁ ክፍለ ጊዜዎች እና የመግቢያ ቶከኖች፣ የግፋ ማሳወቂያዎች", // accountDeletionOwnerDeleteList
    u"የልጁ የመገኘት መዝገቦች፣ ደረሰኞች እና ክፍያዎች፣ የጤና መግለጫዎች (የትምህርት ተቋሙ ሕጋዊ ግዴታ)", // accountDeletionParentRetainList
    u"የሥራ ሰዓት መዝገቦች፣ የደመወዝ ወረቀቶች፣ የግብር ሰነዶች፣ የቅጥር ውሎች (የአሠሪው ሕጋዊ ግዴታ)", // accountDeletionEmployeeRetainList
    u"የመዋዕለ ሕፃናት መረጃ፣ የልጆች እና የሠራተኞች መዝገቦች፣ የመገኘት ታሪክ፣ ደረሰኞች እና ክፍያዎች (ከድጋፍ ጋር በተናጠል ይስተናገዳሉ)", // accountDeletionOwnerRetainList
    u"የመገኘት፣ የደመወዝ፣ የግብር ሰነዶች እና የደረሰኞች መዝገቦች በሕግ (እስከ 7 ዓመት) መቀመጥ አለባቸው እና ሊሰረዙ አይችሉም።", // accountDeletionRetainExplain
    u"ጥያቄው ለመዋዕለ ሕፃናቱ ሥራ አስኪያጅ ይተላለፋል፣ እሷም በ30 ቀናት ውስጥ ታጸድቀዋለች።", // accountDeletionParentNotice
    u"ጥያቄው ለመዋዕለ ሕፃናቱ ባለቤት ይተላለፋል፣ እሱም በ30 ቀናት ውስጥ ያጸድቀዋል።", // accountDeletionEmployeeNotice
    u"ጥያቄው ለድጋፍ ይተላለፋል። መዋዕለ ሕፃናቱ ንቁ ከሆነ የባለቤትነት ዝውውርን ወይም መዝጋትን ለማስተባበር እናገኝዎታለን።", // accountDeletionOwnerNotice
    u"የመሰረዝ ምክንያት (አማራጭ)", // accountDeletionReasonLabel
    u"ወደ ማረጋገጫ ይቀጥሉ", // accountDeletionRequestButton
    u"የማረጋገጫ ኮድ በSMS ልከንልዎታል። ሰረዙን ለማረጋገጥ ያስገቡት።", // accountDeletionOtpInstruction
    u"የማረጋገጫ ኮድ", // accountDeletionOtpField
    u"መለያ መሰረዝን ያረጋግጡ", // accountDeletionConfirmButton
    u"ጥያቄው ተቀብሏል", // accountDeletionSuccessTitle
    u"የመለያ መሰረዝ ጥያቄዎ ለማጽደቅ ተልኳል። ጥያቄውን በ30 ቀናት ውስጥ ከዚህ ማያ ገጽ መሰረዝ ይችላሉ።", // accountDeletionSuccessBody
    u"የመለያ ሰረዝ ጥያቄ በመጠባበቅ ላይ አለዎት", // accountDeletionPendingBanner
    u"የመሰረዝ ጥያቄን ይሰርዙ", // accountDeletionCancelRequest
    u"የሆነ ችግር ተከስቷል። እባክዎ እንደገና ይሞክሩ።", // accountDeletionGenericError
};

} // namespace nuvela::l10n
