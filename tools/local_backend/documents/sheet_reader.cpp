#include "documents/sheet_reader.h"
#include "documents/sheet_reader_xls.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define NUVELA_SHEETS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVELA_SHEETS_SANITIZED 1
#endif
#endif
#ifdef NUVELA_SHEETS_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::sheets {

namespace {

Sheet refusal(Kind kind, const QString &code, const QString &message)
{
    Sheet sheet;
    sheet.kind = kind;
    sheet.error = code;
    sheet.message = message;
    return sheet;
}

Sheet unreadable(Kind kind)
{
    return refusal(kind, u"unreadable_file"_s, u"לא ניתן לקרוא את קובץ ה-Excel. ייתכן שהקובץ פגום או מוגן בסיסמה."_s);
}

// Collects rows as they are read: trailing blank cells are dropped, rows
// without any text are left out, and past the row limit a row is only
// counted.
class RowSink {
public:
    explicit RowSink(const Limits &limits) : m_limits(limits) { }

    // `numbers`: the columns of the row whose cell is a number cell.
    void add(QStringList row, int sheetRow, QList<int> numbers = {})
    {
        if (row.size() > m_limits.maxColumns)
            row.resize(m_limits.maxColumns);
        while (!row.isEmpty() && row.constLast().isEmpty())
            row.removeLast();
        if (row.isEmpty())
            return;
        if (m_rows.size() >= m_limits.maxRows) {
            m_truncated = true;
            ++m_leftOut;
            return;
        }
        numbers.removeIf([&row](int column) { return column >= row.size(); });
        m_rows.append(std::move(row));
        m_numbers.append(sheetRow);
        m_numberColumns.append(std::move(numbers));
    }
    // Rows past the limit that a reader counted without reading them.
    void leftOut(qsizetype count)
    {
        m_truncated = m_truncated || count > 0;
        m_leftOut += count;
    }

    Sheet sheet(Kind kind) &&
    {
        Sheet out;
        out.kind = kind;
        out.rows = std::move(m_rows);
        out.rowNumbers = std::move(m_numbers);
        out.numberColumns = std::move(m_numberColumns);
        out.truncated = m_truncated;
        out.rowsLeftOut = m_leftOut;
        return out;
    }

private:
    const Limits &m_limits;
    Rows m_rows;
    QList<int> m_numbers;
    QList<QList<int>> m_numberColumns;
    bool m_truncated = false;
    qsizetype m_leftOut = 0;
};

// ---- CSV ----

QChar delimiterOf(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
        ++end;
    const QStringView first = text.first(end);
    QChar best = u',';
    qsizetype bestCount = 0;
    for (const QChar candidate : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        const qsizetype count = first.count(candidate);
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

// Quoted cells may hold the separator, line breaks and doubled quotes. A
// line ends at CR LF, LF or a CR alone (as old Mac programs write). A cell
// is taken from the text a run of characters at a time (most cells are one
// run), not character by character.
Sheet readCsv(const QByteArray &data, const Limits &limits)
{
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return refusal(Kind::csv, u"invalid_encoding"_s, u"הקובץ אינו בקידוד UTF-8. יש לשמור אותו כ-CSV UTF-8."_s);

    const QChar separator = delimiterOf(text);
    const QStringView all(text);
    RowSink sink(limits);
    QStringList row;
    QString cell;
    qsizetype run = 0; // where the cell's characters not yet in `cell` start
    bool quoted = false;
    int record = 0;
    const auto takeRun = [&](qsizetype end) {
        if (end > run)
            cell.append(all.sliced(run, end - run));
    };
    const auto endCell = [&](qsizetype end) {
        takeRun(end);
        row.append(std::move(cell));
        cell = QString();
    };
    const auto endRow = [&](qsizetype end) {
        endCell(end);
        sink.add(std::move(row), ++record);
        row = QStringList();
    };
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all.at(i);
        if (quoted) {
            if (c == u'"') {
                takeRun(i);
                // A doubled quote: the second one starts the next run.
                if (i + 1 < all.size() && all.at(i + 1) == u'"')
                    ++i;
                else
                    quoted = false;
                run = quoted ? i : i + 1;
            }
            continue;
        }
        if (c == u'"' && i == run && cell.isEmpty()) {
            quoted = true;
            run = i + 1;
        } else if (c == separator) {
            endCell(i);
            run = i + 1;
        } else if (c == u'\r') {
            endRow(i);
            if (i + 1 < all.size() && all.at(i + 1) == u'\n')
                ++i;
            run = i + 1;
        } else if (c == u'\n') {
            endRow(i);
            run = i + 1;
        }
    }
    takeRun(all.size());
    run = all.size();
    if (!cell.isEmpty() || !row.isEmpty())
        endRow(all.size());
    return std::move(sink).sheet(Kind::csv);
}

// ---- Excel workbooks (.xlsx) ----

// The workbook's zip, read from memory through minizip's file functions.
// minizip reads a header a byte or two at a time, so these are called for
// nearly every byte of a directory: they keep the bytes' start and size,
// and `at` never passes the end (a seek past it is refused, a read stops
// there), so a read is one comparison and a copy. In a fuzzing build the
// two called per byte count no coverage: their one branch, the end of the
// bytes, is minizip's to act on, and the counting was a tenth of a read.
#if defined(__clang__)
#define NUVELA_PER_BYTE __attribute__((no_sanitize("coverage")))
#else
#define NUVELA_PER_BYTE
#endif
struct MemoryFile {
    const char *bytes = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T at = 0;
};

voidpf memoryOpen(voidpf opaque, const void *, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto *file = static_cast<MemoryFile *>(opaque);
    file->at = 0;
    return file;
}

NUVELA_PER_BYTE uLong memoryRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *file = static_cast<MemoryFile *>(stream);
    const ZPOS64_T left = file->size - file->at;
    const uLong count = size < left ? size : uLong(left);
    std::memcpy(buffer, file->bytes + file->at, count);
    file->at += count;
    return count;
}

uLong memoryWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

NUVELA_PER_BYTE ZPOS64_T memoryTell(voidpf, voidpf stream)
{
    return static_cast<MemoryFile *>(stream)->at;
}

long memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<MemoryFile *>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = file->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = file->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    if (offset > file->size || base > file->size - offset)
        return -1;
    file->at = base + offset;
    return 0;
}

int memoryClose(voidpf, voidpf)
{
    return 0;
}

int memoryError(voidpf, voidpf)
{
    return 0;
}

// An open zip, closed when it goes.
class Zip {
public:
    explicit Zip(const QByteArray &data) : m_file{data.constData(), ZPOS64_T(data.size()), 0}
    {
        zlib_filefunc64_def functions{};
        functions.zopen64_file = memoryOpen;
        functions.zread_file = memoryRead;
        functions.zwrite_file = memoryWrite;
        functions.ztell64_file = memoryTell;
        functions.zseek64_file = memorySeek;
        functions.zclose_file = memoryClose;
        functions.zerror_file = memoryError;
        functions.opaque = &m_file;
        m_zip = unzOpen2_64("workbook", &functions);
    }
    ~Zip()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // One part, unpacked up to the limit; none when it is missing,
    // encrypted, larger than the limit or broken.
    std::optional<QByteArray> part(const QString &name, const Limits &limits)
    {
        if (!m_zip)
            return std::nullopt;
        if (!m_indexed)
            index();
        const auto found = m_index.constFind(name.toUtf8().toLower());
        if (found == m_index.constEnd())
            return std::nullopt;
        unz64_file_pos position = *found;
        if (unzGoToFilePos64(m_zip, &position) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || (info.flag & 1))
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray out;
        char chunk[16384];
        bool ok = true;
        for (;;) {
            const int got = unzReadCurrentFile(m_zip, chunk, sizeof chunk);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            out.append(chunk, got);
            if (out.size() > limits.maxPartBytes) {
                ok = false;
                break;
            }
        }
        // Closing checks the part's checksum.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || !ok)
            return std::nullopt;
        return out;
    }

private:
    // Where each part's entry is, by its name in ASCII lower case, the
    // first of equal names: what minizip's search without case finds (it
    // compares the names as it reads them, up to their first 255 bytes),
    // read off the directory once rather than once per part.
    void index()
    {
        m_indexed = true;
        char name[256 + 1]; // minizip's longest name (UNZ_MAXFILENAMEINZIP) and its end
        for (int at = unzGoToFirstFile(m_zip); at == UNZ_OK; at = unzGoToNextFile(m_zip)) {
            name[0] = '\0';
            unz64_file_pos position{};
            if (unzGetCurrentFileInfo64(m_zip, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(m_zip, &position) != UNZ_OK)
                break;
            name[sizeof name - 1] = '\0';
            const QByteArray key = QByteArray(name).toLower();
            if (!m_index.contains(key))
                m_index.insert(key, position);
        }
    }

    MemoryFile m_file;
    unzFile m_zip = nullptr;
    bool m_indexed = false;
    QHash<QByteArray, unz64_file_pos> m_index;
};

QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    // By local name: workbooks name the relationship namespace differently.
    // (Read through a constant list: a loop over the reader's own copy
    // would copy every attribute first.)
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == name)
            return a.value().toString();
    return {};
}

struct WorkbookInfo {
    QString sheetPart = u"xl/worksheets/sheet1.xml"_s;
    bool date1904 = false;
};

WorkbookInfo workbookInfo(Zip &zip, const Limits &limits)
{
    WorkbookInfo info;
    const std::optional<QByteArray> workbook = zip.part(u"xl/workbook.xml"_s, limits);
    if (!workbook)
        return info;
    QString firstId;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            const QString value = attribute(xml, u"date1904");
            info.date1904 = value == u"1" || value == u"true";
        } else if (xml.name() == u"sheet" && firstId.isEmpty()) {
            firstId = attribute(xml, u"id");
        }
    }
    if (firstId.isEmpty())
        return info;
    const std::optional<QByteArray> rels = zip.part(u"xl/_rels/workbook.xml.rels"_s, limits);
    if (!rels)
        return info;
    QXmlStreamReader relsXml(*rels);
    while (!relsXml.atEnd()) {
        if (relsXml.readNext() != QXmlStreamReader::StartElement || relsXml.name() != u"Relationship")
            continue;
        if (attribute(relsXml, u"Id") != firstId)
            continue;
        QString target = attribute(relsXml, u"Target");
        if (target.isEmpty() || target.contains(u"..") || target.contains(u'\\'))
            break;
        info.sheetPart = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
        break;
    }
    return info;
}

// The text of the element the reader stands on, the runs of rich text
// joined; phonetic guides (rPh) are not part of it.
QString textOf(QXmlStreamReader &xml)
{
    const QString element = xml.name().toString();
    QString out;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                out += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == element)
                break;
        }
    }
    return out;
}

QStringList sharedStrings(Zip &zip, const Limits &limits)
{
    QStringList out;
    const std::optional<QByteArray> part = zip.part(u"xl/sharedStrings.xml"_s, limits);
    if (!part)
        return out;
    QXmlStreamReader xml(*part);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            out.append(textOf(xml));
    return out;
}

// Whether a number format shows a date: the built-in date formats, or a
// format of its own with a day, month or year outside quotes and brackets.
bool dateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'\\') {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0 && (c == u'd' || c == u'm' || c == u'y')) {
            return true;
        }
    }
    return false;
}

// For each cell style (the `s` of a cell), whether it shows a date.
QList<bool> dateStyles(Zip &zip, const Limits &limits)
{
    QList<bool> out;
    const std::optional<QByteArray> part = zip.part(u"xl/styles.xml"_s, limits);
    if (!part)
        return out;
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(*part);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            codes.insert(attribute(xml, u"numFmtId").toInt(), attribute(xml, u"formatCode"));
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (xml.name() == u"xf" && inCellXfs) {
            const int id = attribute(xml, u"numFmtId").toInt();
            out.append(dateFormat(id, codes.value(id)));
        }
    }
    return out;
}

QString dateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 1 || serial > 2958465) // 9999-12-31
        return numberText(serial);
    double days = std::floor(serial);
    const double fraction = serial - days;
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && days < 61)
        days += 1;
    const QDate date = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(qint64(days));
    const int seconds = int(std::lround(fraction * 86400.0));
    if (seconds == 0 || seconds == 86400)
        return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + u' ' + QTime(0, 0).addSecs(seconds).toString(u"HH:mm:ss"_s);
}

// The 0-based column of a cell reference such as "AB12"; none when it has no letters.
std::optional<int> columnOf(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return std::nullopt;
    }
    if (letters == 0)
        return std::nullopt;
    return column - 1;
}

Sheet readXlsx(const QByteArray &data, const Limits &limits)
{
    Zip zip(data);
    if (!zip.isOpen())
        return unreadable(Kind::xlsx);
    const WorkbookInfo info = workbookInfo(zip, limits);
    const std::optional<QByteArray> part = zip.part(info.sheetPart, limits);
    if (!part)
        return unreadable(Kind::xlsx);
    const QStringList strings = sharedStrings(zip, limits);
    const QList<bool> dates = dateStyles(zip, limits);

    RowSink sink(limits);
    QXmlStreamReader xml(*part);
    QStringList row;
    QList<int> numbers;
    bool inRow = false;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"row" && inRow) {
            inRow = false;
            sink.add(std::move(row), rowNumber, std::move(numbers));
            row = QStringList();
            numbers = QList<int>();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            inRow = true;
            row.clear();
            numbers.clear();
            bool numbered = false;
            const int number = attribute(xml, u"r").toInt(&numbered);
            rowNumber = numbered && number > rowNumber ? number : rowNumber + 1;
            continue;
        }
        if (xml.name() != u"c" || !inRow)
            continue;
        const std::optional<int> at = columnOf(attribute(xml, u"r"));
        const int column = at ? *at : int(row.size());
        const QString type = attribute(xml, u"t");
        bool styleOk = false;
        const int style = attribute(xml, u"s").toInt(&styleOk);
        // The cell's value: <v>, or the text of <is> for an inline string;
        // a formula (<f>) is passed over, its kept value is the cell.
        QString value;
        QString inlineText;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType inner = xml.readNext();
            if (inner == QXmlStreamReader::EndElement && xml.name() == u"c")
                break;
            if (inner != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"v")
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"is")
                inlineText = textOf(xml);
            else
                xml.skipCurrentElement();
        }
        if (column >= limits.maxColumns)
            continue;
        QString text;
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            text = ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
        } else if (type == u"inlineStr") {
            text = inlineText;
        } else if (type == u"b") {
            text = value.trimmed() == u"1" ? u"TRUE"_s : u"FALSE"_s;
        } else if (type == u"str" || type == u"e" || type == u"d") {
            text = value;
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            if (!ok) {
                text = value;
            } else if (styleOk && style >= 0 && style < dates.size() && dates.at(style)) {
                text = dateText(number, info.date1904);
            } else {
                text = numberText(number);
                numbers.append(column);
            }
        }
        if (row.size() <= column)
            row.resize(column + 1);
        row[column] = text;
    }
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return unreadable(Kind::xlsx);
    if (inRow)
        sink.add(std::move(row), rowNumber, std::move(numbers));
    return std::move(sink).sheet(Kind::xlsx);
}

// ---- Excel 97–2003 files (.xls) ----

// FreeXL reads past its buffers on some malformed files, so it runs in a
// child process (sheet_reader_xls.h): the child opens the file and writes
// the cells of the first sheet as records; a child that dies or takes too
// long leaves the file unreadable, and nothing it read past reaches the
// server. A record is, per row, its number, its cell count and each cell as
// a length and UTF-8 bytes (32-bit numbers in the machine's order; the
// length's top bit marks a number cell); past the row limit, the rows with
// text are only counted, and the count follows as a last record of row
// number 0.
constexpr quint32 kXlsNumberCell = 0x80000000u;

void putNumber(std::string &out, quint32 value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

std::string cellBytes(const FreeXL_CellValue &cell)
{
    char number[64];
    switch (cell.type) {
    case FREEXL_CELL_INT:
        std::snprintf(number, sizeof number, "%d", cell.value.int_value);
        return number;
    case FREEXL_CELL_DOUBLE: {
        const double value = cell.value.double_value;
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
        else
            std::snprintf(number, sizeof number, "%.15g", value);
        return number;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? cell.value.text_value : "";
    default:
        return {};
    }
}

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

xls::Child &xlsChild()
{
    static xls::Child child = &xls::childPerFile;
    return child;
}

Sheet readXls(const QByteArray &data, const Limits &limits)
{
    // FreeXL reads from a path only.
    QTemporaryFile file;
    if (!file.open() || file.write(data) != data.size() || !file.flush())
        return unreadable(Kind::xls);
    const xls::Records records = xlsChild()(QFile::encodeName(file.fileName()), limits);
    if (!records.read)
        return unreadable(Kind::xls);
    const QByteArray &reply = records.bytes;

    RowSink sink(limits);
    qsizetype at = 0;
    const auto number = [&](quint32 *value) {
        if (reply.size() - at < qsizetype(sizeof *value))
            return false;
        std::memcpy(value, reply.constData() + at, sizeof *value);
        at += sizeof *value;
        return true;
    };
    while (at < reply.size()) {
        quint32 rowNumber = 0;
        quint32 cells = 0;
        if (!number(&rowNumber) || !number(&cells))
            return unreadable(Kind::xls);
        if (rowNumber == 0) {
            sink.leftOut(cells);
            continue;
        }
        if (cells > quint32(limits.maxColumns))
            return unreadable(Kind::xls);
        QStringList row;
        QList<int> numbers;
        for (quint32 c = 0; c < cells; ++c) {
            quint32 length = 0;
            if (!number(&length))
                return unreadable(Kind::xls);
            if (length & kXlsNumberCell)
                numbers.append(int(c));
            length &= ~kXlsNumberCell;
            if (reply.size() - at < qsizetype(length))
                return unreadable(Kind::xls);
            row.append(QString::fromUtf8(reply.constData() + at, qsizetype(length)));
            at += length;
        }
        sink.add(std::move(row), int(std::min<quint32>(rowNumber, INT_MAX)), std::move(numbers));
    }
    return std::move(sink).sheet(Kind::xls);
}

} // namespace

namespace xls {

int writeRecords(const char *path, const Limits &limits, const Write &write)
{
    const void *handle = nullptr;
    unsigned int info = 0;
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    const bool ok = freexl_open(path, &handle) == FREEXL_OK
        && !(freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        && freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) == FREEXL_OK && info > 0
        && freexl_select_active_worksheet(handle, 0) == FREEXL_OK
        && freexl_worksheet_dimensions(handle, &rowCount, &columnCount) == FREEXL_OK;
    if (!ok) {
        if (handle)
            freexl_close(handle);
        return 2;
    }
    const unsigned short columns = std::min<unsigned short>(columnCount, limits.maxColumns);
    qsizetype kept = 0;
    quint32 leftOut = 0;
    // A sheet may say it has tens of thousands of rows and hold a few: the
    // row is made in one buffer kept from row to row, and an empty cell
    // adds its length alone. A sheet without columns has no cells, however
    // many rows it says it has (up to four billion, each a turn of the loop).
    std::string row;
    for (unsigned int r = 0; columns > 0 && r < rowCount; ++r) {
        row.clear();
        bool any = false;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK || cell.type == FREEXL_CELL_NULL) {
                putNumber(row, 0);
                continue;
            }
            const std::string text = cellBytes(cell);
            any = any || !text.empty();
            const bool number = cell.type == FREEXL_CELL_INT || cell.type == FREEXL_CELL_DOUBLE;
            putNumber(row, quint32(text.size()) | (number ? kXlsNumberCell : 0));
            row += text;
        }
        if (!any)
            continue;
        if (kept >= limits.maxRows) {
            ++leftOut;
            continue;
        }
        ++kept;
        std::string head;
        putNumber(head, std::min<unsigned int>(r, INT_MAX - 1) + 1);
        putNumber(head, columns);
        if (!write(head + row)) {
            freexl_close(handle);
            return 3;
        }
    }
    if (leftOut > 0) {
        std::string trailer;
        putNumber(trailer, 0);
        putNumber(trailer, leftOut);
        if (!write(trailer)) {
            freexl_close(handle);
            return 3;
        }
    }
    freexl_close(handle);
    return 0;
}

void quietChild()
{
    // What a failing read would print stays out of the server's log.
    if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0) {
        ::dup2(quiet, STDERR_FILENO);
        ::close(quiet);
    }
#ifdef NUVELA_SHEETS_SANITIZED
    // In a sanitized build a fault in the child ends it by its exit status
    // alone: what the parent would do on its own death (a fuzzer's crash
    // file, say) is not done for a fault the parent contains.
    __sanitizer_set_death_callback([] { ::_exit(4); });
#endif
}

Records childPerFile(const QByteArray &path, const Limits &limits)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        quietChild();
        const int fd = pipeEnds[1];
        ::_exit(writeRecords(path.constData(), limits, [fd](const std::string &bytes) { return writeAll(fd, bytes); }));
    }
    ::close(pipeEnds[1]);

    Records records;
    bool complete = false;
    QElapsedTimer clock;
    clock.start();
    char chunk[65536];
    for (;;) {
        const qint64 left = qint64(kSeconds) * 1000 - clock.elapsed();
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, int(left)) <= 0) {
            if (errno == EINTR && left > 0)
                continue;
            break;
        }
        const ssize_t n = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        records.bytes.append(chunk, n);
        if (records.bytes.size() > kMaxRecords)
            break;
    }
    ::close(pipeEnds[0]);
    if (!complete)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    records.read = complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return records;
}

void setChild(Child child)
{
    xlsChild() = child ? child : &childPerFile;
}

} // namespace xls

Kind kindOf(const QByteArray &data)
{
    if (data.startsWith("PK\x03\x04"))
        return Kind::xlsx;
    if (data.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Kind::xls;
    return Kind::csv;
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

Sheet read(const QByteArray &data, const QString &fileName, const Limits &limits)
{
    const QString name = fileName.toLower();
    const Kind kind = kindOf(data);
    const bool excelName = name.endsWith(u".xlsx"_s) || name.endsWith(u".xls"_s);
    if (!name.isEmpty() && !excelName && !name.endsWith(u".csv"_s) && !name.endsWith(u".txt"_s))
        return refusal(kind, u"unsupported_format"_s,
                       u"סוג הקובץ אינו נתמך (‎.xlsx / .xls / .csv)."_s);
    if (data.size() > limits.maxFileBytes)
        return refusal(kind, u"file_too_large"_s,
                       u"הקובץ גדול מדי (עד %1MB)."_s.arg(limits.maxFileBytes / (1024 * 1024)));
    switch (kind) {
    case Kind::xlsx:
        return readXlsx(data, limits);
    case Kind::xls:
        return readXls(data, limits);
    case Kind::csv:
        break;
    }
    // A file named as a workbook that is none.
    if (excelName)
        return unreadable(kind);
    return readCsv(data, limits);
}

std::optional<QByteArray> zipPart(const QByteArray &zip, const QString &name, qsizetype maxBytes)
{
    Zip archive(zip);
    if (!archive.isOpen())
        return std::nullopt;
    Limits limits;
    limits.maxPartBytes = maxBytes;
    return archive.part(name, limits);
}

} // namespace nuvela::backend::sheets
