/*
 * Builds the widgets that show one received or one sent message in a list. Both kinds share a
 * frame, a round channel badge beside a column of texts, and fill that column with a title line, a
 * body and a small closing line. The style decides where looks come from: the centre style takes
 * colours and labels from the follow-up rules and shows more details, and any other takes them
 * from the staff self-service rules, whose colours are theme tokens. Rows are returned without a
 * parent, so the caller has to place or delete them.
 */
#include "widgets/messaging/message_rows.h"

#include "services/messaging/message_followup_rules.h"
#include "services/staff/staff_self_service_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ss = staff_self_service;

namespace {

QColor tokenColor(const QString &token)
{
    // A token the theme does not know falls back to the muted grey instead of an invalid colour.
    return QColor::fromRgb(AppTheme::color(token).value_or(AppTheme::kMuted));
}

QLabel *chip(const QString &text, const QColor &color, const QString &name, QWidget *parent)
{
    QColor tint = color;
    // The background is the text colour at 15 percent opacity. It is written with HexArgb because
    // the plain name drops the alpha: #43a047 becomes #2643a047.
    tint.setAlphaF(0.15);
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label,
                       u"color: "_s + color.name() + u"; background: "_s + tint.name(QColor::HexArgb)
                           + u"; border-radius: 8px; padding: 2px 8px; font-size: @fs(11);"_s);
    return label;
}

// The frame of a row: the badge at the start, then the texts' column.
QVBoxLayout *rowFrame(QWidget *row, QLabel *badge)
{
    // Installs itself as the layout of the row, so the row must not have one yet. The column
    // returned belongs to this layout; callers add to it and never delete it.
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    layout->setSpacing(AppTheme::Space::m);
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    // The stretch gives the texts all the width the badge leaves.
    layout->addLayout(texts, 1);
    return texts;
}

ElidedLabel *titleLine(const QString &text, QWidget *row)
{
    auto *title = new ElidedLabel(text, 1, row);
    title->setObjectName(u"RowTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(14);"_s);
    return title;
}

QLabel *smallGrey(const QString &text, const QString &name, QWidget *row)
{
    auto *label = new QLabel(text, row);
    label->setObjectName(name);
    AppTheme::setStyle(label, u"color: @muted; font-size: @fs(11);"_s);
    return label;
}

} // namespace

// A circle in a light tint of the channel's colour with its icon.
QLabel *commChannelIcon(const QString &channel, bool incoming, CommRowStyle style, QWidget *parent)
{
    namespace mf = message_followup;
    const ss::ChannelLook look = ss::channelLook(channel);
    const QColor color =
        style == CommRowStyle::centre ? QColor::fromRgba(mf::channelColor(channel)) : tokenColor(look.colorToken);
    // Outside the centre style an incoming message shows the same arrow for every channel, so only
    // the colour can tell channels apart there; the channel's own icon is kept for sent ones.
    const QString icon = style == CommRowStyle::centre ? mf::channelIcon(channel, incoming)
                                                       : (incoming ? u"arrow_forward"_s : look.icon);
    QColor tint = color;
    tint.setAlphaF(0.15);
    auto *badge = new QLabel(parent);
    badge->setObjectName(u"ChannelBadge"_s);
    badge->setProperty("channel", channel);
    // The colour is kept as a property because it otherwise exists only inside the pixmap and the
    // style text.
    badge->setProperty("badgeColor", color);
    // The style's corner radius of 20 is half this size, which makes the badge a circle; change
    // the two together.
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(appIcon(icon, color).pixmap(20, 20));
    AppTheme::setStyle(badge, u"background: "_s + tint.name(QColor::HexArgb) + u"; border-radius: 20px;"_s);
    return badge;
}

QLabel *commStatusChip(const QString &status, CommRowStyle style, QWidget *parent)
{
    // The two rule sets return different types of look: here the colour is a ready value, below it
    // is a token to look up in the theme.
    if (style == CommRowStyle::centre) {
        const message_followup::StatusLook look = message_followup::statusLook(status);
        QLabel *label = chip(look.label, QColor::fromRgba(look.color), u"StatusChip"_s, parent);
        label->setProperty("badgeColor", QColor::fromRgba(look.color));
        return label;
    }
    const ss::StatusLook look = ss::statusLook(status);
    return chip(look.label, tokenColor(look.colorToken), u"StatusChip"_s, parent);
}

QLabel *commCodeChip(qint64 code, QWidget *parent)
{
    // Takes no style: the code is green in either one.
    return chip(u"קוד "_s + QString::number(code), QColor::fromRgb(AppTheme::kSuccessGreen), u"ParsedCodeChip"_s,
                parent);
}

QWidget *commInboxRow(const InboxItem &item, CommRowStyle style)
{
    // Made without a parent; the labels below get the row as theirs and are deleted with it.
    auto *row = new QWidget;
    row->setObjectName(u"CommInboxRow"_s);
    QVBoxLayout *texts = rowFrame(row, commChannelIcon(item.channel, true, style, row));
    auto *top = new QHBoxLayout;
    top->addWidget(titleLine(item.senderPhone, row), 1);
    // Tests whether a code was found, not its value, so a code of 0 still gets its chip.
    if (item.parsedCode)
        top->addWidget(commCodeChip(*item.parsedCode, row));
    texts->addLayout(top);
    auto *body = new ElidedLabel(item.replyText, 2, row);
    body->setObjectName(u"RowBody"_s);
    texts->addWidget(body);
    const QString reply = ss::inboxReplyLine(item);
    const QString time = ss::rowTime(item.receivedAt);
    // The other style leaves the mark out even for a processed message, so there a message with
    // neither reply nor time gets no closing line.
    const bool processedMark = style == CommRowStyle::centre && item.processed;
    if (!reply.isEmpty() || !time.isEmpty() || processedMark) {
        auto *meta = new QHBoxLayout;
        if (!reply.isEmpty()) {
            auto *marker = new QLabel(row);
            marker->setPixmap(appIcon(u"message"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(12, 12));
            meta->addWidget(marker);
            auto *line = new ElidedLabel(reply, 1, row);
            line->setObjectName(u"ReplyLine"_s);
            AppTheme::setStyle(line, u"color: @muted; font-size: @fs(11);"_s);
            meta->addWidget(line, 1);
        } else {
            // Takes the place of the reply line, which otherwise fills the width, so that the time
            // and the mark stay at the far end.
            meta->addStretch();
        }
        if (!time.isEmpty())
            meta->addWidget(smallGrey(time, u"RowTime"_s, row));
        if (processedMark) {
            auto *done = new QLabel(row);
            done->setObjectName(u"ProcessedMark"_s);
            done->setToolTip(u"טופל"_s);
            // The mark is a picture alone, so the accessible name carries its meaning to screen
            // readers.
            done->setAccessibleName(u"טופל"_s);
            done->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(0x43A047)).pixmap(14, 14));
            meta->addWidget(done);
        }
        texts->addLayout(meta);
    }
    return row;
}

QWidget *commOutboxRow(const OutboxItem &item, CommRowStyle style)
{
    auto *row = new QWidget;
    row->setObjectName(u"CommOutboxRow"_s);
    QVBoxLayout *texts = rowFrame(row, commChannelIcon(item.channel, false, style, row));
    auto *top = new QHBoxLayout;
    // The title takes the spare width, and the status chip beside it keeps its own.
    top->addWidget(titleLine(ss::outboxTitle(item), row), 1);
    top->addWidget(commStatusChip(item.sendStatus, style, row));
    texts->addLayout(top);
    auto *body = new ElidedLabel(ss::outboxSubtitle(item), 2, row);
    body->setObjectName(u"RowBody"_s);
    texts->addWidget(body);
    if (style == CommRowStyle::centre) {
        // The sender, the time sent and how many replied.
        auto *meta = new QHBoxLayout;
        meta->setSpacing(AppTheme::Space::s);
        auto *person = new QLabel(row);
        person->setPixmap(appIcon(u"person"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(12, 12));
        meta->addWidget(person);
        meta->addWidget(smallGrey(message_followup::senderLine(item), u"RowSender"_s, row));
        if (const QString time = ss::rowTime(item.sentAt); !time.isEmpty())
            meta->addWidget(smallGrey(time, u"RowTime"_s, row));
        // Without replies the icon and the count are both left out, rather than showing a zero.
        if (item.replyCount > 0) {
            auto *icon = new QLabel(row);
            icon->setPixmap(appIcon(u"message"_s, QColor::fromRgb(0x1976D2)).pixmap(12, 12));
            meta->addWidget(icon);
            auto *count = new QLabel(QString::number(item.replyCount) + u" תגובות"_s, row);
            count->setObjectName(u"RowReplyCount"_s);
            AppTheme::setStyle(count, u"color: #1976D2; font-weight: 600; font-size: @fs(11);"_s);
            meta->addWidget(count);
        }
        // Packs the sender, time and replies together at the start of the line.
        meta->addStretch();
        texts->addLayout(meta);
        // The centre style ends here with its time already shown; going on would add a second one.
        return row;
    }
    if (const QString time = ss::rowTime(item.sentAt); !time.isEmpty()) {
        // Digits alone read left to right; the row keeps the time at the start.
        auto *start = new QHBoxLayout;
        start->addWidget(smallGrey(time, u"RowTime"_s, row));
        // Keeps the label at its own width at the start of the line, which follows the layout
        // direction.
        start->addStretch();
        texts->addLayout(start);
    }
    return row;
}

} // namespace nuvela
