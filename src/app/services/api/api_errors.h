#pragma once

// The errors a backend call can end with.

#include "services/api/api_request.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace nuvela {

// Base of the system's own errors: a message for the user and a text form.
class NuvelaError : public std::exception {
public:
    explicit NuvelaError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    // The error's text form, as it is kept by holders and the local log.
    virtual QString toString() const = 0;
    const char *what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_what;
};

// A plain error: its text form is "Exception: " followed by the message.
class AppException : public NuvelaError {
public:
    using NuvelaError::NuvelaError;
    QString toString() const override { return QStringLiteral("Exception: ") + message(); }
};

// A failed backend call that carries a server code (or HTTP 409).
class NuvelaApiException : public NuvelaError {
public:
    NuvelaApiException(QString message, std::optional<int> statusCode, QString code,
                       std::optional<QJsonObject> data)
        : NuvelaError(std::move(message)), statusCode(statusCode), code(std::move(code)),
          data(std::move(data))
    {}
    QString toString() const override { return QStringLiteral("NuvelaApiException: ") + message(); }

    std::optional<int> statusCode;
    QString code;
    std::optional<QJsonObject> data;
};

// A refused one-time-code request.
class OtpRequestException : public NuvelaError {
public:
    OtpRequestException(QString code, QString message, QStringList availableChannels)
        : NuvelaError(std::move(message)), code(std::move(code)),
          availableChannels(std::move(availableChannels))
    {}
    QString toString() const override { return message(); }

    QString code;
    QStringList availableChannels;
};

enum class TransportFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

// "connectionTimeout", …
QString transportFailureKindName(TransportFailureKind kind);

// The failure of one HTTP exchange, as the request stages see it.
class TransportFailure : public std::exception {
public:
    TransportFailure(TransportFailureKind kind, ApiRequest request, QString message,
                     std::optional<int> replyStatus = std::nullopt, QByteArray replyRaw = {},
                     QJsonValue replyBody = QJsonValue(QJsonValue::Undefined))
        : kind(kind), request(std::move(request)), message(std::move(message)),
          replyStatus(replyStatus), replyRaw(std::move(replyRaw)), replyBody(std::move(replyBody))
    {}
    const char *what() const noexcept override { return "transport failure"; }
    bool hasReply() const { return replyStatus.has_value(); }
    // "TransportFailure [kind]: message (HTTP status)", for diagnostics.
    QString toString() const;

    TransportFailureKind kind;
    ApiRequest request;
    QString message;
    std::optional<int> replyStatus;  // set when a reply came
    QByteArray replyRaw;
    QJsonValue replyBody;            // decoded JSON, Undefined when none
    // Set on the `cancel` failure of a request whose client was destroyed
    // while it was in flight; such a failure leaves no local log entry.
    bool abandoned = false;
};

// The text form of any error, as holders keep it ("Exception: …" for plain
// errors, the exception's own text otherwise).
QString errorText(const std::exception_ptr &error);
QString errorText(const std::exception &error);

} // namespace nuvela
