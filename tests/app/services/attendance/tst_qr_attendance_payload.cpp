// The door codes' payload as the two QR screens read it, the mark a scan
// sends, the success view a reply gives and the parent's child picker rows.

#include "services/attendance/qr_attendance_payload.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::qr_attendance;

// Lets Reader be a test data column. The macro has to stand at global scope, outside any
// namespace, which is why the name is written in full.
Q_DECLARE_METATYPE(nuvela::qr_attendance::Reader)

namespace {

// Text that does not parse, or that is not an object, gives an empty object, so a typing slip in a
// row's JSON shows up as missing fields and not as a parse error.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

// These functions turn JSON into values and need no server or screen. The order follows a scan:
// read the text, check the mark, then interpret the reply.
class TstQrAttendancePayload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The staff reader insists on version 1, as a number or as text, while the parent reader
    // accepts a missing or different one. Both refuse anything that is not a JSON object.
    void readsPayload_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("payload");
        const Reader staff = Reader::staff;
        const Reader parent = Reader::parent;
        QTest::newRow("staff, v text 1") << staff << u"{\"v\":\"1\",\"d\":\"12\",\"a\":\"in\",\"s\":\"x\"}"_s << true;
        // Direction and signature are missing, yet the payload is read: whether it is complete is
        // for markFor to decide.
        QTest::newRow("staff, v 1.0") << staff << u"{\"v\":1.0,\"d\":12}"_s << true;
        QTest::newRow("staff, v 2") << staff << u"{\"v\":2,\"d\":12,\"a\":\"in\",\"s\":\"x\"}"_s << false;
        QTest::newRow("staff, no v") << staff << u"{\"d\":12,\"a\":\"in\",\"s\":\"x\"}"_s << false;
        QTest::newRow("parent, no v") << parent << u"{\"d\":12,\"a\":\"in\",\"s\":\"x\"}"_s << true;
        QTest::newRow("parent, v 2") << parent << u"{\"v\":2,\"d\":12}"_s << true;
        QTest::newRow("an address") << parent << u"https://example.org/door"_s << false;
        QTest::newRow("an array") << staff << u"[{\"v\":1}]"_s << false;
        QTest::newRow("a number") << parent << u"5"_s << false;
        QTest::newRow("cut short") << staff << u"{\"v\":1,\"d\":"_s << false;
        QTest::newRow("empty") << parent << QString() << false;
    }
    void readsPayload()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, text);
        QFETCH(bool, payload);
        QString why;
        QCOMPARE(readPayload(text, reader, &why).has_value(), payload);
        // The reason is checked only for the two texts that are not valid JSON, the address and
        // the cut-off object. The prefix does not match the rows with "1" or 1.0.
        if (text.startsWith(u"{\"v\":1,\"d\":"_s) || text.startsWith(u"https"_s))
            QVERIFY(!why.isEmpty()); // the decoder's reason, for the parent screen's log line
    }

    void checksTheMark_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("daycare"); // 0: none held
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("direction");
        // The id matches as text here and as a number in the next row: "12" and 12 both equal the
        // daycare 12.
        QTest::newRow("the door code") << u"{\"v\":\"1\",\"d\":\"12\",\"a\":\"in\",\"s\":\"x\"}"_s << 12 << QString()
                                       << u"in"_s;
        QTest::newRow("d as a number") << u"{\"d\":12,\"a\":\"out\",\"s\":\"x\"}"_s << 12 << QString() << u"out"_s;
        // The direction has to be present but is not compared with a list, so "door" goes into the
        // mark unchanged.
        QTest::newRow("any other direction passes")
            << u"{\"d\":12,\"a\":\"door\",\"s\":\"x\"}"_s << 12 << QString() << u"door"_s;
        QTest::newRow("another daycare") << u"{\"d\":13,\"a\":\"in\",\"s\":\"x\"}"_s << 12 << kOtherDaycare
                                         << QString();
        // With no daycare to compare with, the mark is refused with the same error as a code from
        // another daycare.
        QTest::newRow("no daycare held") << u"{\"d\":12,\"a\":\"in\",\"s\":\"x\"}"_s << 0 << kOtherDaycare << QString();
        QTest::newRow("no signature") << u"{\"d\":12,\"a\":\"in\"}"_s << 12 << kDamaged << QString();
        QTest::newRow("no direction") << u"{\"d\":12,\"s\":\"x\"}"_s << 12 << kDamaged << QString();
        QTest::newRow("d not a number") << u"{\"d\":\"north\",\"a\":\"in\",\"s\":\"x\"}"_s << 12 << kDamaged
                                        << QString();
        // A null signature counts as a missing one. Damage is also the answer when the direction
        // is missing or the id is not a number.
        QTest::newRow("signature null") << u"{\"d\":12,\"a\":\"in\",\"s\":null}"_s << 12 << kDamaged << QString();
    }
    void checksTheMark()
    {
        QFETCH(QString, payload);
        QFETCH(int, daycare);
        QFETCH(QString, error);
        QFETCH(QString, direction);
        // The column holds 0 for "none", which becomes an empty optional here, so markFor never
        // sees 0 as an id.
        const MarkCheck check = markFor(object(payload), daycare ? std::optional<qint64>(daycare) : std::nullopt);
        QCOMPARE(check.error, error);
        // Exactly one of the two is given: a mark without an error, or an error without a mark.
        QCOMPARE(check.mark.has_value(), error.isEmpty());
        if (check.mark) {
            QCOMPARE(check.mark->daycareId, qint64(daycare));
            QCOMPARE(check.mark->direction, direction);
            QCOMPARE(check.mark->signature, u"x"_s);
        }
    }

    // The kind and the two notes are separate columns because they do not always agree: one reply
    // can be queued and still carry the pending note.
    void outcomeOfReply_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pendingNote");
        QTest::addColumn<bool>("queuedNote");
        const int queued = int(MarkOutcome::Kind::queued);
        const int pending = int(MarkOutcome::Kind::pending);
        const int recorded = int(MarkOutcome::Kind::recorded);
        QTest::newRow("recorded arrival, no message")
            << Reader::staff << u"{\"success\":true,\"direction\":\"in\"}"_s << recorded << u"כניסה נרשמה!"_s
            << u"הסימון נשמר בהצלחה"_s << false << false;
        QTest::newRow("departure with message")
            << Reader::staff << u"{\"success\":true,\"direction\":\"out\",\"message\":\"היציאה נרשמה\"}"_s << recorded
            << u"יציאה נרשמה!"_s << u"היציאה נרשמה"_s << false << false;
        QTest::newRow("pending") << Reader::staff << u"{\"success\":true,\"pending\":true,\"direction\":\"in\"}"_s
                                 << pending << u"כניסה נרשמה — ממתין לאישור"_s << u"הסימון נשמר בהצלחה"_s << true
                                 << false;
        // Queued wins over pending for the kind and the title, but both notes are kept.
        QTest::newRow("pending and queued: the offline title, both notes")
            << Reader::staff << u"{\"success\":true,\"pending\":true,\"queued\":true,\"direction\":\"out\"}"_s << queued
            << u"יציאה נשמרה — אופליין"_s << u"הסימון נשמר בהצלחה"_s << true << true;
        // Only "out" reads as a departure. Another direction, or none as in the parent row, takes
        // the arrival title.
        QTest::newRow("queued, other direction reads as an arrival")
            << Reader::staff << u"{\"success\":true,\"queued\":true,\"direction\":\"door\"}"_s << queued
            << u"כניסה נשמרה — אופליין"_s << u"הסימון נשמר בהצלחה"_s << false << true;
        // The parent has a shorter default message and gets no pending note, though the kind and
        // the title are still those of a pending mark.
        QTest::newRow("parent: default message, no pending note")
            << Reader::parent << u"{\"success\":true,\"pending\":true}"_s << pending << u"כניסה נרשמה — ממתין לאישור"_s
            << u"הסימון נשמר"_s << false << false;
    }
    void outcomeOfReply()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, reply);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, pendingNote);
        QFETCH(bool, queuedNote);
        const MarkOutcome outcome = outcomeOf(object(reply), reader);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.title, title);
        QCOMPARE(outcome.message, message);
        // Checks only whether the notes are there; the wording of the queued note is compared
        // below.
        QCOMPARE(outcome.pendingNote.isEmpty(), !pendingNote);
        QCOMPARE(outcome.queuedNote.isEmpty(), !queuedNote);
        if (queuedNote)
            QCOMPARE(outcome.queuedNote,
                     reader == Reader::staff
                         ? u"הסריקה נשמרה מקומית במכשיר. ברגע שתחזור הקליטה — היא תסונכרן עם השרת אוטומטית."_s
                         : u"הסריקה נשמרה מקומית. ברגע שתחזור הקליטה — היא תסונכרן."_s);
    }

    // A mark nothing kept is never shown as saved.
    void unsavedReplies()
    {
        const QString offline = u"אין חיבור לרשת — הרישום לא נשמר. יש לנסות שוב כשהחיבור יחזור."_s;
        QCOMPARE(unsavedReason(QJsonObject{{u"success"_s, false}, {u"queued"_s, false}, {u"message"_s, offline}}),
                 std::optional<QString>(offline));
        // The number 0 counts as a failure just like false. Without a message in the reply, the
        // default sentence is used.
        QCOMPARE(unsavedReason(QJsonObject{{u"success"_s, 0}}),
                 std::optional<QString>(u"הסימון לא נשמר. נסה/י שוב."_s));
        QCOMPARE(unsavedReason(QJsonObject{{u"success"_s, true}, {u"queued"_s, true}}), std::nullopt);
        // A reply without "success" is still taken as kept when it is pending, so a missing key is
        // not read as a failure.
        QCOMPARE(unsavedReason(QJsonObject{{u"pending"_s, true}}), std::nullopt);
    }

    void pickerRows()
    {
        // No data, and data without a list of children, both give no rows instead of an error.
        QCOMPARE(childChoices(std::nullopt).size(), 0);
        QCOMPARE(childChoices(QJsonObject{{u"status"_s, 409}}).size(), 0);
        const QJsonObject data{
            {u"children"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"7"_s}, {u"first_name"_s, u"נועה"_s}, {u"last_name"_s, u"גולן"_s}},
                        u"not a child"_s, QJsonObject{{u"id"_s, 8}, {u"first_name"_s, u" איתי "_s}},
                        QJsonObject{{u"last_name"_s, u"דהן"_s}}}}};
        // Four entries give three rows: the plain text is skipped, while a child without an id or
        // a first name stays.
        const QList<ChildChoice> rows = childChoices(data);
        QCOMPARE(rows.size(), 3);
        // The two names are joined with a space and the result has no loose spaces, so a missing
        // first or last name leaves none at either end.
        QCOMPARE(rows.at(0).name, u"נועה גולן"_s);
        QCOMPARE(rows.at(0).id, std::optional<qint64>(7));
        QCOMPARE(rows.at(1).name, u"איתי"_s);
        QCOMPARE(rows.at(1).id, std::optional<qint64>(8));
        QCOMPARE(rows.at(2).name, u"דהן"_s);
        // The row stays in the picker with an empty id, not 0, so code that uses a row has to
        // check for the id first.
        QCOMPARE(rows.at(2).id, std::nullopt);
    }
};

// As in the other test programs, the moc output follows the class because Q_OBJECT is used in a
// source file.
NUVELA_TEST_GUILESS_MAIN(TstQrAttendancePayload)
#include "tst_qr_attendance_payload.moc"
