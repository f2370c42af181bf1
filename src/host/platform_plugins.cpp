/*
 * Turns a constant table into registry entries, one for each row and in table order. Whether a row
 * has an implementation text decides if its service is listed as available, so a change of support
 * is made in the table and not in the loop.
 */
#include "host/platform_plugins.h"

namespace nuvela::host {

namespace {

struct PluginRow {
    const char *key;
    const char *kind;
    const char *implementation; // nullptr: nothing serves it on this machine
};

// The order is fixed; what serves each kind is the platform layer's choice.
constexpr PluginRow kPlugins[] = {
    {"app_links", "incoming deep links", nullptr},
    {"audio_playback", "notification sounds and the bell chime", "Qt Multimedia"},
    {"connectivity", "online/offline state", nullptr},
    {"file_selector", "choosing and saving files", "QFileDialog"},
    {"firebase_core", "core of the cloud services", nullptr},
    {"web_view", "web pages inside the window", nullptr},
    {"secure_storage", "the sign-in and lock data", "qtkeychain (Secret Service)"},
    {"geolocation", "location checks", "Qt Positioning"},
    {"local_auth", "the system's authentication prompt", nullptr},
    {"printing", "printing and PDF output", "Qt PrintSupport"},
    {"share", "the share sheet", "share dialog (copy, save, mail)"},
    {"sms_autofill", "sign-in codes", nullptr},
    {"speech_to_text", "dictation", nullptr},
    {"url_launcher", "links, telephone and mail", "QDesktopServices"},
    {"toast_notifications", "desktop notifications", "freedesktop notifications over D-Bus"},
};

} // namespace

void RegisterPlatformPlugins(ServiceRegistry &registry)
{
    for (const PluginRow &row : kPlugins) {
        PlatformService service;
        service.key = QLatin1StringView(row.key);
        service.kind = QLatin1StringView(row.kind);
        // The row "audio_playback" becomes available with "Qt Multimedia", while "app_links" has a
        // null pointer and becomes unavailable, its implementation field left at the default.
        service.available = row.implementation != nullptr;
        if (row.implementation)
            service.implementation = QLatin1StringView(row.implementation);
        // The record can be moved away because each pass starts with a new one, so no text carries
        // over from the row before.
        registry.add(std::move(service));
    }
}

} // namespace nuvela::host
