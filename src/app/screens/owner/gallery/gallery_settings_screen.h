#pragma once

// The gallery's counters and settings: the face engine (how the system
// finds out which children are in each photo) and the day and hour of the
// weekly digest that tells parents how many new photos of their child
// there are.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;

class GallerySettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit GallerySettingsScreen(AuthProvider *auth, QWidget *parent = nullptr);

    const std::optional<QJsonObject> &settings() const { return m_settings; }
    bool isLoading() const { return m_loading; }
    QString currentEngine() const;
    int digestDay() const;
    int digestHour() const;

    QCoro::Task<> load();
    QCoro::Task<> changeEngine(QString key);
    QCoro::Task<> saveSchedule(int day, int hour);

    static QString dayName(int day);
    static QString hourLabel(int hour);

Q_SIGNALS:
    void loaded();

private:
    // A change of the settings, sent with the signed-in token.
    using Update = std::function<QCoro::Task<QJsonObject>(ApiService &, const QString &token)>;
    // Sends `update`, then says `done` (or the error) in a snack bar; reloads
    // after a success.
    QCoro::Task<> save(Update update, QString done);
    void rebuild();
    QWidget *content();
    QWidget *engineOption(const QJsonObject &engine, const QString &current);
    QWidget *digestSection(int day, int hour);

    QPointer<AuthProvider> m_auth;
    std::optional<QJsonObject> m_settings;
    bool m_loading = true;
    QVBoxLayout *m_host = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace nuvela
