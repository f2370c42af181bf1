#pragma once

// The owner's card of one child, read by id: a header with the photo and
// status, the allergy notice, the record's sections, the parents with their
// photos (a tap on one replaces it), and the actions about the child: edit,
// journal, health declarations, a parent's invitation, missing items, a
// message to the parents and the deactivation. Closes with true once the
// child was deactivated.

#include "models/child.h"
#include "models/parent.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;

class ChildDetailScreen : public QWidget {
    Q_OBJECT
public:
    ChildDetailScreen(qint64 childId, OwnerProvider *owner, AuthProvider *auth, QWidget *parent = nullptr);

    const std::optional<Child> &child() const { return m_child; }
    const QList<Parent> &parents() const { return m_parents; }
    bool isLoading() const { return m_loading; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *editButton() const { return m_edit; }
    QMenu *menu() const { return m_menu; }

    QCoro::Task<> loadChild();
    QCoro::Task<> refreshParents();
    QCoro::Task<> pickAndUploadParentPhoto(qint64 parentId);
    QCoro::Task<> handleMenu(QString value);

private:
    QCoro::Task<> inviteParent();
    QCoro::Task<> confirmDeactivate();
    QCoro::Task<> openEdit();
    void openMessageParents();
    void openPage(QWidget *page, const QString &route);
    void render();
    void buildContent(QVBoxLayout *list);
    QWidget *header();
    QWidget *parentTile(const Parent &parent);

    qint64 m_childId;
    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    std::optional<Child> m_child;
    std::optional<QString> m_fallbackPhoto;
    QList<Parent> m_parents;
    QSet<qint64> m_uploading;
    bool m_loading = true;
    std::optional<QString> m_error;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
