#pragma once

#include <QObject>

namespace nuvela {

// A std::unique_ptr deleter that hands the object to its event loop
// (QObject::deleteLater) instead of deleting it at once.
struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace nuvela
