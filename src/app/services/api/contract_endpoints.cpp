/*
 * Sends the owner's contract and template requests, each as a single ApiRequest handed to call
 * together with a reader for the reply body and a policy for failures. Nothing is kept between
 * calls, so the session token travels with each one. The contract methods use parse() and the
 * template methods rethrow(), which decides what kind of error a caller has to catch. Readers
 * differ too: shape::object wants a JSON object, while shape::objectOrEmpty also accepts a reply
 * without a body.
 */
#include "services/api/contract_endpoints.h"

#include "services/api/json_body.h"

#include <QJsonArray>

#include <chrono>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Common root of the template routes that name an id; callers append the action, so id 7 with
// "logo" addresses /owner/contracts/templates/7/logo.
ApiPath templatePath(qint64 templateId)
{
    return ApiPath(u"/owner/contracts/templates") / templateId;
}

} // namespace

QCoro::Task<QJsonObject> ContractEndpoints::ownerGetContracts(QString token, std::optional<QString> status)
{
    return call(token, ApiRequest::get(u"/owner/contracts"_s).withOptionalQuery(u"status"_s, status), shape::object,
                parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerGetContract(QString token, qint64 contractId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/contracts") / contractId), shape::object, parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerAddContract(QString token, QJsonObject contract)
{
    return call(token, ApiRequest::post(u"/owner/contracts"_s).withBody(contract), shape::object, parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerUpdateContract(QString token, qint64 contractId, QJsonObject contract)
{
    return call(token, ApiRequest::put(ApiPath(u"/owner/contracts") / contractId).withBody(contract), shape::object,
                parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerSendContract(QString token, qint64 contractId, QJsonObject sending)
{
    return call(token, ApiRequest::post(ApiPath(u"/owner/contracts") / contractId / u"send").withBody(sending),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerCreateContractFromTemplate(QString token, qint64 templateId)
{
    // The template id ends the path and no body is attached, so the draft's content is not chosen
    // here.
    return call(token, ApiRequest::post(ApiPath(u"/owner/contracts/from-template") / templateId).typed(),
                shape::objectOrEmpty, parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerImportContractFile(QString token, QString filePath, bool smartAi)
{
    // The form is built first and then moved into the request, so it must not be touched after the
    // call line. The 900 second limit leaves fifteen minutes for the upload and the server's
    // reading of the file.
    MultipartForm form;
    form.addFile(u"file"_s, filePath, MultipartForm::baseName(filePath));
    form.addFlag(u"smart_ai"_s, smartAi);
    return call(token,
                ApiRequest::post(u"/owner/contracts/import-file"_s).withForm(std::move(form)).withTimeout(900s).typed(),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerPreviewTemplate(QString token, qint64 templateId)
{
    // Posts an explicit empty JSON object, unlike ownerSuggestSchemaFromLegacy, which attaches no
    // body at all.
    return call(token, ApiRequest::post(templatePath(templateId) / u"preview").withBody(QJsonObject()).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerUploadTemplateLogo(QString token, qint64 templateId, QString fileName,
                                                                    QString imageBase64)
{
    // A plain QJsonObject sorts its keys and would put filename first; the ordered body is given
    // image_base64 first.
    return call(token,
                ApiRequest::post(templatePath(templateId) / u"logo")
                    .withBody(jsonbody::ordered({{u"image_base64"_s, imageBase64}, {u"filename"_s, fileName}}))
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerDeleteTemplateLogo(QString token, qint64 templateId)
{
    return call(token, ApiRequest::del(templatePath(templateId) / u"logo").typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerGetTemplateSchema(QString token, qint64 templateId)
{
    return call(token, ApiRequest::get(templatePath(templateId) / u"schema").typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerUpdateTemplateSchema(QString token, qint64 templateId,
                                                                      QList<QJsonObject> fields)
{
    // The array keeps the order of the list, and an empty list goes out as an empty array instead
    // of being left out. Despite its key, fields_json carries a real JSON array, not a string
    // holding JSON. The editor mode is fixed, since the caller has no parameter for it.
    QJsonArray list;
    for (const QJsonObject &field : fields)
        list.append(field);
    return call(token,
                ApiRequest::put(templatePath(templateId) / u"schema")
                    .withBody(jsonbody::ordered({{u"fields_json"_s, list}, {u"editor_mode"_s, u"form_builder"_s}}))
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerSuggestSchemaFromLegacy(QString token, qint64 templateId)
{
    return call(token, ApiRequest::post(templatePath(templateId) / u"suggest-from-legacy").typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ContractEndpoints::ownerFormBuilderCatalog(QString token)
{
    return call(token, ApiRequest::get(u"/owner/contracts/form-builder/catalog"_s).typed(), shape::objectOrEmpty,
                rethrow());
}

} // namespace nuvela
