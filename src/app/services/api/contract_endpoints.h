#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's contracts with parents and their templates: contracts,
// drafts from library templates, the file import (up to 900 seconds), and
// the form builder's template tools.
//
// Every method takes the session token first. The contract methods turn
// failures other than the transport's into the parse failure; the template
// methods pass them on unchanged.
class ContractEndpoints : public virtual ApiCore {
public:
    // Contracts. `status` is sent only when given (an empty one is sent).
    QCoro::Task<QJsonObject> ownerGetContracts(QString token, std::optional<QString> status = std::nullopt);
    QCoro::Task<QJsonObject> ownerGetContract(QString token, qint64 contractId);
    QCoro::Task<QJsonObject> ownerAddContract(QString token, QJsonObject contract);
    QCoro::Task<QJsonObject> ownerUpdateContract(QString token, qint64 contractId, QJsonObject contract);
    QCoro::Task<QJsonObject> ownerSendContract(QString token, qint64 contractId, QJsonObject sending);
    // A reply without a body gives an empty object.
    QCoro::Task<QJsonObject> ownerCreateContractFromTemplate(QString token, qint64 templateId);
    QCoro::Task<QJsonObject> ownerImportContractFile(QString token, QString filePath, bool smartAi);

    // Templates and the form builder (a reply without a body gives an
    // empty object).
    QCoro::Task<QJsonObject> ownerPreviewTemplate(QString token, qint64 templateId);
    QCoro::Task<QJsonObject> ownerUploadTemplateLogo(QString token, qint64 templateId, QString fileName,
                                                     QString imageBase64);
    QCoro::Task<QJsonObject> ownerDeleteTemplateLogo(QString token, qint64 templateId);
    QCoro::Task<QJsonObject> ownerGetTemplateSchema(QString token, qint64 templateId);
    QCoro::Task<QJsonObject> ownerUpdateTemplateSchema(QString token, qint64 templateId, QList<QJsonObject> fields);
    QCoro::Task<QJsonObject> ownerSuggestSchemaFromLegacy(QString token, qint64 templateId);
    QCoro::Task<QJsonObject> ownerFormBuilderCatalog(QString token);
};

} // namespace nuvela
