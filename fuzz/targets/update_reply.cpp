// The `/app/version` reply as the update check reads it: the reply record,
// whether an update is offered against a few installed and set-aside
// builds, and the dialog's content. A `latest_build` that is no number is
// refused with the check's own error; the dialog's link is a web address
// with a host, or there is none.

#include "services/shell/app_update_service.h"
#include "support/fuzz_support.h"
#include "utils/errors.h"

#include <QJsonObject>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonValue> value = fuzz::jsonValueOf(fuzz::bytesOf(data, size));
    if (!value || !value->isObject())
        return 0;
    const QJsonObject reply = value->toObject();
    std::optional<AppUpdateService::VersionReply> read;
    try {
        read = AppUpdateService::readReply(reply);
    } catch (const AppException &) {
        require(reply.value(u"latest_build"_s).isDouble() == false, "a numeric latest_build was refused");
        return 0;
    }
    if (!read)
        return 0;
    for (const QString *text : {&read->latestVersion, &read->iosStoreUrl, &read->websiteInfoUrl, &read->apkDirectUrl})
        require(*text == text->trimmed(), "a text member of the reply with spaces at its ends", *text);

    for (const qint64 installed : {qint64(0), qint64(1), read->latestBuild - 1, read->latestBuild}) {
        for (const qint64 dismissed : {qint64(0), read->latestBuild}) {
            if (AppUpdateService::updateOffered(read->latestBuild, installed, dismissed))
                require(read->latestBuild > 0 && installed < read->latestBuild && dismissed < read->latestBuild,
                        "an update offered that is not newer");
        }
    }

    const AppUpdateService::Offer offer = AppUpdateService::offerFor(*read);
    require(offer.latestBuild == read->latestBuild && offer.latestVersion == read->latestVersion,
            "the offer is of another build than the reply");
    require(!offer.text.isEmpty(), "an offer without its paragraph");
    require(offer.linkUrl.isEmpty() == offer.linkLabel.isEmpty(), "a link without its label, or a label alone",
            offer.linkUrl);
    if (!offer.linkUrl.isEmpty()) {
        const QUrl url(offer.linkUrl);
        const QString scheme = url.scheme().toLower();
        require((scheme == u"https"_s || scheme == u"http"_s) && !url.host().isEmpty(),
                "a link button to an address that is no web address", offer.linkUrl);
        require(offer.linkUrl == read->iosStoreUrl || offer.linkUrl == read->websiteInfoUrl
                    || offer.linkUrl == read->apkDirectUrl,
                "a link that is none of the reply's addresses", offer.linkUrl);
    }
    return 0;
}
