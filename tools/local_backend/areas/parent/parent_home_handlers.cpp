/*
 * Answers the layout of the parent's home from the store or a fixture, and hands the photo upload
 * to the shared file code together with the 404 for a missing parent.
 */
#include "areas/parent/parent_home_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/store/store.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::parent_home {

namespace {

const QString kLayouts = u"parent_ui_layouts"_s;

} // namespace

RouteReply uiLayout(RouteRequest &request, Backend &backend)
{
    const QJsonObject fallback = backend.fixture(u"parent_ui_layout"_s).toObject();
    const QList<QJsonObject> stored = backend.store().documents(kLayouts, request.who().daycareId);
    // Only the first stored row counts. A row without a layout object gives an empty layout, not
    // the fixture's.
    const QJsonObject effective = stored.isEmpty() ? fallback.value(u"effective"_s).toObject()
                                                   : stored.constFirst().value(u"layout"_s).toObject();
    return RouteReply::ok(
        {{u"success"_s, true}, {u"effective"_s, effective}, {u"catalog"_s, fallback.value(u"catalog"_s)}});
}

RouteReply profilePhoto(RouteRequest &request, Backend &backend)
{
    return replaceOwnProfilePhoto(request, backend, ApiError(404, u"parent_not_found"_s, u"ההורה לא נמצא/ה."_s));
}

} // namespace nuvela::backend::parent_home
