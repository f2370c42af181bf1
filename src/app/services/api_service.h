#pragma once

// ApiService: the one client of the backend REST service. Each family of
// operations lives in its own class under services/api/; they share one
// ApiCore (the request machinery) through virtual inheritance, so every
// method is reached as apiService.someOperation(token, ...).

#include <memory>

#include "services/api/admin_endpoints.h"
#include "services/api/attendance_endpoints.h"
#include "services/api/calendar_daily_endpoints.h"
#include "services/api/children_classes_endpoints.h"
#include "services/api/cloud_expense_endpoints.h"
#include "services/api/contract_endpoints.h"
#include "services/api/employee_endpoints.h"
#include "services/api/expense_payment_endpoints.h"
#include "services/api/finance_endpoints.h"
#include "services/api/gallery_endpoints.h"
#include "services/api/messaging_endpoints.h"
#include "services/api/messaging_push_ai_endpoints.h"
#include "services/api/owner_daily_endpoints.h"
#include "services/api/owner_dashboard_endpoints.h"
#include "services/api/owner_finance_endpoints.h"
#include "services/api/owner_operations_endpoints.h"
#include "services/api/owner_people_endpoints.h"
#include "services/api/owner_planning_endpoints.h"
#include "services/api/owner_staff_endpoints.h"
#include "services/api/parent_endpoints.h"
#include "services/api/parent_services_endpoints.h"
#include "services/api/session_endpoints.h"
#include "services/api/staff_role_endpoints.h"
#include "services/api/work_hours_endpoints.h"

namespace nuvela {

class ApiService final : public SessionEndpoints,
                         public MessagingEndpoints,
                         public AttendanceEndpoints,
                         public CloudExpenseEndpoints,
                         public AdminEndpoints,
                         public EmployeeEndpoints,
                         public ParentEndpoints,
                         public OwnerPeopleEndpoints,
                         public OwnerDashboardEndpoints,
                         public OwnerPlanningEndpoints,
                         public OwnerDailyEndpoints,
                         public OwnerFinanceEndpoints,
                         public StaffRoleEndpoints,
                         public OwnerStaffEndpoints,
                         public ChildrenClassesEndpoints,
                         public ContractEndpoints,
                         public WorkHoursEndpoints,
                         public FinanceEndpoints,
                         public ExpensePaymentEndpoints,
                         public GalleryEndpoints,
                         public ParentServicesEndpoints,
                         public MessagingPushAiEndpoints,
                         public CalendarDailyEndpoints,
                         public OwnerOperationsEndpoints {
public:
    ApiService() = default;

    // The client the running application shares (its scope registers it).
    // Code below the providers, which has no scope to ask, takes it from
    // here; with none registered it gets a client of its own.
    static std::shared_ptr<ApiService> shared();
    static void setShared(const std::shared_ptr<ApiService> &client);
};

} // namespace nuvela
