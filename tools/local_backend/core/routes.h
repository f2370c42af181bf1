/*
 * Declares the functions that fill one shared RouteTable, which registerRoutes hands by reference
 * to the function of each area. None of them returns a value, so the table is where their results
 * gather. A declaration here adds no route by itself: a new area also needs its definition and a
 * call from registerRoutes.
 */
#pragma once

namespace nuvela::backend {

// The declaration is enough because this header only names references to the table; a source file
// that uses the table's members needs the full class.
class RouteTable;

// Fills the table with every route the backend serves.
void registerRoutes(RouteTable &table);

// The routes of one area each, called by registerRoutes.
void registerStaffHomeRoutes(RouteTable &table);
// Each definition must stand in nuvela::backend with exactly this signature. One with another
// parameter type would be a separate overload, and the call to the function declared here would
// then fail at link time.
void registerStaffClockRoutes(RouteTable &table);
void registerOwnerHomeRoutes(RouteTable &table);
void registerLinkedRoleRoutes(RouteTable &table);
void registerEmergencyRoutes(RouteTable &table);
void registerWorkHoursRoutes(RouteTable &table);
void registerWorkHoursReportRoutes(RouteTable &table);
void registerParentHomeRoutes(RouteTable &table);
void registerStaffChildrenRoutes(RouteTable &table);
void registerStaffMessageRoutes(RouteTable &table);
void registerStaffPersonalRoutes(RouteTable &table);
void registerHardenedAttendanceRoutes(RouteTable &table);
void registerOwnerPeopleRoutes(RouteTable &table);
void registerOwnerChildrenRoutes(RouteTable &table);
void registerTabletKioskRoutes(RouteTable &table);
void registerOwnerStaffRoutes(RouteTable &table);
void registerGalleryRoutes(RouteTable &table);
void registerOwnerGalleryRoutes(RouteTable &table);
void registerParentServicesRoutes(RouteTable &table);
void registerBiometricRoutes(RouteTable &table);
void registerOwnerContractRoutes(RouteTable &table);
void registerOwnerStaffRecordRoutes(RouteTable &table);
void registerChildRecordRoutes(RouteTable &table);
void registerClassStaffingRoutes(RouteTable &table);
void registerSettingsRoutes(RouteTable &table);
void registerVacationCalendarRoutes(RouteTable &table);
void registerRoleCalendarRoutes(RouteTable &table);
void registerScheduleWeekRoutes(RouteTable &table);
void registerMessagingRoutes(RouteTable &table);
void registerOperationsRoutes(RouteTable &table);
void registerFinanceRoutes(RouteTable &table);
void registerShoppingListRoutes(RouteTable &table);
void registerSupplierRoutes(RouteTable &table);
void registerPaymentRoutes(RouteTable &table);
void registerQuickExpenseRoutes(RouteTable &table);
void registerDailyScheduleRoutes(RouteTable &table);
void registerAnnualWorkPlanRoutes(RouteTable &table);
void registerSupportRoutes(RouteTable &table);
void registerPushRoutes(RouteTable &table);
void registerAssistantRoutes(RouteTable &table);
void registerFinanceDocumentRoutes(RouteTable &table);
void registerLedgerRoutes(RouteTable &table);
void registerNotificationTemplateRoutes(RouteTable &table);
void registerOwnerInsightsRoutes(RouteTable &table);
void registerCloudRoutes(RouteTable &table);
void registerAssociationRoutes(RouteTable &table);

} // namespace nuvela::backend
