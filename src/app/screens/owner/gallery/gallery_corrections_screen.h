#pragma once

// The owner's queue of the parents' wrong-tag reports: for each open report
// the photo, who reported it, which child is wrongly tagged and why; the
// owner removes the tag or moves it to the right child.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class GalleryCorrectionCard : public QFrame {
    Q_OBJECT
public:
    GalleryCorrectionCard(QJsonObject report, AuthProvider *auth, std::function<QCoro::Task<>()> reload,
                          QWidget *parent = nullptr);

    const QJsonObject &report() const { return m_report; }
    bool isBusy() const { return m_busy; }
    QPushButton *dismissButton() const { return m_dismiss; }
    QPushButton *reassignButton() const { return m_reassign; }
    QCoro::Task<> resolve(QString action, std::optional<qint64> correctedChildId = std::nullopt);
    QCoro::Task<> reassignFlow();

    // The texts of a report.
    static QString reporterLine(const QJsonObject &report);
    static QString childLine(const QJsonObject &report);
    static std::optional<QString> reasonLine(const QJsonObject &report);
    // The id of a chosen child: an integer, or the integer of its text; 0 otherwise.
    static qint64 childIdOf(const QJsonValue &value);

private:
    void setBusy(bool busy);

    QJsonObject m_report;
    QPointer<AuthProvider> m_auth;
    std::function<QCoro::Task<>()> m_reload;
    bool m_busy = false;
    QPushButton *m_dismiss = nullptr;
    QPushButton *m_reassign = nullptr;
};

class GalleryCorrectionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit GalleryCorrectionsScreen(AuthProvider *auth, QWidget *parent = nullptr);

    const QList<QJsonObject> &corrections() const { return m_corrections; }
    bool isLoading() const { return m_loading; }
    QCoro::Task<> load();

Q_SIGNALS:
    void loaded();

private:
    void rebuild();

    QPointer<AuthProvider> m_auth;
    QList<QJsonObject> m_corrections;
    bool m_loading = true;
    QToolButton *m_reload = nullptr;
    QVBoxLayout *m_host = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace nuvela
