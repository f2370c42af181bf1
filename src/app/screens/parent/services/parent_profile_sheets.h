#pragma once

// The sheets of the parent's profile tab: the display preferences, the
// notification switches and privacy and security.

#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

class QCheckBox;

namespace nuvela {

class AppLockProvider;
class AuthProvider;

// "הגדרות תצוגה": five switches of the modules to show, read from the
// device once the sheet opens and written at every change under
// "nuvela_parent_display_prefs".
class ParentDisplayPreferencesSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit ParentDisplayPreferencesSheet(QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    QList<bool> flags() const { return m_flags; }
    QList<QCheckBox *> switches() const { return m_switches; }
    void setFlag(int position, bool on);

private:
    void loadPrefs();
    void render();

    QList<bool> m_flags;
    bool m_loaded = false;
    QWidget *m_spinner = nullptr;
    QList<QCheckBox *> m_switches;
};

// "הגדרות התראות": attendance, message and reminder notifications, read
// from and written to the person's push preferences; a switch whose
// change is refused goes back.
class ParentNotificationSheet : public BottomSheet {
    Q_OBJECT
public:
    // The keys of the person's push preferences, in the order of the rows.
    static const QStringList &keys();

    explicit ParentNotificationSheet(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    QList<QCheckBox *> switches() const { return m_switches; }

    QCoro::Task<> load();
    QCoro::Task<> change(int row, bool on);

Q_SIGNALS:
    void loaded();
    void changeEnded();

private:
    QPointer<AuthProvider> m_auth;
    bool m_loaded = false;
    QList<QCheckBox *> m_switches;
};

// "פרטיות ואבטחה": the app lock's settings and the privacy note with the
// contact address.
class ParentPrivacySheet : public BottomSheet {
    Q_OBJECT
public:
    explicit ParentPrivacySheet(AppLockProvider *lock, QWidget *parent = nullptr);
    static QString contactMail();
};

} // namespace nuvela
