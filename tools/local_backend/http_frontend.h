#pragma once

#include "test_controls.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QString>

#include <memory>

class QHttpServerResponder;

namespace nuvela::backend {

class Backend;

// The HTTP side: turns each request into a RouteRequest for the backend,
// applies the test switches when they are on, and writes the JSON answer.
class HttpFrontend final : public QAbstractHttpServer {
    Q_OBJECT
public:
    static const QString kNamespace; // "/wp-json/nuvela/v1"

    HttpFrontend(Backend &backend, bool testControls, bool quiet, QObject *parent = nullptr);
    ~HttpFrontend() override;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        bool noStore = false; // a stored file: kept by no cache on the way
    };
    static Answer jsonAnswer(const RouteReply &reply);
    static Answer faultAnswer(const Fault &fault);
    void send(QHttpServerResponder &responder, const Answer &answer, const QString &method, const QString &path,
              qsizetype recordIndex);
    QJsonObject describe(const QHttpServerRequest &request, const QString &method, const QString &path) const;

    Backend &m_backend;
    std::unique_ptr<TestControls> m_controls;
    bool m_quiet;
};

} // namespace nuvela::backend
