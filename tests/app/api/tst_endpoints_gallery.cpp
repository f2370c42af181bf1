// Gallery endpoints.

#include "services/api/gallery_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = GalleryEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

QList<FamilyCase<Api>> cases(const QString &photoPath)
{
    const QString t = kTestToken;
    const ReplyRule passOn = ReplyRule::objectPassOn;
    return {
        row<Api>("getGalleryCorrectionsQueue", invoking<Api>([=](Api &a) { return a.getGalleryCorrectionsQueue(t); }),
                 "GET", u"/owner/gallery/corrections"_s, {}, none, ReplyRule::custom,
                 listProbes(u"corrections"_s, false)),
        row<Api>("resolveGalleryCorrection dismiss",
                 invoking<Api>([=](Api &a) { return a.resolveGalleryCorrection(t, 6, u"dismiss"_s); }), "POST",
                 u"/owner/gallery/corrections/6/resolve"_s, {}, QJsonObject{{u"action"_s, u"dismiss"_s}}),
        row<Api>("resolveGalleryCorrection reassign",
                 invoking<Api>([=](Api &a) { return a.resolveGalleryCorrection(t, 6, u"reassign"_s, 17); }), "POST",
                 u"/owner/gallery/corrections/6/resolve"_s, {},
                 QJsonObject{{u"action"_s, u"reassign"_s}, {u"corrected_child_id"_s, 17}}),
        row<Api>("deleteGalleryPhoto", invokingVoid<Api>([=](Api &a) { return a.deleteGalleryPhoto(t, 300); }),
                 "DELETE", u"/owner/gallery/300"_s, {}, none, ReplyRule::custom, nothingProbes()),
        row<Api>("getGallerySettings", invoking<Api>([=](Api &a) { return a.getGallerySettings(t); }), "GET",
                 u"/owner/gallery/settings"_s),
        row<Api>("updateGalleryDigestSchedule",
                 invoking<Api>([=](Api &a) { return a.updateGalleryDigestSchedule(t, 5, 18); }), "PUT",
                 u"/owner/gallery/settings"_s, {}, QJsonObject{{u"digest_day"_s, 5}, {u"digest_hour"_s, 18}}),
        row<Api>("updateGalleryFaceEngine",
                 invoking<Api>([=](Api &a) { return a.updateGalleryFaceEngine(t, u"on_device"_s); }), "PUT",
                 u"/owner/gallery/settings"_s, {}, QJsonObject{{u"face_engine"_s, u"on_device"_s}}),
        row<Api>("shareGalleryWithParents without a date",
                 invoking<Api>([=](Api &a) { return a.shareGalleryWithParents(t, {17, 18}, none, u"email"_s); }),
                 "POST", u"/owner/gallery/share"_s, {},
                 QJsonObject{{u"child_ids"_s, QJsonArray{17, 18}}, {u"send_method"_s, u"email"_s}}, passOn),
        row<Api>("shareGalleryWithParents of a day",
                 invoking<Api>([=](Api &a) { return a.shareGalleryWithParents(t, {17}, u"2026-12-14"_s, u"email"_s); }),
                 "POST", u"/owner/gallery/share"_s, {},
                 QJsonObject{{u"child_ids"_s, QJsonArray{17}}, {u"send_method"_s, u"email"_s},
                             {u"photo_date"_s, u"2026-12-14"_s}},
                 passOn),
        row<Api>("getUnmatchedFaces", invoking<Api>([=](Api &a) { return a.getUnmatchedFaces(t); }), "GET",
                 u"/owner/gallery/unmatched"_s, {}, none, passOn),
        row<Api>("matchFaceManually", invokingVoid<Api>([=](Api &a) { return a.matchFaceManually(t, 300, 17); }),
                 "POST", u"/owner/gallery/match"_s, {}, QJsonObject{{u"gallery_id"_s, 300}, {u"child_id"_s, 17}},
                 ReplyRule::custom, nothingProbes()),
        row<Api>("triggerCloudMigration", invoking<Api>([=](Api &a) { return a.triggerCloudMigration(t); }), "POST",
                 u"/owner/cloud/migrate"_s, {}, none, passOn),
        row<Api>("getChildPhotos", invoking<Api>([=](Api &a) { return a.getChildPhotos(t, 17, 60); }), "GET",
                 u"/gallery/child/17"_s, Query{{u"limit"_s, u"30"_s}, {u"offset"_s, u"60"_s}}, none, ReplyRule::custom,
                 listProbes(u"photos"_s, false)),
        formRow<Api>("uploadGalleryPhoto bare",
                     invoking<Api>([=](Api &a) { return a.uploadGalleryPhoto(t, photoPath, none, u"2026-12-14"_s); }),
                     "POST", u"/gallery/upload"_s,
                     {{u"photo"_s, u"yom huledet.jpg"_s, "JPEG"}, {u"photo_date"_s, none, "2026-12-14"}}),
        formRow<Api>("uploadGalleryPhoto with title and faces",
                     invoking<Api>([=](Api &a) {
                         return a.uploadGalleryPhoto(t, photoPath, u"[{\"x\":1}]"_s, u"2026-12-14"_s, u"יום הולדת"_s);
                     }),
                     "POST", u"/gallery/upload"_s,
                     {{u"photo"_s, u"yom huledet.jpg"_s, "JPEG"},
                      {u"title"_s, none, QString(u"יום הולדת"_s).toUtf8()},
                      {u"photo_date"_s, none, "2026-12-14"},
                      {u"faces"_s, none, "[{\"x\":1}]"}}),
        row<Api>("getGalleryHighlights", invoking<Api>([=](Api &a) { return a.getGalleryHighlights(t); }), "GET",
                 u"/gallery/highlights"_s, {}, none, ReplyRule::custom, listProbes(u"photos"_s, false)),
        row<Api>("getGalleryComments", invoking<Api>([=](Api &a) { return a.getGalleryComments(t, 300); }), "GET",
                 u"/gallery/300/comments"_s, {}, none, ReplyRule::custom, listProbes(u"comments"_s, false)),
        row<Api>("addGalleryComment", invoking<Api>([=](Api &a) { return a.addGalleryComment(t, 300, u"מתוק"_s); }),
                 "POST", u"/gallery/300/comments"_s, {},
                 ordered({{u"comment_text"_s, u"מתוק"_s}, {u"text"_s, u"מתוק"_s}, {u"comment"_s, u"מתוק"_s}})),
        row<Api>("toggleGalleryFavorite", invoking<Api>([=](Api &a) { return a.toggleGalleryFavorite(t, 300); }),
                 "POST", u"/gallery/300/favorite"_s),
        row<Api>("toggleGalleryLike", invoking<Api>([=](Api &a) { return a.toggleGalleryLike(t, 300); }), "POST",
                 u"/gallery/300/like"_s),
        row<Api>("reportGalleryMismatch without a reason",
                 invoking<Api>([=](Api &a) { return a.reportGalleryMismatch(t, 300, 17, QString()); }), "POST",
                 u"/gallery/300/report-mismatch"_s, {}, QJsonObject{{u"original_child_id"_s, 17}}),
        row<Api>("reportGalleryMismatch with a reason",
                 invoking<Api>([=](Api &a) { return a.reportGalleryMismatch(t, 300, 17, u"לא הבן שלי"_s); }), "POST",
                 u"/gallery/300/report-mismatch"_s, {},
                 QJsonObject{{u"original_child_id"_s, 17}, {u"reason"_s, u"לא הבן שלי"_s}}),
        row<Api>("shareGalleryAsParent", invoking<Api>([=](Api &a) { return a.shareGalleryAsParent(t, 300); }), "POST",
                 u"/gallery/300/share-as-parent"_s),
    };
}

} // namespace

class TstEndpointsGallery : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_photo = f.writeFile(u"D:\\pics\\yom huledet.jpg"_s, "JPEG");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_photo))

    // A share address that is not https counts as absent.
    void shareAddressesMustBeHttps()
    {
        Api api;
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"share_url"_s, u"http://x.example/s/1"_s},
                                                            {u"rest_url"_s, u"https://x.example/r/1"_s},
                                                            {u"success"_s, true}}));
        Outcome got = outcomeOf(api.shareGalleryAsParent(kTestToken, 300));
        QVERIFY(matches(got, valueOf(QJsonObject{{u"rest_url"_s, u"https://x.example/r/1"_s}, {u"success"_s, true}})));
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"share_url"_s, u"https://x.example/s/1"_s},
                                                            {u"rest_url"_s, u"ftp://x.example/r/1"_s}}));
        got = outcomeOf(api.shareGalleryAsParent(kTestToken, 300));
        QVERIFY(matches(got, valueOf(QJsonObject{{u"share_url"_s, u"https://x.example/s/1"_s}})));
    }

    void deleteFailurePassesOn()
    {
        Api api;
        m_server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        const Outcome got = outcomeOfVoid(api.deleteGalleryPhoto(kTestToken, 1));
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, u"תקלה"_s);
    }

    void missingPhotoSendsNothing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got =
            outcomeOf(api.uploadGalleryPhoto(kTestToken, f.dir.filePath(u"gone.jpg"_s), std::nullopt, u"2026-12-14"_s));
        QCOMPARE(got.message, kParseFailure);
        QCOMPARE(m_server.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsGallery)
#include "tst_endpoints_gallery.moc"
