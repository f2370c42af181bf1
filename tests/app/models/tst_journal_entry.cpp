/*
 * Checks the label and emoji a JournalEntry shows for its type, and which severities make it
 * urgent. Each row builds a small JSON object, reads it with fromJson() and asks the entry for the
 * derived values, with nothing shared between rows.
 */
#include "models/journal_entry.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

class TestJournalEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data();
    void labels();
    void urgency_data();
    void urgency();
};

void TestJournalEntry::labels_data()
{
    QTest::addColumn<QJsonValue>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("emoji");
    // Undefined tells labels() to leave the key out, which must read as a general entry.
    QTest::newRow("absent is general") << QJsonValue(QJsonValue::Undefined) << u"כללי"_s << u"\U0001F4DD"_s;
    QTest::newRow("meal") << QJsonValue(u"meal"_s) << u"ארוחה"_s << u"\U0001F37D\uFE0F"_s;
    QTest::newRow("incident") << QJsonValue(u"incident"_s) << u"אירוע חריג"_s << u"\u26A0\uFE0F"_s;
    QTest::newRow("health") << QJsonValue(u"health"_s) << u"בריאות"_s << u"\u2764\uFE0F"_s;
    QTest::newRow("parent_communication")
        << QJsonValue(u"parent_communication"_s) << u"תקשורת הורים"_s << u"\U0001F4AC"_s;
    QTest::newRow("other") << QJsonValue(u"other"_s) << u"אחר"_s << u"\U0001F4CB"_s;
    // An unknown type is shown as its own raw text and shares the clipboard emoji with "other".
    QTest::newRow("outside the table") << QJsonValue(u"nap_outside"_s) << u"nap_outside"_s << u"\U0001F4CB"_s;
    // Types are matched with case, so "Meal" is treated as unknown and does not get the label or
    // emoji of "meal".
    QTest::newRow("case counts") << QJsonValue(u"Meal"_s) << u"Meal"_s << u"\U0001F4CB"_s;
}

void TestJournalEntry::labels()
{
    QFETCH(QJsonValue, type);
    QJsonObject json;
    if (!type.isUndefined())
        json.insert(u"entry_type"_s, type);
    const JournalEntry e = JournalEntry::fromJson(json);
    QTEST(e.entryTypeLabel(), "label");
    QTEST(e.entryTypeIcon(), "emoji");
}

void TestJournalEntry::urgency_data()
{
    QTest::addColumn<QJsonValue>("severity");
    QTest::addColumn<bool>("urgent");
    // Two severities count as urgent, "warning" as well as "urgent", and both must be in lower
    // case.
    QTest::newRow("warning") << QJsonValue(u"warning"_s) << true;
    QTest::newRow("urgent") << QJsonValue(u"urgent"_s) << true;
    QTest::newRow("capital Urgent") << QJsonValue(u"Urgent"_s) << false;
    QTest::newRow("info") << QJsonValue(u"info"_s) << false;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Null) << false;
}

void TestJournalEntry::urgency()
{
    QFETCH(QJsonValue, severity);
    const JournalEntry e = JournalEntry::fromJson({{u"severity"_s, severity}, {u"follow_up_required"_s, true}});
    QTEST(e.isUrgent(), "urgent");
    // The field is an optional number, so the JSON true sent with each row must be read as 1,
    // whatever the severity.
    QCOMPARE(e.followUpRequired, std::optional<qint64>(1));
}

NUVELA_TEST_GUILESS_MAIN(TestJournalEntry)
#include "tst_journal_entry.moc"
