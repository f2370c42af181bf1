#pragma once

// "מורשי איסוף": for each of the parent's children, the people who may
// collect the child from the daycare, with their kind (permanent,
// temporary, one day), dates and expiry, and the forms to add, change and
// remove them. The backend owns the records; the page keeps the lists it
// last fetched and fetches a child's list again after every change.

#include "screens/parent/services/parent_pickup_form_dialog.h"
#include "services/parent/parent_self_service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;

class ParentPickupScreen : public QWidget {
    Q_OBJECT
public:
    // The first load of every list starts once the page is shown.
    ParentPickupScreen(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);

    QString loadError() const { return m_loadError; }
    bool isLoadingChild(qint64 childId) const { return m_loading.contains(childId); }
    QList<QJsonObject> listOf(qint64 childId) const { return m_lists.value(childId); }
    // The open add or edit form, or null.
    PickupFormDialog *openForm() const { return m_form; }

    // Every child's list, one after another (pull to refresh).
    QCoro::Task<> loadAll();
    QCoro::Task<> loadForChild(QString token, qint64 childId);
    QCoro::Task<> openAddDialog(qint64 childId);
    QCoro::Task<> openEditDialog(qint64 childId, QJsonObject record);
    QCoro::Task<> removePerson(qint64 childId, QJsonObject record);

Q_SIGNALS:
    // After a list load, a save or a removal has ended.
    void changed();

private:
    QCoro::Task<> openForm(qint64 childId, std::optional<QJsonObject> record);
    QCoro::Task<> saveForm(QPointer<PickupFormDialog> dialog);
    void render();
    QWidget *card(qint64 childId, const QJsonObject &record, bool withActions);

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QHash<qint64, QList<QJsonObject>> m_lists;
    QSet<qint64> m_loading;
    QString m_loadError;
    QPointer<PickupFormDialog> m_form;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace nuvela
