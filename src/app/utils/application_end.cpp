#include "utils/application_end.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace nuvela {

namespace {

QList<QPointer<QObject>> &endingObjects()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

void deleteEndingObjects()
{
    // Newest first, as children go before the objects that made them.
    QList<QPointer<QObject>> objects = std::exchange(endingObjects(), {});
    for (qsizetype i = objects.size() - 1; i >= 0; --i)
        delete objects.at(i).data();
}

} // namespace

void deleteAsTheApplicationEnds(QObject *object)
{
    if (!object)
        return;
    // The list is emptied when it is run, so the routine is added again for
    // a later application object of the same process.
    if (endingObjects().isEmpty())
        qAddPostRoutine(deleteEndingObjects);
    endingObjects().append(object);
}

} // namespace nuvela
