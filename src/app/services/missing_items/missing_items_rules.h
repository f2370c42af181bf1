#pragma once

// The rules of the owner's missing-items screen: reading the three lists,
// the first tab's title, the catalogue's groups, the report being written
// (its items, its checks and what it is sent with), the badges and titles
// of sent reports, and the lines of a recurring reminder.

#include "models/child.h"
#include "models/missing_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace nuvela::missing_items {

// The records of the reply's list `key`: none when it is missing, non-object
// elements skipped; a value that is not a list throws (a failed load).
QList<MissingItemReport> reportsOf(const QJsonObject &reply);
QList<MissingItemTemplate> templatesOf(const QJsonObject &reply);
QList<MissingItemRecurring> recurringOf(const QJsonObject &reply);

// "דיווחים", or "דיווחים (N)" with N open reports.
QString reportsTabTitle(const QList<MissingItemReport> &reports);

struct TemplateGroup {
    QString category; // "אחר" for templates without one
    QList<MissingItemTemplate> templates;
};
// In the order each category first occurs; templates keep their order.
QList<TemplateGroup> templateGroups(const QList<MissingItemTemplate> &templates);

// The report being written.
struct ReportDraft {
    std::optional<qint64> classId;
    std::optional<qint64> childId;
    bool wholeClass = false;
    QList<MissingItemEntry> items;
    bool sendPush = true;
    bool sendEmail = false;
    bool sendWhatsapp = false;
    bool openNextChild = false;
    bool saveAsRecurring = false;
    std::optional<int> recurringDay; // 0 Sunday … 6 Saturday; none: every day
    QTime recurringTime = QTime(7, 0);

    // A catalogue item, once for the same key and label.
    void addTemplate(const MissingItemTemplate &item);
    // A typed item (key "free"), trimmed; false for a blank text.
    bool addCustom(const QString &text);
    void removeAt(qsizetype index);

    // The first check that stops a send: no item, a whole class without a
    // class, no child; none when it may be sent.
    std::optional<QString> refusal() const;
    // "inapp", then "push", "email", "whatsapp" as chosen.
    QStringList channels() const;
    // Whom it is about: the child unless it is for the whole class.
    std::optional<qint64> sentChildId() const { return wholeClass ? std::nullopt : childId; }
    std::optional<qint64> sentClassId() const { return wholeClass ? classId : std::nullopt; }
    QList<QJsonObject> itemsJson() const;
    // The recurring reminder's time, "HH:mm:00".
    QString scheduleTime() const;
};

// The notes as typed; none when empty.
std::optional<QString> notesValue(const QString &text);

// The children of `classId` in the holder's order; with none, the children without a class.
QList<Child> childrenOfClass(const QList<Child> &children, std::optional<qint64> classId);
// The child after `childId` among `classChildren`; none for the last one or one not there.
std::optional<Child> nextChild(const QList<Child> &classChildren, std::optional<qint64> childId);

struct Badge {
    QString text;
    quint32 color = 0;
};
// "ההורה אישר" light blue, "סגור" and "פתוח" amber.
Badge statusBadge(const QString &status);
// The child's name, "כיתה" for a class without one, or empty.
QString reportTitle(const MissingItemReport &report);
// "🔁 N" from 1 up; empty otherwise.
QString reminderCounter(const MissingItemReport &report);

// "יום ראשון" … "יום שבת"; "כל יום" for none or a value outside 0 to 6.
QString dayName(std::optional<qint64> day);
// The items' display labels joined by ", ".
QString recurringTitle(const MissingItemRecurring &reminder);
// The day, " · ", the first five characters of the time, and " · הופעל לאחרונה" once it fired.
QString recurringSubtitle(const MissingItemRecurring &reminder);

} // namespace nuvela::missing_items
