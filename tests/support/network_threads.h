#pragma once

// The threads of this process that network managers started for HTTP, by
// the name Qt gives them.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace nuvela::test {

inline int networkThreads()
{
    int count = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "QNetworkAccessM")
            ++count;
    }
    return count;
}

} // namespace nuvela::test
