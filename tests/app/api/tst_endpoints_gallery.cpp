// Gallery endpoints.

#include "services/api/gallery_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_gallery_test {

namespace {

using Api = GalleryEndpoints;
using Row = EndpointRow<Api>;

// Gives extra replies for shareGalleryAsParent, each paired with the value the caller should get
// back. In the first, the http share_url is dropped while rest_url and success stay; in the
// second, the ftp rest_url is dropped and share_url stays. So each address is judged on its own,
// and a bad one neither fails the call nor takes the other fields with it.
QList<Probe> shareAddressProbes()
{
    // Serves as rest_url in the first probe and as share_url in the second, so both keys are seen
    // kept once and dropped once.
    const QString https = u"https://x.example/s/1"_s;
    return {
        {"plain http share address",
         CannedReply::json(
             200,
             QJsonObject{{u"share_url"_s, u"http://x.example/s/1"_s}, {u"rest_url"_s, https}, {u"success"_s, true}}),
         valueOf(QJsonObject{{u"rest_url"_s, https}, {u"success"_s, true}})},
        {"ftp rest address",
         CannedReply::json(200, QJsonObject{{u"share_url"_s, https}, {u"rest_url"_s, u"ftp://x.example/r/1"_s}}),
         valueOf(QJsonObject{{u"share_url"_s, https}})},
    };
}

// Builds the table: each row ties one call to the method, path, query and body it must send, and
// where reads() is given, to how replies must come back. photoPath has to name a file that already
// exists with the bytes "JPEG", because the upload rows expect exactly those bytes in the photo
// part. The two settings rows share one PUT path, and each body holds just the fields of its own
// call.
QList<Row> rows(const QString &photoPath)
{
    // The [=] callbacks copy this local and photoPath, so they stay valid after rows() has
    // returned and its locals are gone.
    const QString t = kTestToken;
    const ReplyRule passOn = ReplyRule::objectPassOn;
    // Several rows pin what the arguments alone don't show. getChildPhotos(t, 17, 60) must send
    // offset=60 together with limit=30, which the caller never passes. addGalleryComment repeats
    // one text under three keys. An empty reason in reportGalleryMismatch leaves the key out
    // instead of sending "". An upload whose file is missing must end in kParseFailure with no
    // request made, and a 500 reply to deleteGalleryPhoto must surface the server's own message.
    return {
        Row("getGalleryCorrectionsQueue", [=](Api &a) { return a.getGalleryCorrectionsQueue(t); })
            .get(u"/owner/gallery/corrections"_s)
            .reads(listProbes(u"corrections"_s, false)),
        Row("resolveGalleryCorrection dismiss", [=](Api &a) { return a.resolveGalleryCorrection(t, 6, u"dismiss"_s); })
            .post(u"/owner/gallery/corrections/6/resolve"_s)
            .json(QJsonObject{{u"action"_s, u"dismiss"_s}}),
        Row("resolveGalleryCorrection reassign",
            [=](Api &a) { return a.resolveGalleryCorrection(t, 6, u"reassign"_s, 17); })
            .post(u"/owner/gallery/corrections/6/resolve"_s)
            .json(QJsonObject{{u"action"_s, u"reassign"_s}, {u"corrected_child_id"_s, 17}}),
        Row("deleteGalleryPhoto", [=](Api &a) { return a.deleteGalleryPhoto(t, 300); })
            .del(u"/owner/gallery/300"_s)
            .reads(nothingProbes()
                   + QList<Probe>{{"server error", CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}),
                                   appError(u"תקלה"_s)}}),
        Row("getGallerySettings", [=](Api &a) { return a.getGallerySettings(t); }).get(u"/owner/gallery/settings"_s),
        Row("updateGalleryDigestSchedule", [=](Api &a) { return a.updateGalleryDigestSchedule(t, 5, 18); })
            .put(u"/owner/gallery/settings"_s)
            .json(QJsonObject{{u"digest_day"_s, 5}, {u"digest_hour"_s, 18}}),
        Row("updateGalleryFaceEngine", [=](Api &a) { return a.updateGalleryFaceEngine(t, u"on_device"_s); })
            .put(u"/owner/gallery/settings"_s)
            .json(QJsonObject{{u"face_engine"_s, u"on_device"_s}}),
        Row("shareGalleryWithParents without a date",
            [=](Api &a) {
                // With none as the date, photo_date must be missing from the body; the next row
                // passes a day and expects the key. The child ids travel as a JSON array even when
                // there is just one.
                return a.shareGalleryWithParents(t, {17, 18}, none, u"email"_s);
            })
            .post(u"/owner/gallery/share"_s)
            .json(QJsonObject{{u"child_ids"_s, QJsonArray{17, 18}}, {u"send_method"_s, u"email"_s}})
            .reads(passOn),
        Row("shareGalleryWithParents of a day",
            [=](Api &a) { return a.shareGalleryWithParents(t, {17}, u"2026-12-14"_s, u"email"_s); })
            .post(u"/owner/gallery/share"_s)
            .json(QJsonObject{
                {u"child_ids"_s, QJsonArray{17}}, {u"send_method"_s, u"email"_s}, {u"photo_date"_s, u"2026-12-14"_s}})
            .reads(passOn),
        Row("getUnmatchedFaces", [=](Api &a) { return a.getUnmatchedFaces(t); })
            .get(u"/owner/gallery/unmatched"_s)
            .reads(passOn),
        Row("matchFaceManually", [=](Api &a) { return a.matchFaceManually(t, 300, 17); })
            .post(u"/owner/gallery/match"_s)
            .json(QJsonObject{{u"gallery_id"_s, 300}, {u"child_id"_s, 17}})
            .reads(nothingProbes()),
        Row("triggerCloudMigration", [=](Api &a) { return a.triggerCloudMigration(t); })
            .post(u"/owner/cloud/migrate"_s)
            .reads(passOn),
        Row("getChildPhotos", [=](Api &a) { return a.getChildPhotos(t, 17, 60); })
            .get(u"/gallery/child/17"_s, {{u"limit"_s, u"30"_s}, {u"offset"_s, u"60"_s}})
            .reads(listProbes(u"photos"_s, false)),
        Row("uploadGalleryPhoto bare",
            [=](Api &a) { return a.uploadGalleryPhoto(t, photoPath, none, u"2026-12-14"_s); })
            .post(u"/gallery/upload"_s)
            .form({{u"photo"_s, u"yom huledet.jpg"_s, "JPEG"}, {u"photo_date"_s, none, "2026-12-14"}}),
        Row("uploadGalleryPhoto of a missing file",
            [=](Api &a) { return a.uploadGalleryPhoto(t, missingFile(u"gone.jpg"_s), none, u"2026-12-14"_s); })
            .sendsNothing(appError(kParseFailure)),
        Row("uploadGalleryPhoto with title and faces",
            [=](Api &a) {
                // The arguments run faces, date, title, while the form lists photo, title,
                // photo_date, faces. The faces text goes out unchanged as its own part, and the
                // Hebrew title as UTF-8 bytes.
                return a.uploadGalleryPhoto(t, photoPath, u"[{\"x\":1}]"_s, u"2026-12-14"_s, u"יום הולדת"_s);
            })
            .post(u"/gallery/upload"_s)
            .form({{u"photo"_s, u"yom huledet.jpg"_s, "JPEG"},
                   {u"title"_s, none, QString(u"יום הולדת"_s).toUtf8()},
                   {u"photo_date"_s, none, "2026-12-14"},
                   {u"faces"_s, none, "[{\"x\":1}]"}}),
        Row("getGalleryHighlights", [=](Api &a) { return a.getGalleryHighlights(t); })
            .get(u"/gallery/highlights"_s)
            .reads(listProbes(u"photos"_s, false)),
        Row("getGalleryComments", [=](Api &a) { return a.getGalleryComments(t, 300); })
            .get(u"/gallery/300/comments"_s)
            .reads(listProbes(u"comments"_s, false)),
        Row("addGalleryComment", [=](Api &a) { return a.addGalleryComment(t, 300, u"מתוק"_s); })
            .post(u"/gallery/300/comments"_s)
            .json(ordered({{u"comment_text"_s, u"מתוק"_s}, {u"text"_s, u"מתוק"_s}, {u"comment"_s, u"מתוק"_s}})),
        Row("toggleGalleryFavorite", [=](Api &a) { return a.toggleGalleryFavorite(t, 300); })
            .post(u"/gallery/300/favorite"_s),
        Row("toggleGalleryLike", [=](Api &a) { return a.toggleGalleryLike(t, 300); }).post(u"/gallery/300/like"_s),
        Row("reportGalleryMismatch without a reason",
            [=](Api &a) { return a.reportGalleryMismatch(t, 300, 17, QString()); })
            .post(u"/gallery/300/report-mismatch"_s)
            .json(QJsonObject{{u"original_child_id"_s, 17}}),
        Row("reportGalleryMismatch with a reason",
            [=](Api &a) { return a.reportGalleryMismatch(t, 300, 17, u"לא הבן שלי"_s); })
            .post(u"/gallery/300/report-mismatch"_s)
            .json(QJsonObject{{u"original_child_id"_s, 17}, {u"reason"_s, u"לא הבן שלי"_s}}),
        // A share address that is not https counts as absent.
        Row("shareGalleryAsParent", [=](Api &a) { return a.shareGalleryAsParent(t, 300); })
            .post(u"/gallery/300/share-as-parent"_s)
            .reads(probesFor(ReplyRule::object) + shareAddressProbes()),
    };
}

} // namespace

// Qt Test calls table_data first, then runs table once for each row registered there. The fixture
// is a member, so all rows of a run share it.
class TstEndpointsGallery : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Must stay declared after fx: members are initialised in declaration order, and this
    // initialiser already calls fx. The upload rows expect the file name "yom huledet.jpg", so the
    // folders must be cut off and the space kept.
    QString m_photo = fx.writeFile(u"D:\\pics\\yom huledet.jpg"_s, "JPEG");

private Q_SLOTS:
    void table_data() { addRows(rows(m_photo)); }
    // The list is built afresh for every run, so rows() has to return the same rows under the same
    // names as it did for table_data.
    void table() { runRow(fx, rows(m_photo)); }
};

// Q_OBJECT is used in a .cpp here, so the moc output has to be included below; without it the
// class's meta-object code would be missing at link time.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsGallery)
} // namespace endpoints_gallery_test
#include "tst_endpoints_gallery.moc"
