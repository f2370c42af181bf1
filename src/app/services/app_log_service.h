#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace nuvela {

// The program's own log: a ring of recent entries, a trail of breadcrumbs
// (what the user did just before), and a queue that is sent to the backend
// in small batches once someone is signed in.
class AppLogService : public QObject {
    Q_OBJECT
public:
    static AppLogService &instance();

    // Records a step the user took (a screen opened, a request sent, ...).
    void addBreadcrumb(const QString &type, const QVariantMap &data);

    void debug(const QString &message, const QVariantMap &context = {});
    void info(const QString &message, const QVariantMap &context = {});
    void warn(const QString &message, const QVariantMap &context = {});
    void error(const QString &message, const QVariantMap &context = {});
    void fatal(const QString &message, const QVariantMap &context = {});

private:
    AppLogService();
};

} // namespace nuvela
