/*
 * Holds the table of allergy codes and labels, and reads the codes that records keep, either as a
 * JSON list or as the text of one. allergyCodesFromJson brings both forms to text, which
 * nuvelaParseAllergyCodes reads back into codes and nuvelaFormatAllergiesLine joins with the
 * parent's free text into one line. allergyCodesListAny answers a yes or no question straight from
 * the raw value. Text that cannot be decoded leaves a debug line and counts as no codes, never as
 * an error.
 */
#include "utils/labels/allergy_catalogue.h"

#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The codes are what records store, so renaming one makes older records show the bare code instead
// of a label.
const LabelRow kAllergies[] = {
    {u"peanuts", u"בוטנים"},
    {u"tree_nuts", u"אגוזים"},
    {u"milk", u"חלב"},
    {u"eggs", u"ביצים"},
    {u"soy", u"סויה"},
    {u"wheat_gluten", u"חיטה / גלוטן"},
    {u"fish", u"דגים"},
    {u"shellfish", u"פירות ים"},
    {u"sesame", u"שומשום"},
    {u"latex", u"לאטקס"},
    {u"penicillin", u"פניצילין"},
    {u"sulfonamides", u"סולפה"},
    {u"aspirin", u"אספירין"},
    {u"pollen", u"אבקנים"},
    {u"dust_mites", u"קרדית האבק"},
    {u"animal_dander", u"מרובי שיער בעלי חיים"},
    {u"insect_stings", u"עקיצות חרקים"},
    {u"mold", u"עובש"},
};

} // namespace

std::span<const LabelRow> allergyCatalog()
{
    return kAllergies;
}

QStringList nuvelaParseAllergyCodes(const std::optional<QString> &codesJson)
{
    // Blank text means no codes were stored, so it returns before the parser could report it as an
    // error.
    if (!codesJson || codesJson->trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(codesJson->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcModels).noquote() << u"[allergyCatalog/parseCodes] jsonDecode failed on \""_s + *codesJson
                + u"\" — returning empty list: "_s + error.errorString();
        return {};
    }
    if (!doc.isArray())
        return {};
    QStringList codes;
    const QJsonArray array = doc.array();
    for (const QJsonValue &item : array) {
        // Numbers are kept as text and null is dropped: ["milk", 7, null, ""] gives "milk" and
        // "7".
        const QString code = safeString(item).value_or(QString());
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

std::optional<QString> nuvelaFormatAllergiesLine(const std::optional<QString> &freeText,
                                                 const std::optional<QString> &codesJson)
{
    QStringList parts;
    const QString text = freeText.value_or(QString()).trimmed();
    if (!text.isEmpty())
        parts.append(text);
    // Holds the free text alone, in lower case, so that "Kiwi" typed there already covers an
    // uncatalogued code "kiwi".
    const QString haystack = text.toLower();
    const QStringList codes = nuvelaParseAllergyCodes(codesJson);
    for (const QString &code : codes) {
        const QString label = lookupLabel(kAllergies, code).value_or(code);
        if (!label.isEmpty() && !haystack.contains(label.toLower()))
            parts.append(label);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" · "_s);
}

std::optional<QString> allergyCodesFromJson(const QJsonValue &codes)
{
    if (codes.isString())
        return codes.toString();
    // An empty list becomes "[]", which is present as text but parses back to no codes.
    if (codes.isArray())
        return QString::fromUtf8(QJsonDocument(codes.toArray()).toJson(QJsonDocument::Compact));
    return std::nullopt;
}

bool allergyCodesListAny(const QJsonValue &codes, QStringView context)
{
    if (codes.isArray())
        return !codes.toArray().isEmpty();
    if (!codes.isString() || codes.toString().trimmed().isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(codes.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcModels).noquote() << context.toString()
                + u" jsonDecode allergies_json failed — treating as no allergies: "_s + error.errorString();
        return false;
    }
    // Looks only at whether the list has elements, not at what they are; an object or an empty
    // list gives false.
    return doc.isArray() && !doc.array().isEmpty();
}

} // namespace nuvela
