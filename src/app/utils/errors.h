#pragma once

// The errors the program's own code ends with: plain errors, backend
// refusals, one-time-code refusals, replies of the wrong shape and failed
// HTTP exchanges. They sit at the bottom layer, so records and utilities
// can throw and read them.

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
    explicit NuvelaError(QString message) : m_message(std::move(message)) { }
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
    NuvelaApiException(QString message, std::optional<int> statusCode, QString code, std::optional<QJsonObject> data)
        : NuvelaError(std::move(message)),
          statusCode(statusCode),
          code(std::move(code)),
          data(std::move(data))
    {
    }
    QString toString() const override { return QStringLiteral("NuvelaApiException: ") + message(); }

    std::optional<int> statusCode;
    QString code;
    std::optional<QJsonObject> data;
};

// A refused one-time-code request.
class OtpRequestException : public NuvelaError {
public:
    OtpRequestException(QString code, QString message, QStringList availableChannels)
        : NuvelaError(std::move(message)),
          code(std::move(code)),
          availableChannels(std::move(availableChannels))
    {
    }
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

// The failure of one HTTP exchange, as the request stages see it. It
// keeps the verb and path of the request that failed (any request type
// with `verb` and `path` members).
class TransportFailure : public std::exception {
public:
    template <typename Request>
    TransportFailure(TransportFailureKind kind, const Request &request, QString message,
                     std::optional<int> replyStatus = std::nullopt, QByteArray replyRaw = {},
                     QJsonValue replyBody = QJsonValue(QJsonValue::Undefined))
        : kind(kind),
          verb(request.verb),
          path(request.path),
          message(std::move(message)),
          replyStatus(replyStatus),
          replyRaw(std::move(replyRaw)),
          replyBody(std::move(replyBody))
    {
    }
    const char *what() const noexcept override { return "transport failure"; }
    bool hasReply() const { return replyStatus.has_value(); }
    // "TransportFailure [kind]: message (HTTP status)", for diagnostics.
    QString toString() const;

    TransportFailureKind kind;
    QByteArray verb; // of the request that failed
    QString path;
    QString message;
    std::optional<int> replyStatus; // set when a reply came
    QByteArray replyRaw;
    QJsonValue replyBody; // decoded JSON, Undefined when none
    // Set on the `cancel` failure of a request whose client was destroyed
    // while it was in flight; such a failure leaves no local log entry.
    bool abandoned = false;
};

// Thrown when a reply (or a record read from one) is not of the shape the
// reader promises.
class ReplyShapeError : public std::exception {
public:
    explicit ReplyShapeError(QString what) : m_what(std::move(what)), m_utf8(m_what.toUtf8()) { }
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_what; }

private:
    QString m_what;
    QByteArray m_utf8;
};

// The text form of any error, as holders keep it ("Exception: …" for plain
// errors, the exception's own text otherwise).
QString errorText(const std::exception_ptr &error);
QString errorText(const std::exception &error);

} // namespace nuvela
