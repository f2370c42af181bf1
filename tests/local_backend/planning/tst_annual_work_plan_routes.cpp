// The annual work plans and the owner's weekly menu over HTTP: the owner of
// the plan's daycare only, documents kept in their one shape, templates,
// publishing, the JSON and Word imports, the exports with their names, and
// a planDay of menu saved by the owner read back where the parents read it.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;

namespace {

// ISO date counted from today: planDay(2) on 30 December 2026 gives "2027-01-01". Relative days
// keep the tests independent of the date they run on.
QString planDay(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s);
}

// The checksum a zip reader compares with the unpacked data, worked out bit by bit from the low
// end, starting from all ones and inverted at the end.
quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // char may be signed, and without the cast a byte of 0x80 or more, as in the Hebrew UTF-8
        // text, would be sign-extended and flip the upper bits too.
        crc ^= quint8(byte);
        // The subtraction makes a mask: all ones when the low bit is 1, zero when it is 0, so the
        // constant is XORed in just when a set bit is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the low byte first, as zip fields require, whatever the machine's own byte order: 20 in
// two bytes gives 14 00. bytes must not exceed 4, as a shift by 32 on a quint32 is undefined.
void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A zip of one stored (uncompressed) part.
QByteArray zipOf(const QByteArray &name, const QByteArray &data)
{
    // Written both in the local header and in the directory entry, and the two must agree.
    const quint32 crc = crc32Of(data);
    QByteArray out;
    // Local header. Order and width of the fields are fixed by the zip format, so each putLe must
    // keep its place and byte count; the time and date stay zero.
    putLe(out, 0x04034b50, 4);
    putLe(out, 20, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 4);
    putLe(out, crc, 4);
    // Packed size, then unpacked size. They are equal because the data is stored as it is, which
    // the method field of 0 above declares.
    putLe(out, quint32(data.size()), 4);
    putLe(out, quint32(data.size()), 4);
    putLe(out, quint32(name.size()), 2);
    putLe(out, 0, 2);
    out += name + data;
    // Where the directory starts, taken before anything of it is written. The local header has 30
    // bytes, so for "word/document.xml" (17 characters) this is 47 plus the size of the data.
    const quint32 central = quint32(out.size());
    // The directory entry repeats the local header's values and adds fields that stay zero here;
    // the last of them is the offset of the local header, zero because the part opens the archive.
    putLe(out, 0x02014b50, 4);
    putLe(out, 20, 2);
    putLe(out, 20, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 4);
    putLe(out, crc, 4);
    putLe(out, quint32(data.size()), 4);
    putLe(out, quint32(data.size()), 4);
    putLe(out, quint32(name.size()), 2);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    out += name;
    // Must be taken before the end record is appended, or that record would count as directory: 46
    // fixed bytes plus a name of 17 give 63.
    const quint32 size = quint32(out.size()) - central;
    // End record, by which readers find the directory: one entry on this disk, one in total, then
    // the directory's size and offset, and no comment.
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, 1, 2);
    putLe(out, 1, 2);
    putLe(out, size, 4);
    putLe(out, central, 4);
    putLe(out, 0, 2);
    return out;
}

// The smallest Word document the import needs: one table with a heading row and a data row. The
// last cell holds two paragraphs, so that importsAndExports can check how they are joined.
QByteArray docxWithTable()
{
    const QByteArray xml =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:tbl>"
        "<w:tr><w:tc><w:p><w:r><w:t>נושא</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>מטרה</w:t></w:r></w:p></w:tc></"
        "w:tr>"
        "<w:tr><w:tc><w:p><w:r><w:t>חנוכה</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>אור</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>ונרות</w:t></w:r></w:p></w:tc></w:tr>"
        "</w:tbl></w:body></w:document>";
    return zipOf("word/document.xml", xml);
}

} // namespace

// The tests keep to separate plans: 3 for refusals, 2 for imports, 1 for exports, and a new one
// that is created and deleted again, so the owner's count of two plans holds in whatever order
// they run.
class TestAnnualWorkPlanRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void onlyTheOwnerOfThePlansDaycare()
    {
        // Staff are refused for reading as well as for writing.
        QCOMPARE(backend.send("GET", u"/owner/annual-work-plan"_s, {}, staff()).status, 403);
        QCOMPARE(backend.send("GET", u"/owner/menus?start_date="_s + planDay(0), {}, staff()).status, 403);
        QCOMPARE(backend.send("POST", u"/owner/menus"_s, QJsonObject{{u"date"_s, planDay(0)}}, staff()).status, 403);
        const QJsonArray plans =
            backend.send("GET", u"/owner/annual-work-plan"_s, {}, owner()).json().value(u"plans"_s).toArray();
        QCOMPARE(plans.size(), 2);
        QVERIFY(byId(plans, 3).isEmpty()); // daycare 2's
        // The other daycare's plan answers 404 and not 403, so the reply does not tell that it
        // exists. The body is empty, so even the import is refused for the plan and not for its
        // content.
        for (const auto &[method, path] :
             QList<std::pair<QByteArray, QString>>{{"GET", u"/owner/annual-work-plan/3"_s},
                                                   {"PUT", u"/owner/annual-work-plan/3"_s},
                                                   {"DELETE", u"/owner/annual-work-plan/3"_s},
                                                   {"POST", u"/owner/annual-work-plan/3/import"_s},
                                                   {"GET", u"/owner/annual-work-plan/3/export?format=json"_s}})
            QCOMPARE(backend.send(method, path, QJsonObject{}, owner()).status, 404);
    }

    void createSaveAndPublish()
    {
        const QJsonArray templates = backend.send("GET", u"/owner/annual-work-plan/templates"_s, {}, owner())
                                         .json()
                                         .value(u"templates"_s)
                                         .toArray();
        // first() below needs at least one template. The key is taken from the list, so the test
        // does not depend on which templates there are.
        QVERIFY(templates.size() >= 1);
        const QString key = templates.first().toObject().value(u"key"_s).toString();
        BackendReply created = backend.send("POST", u"/owner/annual-work-plan"_s,
                                            QJsonObject{{u"title"_s, u"חדשה"_s}, {u"template_key"_s, key}}, owner());
        QCOMPARE(created.status, 201);
        const QJsonObject record = created.json().value(u"plan"_s).toObject();
        const qint64 id = record.value(u"id"_s).toInteger();
        QCOMPARE(record.value(u"status"_s).toString(), u"draft"_s);
        // The request sent no columns, so these come from the template.
        QVERIFY(!record.value(u"plan"_s).toObject().value(u"columns"_s).toArray().isEmpty());
        // An unknown template is an error, not a quiet fall back to an empty plan.
        QCOMPARE(
            backend.send("POST", u"/owner/annual-work-plan"_s, QJsonObject{{u"template_key"_s, u"nope"_s}}, owner())
                .status,
            400);

        // Stored in the one shape; shapes that are not a document are refused.
        const QJsonObject doc{
            {u"version"_s, 2},
            {u"columns"_s, QJsonArray{QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u" כותרת "_s}}}},
            {u"tabs"_s,
             QJsonObject{{u"week"_s,
                          QJsonObject{{u"rows"_s,
                                       QJsonArray{QJsonObject{
                                           {u"id"_s, u"r1"_s},
                                           {u"cells"_s, QJsonObject{{u"a"_s, u"x"_s}, {u"zz"_s, u"y"_s}}}}}}}}}}};
        // One call saves the title and the document and publishes the plan, so all three are
        // checked on the same reply.
        BackendReply put =
            backend.send("PUT", u"/owner/annual-work-plan/%1"_s.arg(id),
                         QJsonObject{{u"title"_s, u"שמורה"_s}, {u"plan"_s, doc}, {u"publish"_s, true}}, owner());
        QCOMPARE(put.status, 200);
        const QJsonObject saved = put.json().value(u"plan"_s).toObject();
        QCOMPARE(saved.value(u"status"_s).toString(), u"published"_s);
        QCOMPARE(saved.value(u"title"_s).toString(), u"שמורה"_s);
        const QJsonObject stored = saved.value(u"plan"_s).toObject();
        // The document sent only the week tab; the stored shape has all five, whatever was left
        // out.
        QCOMPARE(stored.value(u"tabs"_s).toObject().keys().size(), 5);
        QCOMPARE(stored.value(u"columns"_s).toArray().first().toObject().value(u"title"_s).toString(), u"כותרת"_s);
        // The row also had a cell for "zz", which no column defines, so it is dropped and just "a"
        // stays. The extra parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(stored.value(u"tabs"_s)
                     .toObject()
                     .value(u"week"_s)
                     .toObject()
                     .value(u"rows"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"cells"_s)
                     .toObject(),
                 (QJsonObject{{u"a"_s, u"x"_s}}));
        // Three ways to miss the shape: not an object at all, a tab name that does not exist, and
        // columns that are not an array.
        for (const QJsonValue &bad :
             {QJsonValue(u"text"_s), QJsonValue(QJsonObject{{u"tabs"_s, QJsonObject{{u"era"_s, 1}}}}),
              QJsonValue(QJsonObject{{u"columns"_s, u"x"_s}})})
            QCOMPARE(
                backend.send("PUT", u"/owner/annual-work-plan/%1"_s.arg(id), QJsonObject{{u"plan"_s, bad}}, owner())
                    .status,
                400);
        // Removes the plan this test made and shows that the id is gone afterwards, not merely
        // marked.
        QCOMPARE(backend.send("DELETE", u"/owner/annual-work-plan/%1"_s.arg(id), {}, owner()).status, 200);
        QCOMPARE(backend.send("GET", u"/owner/annual-work-plan/%1"_s.arg(id), {}, owner()).status, 404);
    }

    void importsAndExports()
    {
        // A Word table fills the year tab, its first row naming the columns.
        const QString encoded = QString::fromLatin1(docxWithTable().toBase64());
        BackendReply docx = backend.send("POST", u"/owner/annual-work-plan/2/import-docx"_s,
                                         QJsonObject{{u"docx_base64"_s, encoded}}, owner());
        QCOMPARE(docx.status, 200);
        // The outer "plan" is the record with its id, title and status; the inner one is the
        // document with columns and tabs.
        const QJsonObject plan = docx.json().value(u"plan"_s).toObject().value(u"plan"_s).toObject();
        const QJsonArray columns = plan.value(u"columns"_s).toArray();
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns.at(1).toObject().value(u"title"_s).toString(), u"מטרה"_s);
        const QJsonArray rows = plan.value(u"tabs"_s).toObject().value(u"year"_s).toObject().value(u"rows"_s).toArray();
        // The table has two rows, but the first became the column titles, so one is left as data.
        QCOMPARE(rows.size(), 1);
        // The import names the columns itself, the second being "c2". The two paragraphs of that
        // cell are joined by a line break.
        QCOMPARE(rows.first().toObject().value(u"cells"_s).toObject().value(u"c2"_s).toString(), u"אור\nונרות"_s);
        QCOMPARE(backend
                     .send("POST", u"/owner/annual-work-plan/2/import-docx"_s,
                           QJsonObject{{u"docx_base64"_s, u"bm90IGEgemlw"_s}}, owner())
                     .status,
                 400);
        // An asterisk is not a base64 character, so this is no encoding at all, while the string
        // before it is well-formed base64 whose content is not a Word document. Both must answer
        // 400.
        QCOMPARE(backend
                     .send("POST", u"/owner/annual-work-plan/2/import-docx"_s,
                           QJsonObject{{u"docx_base64"_s, u"***"_s}}, owner())
                     .status,
                 400);
        // JSON: the document itself, or wrapped.
        QCOMPARE(backend
                     .send("POST", u"/owner/annual-work-plan/2/import"_s, QJsonObject{{u"plan"_s, QJsonArray{1, 2}}},
                           owner())
                     .status,
                 400);
        // The document stands here without a "plan" around it, and its column has an id but no
        // title; both are accepted.
        const BackendReply imported =
            backend.send("POST", u"/owner/annual-work-plan/2/import"_s,
                         QJsonObject{{u"columns"_s, QJsonArray{QJsonObject{{u"id"_s, u"q"_s}}}}}, owner());
        // Compared as a JSON value, so a missing key or the text "true" would not pass.
        QCOMPARE(imported.json().value(u"success"_s), QJsonValue(true));

        for (const QString &format : {u"json"_s, u"csv"_s, u"txt"_s}) {
            const QJsonObject reply =
                backend.send("GET", u"/owner/annual-work-plan/1/export?format="_s + format, {}, owner()).json();
            // The name is built from the plan's id and the format, as in "annual-work-plan-1.csv".
            QCOMPARE(reply.value(u"filename"_s).toString(), u"annual-work-plan-1."_s + format);
            // The file travels inside a JSON reply, so its bytes come as base64 and must be
            // decoded before looking at them.
            const QByteArray bytes = QByteArray::fromBase64(reply.value(u"content_base64"_s).toString().toLatin1());
            QVERIFY(!bytes.isEmpty());
            if (format == u"csv")
                QVERIFY(QString::fromUtf8(bytes).contains(u"חגי ישראל"_s));
        }
        // An unknown format is refused; there is no default to fall back on.
        QCOMPARE(backend.send("GET", u"/owner/annual-work-plan/1/export?format=exe"_s, {}, owner()).status, 400);
    }

    void aSavedDayReachesTheParents()
    {
        // The owner saves the snacks as morning_snack and afternoon_snack, while the parents read
        // them as snack_morning and snack_afternoon. A change to either set of names has to keep
        // this mapping.
        const QJsonObject body{{u"date"_s, planDay(2)},      {u"menu_type"_s, u"regular"_s},
                               {u"breakfast"_s, u"חביתה"_s}, {u"morning_snack"_s, u"תפוח"_s},
                               {u"lunch"_s, u"שניצל"_s},     {u"afternoon_snack"_s, u"יוגורט"_s}};
        QVERIFY(backend.send("POST", u"/owner/menus"_s, body, owner()).status < 300);
        const QJsonArray parents =
            backend.send("GET", u"/menus?date="_s + planDay(2), {}, token(u"0541000001"_s, u"parent"_s))
                .json()
                .value(u"menus"_s)
                .toArray();
        // The parents get one object for the whole day, with the meals as its fields.
        QCOMPARE(parents.size(), 1);
        const QJsonObject read = parents.first().toObject();
        QCOMPARE(read.value(u"breakfast"_s).toString(), u"חביתה"_s);
        QCOMPARE(read.value(u"snack_morning"_s).toString(), u"תפוח"_s);
        QCOMPARE(read.value(u"lunch"_s).toString(), u"שניצל"_s);
        QCOMPARE(read.value(u"snack_afternoon"_s).toString(), u"יוגורט"_s);
        // The owner's week reads one entry per meal under the backend's keys.
        const QJsonArray week =
            backend.send("GET", u"/owner/menus?start_date="_s + planDay(2) + u"&end_date="_s + planDay(2), {}, owner())
                .json()
                .value(u"menus"_s)
                .toArray();
        QStringList meals;
        for (const QJsonValue &entry : week)
            meals.append(entry.toObject().value(u"meal_type"_s).toString());
        // Comparing lists checks the order too: the meals must come as they are eaten, not by name
        // or by id.
        QCOMPARE(meals, (QStringList{u"breakfast"_s, u"morning_snack"_s, u"lunch"_s, u"afternoon_snack"_s}));
        // Saving the planDay again without a meal clears it.
        QJsonObject fewer = body;
        // The key is taken out, not set to an empty text. Saving replaces the whole day, so a meal
        // that is not sent is cleared and not left as it was.
        fewer.remove(u"afternoon_snack"_s);
        backend.send("POST", u"/owner/menus"_s, fewer, owner());
        // toString() reads null and a missing key as an empty string too. The day itself must
        // still be there, as first() needs an entry.
        QCOMPARE(backend.send("GET", u"/menus?date="_s + planDay(2), {}, owner())
                     .json()
                     .value(u"menus"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"snack_afternoon"_s)
                     .toString(),
                 u""_s);
        // Dates are taken in the yyyy-MM-dd form of planDay; the day-first form is refused, not
        // guessed at.
        QCOMPARE(backend.send("POST", u"/owner/menus"_s, QJsonObject{{u"date"_s, u"15/12/2026"_s}}, owner()).status,
                 400);
        // The date is valid and the meal is plain text, so its length of 501 characters is what is
        // refused; it is not cut short and saved.
        QCOMPARE(backend
                     .send("POST", u"/owner/menus"_s,
                           QJsonObject{{u"date"_s, planDay(1)}, {u"lunch"_s, QString(501, u'א')}}, owner())
                     .status,
                 400);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAnnualWorkPlanRoutes)

#include "tst_annual_work_plan_routes.moc"
