// The owner's contract and template endpoints.

#include "services/api/contract_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = ContractEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

QList<FamilyCase<Api>> cases(const QString &contractFile)
{
    const QString t = kTestToken;
    const QJsonObject contract{{u"title"_s, u"הסכם שנתי"_s}, {u"child_ids"_s, QJsonArray{17, 18}}};
    const QJsonObject field{{u"key"_s, u"parent_name"_s}, {u"type"_s, u"text"_s}};

    return {
        row<Api>("ownerGetContracts without status", invoking<Api>([=](Api &a) { return a.ownerGetContracts(t); }),
                 "GET", u"/owner/contracts"_s),
        row<Api>("ownerGetContracts with an empty status",
                 invoking<Api>([=](Api &a) { return a.ownerGetContracts(t, QString()); }), "GET",
                 u"/owner/contracts"_s, Query{{u"status"_s, QString()}}),
        row<Api>("ownerGetContracts signed",
                 invoking<Api>([=](Api &a) { return a.ownerGetContracts(t, u"signed"_s); }), "GET",
                 u"/owner/contracts"_s, Query{{u"status"_s, u"signed"_s}}),
        row<Api>("ownerGetContract", invoking<Api>([=](Api &a) { return a.ownerGetContract(t, 9); }), "GET",
                 u"/owner/contracts/9"_s),
        row<Api>("ownerAddContract", invoking<Api>([=](Api &a) { return a.ownerAddContract(t, contract); }), "POST",
                 u"/owner/contracts"_s, {}, contract),
        row<Api>("ownerUpdateContract", invoking<Api>([=](Api &a) { return a.ownerUpdateContract(t, 9, contract); }),
                 "PUT", u"/owner/contracts/9"_s, {}, contract),
        row<Api>("ownerSendContract", invoking<Api>([=](Api &a) { return a.ownerSendContract(t, 9, contract); }),
                 "POST", u"/owner/contracts/9/send"_s, {}, contract),
        row<Api>("ownerCreateContractFromTemplate",
                 invoking<Api>([=](Api &a) { return a.ownerCreateContractFromTemplate(t, 3); }), "POST",
                 u"/owner/contracts/from-template/3"_s, {}, none, ReplyRule::lenient),
        formRow<Api>("ownerImportContractFile plain",
                     invoking<Api>([=](Api &a) { return a.ownerImportContractFile(t, contractFile, false); }),
                     "POST", u"/owner/contracts/import-file"_s, {{u"file"_s, u"heskem.docx"_s, "DOCX"}},
                     ReplyRule::logo),
        formRow<Api>("ownerImportContractFile read by AI",
                     invoking<Api>([=](Api &a) { return a.ownerImportContractFile(t, contractFile, true); }),
                     "POST", u"/owner/contracts/import-file"_s,
                     {{u"file"_s, u"heskem.docx"_s, "DOCX"}, {u"smart_ai"_s, none, "1"}}, ReplyRule::logo),
        row<Api>("ownerPreviewTemplate sends an empty object",
                 invoking<Api>([=](Api &a) { return a.ownerPreviewTemplate(t, 3); }), "POST",
                 u"/owner/contracts/templates/3/preview"_s, {}, QJsonObject(), ReplyRule::lenient),
        row<Api>("ownerUploadTemplateLogo",
                 invoking<Api>([=](Api &a) { return a.ownerUploadTemplateLogo(t, 3, u"logo.png"_s, u"iVBORw0="_s); }),
                 "POST", u"/owner/contracts/templates/3/logo"_s, {},
                 ordered({{u"image_base64"_s, u"iVBORw0="_s}, {u"filename"_s, u"logo.png"_s}}), ReplyRule::lenient),
        row<Api>("ownerDeleteTemplateLogo", invoking<Api>([=](Api &a) { return a.ownerDeleteTemplateLogo(t, 3); }),
                 "DELETE", u"/owner/contracts/templates/3/logo"_s, {}, none, ReplyRule::lenient),
        row<Api>("ownerGetTemplateSchema", invoking<Api>([=](Api &a) { return a.ownerGetTemplateSchema(t, 3); }),
                 "GET", u"/owner/contracts/templates/3/schema"_s, {}, none, ReplyRule::lenient),
        row<Api>("ownerUpdateTemplateSchema",
                 invoking<Api>([=](Api &a) { return a.ownerUpdateTemplateSchema(t, 3, {field}); }), "PUT",
                 u"/owner/contracts/templates/3/schema"_s, {},
                 ordered({{u"fields_json"_s, QJsonArray{field}}, {u"editor_mode"_s, u"form_builder"_s}}),
                 ReplyRule::lenient),
        row<Api>("ownerUpdateTemplateSchema with no fields",
                 invoking<Api>([=](Api &a) { return a.ownerUpdateTemplateSchema(t, 3, {}); }), "PUT",
                 u"/owner/contracts/templates/3/schema"_s, {},
                 ordered({{u"fields_json"_s, QJsonArray()}, {u"editor_mode"_s, u"form_builder"_s}}),
                 ReplyRule::lenient),
        row<Api>("ownerSuggestSchemaFromLegacy",
                 invoking<Api>([=](Api &a) { return a.ownerSuggestSchemaFromLegacy(t, 3); }), "POST",
                 u"/owner/contracts/templates/3/suggest-from-legacy"_s, {}, none, ReplyRule::lenient),
        row<Api>("ownerFormBuilderCatalog", invoking<Api>([=](Api &a) { return a.ownerFormBuilderCatalog(t); }),
                 "GET", u"/owner/contracts/form-builder/catalog"_s, {}, none, ReplyRule::lenient),
    };
}

} // namespace

class TstEndpointsContract : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_file = f.writeFile(u"heskem.docx"_s, "DOCX");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_file))

    // The import waits up to 15 minutes for its reply; other requests of
    // the family keep the client's 15 seconds.
    void importWaitsFifteenMinutes()
    {
        const QString file = m_file;
        checkOwnLimit<Api>(m_server, 900'000,
                           [file](Api &a) { return outcomeAsync(a.ownerImportContractFile(kTestToken, file, true)); });
        checkOwnLimit<Api>(m_server, 15'000,
                           [](Api &a) { return outcomeAsync(a.ownerGetTemplateSchema(kTestToken, 3)); });
    }

    void missingFileSendsNothing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.ownerImportContractFile(kTestToken, f.dir.filePath(u"gone.pdf"_s), false));
        QCOMPARE(got.message, kParseFailure);
        QCOMPARE(m_server.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsContract)
#include "tst_endpoints_contract.moc"
