/*
 * Keeps a capped list of error entries, newest first, as one JSON text under a single preference
 * key. record() reads the whole list, puts the new entry in front, trims the end and writes
 * everything back; load() turns the same text into maps and clear() removes it. None of them
 * suspends, and a standard exception ends as a warning in the log, so reporting an error does not
 * raise another one.
 */
#include "services/shell/local_error_log.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include "services/platform/preferences.h"
#include "utils/clock.h"
#include "utils/local_timestamp.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString &storageKey()
{
    static const QString key = QString::fromUtf16(LocalErrorLog::kKey);
    return key;
}

// An entry with its keys in the stored order: t, context, code, message,
// then anything else.
QByteArray entryJson(const QJsonObject &entry)
{
    // QJsonObject iterates its keys in sorted order, which would put "code" before "t"; the fixed
    // list restores the intended order.
    static const QStringList order = {u"t"_s, u"context"_s, u"code"_s, u"message"_s};
    OrderedJson ordered;
    for (const QString &key : order) {
        if (entry.contains(key))
            ordered.insert(key, entry.value(key));
    }
    // The known keys come round again here with the same values, so the order relies on insert()
    // leaving a present key in its place.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        ordered.insert(it.key(), it.value());
    return ordered.toBytes();
}

QByteArray listJson(const QJsonArray &list)
{
    QByteArray out = "[";
    for (const QJsonValue &item : list) {
        // A size above 1 means something already follows the opening bracket, so a comma is due.
        if (out.size() > 1)
            out += ',';
        // QJsonDocument holds only an array or an object, so a bare value is wrapped first: 5 is
        // written as "[5]" and loses both brackets, leaving "5".
        out += item.isObject() ? entryJson(item.toObject())
                               : QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    return out + ']';
}

} // namespace

QCoro::Task<> LocalErrorLog::record(QString context, QString message, std::optional<QString> code)
{
    try {
        Preferences &prefs = Preferences::instance();
        // Stays empty when nothing is stored, the text is damaged or its top level is not an
        // array; the write below then replaces the old value.
        QJsonArray list;
        const QString stored = prefs.value(storageKey()).toString();
        if (!stored.isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &parseError);
            if (parseError.error != QJsonParseError::NoError) {
                // A damaged value must not block every later entry.
                qCWarning(lcLocalErrorLog).noquote()
                    << "[localErrorLog/record] stored log is not valid JSON — starting a fresh list:"
                    << parseError.errorString();
            } else if (doc.isArray()) {
                list = doc.array();
            }
        }

        QJsonObject entry;
        entry.insert(u"t"_s, localTimestamp(Clock::instance().now()));
        entry.insert(u"context"_s, context);
        // An empty code is treated like a missing one and leaves no key.
        if (code && !code->isEmpty())
            entry.insert(u"code"_s, *code);
        entry.insert(u"message"_s, message);

        list.prepend(entry);
        // The oldest entries stand last, so they go first. The loop also shortens a stored list
        // that exceeds the cap by more than one.
        while (list.size() > kCap)
            list.removeLast();

        prefs.setValue(storageKey(), QString::fromUtf8(listJson(list)));
    } catch (const std::exception &e) {
        qCWarning(lcLocalErrorLog).noquote()
            << "[localErrorLog/record] could not store the entry — error not persisted:" << e.what();
    }
    co_return;
}

QCoro::Task<QList<QVariantMap>> LocalErrorLog::load()
{
    QList<QVariantMap> entries;
    try {
        const QString stored = Preferences::instance().value(storageKey()).toString();
        if (stored.isEmpty())
            co_return entries;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            qCWarning(lcLocalErrorLog).noquote()
                << "[localErrorLog/load] stored log is not valid JSON — returning empty list:"
                << parseError.errorString();
            co_return entries;
        }
        // Anything but entries in the list is damage; show what can be read.
        for (const QJsonObject &item : safeObjectList(doc.array()))
            entries.append(item.toVariantMap());
    } catch (const std::exception &e) {
        qCWarning(lcLocalErrorLog).noquote()
            << "[localErrorLog/load] could not read the log — returning empty list:" << e.what();
        // Entries gathered before the failure are dropped, so the caller gets an empty list, not a
        // partial one.
        entries.clear();
    }
    co_return entries;
}

QCoro::Task<> LocalErrorLog::clear()
{
    try {
        Preferences::instance().remove(storageKey());
    } catch (const std::exception &e) {
        qCWarning(lcLocalErrorLog).noquote()
            << "[localErrorLog/clear] could not remove the log — old entries may persist:" << e.what();
    }
    co_return;
}

} // namespace nuvela
