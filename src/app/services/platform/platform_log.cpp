/*
 * Defines the logging category under which platform services write their diagnostics.
 */
#include "services/platform/platform_log.h"

Q_LOGGING_CATEGORY(lcPlatform, "nuvela.platform")
