#pragma once

// The owner's month board of work-hours approvals with its batch sends, and
// the reports computed from the day rows: hours variance, attendance
// anomalies, the attendance and employees reports, the managerial reports
// and the accountant's payroll report with its exports. Every route works
// on the caller's daycare.

#include "core/route_table.h"

namespace nuvela::backend::work_hours_reports {

// GET /owner/work-hours-approval/month-board (year, month): every active
// staff member with the month's approval status (`employee_id`, `name`,
// `status`, `total_hours`, `signature_overdue`) in `rows`.
RouteReply monthBoard(RouteRequest &request, Backend &backend);
// POST /owner/work-hours-approval/batch-send (year, month in the query;
// body `employee_ids`, `channels`): sends every listed report that nobody
// has signed yet for the staff member's signature; the others are answered
// in `skipped`.
RouteReply batchSend(RouteRequest &request, Backend &backend);
// POST /owner/work-hours-approval/bulk-send-to-accountant (body `year`,
// `month`, `employee_ids`): the signed reports go to the daycare's
// accountant; unsigned ones are answered in `skipped`.
RouteReply bulkSendToAccountant(RouteRequest &request, Backend &backend);

// GET /owner/reports/work-hours-variance (year, month, optional
// employee_id): planned against recorded hours per active staff member.
RouteReply variance(RouteRequest &request, Backend &backend);
// GET /owner/reports/attendance-anomalies (start_date, end_date): open
// anomalies (late arrivals and missing exits), days with more than one
// record and marks outside the location fence.
RouteReply anomalies(RouteRequest &request, Backend &backend);

// GET /owner/reports/attendance (start_date, end_date, optional class_id
// and person_type "employees" or "children").
RouteReply attendanceReport(RouteRequest &request, Backend &backend);
// GET /owner/reports/employees (year, month).
RouteReply employeesReport(RouteRequest &request, Backend &backend);
// GET /owner/reports/management/{type} (from_date, to_date): "lateness",
// "absences", "sick" or "comparison"; 404 for any other type.
RouteReply managementReport(RouteRequest &request, Backend &backend);
// GET /owner/reports/management/{type}/export: the address of its CSV.
RouteReply managementExport(RouteRequest &request, Backend &backend);
// GET /owner/reports/accountant/{year}/{month} (type): the month's `summary`
// (`total_employees`, `total_hours`, `total_overtime`, `total_vacation_days`,
// `total_sick_days`), one `employees` row per active staff member (`name`,
// `work_days`, `total_hours`, `overtime` beyond nine hours a day,
// `vacation`, `sick`, `net_hours`) and the `export_formats` with their
// labels; 404 for a month without day rows.
RouteReply accountantReport(RouteRequest &request, Backend &backend);
// GET /owner/reports/accountant/{year}/{month}/export (format, type): the
// payroll file in the asked format; one format has no export (404).
RouteReply accountantExport(RouteRequest &request, Backend &backend);
// GET /exports/{id}/{key}/{name} (no token: the browser opens it): the CSV
// of a management or "חילן" export, once, while it lasts; 404 otherwise.
RouteReply downloadExport(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::work_hours_reports
