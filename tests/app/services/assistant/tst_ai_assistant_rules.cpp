// The writing assistant without widgets: the home's replies and usage line,
// the prompt hints, the chat context and refusal texts, and where the
// floating button stands, is dragged to and is restored from.

#include "services/assistant/ai_assistant_rules.h"
#include "services/assistant/ai_fab_position.h"
#include "utils/errors.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Checks the assistant's rules as plain functions: JSON or numbers go in, and a text, a list or a
// position comes out. Server replies are first read into values such as the quota, the tools or a
// chat result, and the texts shown to the user are then made from those. The button's place is
// kept as fractions of the area, turned into pixels for display, turned back after a drag, and
// written to and read from text. The tests share no state and can run in any order, without a GUI
// application.
class TstAiAssistantRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quotaLine_data()
    {
        QTest::addColumn<QJsonValue>("quota");
        QTest::addColumn<QString>("line");
        QTest::newRow("cap and remaining")
            << QJsonValue(QJsonObject{{u"calls_made"_s, 12}, {u"monthly_call_cap"_s, 50}, {u"remaining_calls"_s, 38}})
            << u"השתמשת 12 פעמים החודש (נותרו 38)"_s;
        // The text "7" is read as a number. With a cap present, a missing remaining_calls is shown
        // as 0 left, not left out.
        QTest::newRow("cap without remaining")
            << QJsonValue(QJsonObject{{u"calls_made"_s, u"7"_s}, {u"monthly_call_cap"_s, 50}})
            << u"השתמשת 7 פעמים החודש (נותרו 0)"_s;
        // Without a cap the remaining 9 is ignored, since the part in brackets depends on the cap.
        QTest::newRow("no cap") << QJsonValue(QJsonObject{{u"calls_made"_s, 3}, {u"remaining_calls"_s, 9}})
                                << u"השתמשת 3 פעמים החודש"_s;
        QTest::newRow("no quota object") << QJsonValue(u"full"_s) << u"—"_s;
        QTest::newRow("missing") << QJsonValue() << u"—"_s;
    }
    void quotaLine()
    {
        QFETCH(QJsonValue, quota);
        QFETCH(QString, line);
        // quotaOf takes the field out of the whole reply and also copes with one that is no
        // object; quotaLine then shows the dash.
        QCOMPARE(ai_assistant::quotaLine(ai_assistant::quotaOf({{u"quota"_s, quota}})), line);
    }

    // Missing or null lists are empty; any other kind that is no list fails
    // the load; elements that are not objects are passed over.
    void listShapes()
    {
        QVERIFY(ai_assistant::toolsOf({}).isEmpty());
        QVERIFY(ai_assistant::toolsOf({{u"tools"_s, QJsonValue::Null}}).isEmpty());
        QVERIFY_THROWS_EXCEPTION(ReplyShapeError, ai_assistant::toolsOf({{u"tools"_s, QJsonObject{}}}));
        QVERIFY_THROWS_EXCEPTION(ReplyShapeError, ai_assistant::sessionsOf({{u"sessions"_s, u"none"_s}}));
        const QList<AiTool> tools =
            ai_assistant::toolsOf({{u"tools"_s, QJsonArray{QJsonObject{{u"slug"_s, u"a"_s}}, 5, QJsonObject{}}}});
        QCOMPARE(tools.size(), 2);
        QCOMPARE(tools.first().slug, u"a"_s);
        QCOMPARE(ai_assistant::sessionsOf({{u"sessions"_s, QJsonArray{QJsonObject{{u"id"_s, 4}}}}}).first().id, 4);
    }

    void promptHints()
    {
        QCOMPARE(ai_assistant::promptHint(u"weekly_plan"_s), u"נושא שבועי: למשל \"חיות המשק\", \"שתילה\", \"צבעים\""_s);
        QCOMPARE(ai_assistant::promptHint(u"improve_wording"_s), u"הדביקי כאן ניסוח קיים — נחזיר 2-3 גרסאות משופרות"_s);
        QVERIFY(ai_assistant::promptHint(u"parent_message"_s).startsWith(u"מה לכתוב? למשל \"ל"_s));
        // A slug without a hint of its own gets the general one, so the input field is not left
        // without a prompt.
        QCOMPARE(ai_assistant::promptHint(u"unknown"_s), u"תארי מה את צריכה..."_s);
        QCOMPARE(ai_assistant::outputLanguages().size(), 9);
        QCOMPARE(ai_assistant::outputLanguages().first().code, u"he"_s);
        QCOMPARE(ai_assistant::resultActions().size(), 6);
    }

    void chatContext()
    {
        DaycareClass one;
        one.id = 1;
        one.name = u"כיתת החצבים"_s;
        const QList<DaycareClass> classes{one};
        // Both the id and the name go along, and the name is looked up in the list of classes by
        // the id.
        QCOMPARE(ai_assistant::chatContext(classes, 1, u"en"_s),
                 (QJsonObject{{u"class_id"_s, 1}, {u"class_name"_s, u"כיתת החצבים"_s}, {u"output_lang"_s, u"en"_s}}));
        // A class no longer in the list, or none chosen: the language alone.
        QCOMPARE(ai_assistant::chatContext(classes, 9, u"he"_s), (QJsonObject{{u"output_lang"_s, u"he"_s}}));
        QCOMPARE(ai_assistant::chatContext(classes, std::nullopt, u"he"_s), (QJsonObject{{u"output_lang"_s, u"he"_s}}));
    }

    void refusals()
    {
        // The code of a refusal can arrive under reason, as here, or under error, as in the next
        // check. The code busy has no text of its own and is quoted as it came; with no code at
        // all the text says that the cause is unknown.
        QCOMPARE(ai_assistant::refusalText(AiChatResult::fromJson({{u"reason"_s, u"quota_exceeded"_s}})),
                 u"המכסה החודשית נוצלה. פני לבעלים להגדלת התקציב."_s);
        QCOMPARE(ai_assistant::refusalText(AiChatResult::fromJson({{u"error"_s, u"no_permission"_s}})),
                 u"אין לך הרשאה להשתמש בכלי הזה."_s);
        QCOMPARE(ai_assistant::refusalText(AiChatResult::fromJson({{u"error"_s, u"busy"_s}})), u"שגיאה: busy"_s);
        QCOMPARE(ai_assistant::refusalText(AiChatResult::fromJson({})), u"שגיאה: לא ידוע"_s);
        // Blocked and an error are set next to ok, so that it can be seen that translated clears
        // them. It replaces the text but keeps the session and the model.
        AiChatResult first = AiChatResult::fromJson({{u"ok"_s, true},
                                                     {u"session_id"_s, 7},
                                                     {u"model_used"_s, u"m"_s},
                                                     {u"blocked"_s, true},
                                                     {u"error"_s, u"x"_s}});
        const AiChatResult after = ai_assistant::translated(first, u"Hello"_s);
        QVERIFY(after.ok);
        QCOMPARE(after.responseText, u"Hello"_s);
        QCOMPARE(after.sessionId, 7);
        QCOMPARE(after.modelUsed, u"m"_s);
        QVERIFY(!after.blocked);
        QVERIFY(!after.error);
    }

    // centreFor turns fractions into the pixel position of the centre. At a width of 1280 the
    // resting x of 1177.6 is a fraction of 0.92. At a height of 720 a fraction of 0.95 would give
    // 684, but the result is held at 720 - 64 = 656.
    void fabPlacement()
    {
        // At first the button rests in the lower right corner.
        QCOMPARE(ai_fab::centreFor(ai_fab::initialPosition(), QSizeF(1280, 720)), QPointF(1177.6, 656));
        // The lowest fraction still keeps 64 pixels clear of the lower edge.
        QCOMPARE(ai_fab::centreFor(QPointF(0.5, 0.95), QSizeF(1280, 720)).y(), 656.0);
        // In a narrow area the other limits take hold: 0.05 of 100 is 5 and is raised to 8; 0.05
        // of 720 is 36 and is raised to 38, which is 8 more than the last argument.
        QCOMPARE(ai_fab::centreFor(QPointF(0.05, 0.05), QSizeF(100, 720), 30).toPoint(), QPoint(8, 38));
        // A drag past the edges stops at 0.05 and 0.95.
        QCOMPARE(ai_fab::dragged(QPointF(1177.6, 396), QPointF(500, -900), QSizeF(1280, 720)), QPointF(0.95, 0.05));
        // Inside the limits the new centre is simply divided by the size: (640 - 64) / 1280 = 0.45
        // and (360 + 36) / 720 = 0.55.
        QCOMPARE(ai_fab::dragged(QPointF(640, 360), QPointF(-64, 36), QSizeF(1280, 720)), QPointF(0.45, 0.55));
    }

    void fabRestore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<bool>("undecodable");
        // Numbers out of range are not refused but held to the same limits as a drag: 1.4 becomes
        // 0.95 and -2 becomes 0.05.
        QTest::newRow("held") << u"{\"x\":1.4,\"y\":-2}"_s << true << QPointF(0.95, 0.05) << false;
        QTest::newRow("plain") << u"{\"x\":0.3,\"y\":0.6}"_s << true << QPointF(0.3, 0.6) << false;
        // Unlike the counts of the quota, a coordinate given as text is not converted, and one bad
        // coordinate discards the whole position.
        QTest::newRow("x as text") << u"{\"x\":\"0.5\",\"y\":0.6}"_s << false << QPointF() << false;
        // This is valid JSON of the wrong shape: no position results, but no decode error either.
        // The error is kept for text that cannot be parsed, as in the next row.
        QTest::newRow("a list") << u"[0.3,0.6]"_s << false << QPointF() << false;
        QTest::newRow("broken") << u"{x:"_s << false << QPointF() << true;
    }
    void fabRestore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, used);
        QFETCH(QPointF, position);
        QFETCH(bool, undecodable);
        const ai_fab::Restored read = ai_fab::restored(stored);
        QCOMPARE(read.position.has_value(), used);
        // The position is an optional and may be read only when one was restored.
        if (used)
            QCOMPARE(*read.position, position);
        QCOMPARE(read.decodeError.has_value(), undecodable);
    }

    void fabStoredForms()
    {
        QCOMPARE(ai_fab::userSettingsBody(QPointF(0.25, 0.75)),
                 (QJsonObject{{u"fab_position"_s, QJsonObject{{u"x"_s, 0.25}, {u"y"_s, 0.75}}}}));
        // What storedText writes, restored must read back unchanged. Both fractions lie within
        // 0.05 and 0.95, so the limits do not alter them.
        QCOMPARE(*ai_fab::restored(ai_fab::storedText(QPointF(0.25, 0.75))).position, QPointF(0.25, 0.75));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAiAssistantRules)
#include "tst_ai_assistant_rules.moc"
