// The entry point of the application file and what the host hands it.
//
// The host loads data/libapp.so beside its executable, looks up the one
// exported C symbol kEntryPointSymbol and calls it once on the GUI thread,
// after QApplication exists and before the event loop runs. The entry builds
// its root widget inside `contentArea` (which has no layout of its own; the
// application sets one) and calls `reportFirstFrame` once its first frame is
// ready; the host keeps the window hidden until then, or for 2000 ms at most.
//
// The context and everything it points to belong to the host and live until
// the window closes. The application keeps copies of what it needs; it
// reaches the host only through `services`.
#pragma once

#include "host_api/host_services.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <type_traits>

class QWidget;

namespace nuvela::host {

inline constexpr int kHostContractVersion = 1;
inline constexpr char kEntryPointSymbol[] = "nuvela_app_entry";

struct HostContext {
    int contractVersion = kHostContractVersion;
    // The command-line arguments after the program name, as UTF-8; an
    // argument that is not valid text arrives empty.
    QList<QByteArray> argumentsUtf8;
    // The window's content area; the application's root widget goes in here.
    QWidget *contentArea = nullptr;
    HostServices *services = nullptr;
    // Shows the window; call once the first frame is ready. Safe to call
    // more than once.
    std::function<void()> reportFirstFrame;
};

// Returns true when the application took over the content area; false makes
// the host end with "window-create-failed".
using EntryPoint = bool (*)(const HostContext *context);

} // namespace nuvela::host

// The application file defines this (exported with C linkage, visible); the
// host never links it, it resolves kEntryPointSymbol at run time.
extern "C" Q_DECL_EXPORT bool nuvela_app_entry(const nuvela::host::HostContext *context);
static_assert(std::is_same_v<decltype(&nuvela_app_entry), nuvela::host::EntryPoint>);
