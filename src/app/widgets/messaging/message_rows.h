#pragma once

// The rows of the message lists: a message that went out and a reply that
// came back over an outside channel. The staff member's message centre
// shows them in its colours; the owner's communication centre shows the
// same rows in its own, with the sender and the reply count of an outgoing
// message and the mark of a processed reply.

#include "models/message.h"

class QLabel;
class QString;
class QWidget;

namespace nuvela {

enum class CommRowStyle { staff, centre };
QWidget *commInboxRow(const InboxItem &item, CommRowStyle style = CommRowStyle::staff);
QWidget *commOutboxRow(const OutboxItem &item, CommRowStyle style = CommRowStyle::staff);
// A row's round channel badge and its status chip.
QLabel *commChannelIcon(const QString &channel, bool incoming, CommRowStyle style, QWidget *parent);
QLabel *commStatusChip(const QString &status, CommRowStyle style, QWidget *parent);
// The green "קוד " badge of a reply's parsed code.
QLabel *commCodeChip(qint64 code, QWidget *parent);

} // namespace nuvela
