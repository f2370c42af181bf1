#pragma once

// What the owner's per-child screens (detail card, health declarations,
// documents, development) and the milestones screen of parents and staff
// decide without widgets: texts of records, request bodies and the
// grouping of milestones.

#include "models/child.h"
#include "models/parent.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::child_records {

// ---- Detail card ----

// "אב", "אם", "אפוטרופוס", or the type itself.
QString relationLabel(const QString &parentType);
// The objects of a list as parents, in order; anything but a list gives none.
QList<Parent> parseParents(const QJsonValue &value);
// "₪" and the amount without decimals (halves away from zero); none for 0,
// less or a missing amount.
std::optional<QString> monthlyPaymentText(const std::optional<double> &amount);
// "ללא" for "none", "התראה ומייל" for any other method; none without one.
std::optional<QString> notificationLabel(const std::optional<QString> &method);
// "זכר", "נקבה", or none.
std::optional<QString> genderLabel(const std::optional<QString> &gender);

struct Invitation {
    QString name; // the first parent's, else the second's, else empty
    QString phone; // the same, on its own
    OrderedJson body;
};
// The invitation of a parent of `child` to the application: `entity_type`,
// `name`, `phone`, [`email`], `child_id` in that order. The e-mail is the
// first parent's when not empty; the second's only when the first parent
// has none at all.
Invitation invitation(const Child &child);

// ---- Health declarations and documents ----

// The child's name in a screen title: the trimmed full name, or "ילד".
QString childTitleName(const Child &child);
// The list of a reply: its `key` list, else its `data` list, else none.
QList<QJsonObject> replyList(const std::optional<QJsonObject> &reply, const QString &key);
// The first of `keys` that is present and not null, as text; empty when none.
QString firstPresent(const QJsonObject &object, std::initializer_list<QString> keys);
// A declaration's date line: a date and time as "dd/MM/yyyy HH:mm" as
// written (no time-zone change), anything else as it is.
QString declarationDate(const QJsonValue &value);
// The body of a new declaration: `symptoms`, `notes` (trimmed, also when
// empty) and `temperature` when the field reads as a number ("," for ".").
OrderedJson declarationBody(const QString &temperature, const QString &symptoms, const QString &notes);

struct DocumentType {
    QString key;
    QString label;
};
// The six types in the chooser's order.
const QList<DocumentType> &documentTypes();
// The label of a type key, or the key itself.
QString documentTypeLabel(const QString &key);
// A document's upload date: "—" for none or empty, "dd/MM/yyyy" for a
// date, anything else as it is.
QString documentDate(const QJsonValue &value);

// ---- Milestones of parents and staff ----

struct MilestoneStatus {
    QString value;
    QString chipLabel;
    QString menuLabel;
    quint32 colour; // 0xAARRGGBB
    quint32 background;
};
// The four statuses in the menu's order.
const QList<MilestoneStatus> &milestoneStatuses();
// The status row of a value; anything unknown (or none) is "not_started".
const MilestoneStatus &milestoneStatus(const QString &value);

struct MilestoneCategory {
    std::optional<QString> key; // none: all categories
    QString label;
};
// The seven filter chips in their order.
const QList<MilestoneCategory> &milestoneCategories();

// A number or numeric text of a milestone's age bound as shown; 0 when missing.
QString ageBound(const QJsonValue &value);

// ---- The owner's development record ----

struct DevelopmentTab {
    QString key;
    QString label;
};
// The five tabs in their order.
const QList<DevelopmentTab> &developmentTabs();
// Every milestone of a reply, flattened: `milestones` when a non-empty
// list, else `data` when a list, else the lists under the tab keys (each
// object taking its key as `category` unless it names one).
QList<QJsonObject> allMilestones(const std::optional<QJsonObject> &reply);
// The milestones of one tab: those of that category (in lower case); for
// "motor" every milestone when none is of that category.
QList<QJsonObject> forCategory(const QList<QJsonObject> &all, const QString &key);
struct DevelopmentStatus {
    QString label;
    quint32 colour; // 0xAARRGGBB
};
// "לא התחיל", "בתהליך", "הושג" (compared in lower case), or the value itself.
DevelopmentStatus developmentStatus(const QString &value);
// The three statuses the editor offers, in order (value, label).
const QList<std::pair<QString, QString>> &developmentEditorStatuses();
// The value the editor starts with: the stored status in lower case when
// one of the three; else the stored status as it is (kept unless the
// owner picks another), "not_started" when there is none.
QString developmentEditorStart(const QString &stored);
// A date or date-time as "dd/MM/yyyy"; anything else as it is.
QString developmentDate(const QString &text);
// The body of a save: `status`, trimmed `notes`, and `milestone_id` when the
// milestone has one (`id`, else `milestone_id`).
QJsonObject developmentBody(const QJsonObject &milestone, const QString &status, const QString &notes);

} // namespace nuvela::child_records
