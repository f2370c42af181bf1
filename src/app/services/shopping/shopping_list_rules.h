#pragma once

// The daycare's shopping list without its screen: the rows as typed, the
// document the backend keeps (read leniently, written as `items` only), the
// rows shown for a search, a category filter and a sort, their groups by
// category, the local version history and favourites (their keys, a
// snapshot, a title) and the plain-text and CSV exports.
//
//   shopping::Document doc = shopping::readDocument(reply);
//   QJsonArray items = shopping::itemsPayload(lines);   // the PUT body's `items`

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::shopping {

// One row of the list: a category key and five texts exactly as typed;
// numbers are read only when the list is sent or exported.
struct Line {
    QString category;
    QString label;
    QString qty;
    QString price;
    QString weight;
    QString vendor;

    bool operator==(const Line &) const = default;
};

// Category key to its label, as the backend names them. The map's order is
// the order of the keys (UTF-16 code units, no collation).
using Labels = QMap<QString, QString>;

enum class Sort { savedOrder, byLabel, byCategory };

// The key of rows without one.
inline const QString kCustomCategory = QStringLiteral("custom");
// The key of a row added by "שורה".
inline const QString kAddedRowCategory = QStringLiteral("dry_food");

// A JSON value as the text a field shows: a text as it is, a number in its
// shortest form (2.5, 2), a flag as "true"/"false"; null or missing: empty.
QString valueText(const QJsonValue &value);

// A stored or loaded item as a row: `category` ("custom" when missing or
// null), `label`, `qty`, `price`, `weight_note`, `vendor`.
Line lineFromItem(const QJsonObject &item);
// The rows of the objects of an array, in order; other elements are skipped.
QList<Line> linesFromItems(const QJsonValue &items);

struct Document {
    // The labels when the reply carries a `category_labels` object; none
    // keeps the labels of the previous load.
    std::optional<Labels> labels;
    QList<Line> lines;
    // From the first item whose `daycare_id`, as text, is an integer.
    std::optional<qint64> daycareId;
};
Document readDocument(const QJsonObject &reply);

// A trimmed text with "," read as "." as a real number; none when it is not one.
std::optional<double> readNumber(const QString &text);

// The `items` of the PUT body: every row with a label, in list order,
// numbered from 1 in `sort_order`; `qty` and `price` only when they read as
// numbers, `weight_note` and `vendor` only when not empty.
QJsonArray itemsPayload(const QList<Line> &lines);

// The label of a key, or the key itself when the labels have none.
QString categoryTitle(const Labels &labels, const QString &key);
// The keys of the labels, in code-unit order.
QStringList categoryKeys(const Labels &labels);

// The rows shown: those whose text holds the trimmed, lower-cased `query`
// (label, quantity, price, weight, vendor, category key and label), of the
// `filter` category when one is set, in the order of `sort`.
QList<int> displayIndices(const QList<Line> &lines, const Labels &labels, const QString &query,
                          const std::optional<QString> &filter, Sort sort);

struct Group {
    QString category;
    QList<int> indices; // in displayed order
};
// The shown rows by category, the groups in the order of their titles
// (then keys), whatever the sort.
QList<Group> groupsOf(const QList<Line> &lines, const Labels &labels, const QList<int> &displayed);

// The selection once row `removed` is gone: it leaves, the rows after it move up one.
QSet<int> selectionAfterRemoval(const QSet<int> &selected, int removed);

// The sixteen cleaning supplies ("cleaning").
const QStringList &cleaningPreset();
// The seventeen rows of the recommended healthy list: (category key, label).
const QList<QPair<QString, QString>> &healthTemplate();

// ---- Local history and favourites (per daycare, in the preferences) ----

inline constexpr int kHistoryLimit = 15;
QString historyPrefsKey(qint64 daycareId);
QString favoritesPrefsKey(qint64 daycareId);

// A snapshot of a save: `saved_at` (local time, ISO with milliseconds and
// no zone), the items sent and `list_name` when the trimmed name is not empty.
QJsonObject historySnapshot(const QJsonArray &items, const QString &versionName, const QDateTime &now);
// The history with `snapshot` in front, at most kHistoryLimit snapshots.
QList<QJsonObject> withSnapshot(QList<QJsonObject> history, const QJsonObject &snapshot);
// The objects of a stored history text, in order; none when the text is
// not a JSON array.
std::optional<QList<QJsonObject>> readHistory(const QString &stored);
QString historyText(const QList<QJsonObject> &history);
// "name — dd/MM/yyyy HH:mm", the name or the date alone, else "גרסה".
QString historyTitle(const QJsonObject &snapshot);

// ---- Exports of the rows shown ----

// Whether any of the rows has a label (an export then has a row line).
bool hasRowLines(const QList<Line> &lines, const QList<int> &indices);
// The heading with the time, "---", one line a row, "---" and the total of
// price × quantity when above zero; every line ends with a line feed.
QString exportText(const QList<Line> &lines, const Labels &labels, const QList<int> &indices, const QDateTime &now);
// A byte order mark, the heading row and one row a line, no line feed after the last.
QString exportCsv(const QList<Line> &lines, const Labels &labels, const QList<int> &indices);
// Quoted, its quotes doubled, when it holds a comma, a quote or a line feed.
QString csvField(const QString &text);

} // namespace nuvela::shopping
