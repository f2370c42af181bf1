/*
 * Supplies the fixed category list and turns colour text into a number. The list is a compile-time
 * table of string views; all() and findById() build ExpenseCategory values from its rows through
 * toCategory, so callers own what they get and cannot alter the table. parseCategoryColor does not
 * touch the table: ExpenseCategory::fromJson uses it for records from the backend.
 */
#include "models/expense_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr quint32 kGrey = 0xFF9E9E9E;

// Rows of kBuiltins are filled by position, so a change of member order here must be made in all
// rows too. The views point at string literals, which live as long as the program.
struct Builtin {
    qint64 id;
    QStringView name;
    QStringView nameHe;
    CategorySection section;
    CategoryType type;
    bool isMust;
    quint32 color;
    QStringView icon;
};

constexpr CategorySection B = CategorySection::business;
constexpr CategorySection H = CategorySection::home;
constexpr CategoryType In = CategoryType::income;
constexpr CategoryType Out = CategoryType::expense;

constexpr Builtin kBuiltins[] = {
    {1, u"parent_payments", u"תשלומי הורים", B, In, false, 0xFF4CAF50, u"family_restroom"},
    {2, u"gov_subsidy", u"סבסוד משרד הכלכלה", B, In, false, 0xFF2196F3, u"account_balance"},
    {3, u"other_income", u"הכנסות אחרות", B, In, false, 0xFF9E9E9E, u"attach_money"},
    {4, u"business_rent", u"שכר דירה עסקי", B, Out, true, 0xFFE91E63, u"home_work"},
    {5, u"business_electricity", u"חשמל עסק", B, Out, true, 0xFFFFEB3B, u"bolt"},
    {6, u"business_water", u"מים עסק", B, Out, true, 0xFF03A9F4, u"water_drop"},
    {7, u"business_gas", u"גז עסק", B, Out, true, 0xFFFF5722, u"local_fire_department"},
    {8, u"salaries", u"משכורות עובדים", B, Out, true, 0xFF673AB7, u"people"},
    {9, u"pension", u"פנסיה", B, Out, true, 0xFF3F51B5, u"savings"},
    {10, u"national_insurance", u"ביטוח לאומי", B, Out, true, 0xFF009688, u"security"},
    {11, u"taxes", u"מיסים", B, Out, true, 0xFF795548, u"receipt_long"},
    {12, u"business_insurance", u"ביטוח עסק", B, Out, true, 0xFF607D8B, u"shield"},
    {13, u"accountant", u"רואה חשבון", B, Out, true, 0xFF9C27B0, u"calculate"},
    {14, u"quorvel_association", u"Quorvel", B, Out, true, 0xFF00BCD4, u"groups"},
    {15, u"food_and_supplies", u"מזון וציוד", B, Out, true, 0xFF8BC34A, u"restaurant"},
    {16, u"home_rent", u"שכר דירה", H, Out, true, 0xFFE91E63, u"home"},
    {17, u"mortgage", u"משכנתא", H, Out, true, 0xFFF44336, u"real_estate_agent"},
    {18, u"home_food", u"מזון בית", H, Out, true, 0xFF4CAF50, u"shopping_cart"},
    {19, u"home_bills", u"חשבונות בית", H, Out, true, 0xFFFF9800, u"receipt"},
    {20, u"health", u"בריאות", H, Out, true, 0xFFE91E63, u"local_hospital"},
    {21, u"children_education", u"חינוך ילדים", H, Out, false, 0xFF2196F3, u"school"},
    {22, u"clothing", u"ביגוד", H, Out, false, 0xFF9C27B0, u"checkroom"},
    {23, u"transportation", u"תחבורה", H, Out, false, 0xFF795548, u"directions_car"},
    {24, u"entertainment", u"בידור", H, Out, false, 0xFFFF5722, u"movie"},
    {25, u"savings", u"חיסכון", H, Out, false, 0xFF4CAF50, u"savings"},
    {26, u"other", u"אחר", H, Out, false, 0xFF9E9E9E, u"keyboard_control"},
};

ExpenseCategory toCategory(const Builtin &b)
{
    ExpenseCategory c;
    c.id = b.id;
    c.name = b.name.toString();
    c.nameHe = b.nameHe.toString();
    c.section = b.section;
    c.type = b.type;
    c.isMust = b.isMust;
    c.color = b.color;
    c.icon = b.icon.toString();
    return c;
}

} // namespace

QList<ExpenseCategory> DefaultCategories::all()
{
    QList<ExpenseCategory> out;
    out.reserve(std::size(kBuiltins));
    for (const Builtin &b : kBuiltins)
        out.append(toCategory(b));
    return out;
}

// Walks the table and compares ids, so the rows need not be sorted; an id outside 1 to 26 gives
// nothing.
std::optional<ExpenseCategory> DefaultCategories::findById(qint64 id)
{
    for (const Builtin &b : kBuiltins) {
        if (b.id == id)
            return toCategory(b);
    }
    return std::nullopt;
}

// Puts FF before the digits and keeps the low 32 bits. "#4CAF50" becomes FF4CAF50, which is
// opaque; "#804CAF50" becomes FF804CAF50, whose leading FF the mask cuts off, leaving 804CAF50
// with its own alpha.
quint32 parseCategoryColor(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return kGrey;
    QString digits = *text;
    // Only one hash is removed; a second one makes the parse fail and gives grey.
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    bool ok = false;
    // Parsed as 64 bits because FF and eight digits do not fit in 32. With more than fourteen
    // hexadecimal digits after the FF the number overflows, ok turns false and grey is returned.
    const qulonglong value = QString(u"FF"_s + digits).toULongLong(&ok, 16);
    if (!ok)
        return kGrey;
    return static_cast<quint32>(value & 0xFFFFFFFFu);
}

} // namespace nuvela
