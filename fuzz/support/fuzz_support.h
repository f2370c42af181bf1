#pragma once

// What every fuzz target shares: the Qt application object, a quiet log,
// the input as bytes, text or JSON, and `require`, which ends the run as a
// finding when a property of the code under test does not hold.

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>

namespace nuvela::fuzz {

// A log that drops everything below a fatal message (which ends the run),
// so the fuzzer's own lines stay readable.
inline void dropLogs()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "qFatal: %s\n", message.toLocal8Bit().constData());
            std::abort();
        }
    });
}

// Every log category off below a fatal message: what dropLogs drops is then
// not even formatted (the application's code logs on many of the paths its
// readers take, a good part of a run's time).
inline void quietLogs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
}

// The application object (some code needs one), with dropLogs.
inline void startQt()
{
    static int argc = 1;
    static char name[] = "nuvela_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = nullptr;
    if (app)
        return;
    dropLogs();
    app = new QCoreApplication(argc, argv);
}

// startQt with quietLogs.
inline void startQuietQt()
{
    startQt();
    quietLogs();
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Ends the run as a finding: libFuzzer keeps the input that caused it.
[[noreturn]] inline void finding(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "\nFINDING: %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void require(bool holds, const char *what)
{
    if (!holds)
        finding(what);
}

// `detail` (a text, or a function that makes one) is only made for a finding.
template <typename Detail>
inline void require(bool holds, const char *what, Detail &&detail)
{
    if (holds)
        return;
    if constexpr (std::is_invocable_v<Detail>)
        finding(what, detail());
    else
        finding(what, QString(detail));
}

// The bytes as one JSON value of any kind (a reply body is read the same
// way); none when they are not JSON.
inline std::optional<QJsonValue> jsonValueOf(const QByteArray &raw)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray('[' + raw + ']'), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

// Compact JSON text of a value.
inline QString jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace nuvela::fuzz
