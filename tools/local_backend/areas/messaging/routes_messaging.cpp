// The broadcast composer: what the caller may address, the templates and the
// send; the answers from a notification; what follows a message out.

#include "core/routes.h"

#include "areas/messaging/message_answers_handlers.h"
#include "areas/messaging/message_followup_handlers.h"
#include "areas/messaging/messaging_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerMessagingRoutes(RouteTable &t)
{
    // The owner (and an administrator acting for the daycare), staff members
    // allowed to send messages and parents; each handler narrows it further.
    const UserTypes senders = UserType::Owner | UserType::Employee | UserType::Parent;
    t.add(u"GET"_s, u"/messaging/compose-options"_s, senders, messaging::composeOptions);
    t.add(u"GET"_s, u"/messaging/templates"_s, senders, messaging::templates);
    t.add(u"POST"_s, u"/messaging/broadcast"_s, senders, messaging::broadcast);

    // One outgoing message with its replies; each caller only what concerns them.
    t.add(u"GET"_s, u"/messages/conversation/{id}"_s, UserType::Owner | UserType::Employee | UserType::Parent,
          message_followup::conversation);
    // The chat between parents and the managers: a person's own conversations.
    const UserTypes chatters = UserType::Owner | kManagers | UserType::Parent;
    t.add(u"GET"_s, u"/chat/conversations"_s, chatters, message_followup::chatConversations, kOwnPersonOnly);
    t.add(u"GET"_s, u"/chat/messages"_s, chatters, message_followup::chatMessages, kOwnPersonOnly);
    t.add(u"POST"_s, u"/chat/messages"_s, chatters, message_followup::sendChatMessage, kOwnPersonOnly);
    t.add(u"GET"_s, u"/parent/messaging-managers"_s, UserType::Parent, message_followup::messagingManagers,
          kOwnPersonOnly);
    // The answers given from a notification's buttons: a quick reply and the
    // acknowledgement of a message; each handler checks that the caller
    // received what is answered.
    const UserTypes recipients = UserType::Owner | UserType::Employee | UserType::Parent;
    t.add(u"POST"_s, u"/messaging/quick-reply"_s, recipients, message_answers::quickReply);
    t.add(u"POST"_s, u"/messaging/ack"_s, recipients, message_answers::acknowledge);
    // The owner's operational mailing to a whole audience.
    t.add(u"GET"_s, u"/broadcast/preview"_s, UserType::Owner, message_followup::broadcastPreview);
    t.add(u"POST"_s, u"/broadcast/send"_s, UserType::Owner, message_followup::broadcastSend);
}

} // namespace nuvela::backend
