#pragma once

#include <QLoggingCategory>

// Diagnostics of the records' lenient readers. Records never log their
// field values: staff records carry access codes and bank details.
Q_DECLARE_LOGGING_CATEGORY(lcModels)
