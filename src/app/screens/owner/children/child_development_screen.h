#pragma once

// The owner's record of one child's development: five category tabs, a
// card per milestone with its status, and the sheet that saves a
// milestone's status and notes. Everything goes through the owner's data
// holder.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

class ChildDevelopmentScreen : public QWidget {
    Q_OBJECT
public:
    ChildDevelopmentScreen(Child child, OwnerProvider *owner, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    bool isLoading() const { return m_loading; }
    // The milestones of one tab as shown.
    QList<QJsonObject> tabMilestones(int index) const;

    QCoro::Task<> load();
    QCoro::Task<> openMilestoneEditor(QJsonObject milestone);
    // True once the change was saved.
    QCoro::Task<bool> save(QJsonObject milestone, QString status, QString notes);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *milestoneCard(const QJsonObject &milestone);

    Child m_child;
    QPointer<OwnerProvider> m_owner;
    std::optional<QJsonObject> m_data;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QList<QVBoxLayout *> m_lists;
};

// The daycare's children as the owner's data holder has them, each opening
// its development record.
class OwnerMilestonesHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit OwnerMilestonesHubScreen(OwnerProvider *owner, QWidget *parent = nullptr);

private:
    void render();

    QPointer<OwnerProvider> m_owner;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
