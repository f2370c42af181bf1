/*
 * Keeps one pointer to the window's bridge and lets static helpers reach it; they return false
 * while none is installed.
 */
#include "services/shell/ui_bridge.h"

namespace nuvela {

namespace {
UiBridge *g_bridge = nullptr;
} // namespace

UiBridge *UiBridge::instance()
{
    return g_bridge;
}

void UiBridge::setInstance(UiBridge *bridge)
{
    g_bridge = bridge;
}

bool UiBridge::snack(const QString &text, SnackKind kind)
{
    return g_bridge && g_bridge->showSnackBar(text, kind);
}

bool UiBridge::snack(const QString &text, SnackKind kind, std::chrono::milliseconds duration)
{
    return g_bridge && g_bridge->showSnackBar(text, kind, duration);
}

bool UiBridge::replaceSnack(const QString &text, SnackKind kind)
{
    if (!g_bridge)
        return false;
    // The shown bar goes first: showSnackBar would otherwise place the new one after it.
    g_bridge->removeCurrentSnackBar();
    return g_bridge->showSnackBar(text, kind);
}

} // namespace nuvela
