#pragma once

class QObject;

namespace nuvela {

// Deletes `object` as the application object starts to end, while it still
// stands: before its children go and before it stops taking events from
// other threads. For objects kept for the whole run whose own threads keep
// working until they are deleted, such as a network manager, whose thread
// would otherwise still be handling its connections (a backend that closed
// them, say) while the application goes away beneath it. An object deleted
// earlier is passed over. Call it on the application's thread.
void deleteAsTheApplicationEnds(QObject *object);

} // namespace nuvela
