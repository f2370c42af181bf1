// The writing assistant's routes over HTTP: the tools by who asks, each
// caller's own allowance and drafts, canned drafts with their refusals and
// the safety filter, the hand-overs to the parents' messages, the schedule
// and the journal that their own routes read back, and the checks on every
// field.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;
using nuvela::test::tabletToken;

// Sends real HTTP requests to one demo backend and checks the status and JSON that come back. The
// small helpers wrap the requests: chat() goes through post(), and both post() and get() check the
// status before handing back the body. Nothing in this class resets the backend between slots, so
// drafts, messages and used-up allowance carry over from one slot to the next in the order
// declared. What an action writes is read back through another route, often as another person, so
// that a reply of ok alone does not pass. One slot starts a second backend of its own, because it
// needs different seed settings.
class TstAiRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString dana() { return token(u"0503456789"_s, u"employee"_s); }
    QString parent() { return token(u"0541000001"_s, u"parent"_s); }
    // Fails the test on anything but 200. QCOMPARE leaves its function with a bare return, which
    // cannot compile in one that returns a value, hence the lambda called on the spot. A failure
    // is therefore recorded, but the helper goes on and returns whatever body came.
    QJsonObject get(const QString &path, const QString &who)
    {
        const BackendReply reply = backend.send("GET", path, {}, who);
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.json();
    }
    // Works like get(), with the lambda for the same reason. The expected status defaults to 200;
    // requests meant to fail mostly go through backend.send() instead, where the status is
    // compared directly in the slot.
    QJsonObject post(const QString &path, const QJsonObject &body, const QString &who, int status = 200)
    {
        const BackendReply reply = backend.send("POST", path, body, who);
        [&] { QCOMPARE(reply.status, status); }();
        return reply.json();
    }
    // Because it goes through post(), a chat must answer 200 even when it is refused: a forbidden
    // tool, a blocked prompt and a spent allowance are told in the body. A malformed request
    // answers 400 and cannot be tested with this helper.
    QJsonObject chat(const QString &who, const QString &tool, const QString &prompt, const QJsonObject &context = {})
    {
        return post(u"/ai/chat"_s, {{u"tool"_s, tool}, {u"prompt"_s, prompt}, {u"context"_s, context}}, who);
    }

private Q_SLOTS:
    // Runs once before the other slots. If it fails, Qt Test skips them, so a backend that did not
    // start gives one clear message instead of a failure in each slot.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // Compares two views of the same rule: the can_use flag in the tool list and what the chat
    // does when the tool is tried anyway.
    void toolsByWhoAsks()
    {
        const QJsonArray forOwner = get(u"/ai/tools"_s, owner()).value(u"tools"_s).toArray();
        QVERIFY(forOwner.size() >= 6);
        int fresh = 0;
        QStringList refusedToOwner;
        for (const QJsonValue &tool : forOwner) {
            // is_new has to be a JSON number, since toInt() gives 0 for a boolean. With flags of 0
            // and 1 the sum is the number of new tools.
            fresh += tool[u"is_new"_s].toInt();
            if (!tool[u"can_use"_s].toBool())
                refusedToOwner.append(tool[u"slug"_s].toString());
        }
        QCOMPARE(fresh, 1);
        // Comparing the whole list checks both that ai_video is refused to the owner and that no
        // other tool is.
        QCOMPARE(refusedToOwner, QStringList{u"ai_video"_s});
        QCOMPARE(chat(owner(), u"ai_video"_s, u"סרטון"_s).value(u"error"_s).toString(), u"no_permission"_s);
        // The community post is the owner's; a staff member is refused it.
        QCOMPARE(chat(dana(), u"community_post"_s, u"טיפ"_s).value(u"error"_s).toString(), u"no_permission"_s);
        QVERIFY(chat(owner(), u"community_post"_s, u"טיפ"_s).value(u"ok"_s).toBool());
        // Parents and tablets have no assistant.
        QCOMPARE(backend.send("GET", u"/ai/tools"_s, {}, parent()).status, 403);
        // A caller without any assistant is turned away by HTTP status, unlike a caller who merely
        // lacks one tool and gets 200 with no_permission.
        QCOMPARE(backend.send("GET", u"/ai/quota"_s, {}, tabletToken(backend, u"DEMOTABL0001"_s)).status, 403);
    }

    // Follows one draft from the allowance through the history to its rating, using the session id
    // that the chat returned.
    void ownAllowanceAndDrafts()
    {
        const QJsonObject quota = get(u"/ai/quota"_s, dana()).value(u"quota"_s).toObject();
        // Seeded value. The staff member's refused community_post in toolsByWhoAsks() went to this
        // same backend, so the 3 also shows that a tool refused for lack of permission costs no
        // call. With 47 remaining, the month's cap is 3 + 47 = 50.
        QCOMPARE(quota.value(u"calls_made"_s).toInt(), 3);
        QCOMPARE(quota.value(u"remaining_calls"_s).toInt(), 47);
        QCOMPARE(quota.value(u"period_ym"_s).toString(), QDate::currentDate().toString(u"yyyy-MM"_s));
        const QJsonObject draft =
            chat(dana(), u"weekly_plan"_s, u"צבעים"_s, {{u"class_id"_s, 1}, {u"output_lang"_s, u"he"_s}});
        QVERIFY(draft.value(u"ok"_s).toBool());
        // The prompt does not name the class, so finding its name in the draft shows that class_id
        // 1 from the context was looked up and used.
        QVERIFY(draft.value(u"response_text"_s).toString().contains(u"כיתת החצבים"_s));
        const qint64 session = draft.value(u"session_id"_s).toInteger();
        QVERIFY(session > 0);
        // One draft costs one call: 3 becomes 4.
        QCOMPARE(get(u"/ai/quota"_s, dana())[u"quota"_s][u"calls_made"_s].toInt(), 4);
        // The limit of 8 is well above the two rows expected, so the size below is the real number
        // of sessions and not a cut-off one.
        const QJsonArray mine = get(u"/ai/history?limit=8"_s, dana()).value(u"sessions"_s).toArray();
        QCOMPARE(mine.size(), 2); // the seed's one and this
        // Looked up by id, so the check does not depend on the order in which the history lists
        // its rows.
        QCOMPARE(nuvela::test::byId(mine, session)[u"tool_label"_s].toString(), u"תכנית שבועית"_s);
        for (const QJsonValue &row : mine)
            QVERIFY(row.toObject().contains(u"response_excerpt"_s) && !row.toObject().contains(u"response"_s));
        // A limit of 0 is refused; it is not read as "no limit" or as an empty page.
        QCOMPARE(backend.send("GET", u"/ai/history?limit=0"_s, {}, dana()).status, 400);
        // Nobody rates another's draft; one's own takes 1 or -1 only.
        QCOMPARE(
            backend.send("POST", u"/ai/feedback"_s, QJsonObject{{u"session_id"_s, session}, {u"rating"_s, 1}}, owner())
                .status,
            404);
        // The session and the caller are right here, so the 400 comes from the rating of 5 alone.
        QCOMPARE(
            backend.send("POST", u"/ai/feedback"_s, QJsonObject{{u"session_id"_s, session}, {u"rating"_s, 5}}, dana())
                .status,
            400);
        post(u"/ai/feedback"_s, {{u"session_id"_s, session}, {u"rating"_s, -1}}, dana());
        // Another daycare's class is no context.
        QCOMPARE(backend
                     .send("POST", u"/ai/chat"_s,
                           QJsonObject{{u"tool"_s, u"weekly_plan"_s},
                                       {u"prompt"_s, u"x"_s},
                                       {u"context"_s, QJsonObject{{u"class_id"_s, 3}}}},
                           dana())
                     .status,
                 400);
    }

    // Bad input is answered with 400, while a prompt caught by the filter is a normal 200 reply
    // with blocked set, which is why the last checks can use chat().
    void chatRefusalsAndFilter()
    {
        // Two blanks count as an empty prompt, so the text is judged after trimming and not by its
        // length.
        QCOMPARE(backend
                     .send("POST", u"/ai/chat"_s, QJsonObject{{u"tool"_s, u"weekly_plan"_s}, {u"prompt"_s, u"  "_s}},
                           owner())
                     .status,
                 400);
        // An unknown slug is a bad request, whereas a known tool that the caller may not use gives
        // 200 with no_permission.
        QCOMPARE(
            backend.send("POST", u"/ai/chat"_s, QJsonObject{{u"tool"_s, u"nope"_s}, {u"prompt"_s, u"x"_s}}, owner())
                .status,
            400);
        // One Hebrew letter repeated 2001 times. Each is a single QChar but two bytes in UTF-8, so
        // a length check in bytes and one in characters would see different sizes.
        QCOMPARE(backend
                     .send("POST", u"/ai/chat"_s,
                           QJsonObject{{u"tool"_s, u"weekly_plan"_s}, {u"prompt"_s, QString(2001, u'א')}}, owner())
                     .status,
                 400);
        const QJsonObject filtered = chat(owner(), u"parent_message"_s, u"התקשרו לאמא 050-1234567 דחוף"_s);
        QVERIFY(filtered.value(u"blocked"_s).toBool());
        // Looks for the seven digits after the dash only, so a reply that repeated the number
        // without its prefix would fail too.
        QVERIFY(!filtered.value(u"response_text"_s).toString().contains(u"1234567"_s));
        // Canned drafts are not really translated: another output language shows as a marker at
        // the start, the same one that /ai/translate puts before its text in handOvers().
        const QJsonObject english = chat(owner(), u"activity_idea"_s, u"גואש"_s, {{u"output_lang"_s, u"en"_s}});
        QVERIFY(english.value(u"response_text"_s).toString().startsWith(u"[English]"_s));
    }

    // Past the month's cap every request is refused with quota_exceeded.
    void capReached()
    {
        const QString manager = staff();
        // Read from the backend instead of written as a number, so calls already counted for this
        // person do not upset the loop.
        const int left = get(u"/ai/quota"_s, manager)[u"quota"_s][u"remaining_calls"_s].toInt();
        // Spends exactly what is left, and each call must still succeed, so the last permitted one
        // is covered. With 50 left, i runs from 0 to 49 and the next request is the first refused.
        for (int i = 0; i < left; ++i)
            QVERIFY(chat(manager, u"daily_plan"_s, u"יום"_s).value(u"ok"_s).toBool());
        const QJsonObject refused = chat(manager, u"daily_plan"_s, u"יום"_s);
        QVERIFY(!refused.value(u"ok"_s).toBool());
        // The cap is reported under "reason", while a forbidden tool is reported under "error"; a
        // client has to look at both keys.
        QCOMPARE(refused.value(u"reason"_s).toString(), u"quota_exceeded"_s);
        // Still 0 after the refused call, so a refusal does not push the count below zero.
        QCOMPARE(get(u"/ai/quota"_s, manager)[u"quota"_s][u"remaining_calls"_s].toInt(), 0);
        // The others' allowance is their own.
        QVERIFY(chat(dana(), u"daily_plan"_s, u"יום"_s).value(u"ok"_s).toBool());
    }

    // Each action is checked at its destination: the parents' messages, the staff journal and the
    // day's schedule. The later reads depend on the writes before them.
    void handOvers()
    {
        const qint64 session = chat(owner(), u"parent_message"_s, u"טיול מחר"_s).value(u"session_id"_s).toInteger();
        // The parents read it in their messages.
        const QJsonObject sent = post(u"/ai/action/send-parents"_s,
                                      {{u"session_id"_s, session}, {u"text"_s, u"מחר יוצאים לטיול"_s}}, owner());
        QVERIFY(sent.value(u"ok"_s).toBool());
        // Read with a parent's token and matched by the message_id from the sender's reply, which
        // ties that id to the message the parent really receives.
        const QJsonArray messages = get(u"/messages"_s, parent()).value(u"messages"_s).toArray();
        QCOMPARE(nuvela::test::byId(messages, sent.value(u"message_id"_s).toInteger())[u"body"_s].toString(),
                 u"מחר יוצאים לטיול"_s);
        // The refusal follows the daycare's messaging settings: in
        // aStaffMembersMessageReachesHerClass() the same staff phone gets 200 once staff_groups
        // includes all_parents.
        QCOMPARE(backend
                     .send("POST", u"/ai/action/send-parents"_s,
                           QJsonObject{{u"session_id"_s, session}, {u"text"_s, u"x"_s}}, dana())
                     .status,
                 403);

        // The journal entry shows in the staff member's unified journal.
        post(u"/ai/action/save-to-journal"_s, {{u"text"_s, u"סיכום יום יצירה"_s}, {u"class_id"_s, 1}}, dana());
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // arg() replaces both %1 with the same date, giving a range of one day, from today to
        // today.
        const QJsonArray journal = get(u"/employee/unified-journal?date_from=%1&date_to=%1"_s.arg(today), dana())
                                       .value(u"entries"_s)
                                       .toArray();
        // The journal may hold other entries for the day, so the whole list is searched instead of
        // relying on a position or a count.
        bool found = false;
        for (const QJsonValue &entry : journal)
            found = found || entry[u"content"_s].toString() == u"סיכום יום יצירה"_s;
        QVERIFY(found);

        // The day's schedule is the management's; times are checked.
        const QJsonObject entry{{u"title"_s, u"יצירה"_s},
                                {u"start_time"_s, u"10:00"_s},
                                {u"end_time"_s, u"10:30"_s},
                                {u"description"_s, u"גואש"_s},
                                {u"class_id"_s, 1}};
        // The same body is accepted from the owner on the next line, so the 403 can only come from
        // who is asking.
        QCOMPARE(backend.send("POST", u"/ai/action/add-to-schedule"_s, entry, dana()).status, 403);
        QVERIFY(post(u"/ai/action/add-to-schedule"_s, entry, owner()).value(u"ok"_s).toBool());
        QJsonObject late = entry;
        // Only the end changes: 9:00 lies before the 10:00 start. Compared as plain text "9:00"
        // would sort after "10:00", so a mere string comparison would not notice the wrong order.
        late.insert(u"end_time"_s, u"9:00"_s);
        QCOMPARE(backend.send("POST", u"/ai/action/add-to-schedule"_s, late, owner()).status, 400);
        // The entry was sent without a date; finding it under today's shows that the action files
        // it for the current day.
        const QJsonArray day =
            get(u"/schedule/daily?class_id=1&date=%1"_s.arg(today), owner()).value(u"entries"_s).toArray();
        bool scheduled = false;
        for (const QJsonValue &segment : day)
            scheduled = scheduled || segment[u"title"_s].toString() == u"יצירה"_s;
        QVERIFY(scheduled);

        // No Publer account: ok without a draft.
        const QJsonObject publer = post(u"/ai/action/post-publer"_s, {{u"text"_s, u"פוסט"_s}}, owner());
        QVERIFY(publer.value(u"ok"_s).toBool());
        // Since ok is true either way, the missing draft_id is the only sign in this reply that no
        // draft was made.
        QVERIFY(!publer.contains(u"draft_id"_s));
        QCOMPARE(post(u"/ai/translate"_s, {{u"text"_s, u"שלום"_s}, {u"target_lang"_s, u"en"_s}}, owner())
                     .value(u"text"_s)
                     .toString(),
                 u"[English]\nשלום"_s);
        QCOMPARE(backend
                     .send("POST", u"/ai/translate"_s, QJsonObject{{u"text"_s, u"x"_s}, {u"target_lang"_s, u"xx"_s}},
                           owner())
                     .status,
                 400);
    }

    // The audit's reproduction: a staff member whom the composer refuses
    // the message to every parent sent it through the assistant. Each action
    // now lets through exactly whom the screen it stands for lets through:
    // the composer's "all_parents" group, the owner's schedule editor, the
    // children's journal.
    void actionsKeepTheirScreensRules_data()
    {
        // QFETCH finds columns by name and type, so these must match the fetches below. Manager
        // and staff both sign in as employee; what separates them is the record behind the phone.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("role");
        QTest::newRow("owner") << u"0501234567"_s << u"owner"_s;
        QTest::newRow("manager") << u"0502345678"_s << u"employee"_s;
        QTest::newRow("staff") << u"0503456789"_s << u"employee"_s;
    }
    void actionsKeepTheirScreensRules()
    {
        QFETCH(QString, phone);
        QFETCH(QString, role);
        const QString who = token(phone, role);
        // Only accepted or refused matters here: a screen and its action may answer with different
        // codes below 400 and still agree.
        const auto passes = [](const BackendReply &reply) { return reply.status < 400; };
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Each row pairs an assistant action with the route of the screen it stands for. The
        // bodies differ because each route has its own fields, but both must be valid, or a 400
        // would be taken for a refusal by role. The actions carry no session_id, so they are tried
        // without a draft behind them.
        const struct {
            QString action;
            QJsonObject actionBody;
            QString screen;
            QJsonObject screenBody;
        } pairs[] = {
            {u"/ai/action/send-parents"_s,
             {{u"text"_s, u"הודעה לכל ההורים"_s}},
             u"/messaging/broadcast"_s,
             {{u"message"_s, u"הודעה לכל ההורים"_s}, {u"group"_s, u"all_parents"_s}}},
            {u"/ai/action/add-to-schedule"_s,
             {{u"title"_s, u"סיפור"_s}, {u"start_time"_s, u"11:00"_s}, {u"end_time"_s, u"11:20"_s}},
             u"/owner/schedule/entries"_s,
             {{u"title"_s, u"סיפור"_s},
              {u"start_time"_s, u"11:00"_s},
              {u"end_time"_s, u"11:20"_s},
              {u"schedule_date"_s, today},
              {u"class_id"_s, 1}}},
            {u"/ai/action/save-to-journal"_s,
             {{u"text"_s, u"יום רגוע"_s}, {u"class_id"_s, 1}},
             u"/journal"_s,
             {{u"child_id"_s, 1}, {u"entry_type"_s, u"general"_s}, {u"content"_s, u"יום רגוע"_s}}},
        };
        for (const auto &pair : pairs) {
            const BackendReply screen = backend.send("POST", pair.screen, pair.screenBody, who);
            const BackendReply action = backend.send("POST", pair.action, pair.actionBody, who);
            // Must come before the comparison: passes() counts a 5xx as a refusal, so two server
            // errors would otherwise look like agreement.
            QVERIFY2(screen.status < 500 && action.status < 500, qPrintable(pair.action));
            // No expected result per role is written down, only that both sides agree. A rule
            // changed on both sides keeps passing; one changed on a single side fails and the
            // message shows both statuses.
            QVERIFY2(passes(screen) == passes(action),
                     qPrintable(u"%1 %2, its screen %3 %4"_s.arg(pair.action)
                                    .arg(action.status)
                                    .arg(pair.screen)
                                    .arg(screen.status)));
            // A refusal must give the role as its reason, which rules out one caused by a bad
            // field. If data or reason is missing, the chained lookups give an empty string and
            // the comparison fails.
            if (!passes(action))
                QCOMPARE(action.json()[u"data"_s][u"reason"_s].toString(), u"role"_s);
        }
    }

    // Where the daycare lets its staff write to every parent, a staff member
    // without the manager flag reaches her own class's parents, as the
    // composer's group does, and the manager every parent.
    void aStaffMembersMessageReachesHerClass()
    {
        // Declared before the backend started below, so it is destroyed after it and the seed
        // directory lasts as long as that backend does.
        QTemporaryDir dir;
        QVERIFY(nuvela::test::copyBackendSeed(dir.path()));
        QFile file(QDir(dir.path()).filePath(u"messaging_settings.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonArray settings = QJsonDocument::fromJson(file.readAll()).array();
        file.close();
        // Qt's JSON types are values: this is a copy of the first record, and the change reaches
        // the array only through the replace() below.
        QJsonObject first = settings.at(0).toObject();
        first.insert(u"staff_groups"_s, QJsonArray{u"all_parents"_s, u"all_managers"_s});
        settings.replace(0, first);
        // Truncate drops the old content, so a shorter text cannot leave old bytes behind it and
        // break the JSON.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(settings).toJson());
        // Closing flushes the data to disk, which has to happen before the backend is started on
        // this directory.
        file.close();
        // Keeps the demo options and changes only the seed directory. The fixture's own backend
        // runs on untouched, so the wider setting does not leak into other slots.
        nuvela::test::LocalBackend::Options options = nuvela::test::demoBackendOptions();
        options.seedDir = dir.path();
        nuvela::test::LocalBackend open(options);
        QVERIFY2(open.isRunning(), qPrintable(open.errorString()));
        // Signs people in at the new backend; the fixture's token() belongs to the other one.
        nuvela::test::DemoTokens people(open);
        // The body names neither a class nor a group, so who receives the message is decided by
        // the backend from the sender alone.
        const auto send = [&](const QString &phone, const QString &text) {
            const BackendReply reply = open.send("POST", u"/ai/action/send-parents"_s, QJsonObject{{u"text"_s, text}},
                                                 people.token(phone, u"employee"_s));
            [&] { QCOMPARE(reply.status, 200); }();
        };
        const auto reads = [&](const QString &parentPhone, const QString &text) {
            const QJsonArray messages = open.send("GET", u"/messages"_s, {}, people.token(parentPhone, u"parent"_s))
                                            .json()
                                            .value(u"messages"_s)
                                            .toArray();
            return std::any_of(messages.begin(), messages.end(),
                               [&](const QJsonValue &m) { return m[u"body"_s].toString() == text; });
        };
        send(u"0503456789"_s, u"לכיתת החצבים"_s); // Dana, of class 1
        send(u"0502345678"_s, u"לכל ההורים"_s); // Ronit, a manager
        QVERIFY(reads(u"0541000002"_s, u"לכיתת החצבים"_s)); // a parent of class 1
        QVERIFY(!reads(u"0541000008"_s, u"לכיתת החצבים"_s)); // a parent of class 2 only
        // The same parent who did not get the class 1 message does get this one, so the check
        // above did not pass merely because this parent's messages could not be read.
        QVERIFY(reads(u"0541000008"_s, u"לכל ההורים"_s));
    }

    void userSettings()
    {
        const QJsonObject good{{u"fab_position"_s, QJsonObject{{u"x"_s, 0.3}, {u"y"_s, 0.6}}}};
        const BackendReply saved = backend.send("PUT", u"/ai/user-settings"_s, good, dana());
        QCOMPARE(saved.status, 200);
        // Checks the value in the reply and not just the status, so the position was taken over as
        // sent.
        QCOMPARE(saved.json()[u"settings"_s][u"fab_position"_s][u"x"_s].toDouble(), 0.3);
        // Each body has a single fault: a number sent as a string, an x of 3 that is out of range
        // where 0.3 is accepted, and a key that is not a known setting.
        for (const QJsonObject &bad : {QJsonObject{{u"fab_position"_s, QJsonObject{{u"x"_s, u"0.3"_s}, {u"y"_s, 0.6}}}},
                                       QJsonObject{{u"fab_position"_s, QJsonObject{{u"x"_s, 3}, {u"y"_s, 0.6}}}},
                                       QJsonObject{{u"theme"_s, u"dark"_s}}})
            QCOMPARE(backend.send("PUT", u"/ai/user-settings"_s, bad, dana()).status, 400);
    }

    // An administrator uses the assistant only while acting for a daycare,
    // with an allowance of their own.
    void actingAdministrator()
    {
        const QString admin = token(u"0509876543"_s, u"support_admin"_s);
        // The role alone is not enough: the quota is refused until the daycare has been assumed
        // below.
        QCOMPARE(backend.send("GET", u"/ai/quota"_s, {}, admin).status, 403);
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        // Others of daycare 1 have already made calls, so 0 shows that acting for a daycare does
        // not take over anyone's count.
        QCOMPARE(get(u"/ai/quota"_s, admin)[u"quota"_s][u"calls_made"_s].toInt(), 0);
        QVERIFY(chat(admin, u"community_post"_s, u"טיפ"_s).value(u"ok"_s).toBool());
        // Just the draft made above; the daycare's other drafts do not show in the administrator's
        // history.
        QCOMPARE(get(u"/ai/history"_s, admin).value(u"sessions"_s).toArray().size(), 1);
        // Ends the acting role, so that the shared backend is not left with an administrator
        // inside daycare 1.
        backend.send("POST", u"/admin/support/release-assume"_s, {}, admin);
    }
};

// Q_OBJECT is used in a .cpp here, so the moc output has to be included in this same file, after
// the class.
NUVELA_TEST_GUILESS_MAIN(TstAiRoutes)
#include "tst_ai_routes.moc"
