#pragma once

// The stored form of the children cache: a JSON array of Child::toCacheJson
// objects, read back here.

#include "models/child.h"

#include <QByteArray>
#include <QList>

namespace nuvela {

// The children of a cache file's bytes; an empty or blank file, or JSON
// that is not an array, gives none, and elements that are not objects are
// skipped. Bytes that are not JSON throw AppException.
QList<Child> readChildrenCache(const QByteArray &raw);

} // namespace nuvela
