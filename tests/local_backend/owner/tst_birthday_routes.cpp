// The owner's birthday reminders over HTTP: the settings with the birthday
// keys, a partial update that leaves the rest, the greeting that reaches
// a child's parents, the children's birthdays relative to today, and who
// may call them.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

// Reads and changes the owner's settings, sends greetings to a child's parents and compares the
// seeded birth dates with today's date. There is no init() with a reset here, so what one test
// writes is still there for the next, and Qt Test runs the slots in the order they are declared.
// The test of the seeded settings therefore has to stay ahead of the partial update, which changes
// the celebration keys and the channels. Later tests compare with a snapshot or with the highest
// message id instead of assuming a fresh seed.
class TstBirthdayRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject settings(const QString &who)
    {
        // The status is not checked here: a refused call has no "settings" and yields an empty
        // object, which then fails the caller's comparisons.
        return backend.send("GET", u"/owner/settings"_s, {}, who).json().value(u"settings"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void settingsCarryTheBirthdayKeys()
    {
        const QJsonObject stored = settings(owner());
        QCOMPARE(stored.value(u"daycare_name"_s).toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(stored.value(u"manager_name"_s).toString(), u"מיכל לוי"_s);
        QCOMPARE(stored.value(u"birthday_reminder_send_time"_s).toString(), u"07:00"_s);
        QCOMPARE(stored.value(u"birthday_celebration_days_before"_s).toInt(), 2);
        QCOMPARE(stored.value(u"staff_birthday_reminder_channels"_s).toArray(), QJsonArray{u"push"_s});
        // The key is left out of the reply altogether, not sent empty.
        QVERIFY(!stored.contains(u"qr_secret"_s));
        // The flat reply older readers use is still there.
        QVERIFY(backend.send("GET", u"/owner/settings"_s, {}, owner()).json().contains(u"gps_radius"_s));
    }

    void aPartialUpdateLeavesTheRest()
    {
        // A snapshot taken just before the PUT, so that the loop below proves the other keys
        // unchanged whatever their values are.
        const QJsonObject before = settings(owner());
        // Three birthday keys that should be stored, and two keys that should be ignored without
        // the request being refused.
        const QJsonObject body{{u"birthday_celebration_enabled"_s, 1},
                               {u"birthday_celebration_template"_s, u"שלום {father_name}"_s},
                               {u"birthday_reminder_channels"_s, QJsonArray{u"push"_s, u"email"_s}},
                               {u"daycare_id"_s, 2},
                               {u"qr_secret"_s, u"guessed"_s}};
        const auto reply = backend.send("PUT", u"/owner/settings"_s, body, owner());
        QCOMPARE(reply.status, 200);
        const QJsonObject after = settings(owner());
        QCOMPARE(after.value(u"birthday_celebration_enabled"_s).toInt(), 1);
        QCOMPARE(after.value(u"birthday_celebration_template"_s).toString(), u"שלום {father_name}"_s);
        // The extra parentheses keep the comma between the two channels from being read as a
        // separator of macro arguments.
        QCOMPARE(after.value(u"birthday_reminder_channels"_s).toArray(), (QJsonArray{u"push"_s, u"email"_s}));
        for (const QString &key : {u"birthday_reminder_send_time"_s, u"staff_birthday_reminder_enabled"_s, u"name"_s,
                                   u"open_time_sunday"_s, u"gps_center_lat"_s})
            QCOMPARE(after.value(key), before.value(key));
        // The ids and the door key are never taken from a body.
        QCOMPARE(after.value(u"daycare_id"_s).toInteger(), 1);
        // The body named daycare 2, so its template is checked as well: it stays empty. A missing
        // key would read as an empty string too.
        QCOMPARE(settings(northOwner()).value(u"birthday_celebration_template"_s).toString(), QString());
        // Searches the raw body, so the value is caught both in "settings" and in the flat keys
        // beside it.
        QCOMPARE(backend.send("GET", u"/owner/settings"_s, {}, owner()).body.contains("guessed"), false);
        // An update with no keys is an error, not a save that changes nothing.
        QCOMPARE(backend.send("PUT", u"/owner/settings"_s, QJsonObject(), owner()).status, 400);
    }

    void aGreetingReachesTheChildsParents()
    {
        // ליה (child 7) of עומר פרידמן, parent 6.
        const QJsonObject body{
            {u"message"_s, u"יום הולדת שמח לליה!"_s}, {u"recipient_type"_s, u"parent"_s}, {u"recipient_id"_s, 7}};
        // With recipient_type "parent" the id is still the child's: 7 is the child, and the
        // backend finds parent 6 from it. Sending 6 would name another child.
        const auto reply = backend.send("POST", u"/owner/messages"_s, body, owner());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"recipients"_s).toInt(), 1);
        const QJsonArray inbox = backend.send("GET", u"/messages"_s, {}, token(u"0541000006"_s, u"parent"_s))
                                     .json()
                                     .value(u"messages"_s)
                                     .toArray();
        // Guards the first() calls below, which need at least one message.
        QVERIFY(!inbox.isEmpty());
        QCOMPARE(inbox.first().toObject().value(u"body"_s).toString(), u"יום הולדת שמח לליה!"_s);
        QCOMPARE(inbox.first().toObject().value(u"sender_name"_s).toString(), u"מיכל לוי"_s);

        // Another daycare's child (עומרי, daycare 2), no child, a child without parents.
        QJsonObject other = body;
        // insert() overwrites the id in the copy, so each case differs from the good body in that
        // one value. An unknown child gives 404, an id of 0 gives 400, and a child nobody can be
        // reached for gets a code of its own.
        other.insert(u"recipient_id"_s, 14);
        QCOMPARE(backend.send("POST", u"/owner/messages"_s, other, owner()).status, 404);
        other.insert(u"recipient_id"_s, 0);
        QCOMPARE(backend.send("POST", u"/owner/messages"_s, other, owner()).status, 400);
        other.insert(u"recipient_id"_s, 6005);
        QCOMPARE(backend.send("POST", u"/owner/messages"_s, other, owner()).json().value(u"code"_s).toString(),
                 u"no_recipients"_s);

        // A body of 3,000 characters is refused whole, past the 2,000 of every
        // stored text, and one of 2,000 is kept whole; one that is no text is refused.
        QJsonObject longer = body;
        longer.insert(u"message"_s, QString(3000, u'א'));
        const auto tooLong = backend.send("POST", u"/owner/messages"_s, longer, owner());
        QCOMPARE(tooLong.status, 400);
        QCOMPARE(tooLong.json().value(u"code"_s).toString(), u"text_too_long"_s);
        // The limit counts characters, not bytes: 2,000 of these Hebrew letters take 4,000 bytes
        // in UTF-8 and still pass.
        longer.insert(u"message"_s, QString(2000, u'א'));
        QCOMPARE(backend.send("POST", u"/owner/messages"_s, longer, owner()).status, 200);
        // Picks the message with the highest id, so it does not depend on the order of the inbox.
        // The search starts from an empty object, whose id reads as 0; an empty inbox gives that
        // object back.
        const auto newest = [this] {
            QJsonObject last;
            for (const QJsonValue &message :
                 backend.send("GET", u"/messages"_s, {}, token(u"0541000006"_s, u"parent"_s))
                     .json()
                     .value(u"messages"_s)
                     .toArray())
                if (message[u"id"_s].toInteger() > last.value(u"id"_s).toInteger())
                    last = message.toObject();
            return last;
        };
        QCOMPARE(newest().value(u"body"_s).toString().size(), 2000);
        // Taken after the last accepted message; if one of the refused bodies below were stored,
        // it would get a higher id.
        const qint64 newestId = newest().value(u"id"_s).toInteger();
        // An object, a list and a number; 12 is refused and not turned into the text "12".
        for (const QJsonValue &wrong :
             {QJsonValue(QJsonObject{{u"a"_s, 1}}), QJsonValue(QJsonArray{u"x"_s}), QJsonValue(12)}) {
            QJsonObject refused = body;
            refused.insert(u"message"_s, wrong);
            const auto reply = backend.send("POST", u"/owner/messages"_s, refused, owner());
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"rest_invalid_param"_s);
        }
        QCOMPARE(newest().value(u"id"_s).toInteger(), newestId);
    }

    void staffMayNotCallThem()
    {
        // The settings themselves are open to a manager (see the settings routes), not to other staff.
        const QString dana = token(u"0503456789"_s, u"employee"_s);
        QCOMPARE(backend.send("GET", u"/owner/settings"_s, {}, dana).status, 403);
        QCOMPARE(
            backend.send("PUT", u"/owner/settings"_s, QJsonObject{{u"birthday_reminder_enabled"_s, 0}}, dana).status,
            403);
        // The same child and recipient type work for the owner above, so the 403 is about the
        // caller and not about the body.
        const QJsonObject body{{u"message"_s, u"x"_s}, {u"recipient_type"_s, u"parent"_s}, {u"recipient_id"_s, 7}};
        QCOMPARE(backend.send("POST", u"/owner/messages"_s, body, staff()).status, 403);
    }

    // The seed's birthdays fall on today, in seven days and on 29 February.
    void seedBirthdaysFollowToday()
    {
        const QJsonArray children =
            backend.send("GET", u"/owner/children"_s, {}, owner()).json().value(u"children"_s).toArray();
        // A child missing from the reply reads as a null date, whose day and month are 0, so the
        // checks below fail for it instead of passing unnoticed.
        QHash<qint64, QDate> born;
        for (const QJsonValue &child : children)
            born.insert(child[u"id"].toInteger(), QDate::fromString(child[u"birth_date"].toString(), Qt::ISODate));
        // The expected dates come from the test's own clock, so they hold while the seed was made
        // on the same day.
        const QDate today = QDate::currentDate();
        // On 29 February addYears() falls back to the 28th when the target year has no such day.
        QCOMPARE(born.value(7), today.addYears(-3));
        QCOMPARE(born.value(8), today.addDays(7).addYears(-4));
        // The days have to be added before the years are taken off. On 27 February 2024, three
        // days on is 1 March, which gives 1 March 2021; the other way round, 27 February 2021 plus
        // three days is 2 March, a day late.
        QCOMPARE(born.value(6005), today.addDays(3).addYears(-3));
        QCOMPARE(born.value(4), QDate(2024, 2, 29));
        QCOMPARE(born.value(11).day(), 28);
        // Only the month is fixed: in December it is 1, and on 31 January addMonths() stops at the
        // end of February, so the month is still 2.
        QCOMPARE(born.value(12).month(), today.addMonths(1).month());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstBirthdayRoutes)
#include "tst_birthday_routes.moc"
