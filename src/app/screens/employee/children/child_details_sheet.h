#pragma once

// A child's card for a staff member: picture, name and class, the allergy
// warning, the child's details and the parents' phones as far as the
// daycare lets this staff member see them, and the ways on to the child's
// journal, the development follow-up, the child's form (managers) and a
// call to a parent. It follows the session: a change of the staff member's
// rights shows at once.

#include "models/child.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class ChildDetailsSheet : public BottomSheet {
    Q_OBJECT
public:
    ChildDetailsSheet(Child child, AuthProvider *auth, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, Child child, AuthProvider *auth);

    const Child &child() const { return m_child; }

    // Starts a call to the number, or says why not.
    static void launchTel(const std::optional<QString> &phone);

private:
    void rebuild();
    // Closes the sheet, then opens `page` over the same navigator.
    void closeThenOpen(QWidget *page, const QString &route);
    QWidget *ownerPage(const QString &route, const QString &title) const;

    Child m_child;
    QPointer<AuthProvider> m_auth;
    QWidget *m_body = nullptr;
};

} // namespace nuvela
