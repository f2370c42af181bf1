#pragma once

// Which modules appear on the surfaces outside the program window (home
// screen, lock screen, live activities, shortcuts, smart stack) and in which
// order. One document that the backend keeps: loaded with the catalogue of
// the modules the person's role may place, edited here and saved whole.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace nuvela {

class AuthProvider;

class WidgetPreferencesScreen : public QWidget {
    Q_OBJECT
public:
    explicit WidgetPreferencesScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString error() const { return m_error; }
    QJsonObject surfaces() const { return m_surfaces; }
    QJsonObject catalog() const { return m_catalog; }
    QTabBar *tabs() const { return m_tabs; }
    QToolButton *saveButton() const { return m_save; }
    // The list of a surface's page (its items in order), or null.
    QListWidget *listFor(const QString &surface) const;
    // The role the catalogue is filtered by ("owner" when none is signed in).
    QString role() const;
    QStringList modulesOffered() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    // Opens the module choice for the surface and adds the chosen one.
    QCoro::Task<> addModuleToSurface(QString surface);
    void addChosenModule(const QString &surface, const QString &module);
    void removeFromSurface(const QString &surface, int index);
    void moveInSurface(const QString &surface, int from, int to);

private:
    void rebuild();
    QWidget *buildSurfacePage(const QString &surface);

    QPointer<AuthProvider> m_auth;
    QJsonObject m_surfaces;
    QJsonObject m_catalog;
    bool m_loading = true;
    QString m_error;
    bool m_saving = false;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QToolButton *m_save = nullptr;
    QWidget *m_spinner = nullptr;
};

} // namespace nuvela
