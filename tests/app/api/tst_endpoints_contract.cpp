// The owner's contract and template endpoints.

#include "services/api/contract_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_contract_test {

namespace {

using Api = ContractEndpoints;
using Row = EndpointRow<Api>;

// Lists the requests expected of the owner's contract and template calls, one row for each case,
// along with how some replies are read and how long some calls may wait. The one argument is the
// path of a file the test class writes through its fixture before the slots run; the import rows
// upload it and expect its bytes in the form. table_data and table each build the list anew, the
// first to register the rows and the second to run the current one.
QList<Row> rows(const QString &contractFile)
{
    const QString t = kTestToken;
    // The add, update and send rows all pass this object and expect it back whole as the body;
    // only the method and path tell the three apart.
    const QJsonObject contract{{u"title"_s, u"הסכם שנתי"_s}, {u"child_ids"_s, QJsonArray{17, 18}}};
    // Stands as the only element of the fields_json array in the schema update row.
    const QJsonObject field{{u"key"_s, u"parent_name"_s}, {u"type"_s, u"text"_s}};

    // A status that is not given sends no query, while an empty one sends status with an empty
    // value, so the two must not be merged. The smart_ai part is "1" for an AI import and absent
    // otherwise. A schema update adds editor_mode "form_builder" by itself, and an empty field
    // list still goes out as an empty fields_json array. The logo call takes the file name before
    // the image text, though the body lists image_base64 first.
    return {
        Row("ownerGetContracts without status", [=](Api &a) { return a.ownerGetContracts(t); })
            .get(u"/owner/contracts"_s),
        Row("ownerGetContracts with an empty status", [=](Api &a) { return a.ownerGetContracts(t, QString()); })
            .get(u"/owner/contracts"_s, {{u"status"_s, QString()}}),
        Row("ownerGetContracts signed", [=](Api &a) { return a.ownerGetContracts(t, u"signed"_s); })
            .get(u"/owner/contracts"_s, {{u"status"_s, u"signed"_s}}),
        Row("ownerGetContract", [=](Api &a) { return a.ownerGetContract(t, 9); }).get(u"/owner/contracts/9"_s),
        Row("ownerAddContract", [=](Api &a) { return a.ownerAddContract(t, contract); })
            .post(u"/owner/contracts"_s)
            .json(contract),
        Row("ownerUpdateContract", [=](Api &a) { return a.ownerUpdateContract(t, 9, contract); })
            .put(u"/owner/contracts/9"_s)
            .json(contract),
        Row("ownerSendContract", [=](Api &a) { return a.ownerSendContract(t, 9, contract); })
            .post(u"/owner/contracts/9/send"_s)
            .json(contract),
        Row("ownerCreateContractFromTemplate", [=](Api &a) { return a.ownerCreateContractFromTemplate(t, 3); })
            .post(u"/owner/contracts/from-template/3"_s)
            .reads(ReplyRule::lenient),
        Row("ownerImportContractFile plain", [=](Api &a) { return a.ownerImportContractFile(t, contractFile, false); })
            .post(u"/owner/contracts/import-file"_s)
            .form({{u"file"_s, u"heskem.docx"_s, "DOCX"}})
            .reads(ReplyRule::logo),
        Row("ownerImportContractFile read by AI",
            [=](Api &a) { return a.ownerImportContractFile(t, contractFile, true); })
            .post(u"/owner/contracts/import-file"_s)
            .form({{u"file"_s, u"heskem.docx"_s, "DOCX"}, {u"smart_ai"_s, none, "1"}})
            .reads(ReplyRule::logo)
            .waits(900'000),
        Row("ownerImportContractFile of a missing file",
            [=](Api &a) { return a.ownerImportContractFile(t, missingFile(u"gone.pdf"_s), false); })
            .sendsNothing(appError(kParseFailure)),
        Row("ownerPreviewTemplate sends an empty object", [=](Api &a) { return a.ownerPreviewTemplate(t, 3); })
            .post(u"/owner/contracts/templates/3/preview"_s)
            .json(QJsonObject())
            .reads(ReplyRule::lenient),
        Row("ownerUploadTemplateLogo",
            [=](Api &a) { return a.ownerUploadTemplateLogo(t, 3, u"logo.png"_s, u"iVBORw0="_s); })
            .post(u"/owner/contracts/templates/3/logo"_s)
            .json(ordered({{u"image_base64"_s, u"iVBORw0="_s}, {u"filename"_s, u"logo.png"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerDeleteTemplateLogo", [=](Api &a) { return a.ownerDeleteTemplateLogo(t, 3); })
            .del(u"/owner/contracts/templates/3/logo"_s)
            .reads(ReplyRule::lenient),
        // The import waits up to 15 minutes; the family's other requests keep
        // the client's 15 seconds.
        Row("ownerGetTemplateSchema", [=](Api &a) { return a.ownerGetTemplateSchema(t, 3); })
            .get(u"/owner/contracts/templates/3/schema"_s)
            .reads(ReplyRule::lenient)
            .waits(15'000),
        Row("ownerUpdateTemplateSchema", [=](Api &a) { return a.ownerUpdateTemplateSchema(t, 3, {field}); })
            .put(u"/owner/contracts/templates/3/schema"_s)
            .json(ordered({{u"fields_json"_s, QJsonArray{field}}, {u"editor_mode"_s, u"form_builder"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerUpdateTemplateSchema with no fields", [=](Api &a) { return a.ownerUpdateTemplateSchema(t, 3, {}); })
            .put(u"/owner/contracts/templates/3/schema"_s)
            .json(ordered({{u"fields_json"_s, QJsonArray()}, {u"editor_mode"_s, u"form_builder"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerSuggestSchemaFromLegacy", [=](Api &a) { return a.ownerSuggestSchemaFromLegacy(t, 3); })
            .post(u"/owner/contracts/templates/3/suggest-from-legacy"_s)
            .reads(ReplyRule::lenient),
        Row("ownerFormBuilderCatalog", [=](Api &a) { return a.ownerFormBuilderCatalog(t); })
            .get(u"/owner/contracts/form-builder/catalog"_s)
            .reads(ReplyRule::lenient),
    };
}

} // namespace

class TstEndpointsContract : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Must stay below fx, since members are initialised in declaration order and writeFile needs a
    // finished fixture. The import rows repeat this name and these bytes in the forms they expect.
    QString m_file = fx.writeFile(u"heskem.docx"_s, "DOCX");

private Q_SLOTS:
    void table_data() { addRows(rows(m_file)); }
    // QtTest calls this once for each row that table_data added, and every call builds the full
    // list again from the same file path.
    void table() { runRow(fx, rows(m_file)); }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsContract)
} // namespace endpoints_contract_test
#include "tst_endpoints_contract.moc"
