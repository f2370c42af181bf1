/*
 * Reads the catalogue and schema replies into plain structures and holds the rules for building
 * and editing a template's list of fields. A palette entry becomes a field through newField, which
 * gives it an id free in the list; withProperties later writes edited values into a copy, and
 * moveField keeps positions and order numbers in step. An edited id should go through cleanFieldId
 * and then idProblem before it is stored, since withProperties cleans the id but does not look for
 * duplicates.
 */
#include "utils/contract_form_schema.h"

#include "utils/json_readers.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::contract_schema {

Catalog Catalog::fromReply(const QJsonObject &reply)
{
    Catalog catalog;
    catalog.fieldTypes = safeObjectList(reply.value(u"field_types"));
    const QJsonObject autos = reply.value(u"auto_placeholders").toObject();
    // A QJsonObject is walked in key order, so the placeholders are sorted by key whatever their
    // order in the reply; newField takes the first of them as its default.
    for (auto it = autos.begin(); it != autos.end(); ++it)
        catalog.autoPlaceholders.append({it.key(), it.value().toObject()});
    return catalog;
}

std::optional<TemplateSchema> TemplateSchema::fromReply(const QJsonObject &reply, const QString &previousName)
{
    // Compared as a JSON value, so the text "true" or the number 1 does not count as success.
    if (reply.value(u"success") != QJsonValue(true))
        return std::nullopt;
    TemplateSchema schema;
    // An empty name in the reply is accepted and replaces the previous one. Empty text for the
    // editor mode or logo below is treated as missing, so the mode keeps its default and the logo
    // stays unset.
    schema.name = reply.value(u"name").isString() ? reply.value(u"name").toString() : previousName;
    if (const std::optional<QString> mode = safeString(reply.value(u"editor_mode")); mode && !mode->isEmpty())
        schema.editorMode = *mode;
    if (const std::optional<QString> logo = safeString(reply.value(u"logo_url")); logo && !logo->isEmpty())
        schema.logoUrl = *logo;
    schema.hasLegacyHtml = safeBool(reply.value(u"has_legacy_html")).value_or(false);
    schema.fields = safeObjectList(reply.value(u"fields"));
    return schema;
}

QList<PaletteGroup> paletteGroups(const QList<QJsonObject> &fieldTypes)
{
    QList<PaletteGroup> groups{{u"basic"_s, u"שדות בסיסיים"_s, {}},
                               {u"advanced"_s, u"שדות מתקדמים"_s, {}},
                               {u"display"_s, u"תצוגה / טקסט"_s, {}},
                               {u"auto"_s, u"placeholders אוטומטיים"_s, {}}};
    for (const QJsonObject &entry : fieldTypes) {
        QString key = entry.value(u"group").toString();
        if (key.isEmpty())
            key = u"basic"_s;
        auto it = std::find_if(groups.begin(), groups.end(), [&key](const PaletteGroup &g) { return g.key == key; });
        if (it == groups.end()) {
            // A group outside the four fixed ones uses its key as heading. Appending may move the
            // list's storage, so the iterator is taken again before it is used.
            groups.append({key, key, {}});
            it = groups.end() - 1;
        }
        it->entries.append(entry);
    }
    // Done only after all entries are placed, so the fixed groups hold their leading positions
    // while the list is being filled.
    groups.removeIf([](const PaletteGroup &g) { return g.entries.isEmpty(); });
    return groups;
}

bool hasOptions(const QString &type)
{
    return type == u"dropdown" || type == u"radio" || type == u"checkbox" || type == u"multiselect";
}

bool isAuto(const QString &type)
{
    return type == u"auto";
}

bool hasHtml(const QString &type)
{
    return type == u"header" || type == u"paragraph" || type == u"html";
}

QString newFieldId(const QList<QJsonObject> &fields, const QString &type)
{
    QSet<QString> taken;
    for (const QJsonObject &field : fields)
        taken.insert(field.value(u"id").toString());
    const QString base = u"f_"_s + type.toLower() + u'_';
    // Fills gaps: with f_text_1 and f_text_3 taken the result is f_text_2. The loop ends because
    // the list holds a finite number of ids.
    for (int n = 1;; ++n)
        if (!taken.contains(base + QString::number(n)))
            return base + QString::number(n);
}

QString cleanFieldId(const QString &typed)
{
    QString out = typed;
    // Capitals are replaced, not lowered, and the length stays the same: "Name 1" becomes
    // "_ame_1". Different typed ids can thus end up equal, which is why idProblem works on the
    // cleaned form.
    for (QChar &c : out)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            c = u'_';
    return out;
}

QJsonObject newOption(qsizetype existing)
{
    const QString k = QString::number(existing + 1);
    return {{u"value"_s, QString(u"opt"_s + k)}, {u"label"_s, QString(u"אופציה "_s + k)}};
}

QJsonObject newField(const QList<QJsonObject> &fields, const QString &type, const QString &paletteLabel,
                     const QList<AutoPlaceholder> &autoPlaceholders)
{
    // The order number is one past the current count, which fits the numbering of moveField only
    // if the field is added at the end.
    QJsonObject field{{u"id"_s, newFieldId(fields, type)},
                      {u"type"_s, type},
                      {u"label"_s, paletteLabel},
                      {u"required"_s, false},
                      {u"width"_s, u"full"_s},
                      {u"order"_s, fields.size() + 1}};
    if (type == u"dropdown" || type == u"radio")
        field.insert(u"options"_s, QJsonArray{newOption(0), newOption(1)});
    else if (type == u"checkbox" || type == u"multiselect")
        field.insert(u"options"_s, QJsonArray{newOption(0)});
    else if (isAuto(type)) {
        // With no catalogue at hand a fixed key is used and the palette label stays. Otherwise the
        // first placeholder's label replaces it, provided it is a string.
        if (autoPlaceholders.isEmpty()) {
            field.insert(u"auto_placeholder"_s, u"CHILD_NAME"_s);
        } else {
            field.insert(u"auto_placeholder"_s, autoPlaceholders.constFirst().first);
            const QJsonValue label = autoPlaceholders.constFirst().second.value(u"label");
            if (label.isString())
                field.insert(u"label"_s, label);
        }
    } else if (type == u"header") {
        field.insert(u"html"_s, u"<h2>כותרת</h2>"_s);
    } else if (type == u"paragraph" || type == u"html") {
        field.insert(u"html"_s, u"<p>טקסט פסקה...</p>"_s);
    }
    return field;
}

void moveField(QList<QJsonObject> &fields, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= fields.size())
        return;
    // The target is counted with the field still in place, so taking the field out shifts later
    // positions down by one. Moving A in A B C D from 0 to 2 makes the target 1 and gives B A C D.
    if (from < to)
        --to;
    // A drop past the end lands on the last place. The check on `from` has already ruled out an
    // empty list, so the upper bound can't fall below zero.
    to = std::clamp<qsizetype>(to, 0, fields.size() - 1);
    fields.move(from, to);
    for (qsizetype i = 0; i < fields.size(); ++i)
        fields[i].insert(u"order"_s, i + 1);
}

QJsonObject withProperties(QJsonObject field, const FieldProperties &properties)
{
    field.insert(u"label"_s, properties.label);
    field.insert(u"placeholder"_s, properties.placeholder);
    field.insert(u"help"_s, properties.help);
    field.insert(u"id"_s, cleanFieldId(properties.id));
    // Other types must not gain an html key from the sheet, so the text is written only where the
    // type uses it.
    if (hasHtml(field.value(u"type").toString()))
        field.insert(u"html"_s, properties.html);
    return field;
}

std::optional<QString> idProblem(const QString &cleanId, const QList<QJsonObject> &fields, qsizetype index)
{
    if (cleanId.isEmpty())
        return u"נא להזין מזהה"_s;
    // The field's own entry is skipped, so saving it with its id unchanged is no conflict.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (i != index && fields.at(i).value(u"id").toString() == cleanId)
            return u"מזהה זה כבר קיים בשדה אחר"_s;
    return std::nullopt;
}

QString fieldTitle(const QJsonObject &field)
{
    const QString label = field.value(u"label").toString().trimmed();
    return label.isEmpty() ? field.value(u"id").toString() : label;
}

QString widthLabel(const QString &width)
{
    if (width == u"half")
        return u"חצי"_s;
    if (width == u"third")
        return u"שליש"_s;
    if (width == u"two-thirds")
        return u"שני שליש"_s;
    if (width == u"full")
        return u"מלא"_s;
    return width;
}

const QStringList &widthValues()
{
    static const QStringList values{u"full"_s, u"half"_s, u"third"_s, u"two-thirds"_s};
    return values;
}

QString fieldSubtitle(const QJsonObject &field, const QList<QJsonObject> &fieldTypes)
{
    const QString type = field.value(u"type").toString();
    QString typeName = type;
    for (const QJsonObject &entry : fieldTypes) {
        if (entry.value(u"type").toString() != type)
            continue;
        const QString name = entry.value(u"label_he").toString();
        if (!name.isEmpty())
            typeName = name;
        // The first entry of the type decides, even if its label is empty; the raw type name is
        // then shown.
        break;
    }
    QStringList parts{typeName};
    const QString width = field.value(u"width").toString();
    if (!width.isEmpty() && width != u"full")
        parts << u"רוחב: "_s + width;
    const QString placeholder = field.value(u"auto_placeholder").toString();
    if (isAuto(type) && !placeholder.isEmpty())
        parts << u"placeholder: "_s + placeholder;
    const QJsonArray options = field.value(u"options").toArray();
    if (!options.isEmpty())
        parts << QString::number(options.size()) + u" אופציות"_s;
    return parts.join(u" • "_s);
}

QString withoutTags(const QString &html)
{
    // Needs at least one character between the brackets, so "<>" and a "<" that is never closed
    // stay. Plain text can match too: "a < b > c" loses "< b >". Entities such as &amp; are not
    // decoded.
    static const QRegularExpression kTag(u"<[^>]+>"_s);
    return QString(html).remove(kTag);
}

} // namespace nuvela::contract_schema
