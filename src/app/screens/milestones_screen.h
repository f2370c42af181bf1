#pragma once

// One child's developmental milestones for a parent (read only) or a staff
// member (who changes a milestone's status): the child's band, the
// backend's counts, the category chips and a section per category. Only
// the latest load shows; an older one that ends later is dropped.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class MilestonesScreen : public QWidget {
    Q_OBJECT
public:
    MilestonesScreen(qint64 childId, QString childName, bool canEdit, AuthProvider *auth, QWidget *parent = nullptr);

    bool canEdit() const { return m_canEdit; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &category() const { return m_category; }

    QCoro::Task<> loadMilestones();
    // Chooses a category chip's key (none: all), as a tap on the chip does.
    void tapCategory(const std::optional<QString> &key);
    QCoro::Task<> updateMilestone(qint64 milestoneId, QString status, std::optional<QString> notes);
    // The status menu's choice for a milestone: the dialog, then the update.
    QCoro::Task<> chooseStatus(QJsonObject milestone, QString status);

private:
    void render();
    QWidget *headerBand();
    QWidget *statsRow();
    QWidget *filterRow();
    QWidget *milestoneCard(const QJsonObject &milestone);

    qint64 m_childId;
    QString m_childName;
    bool m_canEdit;
    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QJsonObject m_summary;
    QList<QJsonObject> m_categories;
    QJsonObject m_stats;
    std::optional<QString> m_category;
    quint64 m_loadSerial = 0;

    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace nuvela
