#pragma once

#include <QUrl>

namespace nuvela {

// Opens addresses in the user's outside applications: web pages in the
// browser, tel: in the dialler, mailto: in the mail program. Nothing else
// is ever handed to the system (no files, scripts or custom schemes).
//
// The real launcher lives with the widgets (installDesktopUrlLauncher());
// without it, as in GUI-free programs and tests, every address is refused.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // http and https with a host, tel: with a number, mailto: (with or
    // without an address: "mailto:?subject=…" opens an empty mail).
    static bool isAllowed(const QUrl &url);

    // Whether open() would hand `url` to the system.
    bool canOpen(const QUrl &url) const;
    // Opens `url` outside the program; false when it is refused or the
    // system could not open it. A refusal is logged without the address's
    // query.
    bool open(const QUrl &url);

    static UrlLauncher &instance();
    // Installs a replacement (the desktop launcher, tests); nullptr restores
    // the refusing default. The caller keeps ownership.
    static void setInstance(UrlLauncher *launcher);

protected:
    // Whether a desktop is there to open anything at all.
    virtual bool isAvailable() const = 0;
    // Whether some application on the system takes addresses like `url`
    // (a dialler for tel:); true where the platform cannot say.
    virtual bool hasHandler(const QUrl &url) const
    {
        Q_UNUSED(url);
        return true;
    }
    // Hands an allowed address to the system.
    virtual bool launch(const QUrl &url) = 0;
};

} // namespace nuvela
