#pragma once

// What several places of the staff home do alike: replacing the profile
// photo, opening one of the home's screens by its id, and the two ways into
// the daycare settings.

#include "theme/theme.h"
#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class QWidget;

namespace nuvela {

class AuthProvider;

namespace staff_home_actions {

// The sign-out entry's icon and text, wherever the staff home shows it.
constexpr QRgb kLogoutColor = AppTheme::kError;

// Lets the staff member choose a photo and uploads it. On success the
// session's photo address is patched (when the reply carries one), the
// personal data are re-read when `refreshPersonal` is set, and
// "תמונת הפרופיל עודכנה" shows; a failure shows `errorPrefix` and the
// friendly error text in red and changes nothing.
QCoro::Task<> changeProfilePhoto(QWidget *context, bool refreshPersonal, QString errorPrefix);

// The page of one of the home's screens (placeholders for screens that
// this build does not have yet).
QWidget *createScreen(const QString &screenId);
// Pushes that page over the home; what it answers is not used.
void openScreen(QWidget *context, const QString &screenId);

// Opens the daycare dashboard's settings tab on the association's web site
// outside the program; "לא ניתן לפתוח את הקישור" when it cannot.
void openDaycareWebSettings(QWidget *context);
// For a manager: the token goes to the owner-data holder and the daycare
// settings open; nothing for anyone else.
void openDaycareSettingsForManager(QWidget *context);
// For a manager: the sheet "ניהול מעון" with both ways; nothing otherwise.
void showDaycareManagementOptionsSheet(QWidget *context);

AuthProvider *authOf(QWidget *context);

} // namespace staff_home_actions
} // namespace nuvela
