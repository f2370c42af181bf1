#pragma once

// What the compose sheet decides without widgets: reading the compose
// options and the templates the backend offers the signed-in user, the
// recipient choice (quick groups, class-parent groups and single people,
// which never stand together), the recipient count, the channels, the search
// over the people lists, the summary line, inserting a template into the
// message, the checks before a send, the request sent and the outcome text.

#include "services/api/messaging_endpoints.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace nuvela::compose {

// The five channel keys and their labels ("פוש", "SMS", "WhatsApp", "מייל",
// "באפליקציה"); any other key is its own label.
QString channelLabel(const QString &key);
// The labels of `channels`, in order, joined by " + ".
QString channelsLabel(const QStringList &channels);

// The types of a single recipient.
inline constexpr QStringView kManager = u"manager";
inline constexpr QStringView kEmployee = u"employee";
inline constexpr QStringView kParent = u"parent";
// The group the class chips choose.
inline constexpr QStringView kClassParents = u"class_parents";

// "employee:7".
QString recipientKey(const QString &type, qint64 id);

struct QuickGroup {
    QString key;
    QString label;
    // The label, else the key, else nothing.
    QString chipText() const;
};

struct ClassGroup {
    qint64 classId = 0;
    QString className;
    qint64 parentCount = 0;
    // "כיתת החצבים (6)".
    QString chipText() const;
};

struct Person {
    qint64 id = 0;
    QString name;
    QString photoUrl;
    std::optional<QString> role; // managers and staff
    QString childName; // parents
};

// The compose options document (GET /messaging/compose-options). Every key
// may be missing: a missing list is empty, a missing permission is refused.
struct ComposeOptions {
    bool quickGroups = false;
    bool classParentGroups = false;
    bool individualManagers = false;
    bool individualEmployees = false;
    bool individualParents = false;
    QList<QuickGroup> groups;
    QList<ClassGroup> classParents;
    QList<Person> managers;
    QList<Person> employees;
    QList<Person> allParents;
    bool isManager = false;
    QStringList allowedChannels{QStringLiteral("push"), QStringLiteral("inapp")};

    // A flag counts only when it is exactly true; list entries that are not
    // objects, and people or classes without an integer id, are passed over.
    static ComposeOptions fromJson(const QJsonObject &reply);
};

struct MessageTemplate {
    QString key;
    QString label;
    QString body;
};
// The usable templates of a templates reply: objects whose `label` and
// `body` are both non-empty, in the reply's order.
QList<MessageTemplate> usableTemplates(const QJsonObject &reply);

// The second line of a person row: "מנהל/ת" or "צוות" by the role (nothing
// without one) for managers and staff; "הורה של <child>" for a parent with
// a child's name.
QString personSubtitle(const QString &type, const Person &person);

// The people whose name or child's name holds the trimmed search text, case
// ignored; all of them for an empty search.
QList<Person> applySearch(const QList<Person> &people, const QString &searchText);

// The recipient choice: a group or single people, never both; and the
// channels, in the order they were chosen.
struct Selection {
    QStringList recipients; // recipient keys, in the order ticked
    std::optional<QString> group;
    std::optional<qint64> classId; // only with the group "class_parents"
    QStringList channels{QStringLiteral("push"), QStringLiteral("inapp")};

    // Chooses a group (none clears it) with its class; a group empties the
    // single recipients.
    void selectGroup(const std::optional<QString> &key, std::optional<qint64> classIdOfGroup = std::nullopt);
    // Unticks the person, or ticks them and clears any group.
    void toggleRecipient(const QString &type, qint64 id);
    bool isSelected(const QString &type, qint64 id) const;
    // Removes the channel or adds it at the end; an emptied set gets "inapp".
    void toggleChannel(const QString &channel);
};

// How many people the choice reaches: the list behind a named group, the
// parent count of a class group (0 for a class not offered), else the
// ticked people (so a group of any other key counts 0).
int recipientCount(const ComposeOptions &options, const Selection &selection);

// 07/03/2025 08:05.
QString formatScheduledAt(const QDateTime &at);

// "הודעה תישלח עכשיו ל-3 נמען/ים בערוצים: פוש + באפליקציה", or with a
// schedule "הודעה תישלח ב-07/03/2025 08:05 ל-3 נמען/ים בערוצים: …".
QString summaryLine(int count, const QStringList &channels, const std::optional<QDateTime> &scheduledAt);

// The message text after choosing a template body: the body alone for a
// blank message; over the selection [selectionStart, selectionEnd) (the
// caret when they are equal) when it lies within the text; else after a
// line break at the end. An empty body leaves the text as it is.
struct TemplateInsertion {
    QString text;
    int caret = 0; // just after the inserted body
};
TemplateInsertion insertTemplate(const QString &text, int selectionStart, int selectionEnd, const QString &body);

// Why a send is refused before anything goes out, in the order checked:
// a blank message, nobody chosen, an image with a schedule; none to go on.
std::optional<QString> sendRefusal(const QString &message, int count, bool hasImage, bool hasSchedule);

// "שליחת הודעה ל-5 נמענים": the reason the sensitive-action check shows.
QString sendReason(int count);

// The picker's window for a send time, taken at `now`: the days from today
// to 90 days ahead, the day it opens on and the time it proposes.
struct ScheduleWindow {
    QDate first;
    QDate last;
    QDate initialDay;
    QTime initialTime;
};
ScheduleWindow scheduleWindow(const QDateTime &now, const std::optional<QDateTime> &current);
// The local time picked (seconds 0), or the refusal "הזמן לתזמון חייב להיות
// לפחות דקה בעתיד" when it is less than 60 seconds after `now`.
struct ScheduleChoice {
    std::optional<QDateTime> at;
    QString refusal;
};
ScheduleChoice scheduleChoice(const QDateTime &now, const QDate &day, const QTime &time);

// The request for the choice: the trimmed message and subject (none when
// empty), the ticked people as {type, id} in order, the group and class, the
// channels, the send time and the image.
MessagingBroadcast broadcastRequest(const QString &message, const QString &subject, const Selection &selection,
                                    const std::optional<QDateTime> &scheduledAt,
                                    const std::optional<QString> &imagePath);

// What the reply says: for a scheduled send its `message` or "ההודעה תוזמנה
// לשליחה"; otherwise "ההודעה נשלחה ✓" or "ההודעה נשלחה ל-N נמענים ✓", N being
// `delivered`, else `total_recipients`, else `localCount`.
struct SendOutcome {
    QString text;
    bool scheduled = false;
};
SendOutcome sendOutcome(const QJsonObject &reply, int localCount);

} // namespace nuvela::compose
