#pragma once

// Shared by the local backend's export tests: the cells of a workbook's
// first sheet as its XML keeps them (each cell's type, its value and the
// number format of its style), so a test sees whether an amount or a date
// was written as a number a spreadsheet computes with, and a name as a text.

#include "documents/sheet_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace nuvela::test {

struct WorkbookCell {
    QString type; // the cell's `t`: empty (or "n") for a number, a date included; "s" or "inlineStr" for a text
    QString value; // the number, or the text itself
    QString format; // the number format of the cell's style; empty for General

    bool isNumber() const { return type.isEmpty() || type == QStringLiteral("n"); }
    bool isText() const { return type == QStringLiteral("s") || type == QStringLiteral("inlineStr"); }
    double number() const { return value.toDouble(); }
};

namespace workbook_detail {

inline QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

inline std::optional<QByteArray> part(const QByteArray &xlsx, const QString &name)
{
    return backend::sheets::zipPart(xlsx, name, 64 * 1024 * 1024);
}

// The number format of each cell style, in the order of cellXfs.
inline QStringList styleFormats(const QByteArray &xlsx)
{
    QStringList out;
    const std::optional<QByteArray> styles = part(xlsx, QStringLiteral("xl/styles.xml"));
    if (!styles)
        return out;
    QHash<QString, QString> codes{{QStringLiteral("0"), QString()}};
    bool inCellXfs = false;
    QXmlStreamReader xml(*styles);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt")
            codes.insert(attribute(xml, u"numFmtId"), attribute(xml, u"formatCode"));
        else if (xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.name() == u"xf" && inCellXfs) {
            const QString id = attribute(xml, u"numFmtId");
            out.append(codes.value(id, QStringLiteral("builtin:") + id));
        }
    }
    return out;
}

inline QStringList sharedStrings(const QByteArray &xlsx)
{
    QStringList out;
    const std::optional<QByteArray> strings = part(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    if (!strings)
        return out;
    QXmlStreamReader xml(*strings);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"t" && inItem) {
            current += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"si") {
            inItem = false;
            out.append(current);
        }
    }
    return out;
}

} // namespace workbook_detail

// The cells of the first sheet by reference ("E2"); empty when the
// workbook cannot be read.
inline QHash<QString, WorkbookCell> workbookCells(const QByteArray &xlsx)
{
    QHash<QString, WorkbookCell> out;
    const std::optional<QByteArray> sheet = workbook_detail::part(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!sheet)
        return out;
    const QStringList formats = workbook_detail::styleFormats(xlsx);
    const QStringList strings = workbook_detail::sharedStrings(xlsx);
    QXmlStreamReader xml(*sheet);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"c")
            continue;
        const QString reference = workbook_detail::attribute(xml, u"r");
        WorkbookCell cell;
        cell.type = workbook_detail::attribute(xml, u"t");
        cell.format = formats.value(workbook_detail::attribute(xml, u"s").toInt());
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"c")
                break;
            if (token == QXmlStreamReader::StartElement && (xml.name() == u"v" || xml.name() == u"t"))
                cell.value = xml.readElementText();
        }
        if (cell.type == u"s")
            cell.value = strings.value(cell.value.toInt());
        out.insert(reference, cell);
    }
    return out;
}

// The references of one column's cells below the header, top to bottom
// ("E2", "E3", …), as far as the column has cells.
inline QStringList columnBelowHeader(const QHash<QString, WorkbookCell> &cells, QChar column)
{
    QStringList out;
    for (int row = 2; cells.contains(QString(column) + QString::number(row)); ++row)
        out.append(QString(column) + QString::number(row));
    return out;
}

} // namespace nuvela::test
