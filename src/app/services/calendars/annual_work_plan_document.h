#pragma once

// The annual work plan's document as the owner edits it: one set of
// columns shared by five tabs (year, quarter, month, week, day), each tab a
// table of rows whose cells are free text keyed by column id. Reading a
// plan record is lenient and keeps only this shape; writing always gives
// all five tabs. New ids carry the current milliseconds.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::annual_plan {

// "year", "quarter", "month", "week", "day", in this order.
const QStringList &tabKeys();
// "שנתי", "רבעוני", "חודשי", "שבועי", "יומי".
QString tabLabel(const QString &key);

struct PlanRow {
    QString id;
    QHash<QString, QString> cells; // by column id
};

struct PlanDocument {
    int version = 1;
    QStringList columnIds;
    QStringList columnTitles; // as long as columnIds
    QHash<QString, QList<PlanRow>> tabs; // a tab never filled is absent
};

// The document of a plan record's `plan` (anything but an object reads as
// the empty document).
PlanDocument documentOf(const QJsonValue &plan, qint64 nowMs);
// The document to send: {version, columns, tabs} with all five tabs.
QJsonObject payloadOf(const PlanDocument &document, qint64 nowMs);
// The same as JSON text with its keys in the written order, indented by two
// spaces per level.
QByteArray payloadText(const PlanDocument &document, qint64 nowMs);

// "c" and the milliseconds; every row of every tab gets an empty cell.
void addColumn(PlanDocument &document, qint64 nowMs, const QString &title = QStringLiteral("עמודה חדשה"));
// A row at the bottom of `tab`; false without columns.
bool addRow(PlanDocument &document, const QString &tab, qint64 nowMs);
// False when the tab has no rows.
bool removeLastRow(PlanDocument &document, const QString &tab);

// The plan record's id (its text form parsed as an integer).
std::optional<qint64> planIdOf(const QJsonValue &id);
// "title (status)".
QString pickerLabel(const QJsonObject &record);

// UTF-8 that holds no malformed sequence.
std::optional<QString> strictUtf8(const QByteArray &bytes);
// Standard Base64 that holds nothing else.
std::optional<QByteArray> strictBase64(const QString &text);

} // namespace nuvela::annual_plan
