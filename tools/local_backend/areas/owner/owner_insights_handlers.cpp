#include "areas/owner/owner_insights_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_insights {

RouteReply insights(RouteRequest &request, Backend &backend)
{
    static const QStringList periods{u"week"_s, u"month"_s, u"year"_s};
    const QString period = request.query.queryItemValue(u"period"_s);
    if (!periods.contains(period))
        throw ApiError(400, u"invalid_period"_s, u"תקופה לא תקינה"_s, {{u"params"_s, u"period"_s}});
    const QJsonObject figures = backend.fixture(u"owner_insights"_s)
                                    .toObject()
                                    .value(QString::number(request.who().daycareId))
                                    .toObject()
                                    .value(period)
                                    .toObject();
    QJsonObject reply = figures;
    reply.insert(u"success"_s, true);
    reply.insert(u"period"_s, period);
    return RouteReply::ok(reply);
}

} // namespace nuvela::backend::owner_insights
