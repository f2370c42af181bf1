#pragma once

// Writes a ZIP archive that holds its files uncompressed, each with its
// name in UTF-8 and the date and time it was made.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace nuvela::backend::zip {

struct Entry {
    QString name;
    QByteArray data;
    QDateTime modified; // local time; kept to the two seconds a ZIP entry holds
};

QByteArray storedArchive(const QList<Entry> &entries);

// The MS-DOS time and date words of a ZIP entry (the local time's), held
// to the years 1980 to 2107 the format counts.
quint16 dosTime(const QDateTime &when);
quint16 dosDate(const QDateTime &when);

} // namespace nuvela::backend::zip
