#pragma once

// The dashboard's "ייצוא דוח": a sheet of four reports, a sheet of formats
// for the attendance and employees reports, the export request and the
// hand-over of the produced file to the share sheet.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace nuvela {

class OwnerHomeScreen;

namespace owner_report_export {

QCoro::Task<> showExportDialog(OwnerHomeScreen *home);
QCoro::Task<> pickExportFormat(OwnerHomeScreen *home, QString kind);
// Requests the current month's report of `kind` in `format` and shares it;
// failures end in a snack bar (none once the home is gone).
QCoro::Task<> exportReport(OwnerHomeScreen *home, QString kind, QString format);
QCoro::Task<> saveAndShareExportPayload(OwnerHomeScreen *home, QJsonObject reply);

} // namespace owner_report_export

} // namespace nuvela
