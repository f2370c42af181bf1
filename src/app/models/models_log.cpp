/*
 * Defines the logging category that the header declares for other sources.
 */
#include "models/models_log.h"

Q_LOGGING_CATEGORY(lcModels, "nuvela.models")
