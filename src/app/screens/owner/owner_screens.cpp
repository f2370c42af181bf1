/*
 * Turns a screen name into a widget. create() looks the name up in a table of page factories and
 * falls back to a placeholder page when there is none. The table is filled on first use, when each
 * area's register function adds its factories, and stays constant from then on. The free functions
 * beside it serve the pages: they reach the providers of the current scope, read the id out of a
 * page's arguments and find the last listed record for an id.
 */
#include "screens/owner/owner_screens.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/owner_page_table.h"
#include "widgets/base/placeholder_page.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void PageTable::add(const QString &screen, PageFactory factory)
{
    // insert() replaces the value of a key it already holds, so a second registration would
    // silently drop the first page; debug builds stop here.
    Q_ASSERT(!m_factories.contains(screen));
    m_factories.insert(screen, std::move(factory));
}

const PageFactory *PageTable::find(const QString &screen) const
{
    // The returned pointer leads into the table, so use it only while no page is being added.
    const auto found = m_factories.constFind(screen);
    return found == m_factories.constEnd() ? nullptr : &found.value();
}

QStringList PageTable::screens() const
{
    QStringList names = m_factories.keys();
    names.sort();
    return names;
}

OwnerProvider *scopeOwner()
{
    AppScope *scope = AppScope::current();
    return scope ? scope->owner() : nullptr;
}

AuthProvider *scopeAuth()
{
    AppScope *scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

qint64 argumentId(const QVariant &arguments)
{
    // Arguments that are no map, or a map without a readable id, give 0.
    return arguments.toMap().value(u"id"_s).toLongLong();
}

// An id that is not listed, or a null owner, gives a Child with only its id set, so check for more
// than the id before relying on the rest.
Child lastListedChild(OwnerProvider *owner, qint64 id)
{
    Child child;
    child.id = id;
    if (owner)
        for (const Child &known : owner->children())
            if (known.id == id)
                child = known;
    return child;
}

Employee lastListedEmployee(OwnerProvider *owner, qint64 id)
{
    Employee employee;
    employee.id = id;
    if (owner)
        for (const Employee &known : owner->employees())
            if (known.id == id)
                employee = known;
    return employee;
}

namespace {

const PageTable &pages()
{
    // Initialised by the first call and shared by later ones; a new area needs its register call
    // in here.
    static const PageTable table = [] {
        PageTable filled;
        registerCalendarsPages(filled);
        registerChildrenPages(filled);
        registerClassesPages(filled);
        registerFinancePages(filled);
        registerGalleryPages(filled);
        registerJournalPages(filled);
        registerMessagingPages(filled);
        registerPaymentsPages(filled);
        registerPeoplePages(filled);
        registerPlanningPages(filled);
        registerSafetyPages(filled);
        registerSchedulePages(filled);
        registerSecurityPages(filled);
        registerSettingsPages(filled);
        registerStaffPages(filled);
        registerWorkHoursPages(filled);
        registerShoppingPages(filled);
        registerSuppliersPages(filled);
        registerWeekendRotaPages(filled);
        registerAssistantPages(filled);
        registerLayoutEditorPages(filled);
        registerNotificationTemplatePages(filled);
        registerInsightsPages(filled);
        registerIntegrationsPages(filled);
        registerMembershipPages(filled);
        return filled;
    }();
    return table;
}

} // namespace

QStringList registeredScreens()
{
    return pages().screens();
}

QWidget *create(const QString &screen, const QString &title, const QVariant &arguments)
{
    // A registered factory gets only the arguments; the title serves the placeholder alone.
    if (const PageFactory *factory = pages().find(screen))
        return (*factory)(arguments);
    auto *page = new PlaceholderPage(title);
    page->setObjectName(screen);
    return page;
}

} // namespace nuvela::owner_screens
