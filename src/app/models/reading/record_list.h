#pragma once

// Records made from a reply's list of objects, in the list's order. A long
// list (the children or the staff of a large daycare) is made on several
// threads at once: each record is made from its own object, so the parts
// do not touch each other, and the calling thread makes parts too. Only
// threads of the shared pool that are free at once take a part: the caller
// never waits for one that has not begun.

#include <QJsonObject>
#include <QList>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace nuvela {

// Below this many objects a part is not worth a thread's wake-up.
inline constexpr qsizetype kRecordsPerPart = 256;

template <typename Record>
QList<Record> recordsFromObjects(const QList<QJsonObject> &objects)
{
    const qsizetype count = objects.size();
    const qsizetype parts = std::min<qsizetype>(count / kRecordsPerPart, std::max(1, QThread::idealThreadCount()));
    QList<Record> out;
    if (parts < 2) {
        out.reserve(count);
        for (const QJsonObject &object : objects)
            out.append(Record::fromJson(object));
        return out;
    }
    out.resize(count);
    Record *const slots = out.data();
    const QJsonObject *const from = objects.constData();
    const qsizetype perPart = (count + parts - 1) / parts;
    std::atomic<qsizetype> nextPart{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto makeParts = [&] {
        for (qsizetype part = nextPart++; part < parts; part = nextPart++) {
            try {
                for (qsizetype i = part * perPart, end = std::min(count, i + perPart); i < end; ++i)
                    slots[i] = Record::fromJson(from[i]);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    // The count of finished helpers outlives this call: a helper may still
    // be leaving its last release when the caller is done.
    const auto finished = std::make_shared<QSemaphore>();
    int helpers = 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (qsizetype i = 1; i < parts; ++i) {
        if (!pool->tryStart([&makeParts, finished] {
                makeParts();
                finished->release();
            }))
            break;
        ++helpers;
    }
    makeParts();
    finished->acquire(helpers);
    if (failure)
        std::rethrow_exception(failure);
    return out;
}

} // namespace nuvela
