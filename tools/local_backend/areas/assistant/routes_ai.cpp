// The writing assistant: the owner, staff members and a support
// administrator acting for the daycare; parents, tablets and an
// administrator acting for none are refused. Each caller reads and changes
// only their own allowance, drafts and settings.

#include "core/routes.h"

#include "areas/assistant/ai_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerAssistantRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes writers = UserType::Owner | UserType::Employee;
    t.add(GET, u"/ai/tools"_s, writers, ai::tools);
    t.add(GET, u"/ai/quota"_s, writers, ai::quota);
    t.add(GET, u"/ai/history"_s, writers, ai::history);
    t.add(POST, u"/ai/chat"_s, writers, ai::chat);
    t.add(POST, u"/ai/translate"_s, writers, ai::translate);
    // Each action under the rules of the screen it stands for: the composer's
    // "every parent" group (the handler asks it), the day's schedule (the
    // owner's to edit), the children's journal (the owner and staff).
    t.add(POST, u"/ai/action/send-parents"_s, writers, ai::sendParents);
    t.add(POST, u"/ai/action/add-to-schedule"_s, UserType::Owner, ai::addToSchedule);
    t.add(POST, u"/ai/action/save-to-journal"_s, writers, ai::saveToJournal);
    t.add(POST, u"/ai/action/post-publer"_s, writers, ai::postPubler);
    t.add(POST, u"/ai/feedback"_s, writers, ai::feedback);
    t.add(u"PUT"_s, u"/ai/user-settings"_s, writers, ai::saveUserSettings);
}

} // namespace nuvela::backend
