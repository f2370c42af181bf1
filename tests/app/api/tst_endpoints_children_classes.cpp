// The owner's children and classes endpoints.

#include "services/api/children_classes_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = ChildrenClassesEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

QList<FamilyCase<Api>> cases(const QString &document, const QString &backslashPhoto, const QString &sheet)
{
    const QString t = kTestToken;
    const QJsonObject fields{{u"first_name"_s, u"יואב"_s}, {u"allergies"_s, QJsonValue::Null}};
    const QJsonObject mapping{{u"שם פרטי"_s, u"first_name"_s}};
    const QList<QJsonObject> assignments{
        QJsonObject{{u"employee_id"_s, 3}, {u"position_percent"_s, 50}, {u"start_time"_s, u"07:30"_s},
                    {u"end_time"_s, u"13:00"_s}},
        QJsonObject{{u"employee_id"_s, 4}, {u"position_percent"_s, 100}}};
    const QList<QJsonObject> recommendations{QJsonObject{{u"name"_s, u"תינוקייה"_s}, {u"capacity"_s, 12}}};
    const QList<FormPart> sheetOnly{{u"file"_s, u"kids.xlsx"_s, "XLSX"}};

    return {
        row<Api>("ownerGetChildDocuments", invoking<Api>([=](Api &a) { return a.ownerGetChildDocuments(t, 17); }),
                 "GET", u"/owner/children/17/documents"_s),
        formRow<Api>("ownerUploadChildDocument",
                     invoking<Api>([=](Api &a) { return a.ownerUploadChildDocument(t, 17, document, u"vaccines"_s); }),
                     "POST", u"/owner/children/17/documents"_s,
                     {{u"file"_s, u"pinkas.pdf"_s, "PDFDATA"}, {u"document_type"_s, none, "vaccines"}}),
        row<Api>("ownerGetChildHealthDeclarations",
                 invoking<Api>([=](Api &a) { return a.ownerGetChildHealthDeclarations(t, 17); }), "GET",
                 u"/owner/children/17/health-declarations"_s),
        row<Api>("ownerAddChildHealthDeclaration",
                 invoking<Api>([=](Api &a) { return a.ownerAddChildHealthDeclaration(t, 17, fields); }), "POST",
                 u"/owner/children/17/health-declarations"_s, {}, fields),
        formRow<Api>("uploadChildPhoto with backslashes",
                     invoking<Api>([=](Api &a) { return a.uploadChildPhoto(t, 17, backslashPhoto); }), "POST",
                     u"/owner/children/17/photo"_s, {{u"photo"_s, u"face.jpg"_s, "JPEGDATA"}}),
        row<Api>("ownerAddChild", invoking<Api>([=](Api &a) { return a.ownerAddChild(t, fields); }), "POST",
                 u"/owner/children"_s, {}, fields),
        formRow<Api>("ownerImportChildrenExcel plain",
                     invoking<Api>([=](Api &a) { return a.ownerImportChildrenExcel(t, none, sheet, false); }), "POST",
                     u"/owner/children/import"_s, sheetOnly, ReplyRule::logo),
        formRow<Api>("ownerImportChildrenExcel with an empty mapping",
                     invoking<Api>([=](Api &a) { return a.ownerImportChildrenExcel(t, QJsonObject(), sheet, false); }),
                     "POST", u"/owner/children/import"_s, sheetOnly, ReplyRule::logo),
        formRow<Api>("ownerImportChildrenExcel flexible with a mapping",
                     invoking<Api>([=](Api &a) { return a.ownerImportChildrenExcel(t, mapping, sheet, true); }),
                     "POST", u"/owner/children/import"_s,
                     {{u"file"_s, u"kids.xlsx"_s, "XLSX"},
                      {u"flexible_import"_s, none, "1"},
                      {u"column_mapping"_s, none, QJsonDocument(mapping).toJson(QJsonDocument::Compact)}},
                     ReplyRule::logo),
        formRow<Api>("ownerImportChildrenExcelPreview plain",
                     invoking<Api>([=](Api &a) { return a.ownerImportChildrenExcelPreview(t, none, sheet, false); }),
                     "POST", u"/owner/children/import/preview"_s,
                     {{u"file"_s, u"kids.xlsx"_s, "XLSX"}, {u"max_preview"_s, none, "10"}}, ReplyRule::logo),
        formRow<Api>("ownerImportChildrenExcelPreview with everything",
                     invoking<Api>([=](Api &a) { return a.ownerImportChildrenExcelPreview(t, mapping, sheet, true); }),
                     "POST", u"/owner/children/import/preview"_s,
                     {{u"file"_s, u"kids.xlsx"_s, "XLSX"},
                      {u"flexible_import"_s, none, "1"},
                      {u"max_preview"_s, none, "10"},
                      {u"column_mapping"_s, none, QJsonDocument(mapping).toJson(QJsonDocument::Compact)}},
                     ReplyRule::logo),
        row<Api>("ownerAddClass", invoking<Api>([=](Api &a) { return a.ownerAddClass(t, fields); }), "POST",
                 u"/owner/classes"_s, {}, fields),
        row<Api>("ownerUpdateClass", invoking<Api>([=](Api &a) { return a.ownerUpdateClass(t, 2, fields); }), "PUT",
                 u"/owner/classes/2"_s, {}, fields),
        row<Api>("ownerGetClass", invoking<Api>([=](Api &a) { return a.ownerGetClass(t, 2); }), "GET",
                 u"/owner/classes/2"_s),
        row<Api>("ownerAssignStaffToClassWithPercent",
                 invoking<Api>([=](Api &a) { return a.ownerAssignStaffToClassWithPercent(t, 2, assignments); }),
                 "POST", u"/owner/classes/2/assign-staff"_s, {},
                 QJsonObject{{u"assignments"_s, QJsonArray{assignments.at(0), assignments.at(1)}}}),
        row<Api>("ownerAssignChildrenToClass",
                 invoking<Api>([=](Api &a) { return a.ownerAssignChildrenToClass(t, 2, {17, 18}); }), "POST",
                 u"/owner/classes/2/assign-children"_s, {}, QJsonObject{{u"child_ids"_s, QJsonArray{17, 18}}}),
        row<Api>("ownerClassGeneratorGenerate",
                 invoking<Api>([=](Api &a) { return a.ownerClassGeneratorGenerate(t, u"daycare"_s, recommendations); }),
                 "POST", u"/owner/classes/generator/generate"_s, {},
                 ordered({{u"daycare_type"_s, u"daycare"_s}, {u"recommendations"_s, QJsonArray{recommendations.at(0)}}})),
        row<Api>("ownerClassGeneratorAnalyze",
                 invoking<Api>([=](Api &a) {
                     return a.ownerClassGeneratorAnalyze(t, true, u"area"_s, u"daycare"_s, 42.5);
                 }),
                 "POST", u"/owner/classes/generator/analyze"_s, {},
                 ordered({{u"daycare_type"_s, u"daycare"_s}, {u"allow_mixed"_s, true}, {u"room_size"_s, 42.5},
                          {u"calc_method"_s, u"area"_s}})),
        row<Api>("getChildMilestones without category",
                 invoking<Api>([=](Api &a) { return a.getChildMilestones(t, 17); }), "GET",
                 u"/milestones/child/17"_s),
        row<Api>("getChildMilestones of a category",
                 invoking<Api>([=](Api &a) { return a.getChildMilestones(t, 17, u"motor"_s); }), "GET",
                 u"/milestones/child/17"_s, Query{{u"category"_s, u"motor"_s}}),
        row<Api>("updateMilestone without notes",
                 invoking<Api>([=](Api &a) { return a.updateMilestone(t, 17, 5, none, u"achieved"_s); }), "PUT",
                 u"/milestones/child/17/5"_s, {}, QJsonObject{{u"status"_s, u"achieved"_s}}),
        row<Api>("updateMilestone with notes",
                 invoking<Api>([=](Api &a) { return a.updateMilestone(t, 17, 5, u"כמעט"_s, u"in_progress"_s); }),
                 "PUT", u"/milestones/child/17/5"_s, {},
                 ordered({{u"status"_s, u"in_progress"_s}, {u"notes"_s, u"כמעט"_s}})),
    };
}

} // namespace

class TstEndpointsChildrenClasses : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_document = f.writeFile(u"pinkas.pdf"_s, "PDFDATA");
    QString m_photo = f.writeFile(u"C:\\photos\\face.jpg"_s, "JPEGDATA");
    QString m_sheet = f.writeFile(u"kids.xlsx"_s, "XLSX");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_document, m_photo, m_sheet))

    void importsWaitFiveMinutes_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::newRow("import") << false;
        QTest::newRow("preview") << true;
    }

    void importsWaitFiveMinutes()
    {
        QFETCH(bool, preview);
        const QString sheet = m_sheet;
        checkOwnLimit<Api>(m_server, 300'000, [=](Api &a) {
            return preview ? outcomeAsync(a.ownerImportChildrenExcelPreview(kTestToken, std::nullopt, sheet, false))
                           : outcomeAsync(a.ownerImportChildrenExcel(kTestToken, std::nullopt, sheet, false));
        });
    }

    void missingFileSendsNothing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.uploadChildPhoto(kTestToken, 17, f.dir.filePath(u"gone.jpg"_s)));
        QCOMPARE(got.message, kParseFailure);
        QCOMPARE(m_server.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsChildrenClasses)
#include "tst_endpoints_children_classes.moc"
