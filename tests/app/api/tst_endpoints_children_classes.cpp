// The owner's children and classes endpoints.

#include "services/api/children_classes_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_children_classes_test {

namespace {

using Api = ChildrenClassesEndpoints;
using Row = EndpointRow<Api>;

// Lists the requests and outcomes expected of the owner's child, import, class and milestone
// calls, one row for each case. A row pairs a call with the method, path and body it should
// produce, or with an error and no request at all. The test class writes three small files through
// its fixture and hands their paths in here, so the upload rows can name the bytes they expect.
// QtTest runs table_data first and then table once for each row, and both build this list afresh,
// so it must come out the same every time.
QList<Row> rows(const QString &document, const QString &backslashPhoto, const QString &sheet)
{
    // The rows outlive this function, so their lambdas capture by value; a reference to one of
    // these locals would dangle by the time a row is run.
    const QString t = kTestToken;
    // Several add and update rows use this object both as argument and as expected body. The null
    // under allergies is there on purpose: the key is expected to go out with a null value, not to
    // be dropped.
    const QJsonObject fields{{u"first_name"_s, u"יואב"_s}, {u"allergies"_s, QJsonValue::Null}};
    // Maps a sheet's column heading to a field name. It travels as one form part holding the
    // compact JSON text of this object, so the expected part is built with the same toJson call.
    const QJsonObject mapping{{u"שם פרטי"_s, u"first_name"_s}};
    // The first entry has working hours and the second has none. Both are expected unchanged in
    // the assignments array, so the second must not gain empty start_time or end_time keys. The
    // row names at(0) and at(1) outright, so a third entry would have to be added there too.
    const QList<QJsonObject> assignments{QJsonObject{{u"employee_id"_s, 3},
                                                     {u"position_percent"_s, 50},
                                                     {u"start_time"_s, u"07:30"_s},
                                                     {u"end_time"_s, u"13:00"_s}},
                                         QJsonObject{{u"employee_id"_s, 4}, {u"position_percent"_s, 100}}};
    // The generator row wraps at(0) in the array it expects, so this list and that row have to
    // grow together.
    const QList<QJsonObject> recommendations{QJsonObject{{u"name"_s, u"תינוקייה"_s}, {u"capacity"_s, 12}}};
    // Expected by both the plain import and the one with an empty mapping: no mapping and a
    // mapping without entries must send the same form, with no column_mapping part. The name and
    // bytes match the sheet written by the test class.
    const QList<FormPart> sheetOnly{{u"file"_s, u"kids.xlsx"_s, "XLSX"}};

    // Optional form parts appear only when they are set: flexible_import is "1" for true and
    // absent for false, while the preview sends max_preview "10" in both of its rows. A wait of
    // 300'000 milliseconds is five minutes. QJsonObject sorts its keys, so ordered() is used where
    // the pairs are listed in another sequence, as with daycare_type before allow_mixed. The
    // analyze call takes "area" before "daycare", and its row would show the two texts being
    // swapped.
    return {
        Row("ownerGetChildDocuments", [=](Api &a) { return a.ownerGetChildDocuments(t, 17); })
            .get(u"/owner/children/17/documents"_s),
        Row("ownerUploadChildDocument",
            [=](Api &a) { return a.ownerUploadChildDocument(t, 17, document, u"vaccines"_s); })
            .post(u"/owner/children/17/documents"_s)
            .form({{u"file"_s, u"pinkas.pdf"_s, "PDFDATA"}, {u"document_type"_s, none, "vaccines"}}),
        Row("ownerGetChildHealthDeclarations", [=](Api &a) { return a.ownerGetChildHealthDeclarations(t, 17); })
            .get(u"/owner/children/17/health-declarations"_s),
        Row("ownerAddChildHealthDeclaration", [=](Api &a) { return a.ownerAddChildHealthDeclaration(t, 17, fields); })
            .post(u"/owner/children/17/health-declarations"_s)
            .json(fields),
        Row("uploadChildPhoto with backslashes", [=](Api &a) { return a.uploadChildPhoto(t, 17, backslashPhoto); })
            .post(u"/owner/children/17/photo"_s)
            .form({{u"photo"_s, u"face.jpg"_s, "JPEGDATA"}}),
        Row("uploadChildPhoto of a missing file",
            [=](Api &a) { return a.uploadChildPhoto(t, 17, missingFile(u"gone.jpg"_s)); })
            .sendsNothing(appError(kParseFailure)),
        Row("ownerAddChild", [=](Api &a) { return a.ownerAddChild(t, fields); })
            .post(u"/owner/children"_s)
            .json(fields),
        Row("ownerImportChildrenExcel plain", [=](Api &a) { return a.ownerImportChildrenExcel(t, none, sheet, false); })
            .post(u"/owner/children/import"_s)
            .form(sheetOnly)
            .reads(ReplyRule::logo)
            .waits(300'000),
        Row("ownerImportChildrenExcel with an empty mapping",
            [=](Api &a) { return a.ownerImportChildrenExcel(t, QJsonObject(), sheet, false); })
            .post(u"/owner/children/import"_s)
            .form(sheetOnly)
            .reads(ReplyRule::logo),
        Row("ownerImportChildrenExcel flexible with a mapping",
            [=](Api &a) { return a.ownerImportChildrenExcel(t, mapping, sheet, true); })
            .post(u"/owner/children/import"_s)
            .form({{u"file"_s, u"kids.xlsx"_s, "XLSX"},
                   {u"flexible_import"_s, none, "1"},
                   {u"column_mapping"_s, none, QJsonDocument(mapping).toJson(QJsonDocument::Compact)}})
            .reads(ReplyRule::logo),
        Row("ownerImportChildrenExcelPreview plain",
            [=](Api &a) { return a.ownerImportChildrenExcelPreview(t, none, sheet, false); })
            .post(u"/owner/children/import/preview"_s)
            .form({{u"file"_s, u"kids.xlsx"_s, "XLSX"}, {u"max_preview"_s, none, "10"}})
            .reads(ReplyRule::logo)
            .waits(300'000),
        Row("ownerImportChildrenExcelPreview with everything",
            [=](Api &a) { return a.ownerImportChildrenExcelPreview(t, mapping, sheet, true); })
            .post(u"/owner/children/import/preview"_s)
            .form({{u"file"_s, u"kids.xlsx"_s, "XLSX"},
                   {u"flexible_import"_s, none, "1"},
                   {u"max_preview"_s, none, "10"},
                   {u"column_mapping"_s, none, QJsonDocument(mapping).toJson(QJsonDocument::Compact)}})
            .reads(ReplyRule::logo),
        Row("ownerAddClass", [=](Api &a) { return a.ownerAddClass(t, fields); }).post(u"/owner/classes"_s).json(fields),
        Row("ownerUpdateClass", [=](Api &a) { return a.ownerUpdateClass(t, 2, fields); })
            .put(u"/owner/classes/2"_s)
            .json(fields),
        Row("ownerGetClass", [=](Api &a) { return a.ownerGetClass(t, 2); }).get(u"/owner/classes/2"_s),
        Row("ownerAssignStaffToClassWithPercent",
            [=](Api &a) { return a.ownerAssignStaffToClassWithPercent(t, 2, assignments); })
            .post(u"/owner/classes/2/assign-staff"_s)
            .json(QJsonObject{{u"assignments"_s, QJsonArray{assignments.at(0), assignments.at(1)}}}),
        Row("ownerAssignChildrenToClass",
            [=](Api &a) {
                // The two ids are expected as JSON numbers under child_ids, in the order given
                // here.
                return a.ownerAssignChildrenToClass(t, 2, {17, 18});
            })
            .post(u"/owner/classes/2/assign-children"_s)
            .json(QJsonObject{{u"child_ids"_s, QJsonArray{17, 18}}}),
        Row("ownerClassGeneratorGenerate",
            [=](Api &a) { return a.ownerClassGeneratorGenerate(t, u"daycare"_s, recommendations); })
            .post(u"/owner/classes/generator/generate"_s)
            .json(ordered(
                {{u"daycare_type"_s, u"daycare"_s}, {u"recommendations"_s, QJsonArray{recommendations.at(0)}}})),
        Row("ownerClassGeneratorAnalyze",
            [=](Api &a) { return a.ownerClassGeneratorAnalyze(t, true, u"area"_s, u"daycare"_s, 42.5); })
            .post(u"/owner/classes/generator/analyze"_s)
            .json(ordered({{u"daycare_type"_s, u"daycare"_s},
                           {u"allow_mixed"_s, true},
                           {u"room_size"_s, 42.5},
                           {u"calc_method"_s, u"area"_s}})),
        Row("getChildMilestones without category", [=](Api &a) { return a.getChildMilestones(t, 17); })
            .get(u"/milestones/child/17"_s),
        Row("getChildMilestones of a category", [=](Api &a) { return a.getChildMilestones(t, 17, u"motor"_s); })
            .get(u"/milestones/child/17"_s, {{u"category"_s, u"motor"_s}}),
        Row("updateMilestone without notes", [=](Api &a) { return a.updateMilestone(t, 17, 5, none, u"achieved"_s); })
            .put(u"/milestones/child/17/5"_s)
            .json(QJsonObject{{u"status"_s, u"achieved"_s}}),
        Row("updateMilestone with notes",
            [=](Api &a) { return a.updateMilestone(t, 17, 5, u"כמעט"_s, u"in_progress"_s); })
            .put(u"/milestones/child/17/5"_s)
            .json(ordered({{u"status"_s, u"in_progress"_s}, {u"notes"_s, u"כמעט"_s}})),
    };
}

} // namespace

class TstEndpointsChildrenClasses : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Members are initialised in the order they are declared, so fx has to stay above the three
    // paths, whose initialisers call writeFile on it. The name and bytes repeat those in the
    // document upload row.
    QString m_document = fx.writeFile(u"pinkas.pdf"_s, "PDFDATA");
    // The literal holds single backslashes once compiled. The photo row expects the form to carry
    // only face.jpg, the text after the last backslash, whatever platform the test runs on.
    QString m_photo = fx.writeFile(u"C:\\photos\\face.jpg"_s, "JPEGDATA");
    // One sheet serves all the import and preview rows; changing its name or bytes means changing
    // sheetOnly and the three forms that are written out in full.
    QString m_sheet = fx.writeFile(u"kids.xlsx"_s, "XLSX");

private Q_SLOTS:
    void table_data() { addRows(rows(m_document, m_photo, m_sheet)); }
    // Rebuilds the whole list for each data row, so a row must not depend on anything an earlier
    // one left in it.
    void table() { runRow(fx, rows(m_document, m_photo, m_sheet)); }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsChildrenClasses)
} // namespace endpoints_children_classes_test
#include "tst_endpoints_children_classes.moc"
