#pragma once

// "עזרה מאדמין" on the app bars of the owner, staff member and parent homes:
// a menu with a new help request to the support team and the person's own
// requests ("הבקשות שלי"), where an open one can be cancelled.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QToolButton>

namespace nuvela {

class AuthProvider;

namespace support_help {

// The status as the requester reads it.
QString userStatusLabel(const QString &status);
// The status as the support administrator reads it.
QString adminStatusLabel(const QString &status);
// The objects of the reply's `requests`, in order; anything else dropped.
QList<QJsonObject> requestList(const QJsonObject &reply);
// The error's text without its first "Exception: ".
QString shownError(const std::exception &error);

// The dialog and its sending; a tablet or a missing session shows the
// refusal and sends nothing.
QCoro::Task<> showSupportHelpRequestDialog(QWidget *context, AuthProvider *auth);
// The sheet of the person's own requests.
QCoro::Task<> showMySupportHelpRequestsSheet(QWidget *context, AuthProvider *auth);

} // namespace support_help

class SupportHelpRequestAppBarButton : public QToolButton {
    Q_OBJECT
public:
    // Without `auth` the button reads the signed-in state of the application.
    explicit SupportHelpRequestAppBarButton(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    // The menu's items by value: "new" and "mine".
    void choose(const QString &value);

private:
    AuthProvider *auth() const;
    QPointer<AuthProvider> m_auth;
};

} // namespace nuvela
