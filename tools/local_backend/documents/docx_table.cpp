/*
 * Pulls the first table out of a .docx by unpacking its main XML part and walking the tokens once.
 * Element names are matched without their namespace prefix. Finished cells collect in a row and
 * finished rows in the result, while the table depth decides which tags count as structure. The
 * walk stops at the end of that table or at the row limit, so XML after that point is not checked.
 */
#include "documents/docx_table.h"

#include "documents/sheet_reader.h"

#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::docx {

std::optional<QList<QStringList>> firstTable(const QByteArray &data, const Limits &limits)
{
    if (!data.startsWith("PK"))
        return std::nullopt;
    const std::optional<QByteArray> document = sheets::zipPart(data, u"word/document.xml"_s, limits.maxPartBytes);
    if (!document)
        return std::nullopt;
    QXmlStreamReader xml(*document);
    QList<QStringList> rows;
    int tableDepth = 0; // nested tables are read into their outer cell
    bool seenTable = false;
    QStringList row;
    QString cell;
    bool inCell = false;
    bool firstParagraph = true;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"tbl") {
                if (seenTable && tableDepth == 0)
                    break; // the first table only
                ++tableDepth;
                seenTable = true;
            } else if (tableDepth == 1 && name == u"tr") {
                row.clear();
            } else if (tableDepth == 1 && name == u"tc") {
                cell.clear();
                inCell = true;
                firstParagraph = true;
            } else if (inCell && name == u"p") {
                // The break goes before a paragraph rather than after it, so paragraphs "a" and
                // "b" give "a\nb".
                if (!firstParagraph)
                    cell.append(u'\n');
                firstParagraph = false;
            } else if (inCell && name == u"t") {
                cell.append(xml.readElementText());
            } else if (inCell && (name == u"br" || name == u"cr")) {
                cell.append(u'\n');
            } else if (inCell && name == u"tab") {
                cell.append(u'\t');
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"tbl") {
                --tableDepth;
                if (tableDepth == 0)
                    break;
            } else if (tableDepth == 1 && name == u"tc") {
                inCell = false;
                // Cells past the column limit are dropped, but the row itself stays.
                if (row.size() < limits.maxColumns)
                    row.append(cell.trimmed());
            } else if (tableDepth == 1 && name == u"tr") {
                rows.append(row);
                if (rows.size() >= limits.maxRows)
                    break;
            }
        }
    }
    // A part that is cut off early still yields the rows completed before the cut; other XML
    // errors reject the document.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return std::nullopt;
    if (!seenTable || rows.isEmpty())
        return std::nullopt;
    return rows;
}

} // namespace nuvela::backend::docx
