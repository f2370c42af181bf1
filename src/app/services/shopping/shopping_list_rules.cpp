/*
 * Turns the backend's JSON reply into rows of plain text, picks and orders the rows to show, and
 * turns rows back into a request body, a stored history or an export. Every function works on its
 * arguments alone; the only state kept between calls is two constant lists, built on first use.
 * Rows are known by their index in the full `lines` list: displayIndices yields such indices, and
 * groupsOf and the exports look them up in that same list. Index lists must therefore be computed
 * again, or shifted as in selectionAfterRemoval, once a row goes away. Quantities and prices stay
 * text until readNumber is applied for the payload or the total.
 */
#include "services/shopping/shopping_list_rules.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::shopping {

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Fifteen significant digits hide binary rounding, so 0.1 stays "0.1" and 2.0 becomes "2".
        // The 'g' format switches to an exponent from 1e15 upwards.
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

Line lineFromItem(const QJsonObject &item)
{
    Line line;
    const QJsonValue category = item.value(u"category"_s);
    // Only a missing or null category becomes "custom"; any other value, even a blank text, is
    // kept as the key.
    line.category = category.isNull() || category.isUndefined() ? kCustomCategory : valueText(category);
    line.label = valueText(item.value(u"label"_s));
    line.qty = valueText(item.value(u"qty"_s));
    line.price = valueText(item.value(u"price"_s));
    line.weight = valueText(item.value(u"weight_note"_s));
    line.vendor = valueText(item.value(u"vendor"_s));
    return line;
}

QList<Line> linesFromItems(const QJsonValue &items)
{
    QList<Line> lines;
    if (!items.isArray())
        return lines;
    for (const QJsonValue &element : items.toArray())
        if (element.isObject())
            lines.append(lineFromItem(element.toObject()));
    return lines;
}

Document readDocument(const QJsonObject &reply)
{
    Document doc;
    const QJsonValue labels = reply.value(u"category_labels"_s);
    if (labels.isObject()) {
        // An empty `category_labels` object still sets doc.labels, to an empty map, which a caller
        // can tell apart from a reply without labels.
        Labels read;
        const QJsonObject object = labels.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            read.insert(it.key(), valueText(it.value()));
        doc.labels = read;
    }
    const QJsonValue items = reply.value(u"items"_s);
    // Labels already read are still returned when the items are missing or not an array.
    if (!items.isArray())
        return doc;
    for (const QJsonValue &element : items.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject item = element.toObject();
        doc.lines.append(lineFromItem(item));
        if (!doc.daycareId) {
            bool ok = false;
            // Going through valueText lets the id arrive as 12 or as "12". A missing id becomes an
            // empty text, which fails to parse, so the next item is tried; after the first success
            // later ids are ignored.
            const qint64 id = valueText(item.value(u"daycare_id"_s)).toLongLong(&ok);
            if (ok)
                doc.daycareId = id;
        }
    }
    return doc;
}

std::optional<double> readNumber(const QString &text)
{
    QString plain = text.trimmed();
    // The comma is a decimal mark, never a thousands separator: "2,5" gives 2.5, while "1,234.5"
    // becomes "1.234.5" and is refused.
    plain.replace(u',', u'.');
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QJsonArray itemsPayload(const QList<Line> &lines)
{
    QJsonArray items;
    int order = 0;
    for (const Line &line : lines) {
        const QString label = line.label.trimmed();
        if (label.isEmpty())
            continue;
        // The counter moves only past the label check, so skipped rows leave no gap: labels "a",
        // "", "b" are sent with 1 and 2.
        QJsonObject item{{u"category"_s, line.category}, {u"label"_s, label}, {u"sort_order"_s, ++order}};
        // The test is on the optional, not on the number, so a typed 0 is sent while a blank or
        // "two" leaves the field out.
        if (const std::optional<double> qty = readNumber(line.qty))
            item.insert(u"qty"_s, *qty);
        if (const std::optional<double> price = readNumber(line.price))
            item.insert(u"price"_s, *price);
        if (const QString weight = line.weight.trimmed(); !weight.isEmpty())
            item.insert(u"weight_note"_s, weight);
        if (const QString vendor = line.vendor.trimmed(); !vendor.isEmpty())
            item.insert(u"vendor"_s, vendor);
        items.append(item);
    }
    return items;
}

QString categoryTitle(const Labels &labels, const QString &key)
{
    // Looking up the entry instead of its value keeps a known key with an empty label apart from
    // an unknown key.
    const auto found = labels.constFind(key);
    return found == labels.constEnd() ? key : found.value();
}

QStringList categoryKeys(const Labels &labels)
{
    return labels.keys();
}

QList<int> displayIndices(const QList<Line> &lines, const Labels &labels, const QString &query,
                          const std::optional<QString> &filter, Sort sort)
{
    // Holds positions in `lines`, not copies of rows, so that a shown row can be traced back to
    // the one being edited.
    QList<int> shown;
    const QString needle = query.trimmed().toLower();
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        if (!needle.isEmpty()) {
            // The fields are joined by spaces into one text, so a query may span neighbours: "milk
            // 2" finds label "Milk" with quantity "2". A key without a label adds an empty text
            // here, but the key itself can still match.
            const QString haystack = QStringList{line.label,
                                                 line.qty,
                                                 line.price,
                                                 line.weight,
                                                 line.vendor,
                                                 line.category,
                                                 labels.value(line.category).toLower()}
                                         .join(u' ')
                                         .toLower();
            if (!haystack.contains(needle))
                continue;
        }
        // The filter applies on top of the search and compares category keys exactly, not their
        // titles.
        if (filter && line.category != *filter)
            continue;
        shown.append(i);
    }
    // For savedOrder neither branch runs and the indices stay ascending, which is the order of
    // `lines`.
    if (sort == Sort::byLabel) {
        // The stable sort keeps rows with equal trimmed labels in list order, so they don't swap
        // places between refreshes.
        std::stable_sort(shown.begin(), shown.end(), [&lines](int a, int b) {
            return QString::compare(lines.at(a).label.trimmed(), lines.at(b).label.trimmed()) < 0;
        });
    } else if (sort == Sort::byCategory) {
        // Orders by category key and then by label as typed; groupsOf orders its groups by title
        // instead, so the two orders can differ.
        std::stable_sort(shown.begin(), shown.end(), [&lines](int a, int b) {
            const Line &x = lines.at(a);
            const Line &y = lines.at(b);
            if (const int byKey = QString::compare(x.category, y.category); byKey != 0)
                return byKey < 0;
            return QString::compare(x.label, y.label) < 0;
        });
    }
    return shown;
}

QList<Group> groupsOf(const QList<Line> &lines, const Labels &labels, const QList<int> &displayed)
{
    QList<Group> groups;
    for (int index : displayed) {
        const QString &key = lines.at(index).category;
        // A linear search for the group opened earlier by the same key. With displayed rows 4, 0,
        // 2 in dairy, fruits, dairy, the groups become dairy {4, 2} and fruits {0}, keeping the
        // displayed order inside each.
        auto found =
            std::find_if(groups.begin(), groups.end(), [&key](const Group &group) { return group.category == key; });
        if (found == groups.end())
            groups.append(Group{key, {index}});
        else
            found->indices.append(index);
    }
    // Two keys may share a title, so the key breaks the tie. Each key has one group, hence no two
    // groups compare equal.
    std::stable_sort(groups.begin(), groups.end(), [&labels](const Group &a, const Group &b) {
        if (const int byTitle = QString::compare(categoryTitle(labels, a.category), categoryTitle(labels, b.category));
            byTitle != 0)
            return byTitle < 0;
        return QString::compare(a.category, b.category) < 0;
    });
    return groups;
}

QSet<int> selectionAfterRemoval(const QSet<int> &selected, int removed)
{
    // With {1, 3, 5} selected and row 3 removed the result is {1, 4}. Shifted indices are never
    // below `removed` and unshifted ones always are, so no two can collide.
    QSet<int> kept;
    for (int index : selected) {
        if (index < removed)
            kept.insert(index);
        else if (index > removed)
            kept.insert(index - 1);
    }
    return kept;
}

const QStringList &cleaningPreset()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList labels{
        u"אקונומיקה"_s,
        u"סבון כלים"_s,
        u"סבון ידיים"_s,
        u"מגבונים"_s,
        u"שקיות אשפה"_s,
        u"נייר טואלט"_s,
        u"מטליות"_s,
        u"סמרטוטים"_s,
        u"ספריי ניקוי"_s,
        u"חומר חיטוי"_s,
        u"מברשת"_s,
        u"מגב"_s,
        u"דלי"_s,
        u"כפפות חד פעמיות"_s,
        u"חומר לניקוי רצפות"_s,
        u"אבקת כביסה / מרכך"_s,
    };
    return labels;
}

const QList<QPair<QString, QString>> &healthTemplate()
{
    // The first text of each pair is a category key, to be matched against the backend's labels;
    // the second is the item's label. Mixing them up would still compile, as both are QString.
    static const QList<QPair<QString, QString>> rows{
        {u"fruits"_s, u"תפוחים"_s},       {u"fruits"_s, u"בננות"_s},        {u"fruits"_s, u"אגסים"_s},
        {u"fruits"_s, u"תותים"_s},        {u"vegetables"_s, u"מלפפונים"_s}, {u"vegetables"_s, u"עגבניות"_s},
        {u"vegetables"_s, u"גזר"_s},      {u"vegetables"_s, u"פלפל"_s},     {u"dairy"_s, u"חלב"_s},
        {u"dairy"_s, u"גבינה לבנה"_s},    {u"dairy"_s, u"יוגורט"_s},        {u"dry_food"_s, u"לחם מלא"_s},
        {u"dry_food"_s, u"פתיתים"_s},     {u"dry_food"_s, u"אורז"_s},       {u"protein"_s, u"ביצים"_s},
        {u"protein"_s, u"גבינה צהובה"_s}, {u"protein"_s, u"טונה"_s},
    };
    return rows;
}

// The id keeps each daycare's history under its own key. Changing the prefix would leave histories
// already stored out of reach.
QString historyPrefsKey(qint64 daycareId)
{
    return u"nuvela_shopping_list_history_"_s + QString::number(daycareId);
}

QString favoritesPrefsKey(qint64 daycareId)
{
    return u"nuvela_shopping_list_favorites_"_s + QString::number(daycareId);
}

QJsonObject historySnapshot(const QJsonArray &items, const QString &versionName, const QDateTime &now)
{
    // The time is made local before formatting because the text carries no zone; historyTitle
    // reads such a text back as local time.
    QJsonObject snapshot{{u"saved_at"_s, now.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)},
                         {u"items"_s, items}};
    if (const QString name = versionName.trimmed(); !name.isEmpty())
        snapshot.insert(u"list_name"_s, name);
    return snapshot;
}

QList<QJsonObject> withSnapshot(QList<QJsonObject> history, const QJsonObject &snapshot)
{
    // Newest first, so trimming the tail drops the oldest: a full history of 15 grows to 16 and
    // loses its last. The list is a by-value parameter, so callers must keep the returned one.
    history.prepend(snapshot);
    if (history.size() > kHistoryLimit)
        history.resize(kHistoryLimit);
    return history;
}

std::optional<QList<QJsonObject>> readHistory(const QString &stored)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    // Text that can't be read gives none, while "[]" gives an empty history; callers can tell
    // damage from absence of snapshots.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<QJsonObject> history;
    for (const QJsonValue &element : doc.array())
        if (element.isObject())
            history.append(element.toObject());
    return history;
}

// The counterpart of readHistory: an empty list becomes "[]", which reads back as an empty
// history.
QString historyText(const QList<QJsonObject> &history)
{
    QJsonArray array;
    for (const QJsonObject &snapshot : history)
        array.append(snapshot);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString historyTitle(const QJsonObject &snapshot)
{
    const QJsonValue nameValue = snapshot.value(u"list_name"_s);
    const QString name = nameValue.isUndefined() ? QString() : valueText(nameValue).trimmed();
    const QString savedAt = valueText(snapshot.value(u"saved_at"_s));
    QString date;
    if (!savedAt.isEmpty()) {
        // Tried first in the form historySnapshot writes, with milliseconds, then as plain ISO.
        QDateTime when = QDateTime::fromString(savedAt, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(savedAt, Qt::ISODate);
        // A text that is no valid date is shown unchanged, so the snapshot can still be recognised
        // in a list.
        date = when.isValid() ? when.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s) : savedAt;
    }
    if (name.isEmpty())
        return date.isEmpty() ? u"גרסה"_s : date;
    return date.isEmpty() ? name : name + u" — "_s + date;
}

// Uses the same trimmed-label test as exportText and exportCsv, so it's true exactly when they
// would write at least one row. The three tests must change together.
bool hasRowLines(const QList<Line> &lines, const QList<int> &indices)
{
    return std::any_of(indices.begin(), indices.end(),
                       [&lines](int index) { return !lines.at(index).label.trimmed().isEmpty(); });
}

QString exportText(const QList<Line> &lines, const Labels &labels, const QList<int> &indices, const QDateTime &now)
{
    QString out = u"רשימת קניות — "_s + now.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s) + u"\n---\n"_s;
    double total = 0;
    for (int index : indices) {
        const Line &line = lines.at(index);
        const QString label = line.label.trimmed();
        if (label.isEmpty())
            continue;
        QString row = categoryTitle(labels, line.category) + u": "_s + label;
        const QString qty = line.qty.trimmed();
        const QString price = line.price.trimmed();
        const QString weight = line.weight.trimmed();
        const QString vendor = line.vendor.trimmed();
        if (!qty.isEmpty())
            row += u" x"_s + qty;
        // Price and quantity are printed as typed, even when they aren't numbers; only the total
        // below needs them to be.
        if (!price.isEmpty())
            row += u" - "_s + price + u"₪"_s;
        if (!weight.isEmpty())
            row += u" ("_s + weight + u")"_s;
        if (!vendor.isEmpty())
            row += u" [ספק: "_s + vendor + u"]"_s;
        out += row + u'\n';
        // Price "4,50" with quantity "2" adds 9. A quantity that is blank or not a number counts
        // as one, and a row without a readable price adds nothing.
        if (const std::optional<double> unit = readNumber(price))
            total += *unit * readNumber(qty).value_or(1.0);
    }
    out += u"---\n"_s;
    if (total > 0)
        out += u"סה\"כ: "_s + QString::number(total, 'f', 2) + u"₪\n"_s;
    return out;
}

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on, otherwise the outer ones would be
    // doubled too: a "b", c becomes "a ""b"", c".
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString exportCsv(const QList<Line> &lines, const Labels &labels, const QList<int> &indices)
{
    // The mark is glued to the first heading, so it opens the text; spreadsheet programs use it to
    // recognise UTF-8. The headings must keep the order of `fields` below.
    QStringList rows{QString(QChar(0xFEFF)) + u"קטגוריה,פריט,כמות,מחיר,משקל/הערה,ספק"_s};
    for (int index : indices) {
        const Line &line = lines.at(index);
        const QString label = line.label.trimmed();
        if (label.isEmpty())
            continue;
        const QStringList fields{categoryTitle(labels, line.category),
                                 label,
                                 line.qty.trimmed(),
                                 line.price.trimmed(),
                                 line.weight.trimmed(),
                                 line.vendor.trimmed()};
        QStringList escaped;
        // Escaping each field before joining keeps a quantity such as "2,5" in one column.
        for (const QString &field : fields)
            escaped.append(csvField(field));
        rows.append(escaped.join(u','));
    }
    return rows.join(u'\n');
}

} // namespace nuvela::shopping
