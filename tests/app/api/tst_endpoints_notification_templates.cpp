/*
 * Checks the calls that list, save and test-send notification templates, by comparing the requests
 * they make and the values they hand back. Most cases are rows that table_data registers and table
 * runs against one shared fixture. A separate slot looks at the raw request path, because the
 * table's path for the key "a/b" reads the same whether or not its slash was escaped.
 */
#include "services/api/notification_template_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace endpoints_notification_templates_test {

using Api = NotificationTemplateEndpoints;
using Row = EndpointRow<Api>;

class TestEndpointsNotificationTemplates : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

    QList<Row> rows() const
    {
        const QString t = kTestToken;
        // Serves as both the reply and the expected value, so an object must come back unchanged;
        // a list or an empty reply must give null instead.
        const QJsonObject sample{{u"success"_s, true}, {u"count"_s, 3}};
        return {
            Row("ownerListNotificationTemplates", [=](Api &a) { return a.ownerListNotificationTemplates(t); })
                .get(u"/owner/notifications/templates"_s)
                .reads(ReplyRule::anyToEmpty),
            Row("ownerSaveNotificationTemplate, every field",
                [=](Api &a) { return a.ownerSaveNotificationTemplate(t, u"a/b"_s, false, u"כותרת"_s, u"גוף"_s); })
                .post(u"/owner/notifications/templates/a/b"_s)
                .json(ordered({{u"enabled"_s, false}, {u"title"_s, u"כותרת"_s}, {u"body"_s, u"גוף"_s}}))
                .reads(ReplyRule::anyToEmpty),
            Row("ownerSaveNotificationTemplate, the body only",
                [=](Api &a) {
                    // std::nullopt leaves enabled and title out of the body, whereas the row above
                    // sends enabled as false because it was given.
                    return a.ownerSaveNotificationTemplate(t, u"late"_s, std::nullopt, std::nullopt, u"גוף"_s);
                })
                .post(u"/owner/notifications/templates/late"_s)
                .json(ordered({{u"body"_s, u"גוף"_s}}))
                .reads(ReplyRule::anyToEmpty),
            Row("ownerTestSendNotificationTemplate",
                [=](Api &a) { return a.ownerTestSendNotificationTemplate(t, u"late"_s); })
                .post(u"/owner/notifications/templates/late/test-send"_s)
                .reads({{"object reply", CannedReply::json(200, sample), valueOf(sample)},
                        {"list reply", CannedReply::json(200, QJsonArray{1}), valueOf(QJsonValue::Null)},
                        {"empty reply", CannedReply::empty(), valueOf(QJsonValue::Null)}}),
        };
    }

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    // A key holding "/" stays one segment of the path.
    void keyIsOneSegment()
    {
        Api api;
        outcomeOf(api.ownerSaveNotificationTemplate(kTestToken, u"attendance/late arrival"_s, true, std::nullopt,
                                                    std::nullopt));
        // Here the slash becomes %2F and the space %20. Unescaped, the slash would split the key
        // into two segments and address another path.
        QCOMPARE(fx.server.last().rawPath,
                 QByteArray("/wp-json/nuvela/v1/owner/notifications/templates/"
                            "attendance%2Flate%20arrival"));
        // The key sits mid-path in this call, so test-send must follow it as a segment of its own.
        outcomeOf(api.ownerTestSendNotificationTemplate(kTestToken, u"a/b"_s));
        QVERIFY(fx.server.last().rawPath.endsWith("/templates/a%2Fb/test-send"));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestEndpointsNotificationTemplates)
} // namespace endpoints_notification_templates_test
#include "tst_endpoints_notification_templates.moc"
