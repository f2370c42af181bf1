#pragma once

#include <QLoggingCategory>

// Diagnostics of the platform services (keyring, URLs, device details).
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
