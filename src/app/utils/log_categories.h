#pragma once

// The logging categories of the application, one per area, declared here
// once. Diagnostics are single lines: "[area step] what failed - consequence: error".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApi) // the request machinery and the reply addresses
Q_DECLARE_LOGGING_CATEGORY(lcApiEmployee) // the staff member's endpoints
Q_DECLARE_LOGGING_CATEGORY(lcApiRoles) // the endpoints of the staff roles
Q_DECLARE_LOGGING_CATEGORY(lcApiSession) // the session endpoints
Q_DECLARE_LOGGING_CATEGORY(lcApp) // the root: start-up, the first frame, the scope
Q_DECLARE_LOGGING_CATEGORY(lcAppLock) // the app lock
Q_DECLARE_LOGGING_CATEGORY(lcAppLockGate) // the app lock's gate over the pages
Q_DECLARE_LOGGING_CATEGORY(lcAppLockScreen) // the lock screen
Q_DECLARE_LOGGING_CATEGORY(lcAuth) // the session: sign-in, restore, refresh, linked roles
Q_DECLARE_LOGGING_CATEGORY(lcLogin) // the login screen
Q_DECLARE_LOGGING_CATEGORY(lcChildren) // the children holder and its cache
Q_DECLARE_LOGGING_CATEGORY(lcCloud) // cloud storage connections
Q_DECLARE_LOGGING_CATEGORY(lcConnectivity) // the network state
Q_DECLARE_LOGGING_CATEGORY(lcDeepLink) // deep links and where they lead
Q_DECLARE_LOGGING_CATEGORY(lcExpense) // the expenses holder
Q_DECLARE_LOGGING_CATEGORY(lcEmergency) // the emergency buttons, their dialling and the video-call launcher
Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance) // the hand-over between two starts of the program
Q_DECLARE_LOGGING_CATEGORY(lcAppLog) // the client log and its upload
Q_DECLARE_LOGGING_CATEGORY(lcLocalErrorLog) // the local error log
Q_DECLARE_LOGGING_CATEGORY(lcModels) // the records' lenient readers (never their field values)
Q_DECLARE_LOGGING_CATEGORY(lcOfflineQueue) // the offline queue
Q_DECLARE_LOGGING_CATEGORY(lcOwner) // the owner's data holder
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // the platform services (keyring, URLs, device details)
Q_DECLARE_LOGGING_CATEGORY(lcPush) // push registration and the notification poll
Q_DECLARE_LOGGING_CATEGORY(lcPushTap) // what a notification tap opens
Q_DECLARE_LOGGING_CATEGORY(lcRouter) // the role router
Q_DECLARE_LOGGING_CATEGORY(lcSplash) // the splash screen
Q_DECLARE_LOGGING_CATEGORY(lcStaffHome) // the staff member's home
Q_DECLARE_LOGGING_CATEGORY(lcParentHome) // the parent's home, its drawer and the daycare switch
Q_DECLARE_LOGGING_CATEGORY(lcPhotoPicker) // choosing and cropping photos
Q_DECLARE_LOGGING_CATEGORY(lcLinkedUi) // the linked-role buttons and cards
Q_DECLARE_LOGGING_CATEGORY(lcUpdate) // the update check
Q_DECLARE_LOGGING_CATEGORY(lcWidgetSync) // the home-screen tile store
Q_DECLARE_LOGGING_CATEGORY(lcCamera) // the camera and the QR scanner on its pictures
Q_DECLARE_LOGGING_CATEGORY(lcQrAttendance) // attendance marks by the daycare's door QR codes
Q_DECLARE_LOGGING_CATEGORY(lcCapacityCalc) // the capacity calculator and its saved scenarios
Q_DECLARE_LOGGING_CATEGORY(lcCalendars) // the vacation calendars and their cache (never the session key)
Q_DECLARE_LOGGING_CATEGORY(lcShopping) // the shopping list, its local history and favourites
Q_DECLARE_LOGGING_CATEGORY(lcSuppliers) // the suppliers and their tabs
