#pragma once

// The signed-in person's notification switches, stored by the backend for
// every device of the same role: a master switch that blocks everything but
// the mandatory safety and security notifications, one switch per kind in
// sections (managers see two more entries), and the way to the sound choice.
// Every change sends the whole map at once; a failed save keeps the switch
// where the person put it and says so.

#include "services/push/push_settings_catalog.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class PushSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PushSettingsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    bool isSaving() const { return m_saving > 0; }
    QMap<QString, bool> prefs() const { return m_prefs; }
    bool managerLike() const;

    // The switch of a preference key ("push_enabled", "push_arrival", …), or null.
    QCheckBox *switchFor(const QString &key) const;
    QList<QLabel *> sectionTitles() const { return m_sectionTitles; }
    QPushButton *soundCard() const { return m_soundCard; }

    QCoro::Task<> load();
    QCoro::Task<> save(QString key, bool value);

private:
    void rebuild();
    QWidget *buildList();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QMap<QString, bool> m_prefs;
    int m_saving = 0;

    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QProgressBar *m_savingLine = nullptr;
    QMap<QString, QCheckBox *> m_switches;
    QList<QLabel *> m_sectionTitles;
    QPushButton *m_soundCard = nullptr;
};

} // namespace nuvela
