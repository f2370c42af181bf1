#pragma once

// A file's bytes read or written whole, for the tests that look into the
// files the program keeps, or hand it damaged ones.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace nuvela::tests {

// What the file holds; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts `bytes` in the file in place of what it held; false when that fails.
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace nuvela::tests
