#pragma once

#include <QObject>

namespace nuvela {

// One of the root's shared state holders. For now it holds nothing: it
// only tells its listeners when it changes and can be emptied when the
// signed-in identity changes.
class AppLockProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Forgets everything held and notifies.
    void resetForRoleSwap() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace nuvela
