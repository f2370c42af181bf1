#pragma once

namespace nuvela::host {

// The application's keyring and desktop services talk over the session bus,
// and the first to ask for it waits on the GUI thread while Qt's bus thread
// starts, connects and is greeted. The host connects it on a pooled thread
// while it loads the application file; the application's first ask then
// finds the connection made (or waits only for the rest of it). Nothing when
// no session bus is named: asking for one would try to start it.
void connectSessionBusAhead();

} // namespace nuvela::host
