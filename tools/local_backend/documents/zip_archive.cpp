/*
 * Builds an uncompressed zip archive in memory. storedArchive() writes each entry's header and
 * data in turn while gathering the central directory in a second buffer, which follows the last
 * entry and is closed by the end record. Both headers of an entry carry its checksum and its time,
 * packed by dosTime() and dosDate() once the year is held to the range zip can express.
 */
#include "documents/zip_archive.h"

namespace nuvela::backend::zip {

namespace {

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // The cast stops a signed char above 0x7F from spreading its sign over the upper bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The year field has 7 bits counted from 1980, so it ends at 1980 + 127 = 2107.
QDateTime heldToZipYears(const QDateTime &when)
{
    const QDateTime local = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    if (local.date().year() < 1980)
        return QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (local.date().year() > 2107)
        return QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    return local;
}

} // namespace

quint16 dosTime(const QDateTime &when)
{
    const QTime time = heldToZipYears(when).time();
    // Seconds are kept in steps of two: 08:30:10 packs as 16384 + 960 + 5 = 17349.
    return quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

quint16 dosDate(const QDateTime &when)
{
    const QDate day = heldToZipYears(when).date();
    return quint16(((day.year() - 1980) << 9) | (day.month() << 5) | day.day());
}

QByteArray storedArchive(const QList<Entry> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray &data = entry.data;
        // Taken before the header is appended, so the directory points at the entry's local
        // header.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        const auto header = [&](QByteArray &to, bool central) {
            putLe(to, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                putLe(to, 20, 2); // made by
            putLe(to, 20, 2); // version needed
            putLe(to, 0x0800, 2); // names in UTF-8
            putLe(to, 0, 2); // stored
            putLe(to, dosTime(entry.modified), 2);
            putLe(to, dosDate(entry.modified), 2);
            putLe(to, crc, 4);
            putLe(to, quint32(data.size()), 4);
            putLe(to, quint32(data.size()), 4);
            putLe(to, quint32(name.size()), 2);
            putLe(to, 0, 2);
            if (central) {
                putLe(to, 0, 2);
                putLe(to, 0, 2);
                putLe(to, 0, 2);
                putLe(to, 0, 4);
                putLe(to, offset, 4);
            }
            to.append(name);
        };
        header(out, false);
        out.append(data);
        header(directory, true);
    }
    // Must be taken before the directory is appended, as it marks where the directory begins.
    const quint32 start = quint32(out.size());
    out.append(directory);
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 4);
    putLe(out, quint32(entries.size()), 2);
    putLe(out, quint32(entries.size()), 2);
    putLe(out, quint32(directory.size()), 4);
    putLe(out, start, 4);
    putLe(out, 0, 2);
    return out;
}

} // namespace nuvela::backend::zip
