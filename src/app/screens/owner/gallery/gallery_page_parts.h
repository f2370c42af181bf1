#pragma once

// Pieces the owner's gallery pages share: the signed-in session their
// requests go with, their page frame, the loading bar and captioned fields.

#include <QString>

#include <memory>

class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;

namespace gallery_parts {

struct Session {
    QString token;
    std::shared_ptr<ApiService> api;
};

// The signed-in token and the api `context` talks to; throws "לא מחובר"
// when there is no token (or an empty one).
Session session(AuthProvider *auth, QWidget *context);

// Lays out `screen` as a gallery page on the page colour: `bar` on top and a
// host for the page's body below it, named `bodyName` for screen readers.
// Returns the host's layout.
QVBoxLayout *pageFrame(QWidget *screen, NuvelaAppBar *bar, const QString &bodyName);

// The thin running bar shown while a page loads.
QProgressBar *accentSpinner();

// `field` under a small grey caption.
QWidget *captioned(const QString &caption, QWidget *field);

} // namespace gallery_parts

} // namespace nuvela
