#pragma once

// "סימונים ממתינים לאישור": the attendance marks the backend holds back for
// the owner's approval (QR scanning off, an expired code, a missing or
// unusable photo), each approved with an optional note or rejected with a
// required reason. Asks for the 30 days up to the day it was opened.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;

class PendingAttendanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit PendingAttendanceScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~PendingAttendanceScreen() override;

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<QJsonObject> &items() const { return m_items; }
    QDate rangeStart() const { return m_rangeStart; }
    QDate rangeEnd() const { return m_rangeEnd; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The card of the mark with that id, or null.
    QWidget *card(qint64 id) const;

    QCoro::Task<> load();
    QCoro::Task<> approve(QJsonObject mark);
    QCoro::Task<> reject(QJsonObject mark);

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *buildCard(const QJsonObject &mark, QWidget *parent);
    void showPhoto(const QString &url);
    // Approves the mark or rejects it, with the note (a reason, to reject) asked for.
    QCoro::Task<> decide(QJsonObject mark, bool approving);
    // The note asked for, opened with `typed` (what was typed before a
    // refused save); none when the dialog was closed.
    QCoro::Task<std::optional<QString>> showNoteDialog(QString confirmLabel, QString hint, bool required, QString title,
                                                       QString typed = {});

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    bool m_loading = false;
    bool m_started = false;
    std::optional<QString> m_error;
    QList<QJsonObject> m_items;
    QDate m_rangeStart;
    QDate m_rangeEnd;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_views = nullptr; // loading, error, empty, list
    QWidget *m_errorView = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
