#pragma once

// The table of the screens the owner's home opens by name. Each area of
// screens/owner/ fills its part from its own folder (<area>/<area>_pages.cpp),
// so adding a page is one line in its area's table; owner_screens.cpp calls
// the areas' registrations and includes no screen.

#include "models/child.h"
#include "models/employee.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace nuvela {
class AuthProvider;
class OwnerProvider;
} // namespace nuvela

namespace nuvela::owner_screens {

// Makes a page from the arguments it was opened with.
using PageFactory = std::function<QWidget *(const QVariant &arguments)>;

class PageTable {
public:
    void add(const QString &screen, PageFactory factory);
    // Null when no area has the screen.
    const PageFactory *find(const QString &screen) const;
    // The names of the screens in the table, sorted.
    QStringList screens() const;

private:
    QHash<QString, PageFactory> m_factories;
};

// The shared holders of the window, null without a scope (tests).
OwnerProvider *scopeOwner();
AuthProvider *scopeAuth();

// The id among the arguments ({"id": 12}).
qint64 argumentId(const QVariant &arguments);
// The child or staff member with that id as last listed by the owner's
// holder; only the id when the holder does not know it (the screens fetch
// the record again once they are shown).
Child lastListedChild(OwnerProvider *owner, qint64 id);
Employee lastListedEmployee(OwnerProvider *owner, qint64 id);

// The areas' registrations.
void registerCalendarsPages(PageTable &table);
void registerChildrenPages(PageTable &table);
void registerClassesPages(PageTable &table);
void registerFinancePages(PageTable &table);
void registerGalleryPages(PageTable &table);
void registerJournalPages(PageTable &table);
void registerMessagingPages(PageTable &table);
void registerPaymentsPages(PageTable &table);
void registerPeoplePages(PageTable &table);
void registerPlanningPages(PageTable &table);
void registerSafetyPages(PageTable &table);
void registerSchedulePages(PageTable &table);
void registerSecurityPages(PageTable &table);
void registerSettingsPages(PageTable &table);
void registerStaffPages(PageTable &table);
void registerWorkHoursPages(PageTable &table);
void registerShoppingPages(PageTable &table);
void registerSuppliersPages(PageTable &table);
void registerWeekendRotaPages(PageTable &table);
void registerAssistantPages(PageTable &table);
void registerLayoutEditorPages(PageTable &table);
void registerNotificationTemplatePages(PageTable &table);
void registerInsightsPages(PageTable &table);
void registerIntegrationsPages(PageTable &table);
void registerMembershipPages(PageTable &table);

} // namespace nuvela::owner_screens
