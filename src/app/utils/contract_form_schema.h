#pragma once

// An agreement template's field schema as the backend exchanges it: the
// ordered field objects, the builder's catalogue (palette entries and
// automatic placeholders), and the rules for new fields, typed ids,
// options and order numbers. Field objects stay plain JSON objects so that
// keys this client does not know go back to the backend unchanged.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace nuvela::contract_schema {

// The key and the information object ({label, …}) of one automatic placeholder.
using AutoPlaceholder = QPair<QString, QJsonObject>;

struct Catalog {
    QList<QJsonObject> fieldTypes; // palette entries: type, label_he, desc, group
    QList<AutoPlaceholder> autoPlaceholders;

    // `field_types` and `auto_placeholders` of the catalogue reply; empty
    // for what is missing or of another kind.
    static Catalog fromReply(const QJsonObject &reply);
};

struct TemplateSchema {
    QString name;
    QString editorMode = QStringLiteral("html_legacy");
    std::optional<QString> logoUrl;
    bool hasLegacyHtml = false;
    QList<QJsonObject> fields;

    // The schema reply; none unless its `success` is true. A missing name
    // keeps `previousName`.
    static std::optional<TemplateSchema> fromReply(const QJsonObject &reply, const QString &previousName = {});
};

// A palette group: its heading and its entries, in catalogue order.
struct PaletteGroup {
    QString key;
    QString heading;
    QList<QJsonObject> entries;
};
// basic, advanced, display and auto first, then other groups in the order
// they first appear; groups without entries are left out.
QList<PaletteGroup> paletteGroups(const QList<QJsonObject> &fieldTypes);

bool hasOptions(const QString &type); // dropdown, radio, checkbox, multiselect
bool isAuto(const QString &type);
bool hasHtml(const QString &type); // header, paragraph, html

// "f_<type in lower case>_<n>", n the first from 1 that no field has.
QString newFieldId(const QList<QJsonObject> &fields, const QString &type);
// Every character other than a-z, 0-9 and "_" becomes "_".
QString cleanFieldId(const QString &typed);
// {value "opt<k>", label "אופציה <k>"}, k one more than `existing`.
QJsonObject newOption(qsizetype existing);
// A field as the builder makes it, to be appended after `fields`.
QJsonObject newField(const QList<QJsonObject> &fields, const QString &type, const QString &paletteLabel,
                     const QList<AutoPlaceholder> &autoPlaceholders);

// Moves the field at `from` to `to` (a target after the field counts one
// less, as a drag reports it), then numbers every field 1, 2, 3 … in order.
void moveField(QList<QJsonObject> &fields, qsizetype from, qsizetype to);

// What a field's properties sheet writes back into the working copy.
struct FieldProperties {
    QString label;
    QString placeholder;
    QString help;
    QString html;
    QString id; // as typed
};
QJsonObject withProperties(QJsonObject field, const FieldProperties &properties);
// Why a cleaned id cannot be saved for the field at `index`: "נא להזין
// מזהה" when empty, "מזהה זה כבר קיים בשדה אחר" when another field has it.
std::optional<QString> idProblem(const QString &cleanId, const QList<QJsonObject> &fields, qsizetype index);

// The card title: the label trimmed, else the id.
QString fieldTitle(const QJsonObject &field);
// The type's palette name • "רוחב: …" • "placeholder: …" • "<n> אופציות".
QString fieldSubtitle(const QJsonObject &field, const QList<QJsonObject> &fieldTypes);
// The Hebrew label of a width value ("מלא", "חצי", "שליש", "שני שליש").
QString widthLabel(const QString &width);
const QStringList &widthValues();
// The text without its tags (each "<" … ">").
QString withoutTags(const QString &html);

} // namespace nuvela::contract_schema
