#pragma once

// "פרופיל", the last tab of the parent's home: who is signed in (photo,
// name, daycare and number of children), the menu of the parent's own
// details, the children's details, medical clearances, events, display,
// accessibility, notification and privacy settings, the logs and About,
// and the sign-out button. It keeps nothing of its own: it is built again
// whenever the session or the children list changes.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;

class ParentProfileTab : public QWidget {
    Q_OBJECT
public:
    ParentProfileTab(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);

    QString shownName() const { return m_name; }
    QString shownPhoto() const { return m_photo; }
    QString headerLine() const { return m_line; }
    // The menu row titled `title`, or null.
    QPushButton *menuItem(const QString &title) const;
    QPushButton *logoutButton() const { return m_logout; }

    void showPersonalDetails();
    QCoro::Task<> showMyChildren();
    QCoro::Task<> pickChildForMedicalClearance();
    void showDisplayPreferences();
    QCoro::Task<> showNotificationSettings();
    void showPrivacy();
    void showAbout();
    QCoro::Task<> confirmLogout();
    // Pushes the edit page of one child and reloads the children after it.
    QCoro::Task<> editChild(qint64 childId);

private:
    void rebuild();
    void open(const QString &screenId, const QVariantMap &arguments = {});

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_logout = nullptr;
    QString m_name;
    QString m_photo;
    QString m_line;
};

} // namespace nuvela
