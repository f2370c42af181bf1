// The writing assistant's records: defaults of a bare tool, the new flag's
// words, the colour text, the chat reply's error code and the history's
// dates with a blank or a "T".

#include "models/ai_assistant.h"

#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Each test builds a record from a small inline object and reads its fields back, so no test
// depends on another. The inputs leave members out or send numbers and flags as text, which the
// records must accept without failing.
class TstAiAssistant : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the slug is given, so every other value checked here is a default. The six-digit
    // default colour gains a full alpha byte: #FFE9D6 becomes 0xFFFFE9D6.
    void bareTool()
    {
        const AiTool tool = AiTool::fromJson({{u"slug"_s, u"newsletter"_s}});
        QCOMPARE(tool.slug, u"newsletter"_s);
        QCOMPARE(tool.label, QString());
        QCOMPARE(tool.emoji, u"✨"_s);
        QCOMPARE(tool.colorText, u"#FFE9D6"_s);
        QCOMPARE(tool.description, QString());
        QVERIFY(!tool.isNew);
        QVERIFY(!tool.isComplex);
        QCOMPARE(tool.color(), 0xFFFFE9D6u);
    }

    // The column holds QJsonValue so that one table can carry both texts and numbers.
    void newFlag_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("text 1") << QJsonValue(u"1"_s) << true;
        QTest::newRow("text true") << QJsonValue(u"true"_s) << true;
        QTest::newRow("number 1") << QJsonValue(1) << true;
        QTest::newRow("no") << QJsonValue(u"no"_s) << false;
        QTest::newRow("number 0") << QJsonValue(0) << false;
    }
    void newFlag()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, isNew);
        QCOMPARE(AiTool::fromJson({{u"is_new"_s, value}}).isNew, isNew);
    }

    void colours()
    {
        // Red at about half opacity; three digits leave the alpha byte 0 (transparent).
        QCOMPARE(AiTool::fromJson({{u"color"_s, u"#80FF0000"_s}}).color(), 0x80FF0000u);
        // The digits are read as one hex number and not doubled as in CSS, which would give
        // AABBCC.
        QCOMPARE(AiTool::fromJson({{u"color"_s, u"#ABC"_s}}).color(), 0x00000ABCu);
    }

    // A count sent as text is still read, and text that is no number counts as 0 instead of
    // failing.
    void quota()
    {
        QCOMPARE(AiQuota::fromJson({{u"calls_made"_s, u"7"_s}}).callsMade, 7);
        QCOMPARE(AiQuota::fromJson({{u"calls_made"_s, u"many"_s}}).callsMade, 0);
        QVERIFY(!AiQuota::fromJson({}).monthlyCallCap);
    }

    void chatError()
    {
        QCOMPARE(AiChatResult::fromJson({{u"reason"_s, u"quota_exceeded"_s}}).error,
                 std::optional<QString>(u"quota_exceeded"_s));
        // When both members are present "error" wins; "reason" is used only in its absence, as in
        // the check above.
        QCOMPARE(AiChatResult::fromJson({{u"reason"_s, u"r"_s}, {u"error"_s, u"no_permission"_s}}).error,
                 std::optional<QString>(u"no_permission"_s));
        QVERIFY(!AiChatResult::fromJson({}).error);
        QCOMPARE(AiChatResult::fromJson({{u"session_id"_s, u"12"_s}}).sessionId, 12);
    }

    void sessionDates()
    {
        const auto blank = AiSession::fromJson({{u"created_at"_s, u"2025-03-01 10:20:30"_s}}).createdAt;
        // QVERIFY leaves the test on failure, so the next line dereferences the date only when
        // there is one.
        QVERIFY(blank);
        QCOMPARE(blank->time(), QTime(10, 20, 30));
        QVERIFY(AiSession::fromJson({{u"created_at"_s, u"2025-03-01T10:20:30"_s}}).createdAt);
        // Text that is no date gives an empty value, so callers must check before using it.
        QVERIFY(!AiSession::fromJson({{u"created_at"_s, u"yesterday"_s}}).createdAt);
        QCOMPARE(AiSession::fromJson({}).status, u"ok"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAiAssistant)
#include "tst_ai_assistant.moc"
