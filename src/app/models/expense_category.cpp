/*
 * Reads a category sent by the backend, with its colour passed through parseCategoryColor.
 */
#include "models/expense_category.h"

#include "models/expense_categories.h"
#include "models/reading/record_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

ExpenseCategory ExpenseCategory::fromJson(const QJsonObject &json)
{
    ExpenseCategory c;
    c.id = integer(json, u"id"_s);
    c.name = text(json, u"name"_s);
    c.nameHe = optText(json, u"name_he"_s);
    // Only the exact texts "business" and "income" count; a missing key, another spelling or a
    // non-text value falls to home and expense.
    c.section = json.value(u"section") == QJsonValue(u"business"_s) ? CategorySection::business : CategorySection::home;
    c.type = json.value(u"type") == QJsonValue(u"income"_s) ? CategoryType::income : CategoryType::expense;
    c.isMust = flag(json, u"is_must"_s);
    c.color = parseCategoryColor(optText(json, u"color"_s));
    // An icon in the record is not read.
    c.icon = u"category"_s;
    return c;
}

} // namespace nuvela
