/*
 * Reads a plan's JSON into a PlanDocument, edits it in memory and writes it back as JSON. Cells
 * are tied to columns by id alone, so documentOf reads the columns before the tabs, and addColumn
 * and addRow fill in empty cells to keep rows and columns matched. payloadText writes the JSON by
 * hand to fix the key order, and payloadOf parses that same text, so both forms carry the same
 * content. The functions share no state; the caller supplies the time used in new ids.
 */
#include "services/calendars/annual_work_plan_document.h"

#include "utils/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::annual_plan {

namespace {

QString textOf(const QJsonValue &value)
{
    return safeString(value).value_or(QString());
}

// A JSON string literal of `text`.
QByteArray quoted(const QString &text)
{
    // Qt does the escaping: a"b is written as ["a\"b"], and dropping the first and last byte, the
    // brackets, leaves the literal with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString rowIdOf(const QList<PlanRow> &rows, qsizetype j, qint64 nowMs)
{
    if (j < rows.size() && !rows.at(j).id.isEmpty())
        return rows.at(j).id;
    // A row without an id gets one from the time and its position: the third row at nowMs 1000
    // becomes "r1000_2".
    return u"r"_s + QString::number(nowMs) + u'_' + QString::number(j);
}

} // namespace

const QStringList &tabKeys()
{
    static const QStringList keys{u"year"_s, u"quarter"_s, u"month"_s, u"week"_s, u"day"_s};
    return keys;
}

QString tabLabel(const QString &key)
{
    static const QHash<QString, QString> labels{{u"year"_s, u"שנתי"_s},
                                                {u"quarter"_s, u"רבעוני"_s},
                                                {u"month"_s, u"חודשי"_s},
                                                {u"week"_s, u"שבועי"_s},
                                                {u"day"_s, u"יומי"_s}};
    // An unknown key gives an empty label.
    return labels.value(key);
}

PlanDocument documentOf(const QJsonValue &plan, qint64 nowMs)
{
    PlanDocument document;
    if (!plan.isObject())
        return document;
    const QJsonObject source = plan.toObject();
    bool ok = false;
    const int version = textOf(source.value(u"version"_s)).toInt(&ok);
    // A version that is missing or does not parse as a whole number becomes 1.
    document.version = ok ? version : 1;
    if (source.value(u"columns"_s).isArray()) {
        for (const QJsonValue &column : source.value(u"columns"_s).toArray()) {
            if (!column.isObject())
                continue;
            QString id = textOf(column.toObject().value(u"id"_s));
            // Counted before the append, and skipped elements do not count: the second column kept
            // becomes "c2".
            if (id.isEmpty())
                id = u"c"_s + QString::number(document.columnIds.size() + 1);
            document.columnIds.append(id);
            document.columnTitles.append(textOf(column.toObject().value(u"title"_s)));
        }
    }
    const QJsonValue tabs = source.value(u"tabs"_s);
    // The columns read so far are kept; the absent tabs are written later as empty ones.
    if (!tabs.isObject())
        return document;
    for (const QString &key : tabKeys()) {
        QList<PlanRow> rows;
        const QJsonValue tab = tabs.toObject().value(key);
        if (tab.isObject() && tab.toObject().value(u"rows"_s).isArray()) {
            for (const QJsonValue &item : tab.toObject().value(u"rows"_s).toArray()) {
                if (!item.isObject())
                    continue;
                const QJsonObject row = item.toObject();
                PlanRow read;
                read.id = textOf(row.value(u"id"_s));
                // The tab's key keeps made-up ids apart between tabs: the third row kept in "week"
                // at nowMs 1000 becomes "r1000_week_2".
                if (read.id.isEmpty())
                    read.id = u"r"_s + QString::number(nowMs) + u'_' + key + u'_' + QString::number(rows.size());
                const QJsonValue cells = row.value(u"cells"_s);
                // Walks the columns and not the row's own keys, so every column has a cell and
                // cells under an unknown id are dropped.
                for (const QString &column : document.columnIds) {
                    const QJsonValue cell = cells.isObject() ? cells.toObject().value(column) : QJsonValue();
                    read.cells.insert(column, cell.isNull() || cell.isUndefined() ? QString() : textOf(cell));
                }
                rows.append(read);
            }
        }
        document.tabs.insert(key, rows);
    }
    return document;
}

QJsonObject payloadOf(const PlanDocument &document, qint64 nowMs)
{
    // QJsonObject sorts its keys, so the written order survives only in payloadText.
    return QJsonDocument::fromJson(payloadText(document, nowMs)).object();
}

QByteArray payloadText(const PlanDocument &document, qint64 nowMs)
{
    const QStringList ids = document.columnIds;
    QByteArray out = "{\n  \"version\": " + QByteArray::number(document.version) + ",\n  \"columns\": [";
    for (qsizetype i = 0; i < document.columnTitles.size(); ++i) {
        // A title beyond the end of the id list gets an id from its position, "c3" for the third.
        const QString id = i < ids.size() ? ids.at(i) : u"c"_s + QString::number(i + 1);
        // The separator goes before each element, a bare line break for the first and a comma with
        // one for the rest, so no comma trails at the end.
        out += (i ? ",\n" : "\n") + QByteArray("    {\n      \"id\": ") + quoted(id)
            + ",\n      \"title\": " + quoted(document.columnTitles.at(i).trimmed()) + "\n    }";
    }
    out += document.columnTitles.isEmpty() ? "],\n" : "\n  ],\n";
    out += "  \"tabs\": {";
    for (qsizetype t = 0; t < tabKeys().size(); ++t) {
        const QString &key = tabKeys().at(t);
        // value() gives an empty list for an absent tab, so all five keys are written whatever the
        // document holds.
        const QList<PlanRow> rows = document.tabs.value(key);
        out += (t ? ",\n" : "\n") + QByteArray("    ") + quoted(key) + ": {\n      \"rows\": [";
        for (qsizetype j = 0; j < rows.size(); ++j) {
            out += (j ? ",\n" : "\n") + QByteArray("        {\n          \"id\": ") + quoted(rowIdOf(rows, j, nowMs))
                + ",\n          \"cells\": {";
            // Columns that share an id share the cell, written once.
            QStringList written;
            for (const QString &id : ids) {
                if (written.contains(id))
                    continue;
                const auto cell = rows.at(j).cells.constFind(id);
                // A row lacking a cell for this column is written with an empty text, so each row
                // lists every column id.
                const QString text = cell == rows.at(j).cells.constEnd() ? QString() : cell->trimmed();
                out +=
                    (written.isEmpty() ? "\n" : ",\n") + QByteArray("            ") + quoted(id) + ": " + quoted(text);
                written.append(id);
            }
            out += ids.isEmpty() ? "}\n        }" : "\n          }\n        }";
        }
        out += rows.isEmpty() ? "]\n    }" : "\n      ]\n    }";
    }
    out += "\n  }\n}\n";
    return out;
}

void addColumn(PlanDocument &document, qint64 nowMs, const QString &title)
{
    // Needs a nowMs that no earlier column was made with; the same value would give two columns
    // one id and therefore one cell.
    const QString id = u"c"_s + QString::number(nowMs);
    document.columnIds.append(id);
    document.columnTitles.append(title);
    for (auto tab = document.tabs.begin(); tab != document.tabs.end(); ++tab)
        for (PlanRow &row : tab.value())
            row.cells.insert(id, QString());
}

bool addRow(PlanDocument &document, const QString &tab, qint64 nowMs)
{
    const QStringList ids = document.columnIds;
    // Without columns the row would have no cells to edit.
    if (ids.isEmpty())
        return false;
    PlanRow row;
    row.id = u"r"_s + QString::number(nowMs);
    for (const QString &id : ids)
        row.cells.insert(id, QString());
    // operator[] creates the tab's entry if it is absent, so the first row needs no preparation.
    document.tabs[tab].append(row);
    return true;
}

bool removeLastRow(PlanDocument &document, const QString &tab)
{
    // find() is used so that a refused removal does not add an empty entry for the tab.
    auto found = document.tabs.find(tab);
    if (found == document.tabs.end() || found->isEmpty())
        return false;
    found->removeLast();
    return true;
}

std::optional<qint64> planIdOf(const QJsonValue &id)
{
    bool ok = false;
    // The whole trimmed text has to be a number: " 42 " gives 42, while "42a" or an empty text
    // gives none.
    const qint64 parsed = textOf(id).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

QString pickerLabel(const QJsonObject &record)
{
    // Missing parts read as empty, so a record with neither gives " ()".
    return textOf(record.value(u"title"_s)) + u" ("_s + textOf(record.value(u"status"_s)) + u")"_s;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result that is converted by the assignment to QString. hasError()
    // means something only after that, so the type must not become auto.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> strictBase64(const QString &text)
{
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.contains(QChar(0xFFFD)))
        return std::nullopt;
    // Checks the original text, because toLatin1() cannot represent characters above U+00FF and
    // the decoder sees only the converted bytes.
    for (const QChar c : text)
        if (c.unicode() > 127)
            return std::nullopt;
    return *result;
}

} // namespace nuvela::annual_plan
