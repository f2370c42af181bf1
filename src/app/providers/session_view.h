#pragma once

// What the root needs of the signed-in identity: whether someone is signed
// in and as whom (for the buttons laid over every page), the push retry on
// return to the foreground, and the list of reset operations run when the
// identity changes. The session holder stands behind it.

#include <QObject>
#include <QString>

#include <functional>

namespace nuvela {

// The parts of the identity that decide what lies over the pages.
struct OverlayIdentity {
    bool signedIn = false;
    QString userType; // "parent", "employee", "tablet", "owner", "support_admin"
    bool isManager = false; // a staff member with the manager flag
    QString tabletType; // "manager" for a manager's tablet
    bool supportAssumeActive = false; // a support administrator acting for a daycare
};

class SessionView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionView() override = default;

    virtual OverlayIdentity identity() const = 0;
    // Runs the push registration attempts again (return to the foreground).
    virtual void retryPushRegistration() { }
    // Registers an operation run, in order, whenever the identity changes;
    // an operation registered under the same id again is ignored.
    virtual void addRoleSwapListener(const QString &id, std::function<void()> reset) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace nuvela
