#pragma once

// The owner dashboard's key figures and the report exports.

#include "core/route_table.h"

namespace nuvela::backend::owner_dashboard {

// GET /owner/kpis?period=week|month|year: attendance, punctuality and
// occupancy of the period (fixtures/owner_kpis.json, occupancy counted from
// the classes' capacity), open invoices and pending leave requests now.
RouteReply kpis(RouteRequest &request, Backend &backend);
// GET /owner/reports/attendance/export (start_date, end_date, format): the
// daycare's attendance rows of the range as CSV, as a workbook for xlsx
// (`export_xlsx_base64`), or as HTML for pdf/doc.
RouteReply attendanceExport(RouteRequest &request, Backend &backend);
// GET /owner/reports/employees/export (year, month, format): the staff list
// with the month's days of attendance, as CSV or a workbook.
RouteReply employeesExport(RouteRequest &request, Backend &backend);
// GET /owner/reports/children/export (year, month; optional class_id and
// status, "all" for every status): the children with their class and the
// month's days of attendance, as CSV or a workbook.
RouteReply childrenExport(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_dashboard
