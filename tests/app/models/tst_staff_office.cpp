/*
 * Checks the staff office records: leave requests, contracts and invitations, together with the
 * Hebrew labels shown for leave types and invitation states. A leave label is taken from the start
 * of the reason when a known phrase stands there, and otherwise from the type;
 * LeaveRequest::label() follows the same rule. The remaining cases fix defaults, fallback keys and
 * which fields are written back.
 */
#include "models/staff_office.h"
#include "utils/labels/invitation_states.h"
#include "utils/labels/leave_types.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestStaffOffice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leaveLabel_data();
    void leaveLabel();
    void leaveRequestDefaultsAndJson();
    void contract();
    void invitation_data();
    void invitation();
    void invitationSourceName();
};

void TestStaffOffice::leaveLabel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("label");
    // The reason starts with the phrase for medical tests, so that phrase becomes the label. The
    // word after it is dropped, and the type "sick" is not used.
    QTest::newRow("reason phrase wins") << u"sick"_s << u"בדיקות רפואיות מחר"_s << u"בדיקות רפואיות"_s;
    QTest::newRow("empty reason uses type") << u"sick"_s << QString() << u"מחלה"_s;
    // Blanks before the phrase do not prevent the match.
    QTest::newRow("trip abroad") << u"vacation"_s << u"  נסיעה לחו\"ל עם המשפחה"_s << u"נסיעה לחו\"ל"_s;
    QTest::newRow("family event") << u"personal"_s << u"אירוע משפחתי"_s << u"אירוע משפחתי"_s;
    // The word for illness is in the reason but not at its start, so the label comes from the type
    // "personal".
    QTest::newRow("phrase not at start") << u"personal"_s << u"יש לי מחלה"_s << u"אישי"_s;
    // The type is trimmed and lower-cased before it is looked up.
    QTest::newRow("capitals and spaces") << u"  VACATION "_s << QString() << u"חופשה"_s;
    QTest::newRow("other") << u"Other"_s << u"סיבה"_s << u"אחר"_s;
    // A type without a label is shown itself, in its trimmed and lower-cased form.
    QTest::newRow("unknown type lower-cased") << u" Maternity "_s << QString() << u"maternity"_s;
    // With neither a type nor a reason, a dash is shown so that the label is not blank.
    QTest::newRow("empty everything") << QString() << QString() << u"—"_s;
}

void TestStaffOffice::leaveLabel()
{
    QFETCH(QString, type);
    QFETCH(QString, reason);
    QTEST(leaveTypeLabel(type, reason), "label");
}

void TestStaffOffice::leaveRequestDefaultsAndJson()
{
    const LeaveRequest r = LeaveRequest::fromJson(parse(R"({"id":3,"employee_id":"9","reason":"מחלה של הילד"})"));
    // The type was not sent and defaults to vacation. The label two lines down still says illness,
    // because the reason begins with that word.
    QCOMPARE(r.leaveType, u"vacation"_s);
    QVERIFY(!r.status);
    QCOMPARE(r.label(), u"מחלה"_s);
    const OrderedJson json = r.toOrderedJson();
    // The unset status is not written, but the defaulted leave type is, so writing a record back
    // can add a key that the input lacked.
    QCOMPARE(json.keys(), (QStringList{u"id"_s, u"daycare_id"_s, u"employee_id"_s, u"leave_type"_s, u"reason"_s}));
    QCOMPARE(json.value(u"leave_type"_s).toString(), u"vacation"_s);
}

void TestStaffOffice::contract()
{
    // A contract that has only a name uses it as its title.
    QCOMPARE(Contract::fromJson(parse(R"({"name":"הסכם"})")).title, std::optional<QString>(u"הסכם"_s));
    const Contract c = Contract::fromJson(parse(
        R"({"id":1,"title":"כותרת","name":"שם","valid_from":"2024-09-01","created_at":"2024-08-01 10:00:00","is_library_template":true})"));
    QCOMPARE(c.title, std::optional<QString>(u"כותרת"_s));
    QVERIFY(c.createdAt);
    // The name, creation time and library flag are read-only here: they were in the input but are
    // not written back.
    QCOMPARE(c.toOrderedJson().keys(), (QStringList{u"id"_s, u"daycare_id"_s, u"title"_s, u"valid_from"_s}));
}

void TestStaffOffice::invitation_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<QString>("label");
    // An invitation without a status counts as pending and gets the pending label.
    QTest::newRow("no status") << QByteArray("{}") << true << false << u"ממתין לתגובה"_s;
    QTest::newRow("pending_both") << QByteArray(R"({"status":"pending_both"})") << true << false
                                  << u"ממתין לשני הצדדים"_s;
    QTest::newRow("accepted") << QByteArray(R"({"status":"accepted"})") << false << false << u"אושר"_s;
    QTest::newRow("rejected") << QByteArray(R"({"status":"rejected"})") << false << false << u"נדחה"_s;
    QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << false << false << u"בוטל"_s;
    // A conflict is its own state and is not pending.
    QTest::newRow("conflict") << QByteArray(R"({"status":"conflict"})") << false << true << u"קונפליקט"_s;
    QTest::newRow("expired") << QByteArray(R"({"status":"expired"})") << false << false << u"פג תוקף"_s;
    // An unknown state is neither pending nor a conflict, and its raw text serves as the label.
    QTest::newRow("unknown shown as is") << QByteArray(R"({"status":"on_hold"})") << false << false << u"on_hold"_s;
}

void TestStaffOffice::invitation()
{
    QFETCH(QByteArray, json);
    const Invitation i = Invitation::fromJson(parse(json));
    QTEST(i.isPending(), "pending");
    QTEST(i.isConflict(), "conflict");
    QTEST(i.statusLabel(), "label");
}

void TestStaffOffice::invitationSourceName()
{
    // The conflict key is only a fallback. The next check sends both keys, and the plain
    // source_daycare_name wins.
    QCOMPARE(Invitation::fromJson(parse(R"({"conflict_source_daycare_name":"גן א"})")).sourceDaycareName,
             std::optional<QString>(u"גן א"_s));
    QCOMPARE(Invitation::fromJson(parse(R"({"source_daycare_name":"ב","conflict_source_daycare_name":"א"})"))
                 .sourceDaycareName,
             std::optional<QString>(u"ב"_s));
    QCOMPARE(Invitation::fromJson({}).entityType, QString());
}

NUVELA_TEST_GUILESS_MAIN(TestStaffOffice)
#include "tst_staff_office.moc"
