#pragma once

// The writing assistant's records: a tool the backend offers, the user's
// usage this month, an earlier draft and the answer to one request for a
// draft. Each is read from one backend object by fromJson, which never
// fails: a missing or null field takes its default, another kind is read
// leniently or takes its default.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

struct AiTool {
    QString slug;
    QString label;
    QString emoji = QStringLiteral("✨");
    QString colorText = QStringLiteral("#FFE9D6");
    QString description;
    std::optional<bool> isComplex;
    std::optional<bool> isStructured;
    bool isNew = false;

    static AiTool fromJson(const QJsonObject &json);
    // The display colour as 0xAARRGGBB: the colour text without its first
    // "#", "FF" in front of six digits, read as one hexadecimal number; a
    // text that is no such number gives the default light peach. (The
    // records carry no GUI type; screens make a QColor of it.)
    quint32 color() const;
};

struct AiQuota {
    QString periodYm;
    qint64 callsMade = 0;
    std::optional<qint64> tokensIn;
    std::optional<qint64> tokensOut;
    std::optional<double> costEstimateUsd;
    std::optional<qint64> monthlyCallCap;
    std::optional<double> monthlyBudgetCapUsd;
    std::optional<qint64> remainingCalls;

    static AiQuota fromJson(const QJsonObject &json);
};

struct AiSession {
    qint64 id = 0;
    QString toolSlug;
    QString toolLabel;
    QString toolEmoji = QStringLiteral("✨");
    QString modelUsed;
    QString promptExcerpt;
    QString responseExcerpt;
    QString status = QStringLiteral("ok");
    std::optional<QDateTime> createdAt;

    static AiSession fromJson(const QJsonObject &json);
    // The text with its first blank made a "T", read as ISO 8601 local time.
    static std::optional<QDateTime> parseDate(const QJsonValue &value);
};

struct AiChatResult {
    bool ok = false;
    QString responseText;
    qint64 sessionId = 0;
    QString modelUsed;
    std::optional<qint64> tokensIn;
    std::optional<qint64> tokensOut;
    std::optional<double> costEstimateUsd;
    bool blocked = false;
    std::optional<QString> blockReason;
    // `error` when it is given, else `reason`.
    std::optional<QString> error;

    static AiChatResult fromJson(const QJsonObject &json);
};

} // namespace nuvela
