#pragma once

#include <QJsonObject>
#include <QString>

#include <exception>

namespace nuvela::backend {

// A refusal of a request. The server answers it as the JSON body
// {code, message, data} with the HTTP status; `data` always carries the
// status, as the real service does.
class ApiError : public std::exception {
public:
    ApiError(int status, QString code, QString message, QJsonObject data = {})
        : m_status(status),
          m_code(std::move(code)),
          m_message(std::move(message)),
          m_data(std::move(data))
    {
    }

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

    QJsonObject body() const
    {
        QJsonObject data = m_data;
        data.insert(QStringLiteral("status"), m_status);
        return {
            {QStringLiteral("code"), m_code}, {QStringLiteral("message"), m_message}, {QStringLiteral("data"), data}};
    }

    const char *what() const noexcept override { return "api error"; }

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonObject m_data;
};

// A refusal because of who the caller is (the role, the manager flag, the
// kind of tablet), not because of the object asked for: 403 whose `data`
// says `reason` "role".
inline ApiError roleRefusal(QString message, QString code = QStringLiteral("rest_forbidden"))
{
    return ApiError(403, std::move(code), std::move(message), {{QStringLiteral("reason"), QStringLiteral("role")}});
}

} // namespace nuvela::backend
