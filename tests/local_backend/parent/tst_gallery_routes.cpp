// The photo gallery over HTTP: what a parent, a staff member and the owner
// see of a month; the week's highlights; likes and favourites kept per user;
// comments; wrong-tag reports for the owner's queue; share links and the
// pictures, served without a token; and the daycare fence on every route.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;
using nuvela::test::kSeedGolanPhone;
using nuvela::test::rowIds;

namespace {

const QString kOwner = u"0501234567"_s;
const QString kStaff = u"0503456789"_s;

QString month(int offset)
{
    return QDate::currentDate().addMonths(offset).toString(u"yyyy-MM"_s);
}

} // namespace

class TestGalleryRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"parent"_s) { return tokens.token(phone, role); }
    QJsonArray photos(const QString &query, const QString &who)
    {
        return backend.send("GET", u"/gallery"_s + query, {}, who).json().value(u"photos"_s).toArray();
    }
    // Every seeded photo of the daycare, whatever its month.
    QJsonArray all(const QString &who) { return photos(QString(), who); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    // A parent sees only photos tagged with their children, only those tags,
    // and a photo with other faces only as its covered copy; staff and the
    // owner see the daycare's every photo with its full addresses.
    void whoSeesWhat()
    {
        const QJsonArray mine = all(token(kSeedGolanPhone));
        QList<qint64> seen = rowIds(mine);
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, (QList<qint64>{9001, 9002, 9003, 9005, 9006, 9007, 9008, 9009, 9011, 9012}));
        for (const QJsonValue &v : mine) {
            const QJsonObject photo = v.toObject();
            for (const QJsonValue &tag : photo.value(u"child_ids"_s).toArray())
                QVERIFY(tag.toInteger() == 3 || tag.toInteger() == 4);
            QVERIFY(!photo.contains(u"face_tag_names"_s));
        }
        QVERIFY(byId(mine, 9004).isEmpty()); // children 1 and 2 only
        QVERIFY(byId(mine, 9013).isEmpty()); // the other daycare
        const QJsonObject sandbox = byId(mine, 9003);
        QCOMPARE(sandbox.value(u"is_multi_face"_s), QJsonValue(true));
        QCOMPARE(sandbox.value(u"child_ids"_s).toArray(), QJsonArray{4});
        QVERIFY(!sandbox.value(u"blurred_image_url"_s).toString().isEmpty());
        QVERIFY(!sandbox.contains(u"image_url"_s) && !sandbox.contains(u"thumbnail_url"_s));
        // Both children and two faces: nobody else is in it.
        const QJsonObject breakfast = byId(mine, 9002);
        QCOMPARE(breakfast.value(u"is_multi_face"_s), QJsonValue(false));
        QVERIFY(!breakfast.value(u"image_url"_s).toString().isEmpty());

        for (const QString &who : {token(kOwner, u"owner"_s), token(kStaff, u"employee"_s)}) {
            const QJsonArray everything = all(who);
            QCOMPARE(everything.size(), 44); // with the owner's month of 32 photos
            const QJsonObject party = byId(everything, 9006);
            QCOMPARE(party.value(u"child_ids"_s).toArray(), (QJsonArray{3, 6, 7}));
            QCOMPARE(party.value(u"is_multi_face"_s), QJsonValue(false));
            QVERIFY(!party.value(u"image_url"_s).toString().isEmpty());
        }
    }

    // The month, limit and offset; newest first; a month that is no month 400.
    void monthLimitAndOffset()
    {
        const QString parent = token(kSeedGolanPhone);
        const QJsonArray previous = photos(u"?month="_s + month(-1), parent);
        for (const QJsonValue &v : previous)
            QVERIFY(v.toObject().value(u"photo_date"_s).toString().startsWith(month(-1)));
        const QJsonArray page = photos(u"?limit=3"_s, parent);
        QCOMPARE(page.size(), 3);
        const QJsonArray next = photos(u"?limit=3&offset=3"_s, parent);
        QCOMPARE(rowIds(all(parent)).mid(3, 3), rowIds(next));
        QVERIFY(page.at(0).toObject().value(u"photo_date"_s).toString()
                >= page.at(1).toObject().value(u"photo_date"_s).toString());
        QCOMPARE(backend.send("GET", u"/gallery?month=13-2026"_s, {}, parent).status, 400);
    }

    void highlightsAreTheLastWeek()
    {
        const QJsonArray week = backend.send("GET", u"/gallery/highlights"_s, {}, token(kSeedGolanPhone))
                                    .json()
                                    .value(u"photos"_s)
                                    .toArray();
        const QString since = QDate::currentDate().addDays(-6).toString(Qt::ISODate);
        QVERIFY(!week.isEmpty());
        for (const QJsonValue &v : week)
            QVERIFY(v.toObject().value(u"photo_date"_s).toString() >= since);
        QVERIFY(!rowIds(week).contains(9004));
    }

    // Per user: the parent's like counts once and comes off again; the
    // owner's like is the owner's own; favourites alike.
    void likesAndFavouritesArePerUser()
    {
        const QString parent = token(kSeedGolanPhone);
        const QString owner = token(kOwner, u"owner"_s);
        QJsonObject reply = backend.send("POST", u"/gallery/9001/like"_s, {}, parent).json();
        QCOMPARE(reply.value(u"liked"_s), QJsonValue(true));
        QCOMPARE(reply.value(u"like_count"_s).toInteger(), 1);
        reply = backend.send("POST", u"/gallery/9001/like"_s, {}, owner).json();
        QCOMPARE(reply.value(u"like_count"_s).toInteger(), 2);
        const QJsonObject seen = byId(all(parent), 9001);
        QCOMPARE(seen.value(u"like_count"_s).toInteger(), 2);
        QCOMPARE(seen.value(u"user_liked"_s), QJsonValue(true));
        reply = backend.send("POST", u"/gallery/9001/like"_s, {}, parent).json();
        QCOMPARE(reply.value(u"liked"_s), QJsonValue(false));
        QCOMPARE(reply.value(u"like_count"_s).toInteger(), 1);

        QCOMPARE(backend.send("POST", u"/gallery/9001/favorite"_s, {}, parent).json().value(u"favorited"_s),
                 QJsonValue(true));
        QCOMPARE(byId(all(parent), 9001).value(u"is_favorite"_s), QJsonValue(true));
        QCOMPARE(byId(all(owner), 9001).value(u"is_favorite"_s), QJsonValue(false));
    }

    void commentsCarryTheAuthor()
    {
        const QString parent = token(kSeedGolanPhone);
        const QJsonObject sent =
            backend.send("POST", u"/gallery/9002/comments"_s, QJsonObject{{u"comment"_s, u"  איזה כיף!  "_s}}, parent)
                .json();
        QVERIFY(sent.value(u"comment_id"_s).toInteger() > 0);
        const QJsonArray list = backend.send("GET", u"/gallery/9002/comments"_s, {}, token(kStaff, u"employee"_s))
                                    .json()
                                    .value(u"comments"_s)
                                    .toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value(u"comment_text"_s).toString(), u"איזה כיף!"_s);
        QVERIFY(list.at(0).toObject().value(u"parent_name"_s).toString().contains(u"רונן"_s));
        QVERIFY(QDateTime::fromString(list.at(0).toObject().value(u"created_at"_s).toString(), Qt::ISODate).isValid());
        QCOMPARE(backend.send("POST", u"/gallery/9002/comments"_s, QJsonObject{{u"text"_s, u"   "_s}}, parent).status,
                 400);
    }

    // Only a child of the caller's tagged in the photo; the reason only when
    // given; the report waits as pending.
    void wrongTagReports()
    {
        const QString parent = token(kSeedGolanPhone);
        QCOMPARE(
            backend.send("POST", u"/gallery/9003/report-mismatch"_s, QJsonObject{{u"original_child_id"_s, 3}}, parent)
                .status,
            400);
        QCOMPARE(
            backend.send("POST", u"/gallery/9003/report-mismatch"_s, QJsonObject{{u"original_child_id"_s, 5}}, parent)
                .status,
            400);
        const auto ok = backend.send("POST", u"/gallery/9003/report-mismatch"_s,
                                     QJsonObject{{u"original_child_id"_s, 4}, {u"reason"_s, u"זה לא הוא"_s}}, parent);
        QCOMPARE(ok.status, 201);
        QCOMPARE(backend
                     .send("POST", u"/gallery/9003/report-mismatch"_s, QJsonObject{{u"original_child_id"_s, 4}},
                           token(kOwner, u"owner"_s))
                     .status,
                 403);
    }

    // The link serves the copy the parent sees; pictures need no token,
    // but an unknown name finds nothing.
    void shareLinksAndPictures()
    {
        const QString parent = token(kSeedGolanPhone);
        const QJsonObject reply = backend.send("POST", u"/gallery/9003/share-as-parent"_s, {}, parent).json();
        const QString link = reply.value(u"share_url"_s).toString();
        QVERIFY(link.startsWith(backend.apiUrl() + u"/gallery/shared/"_s));
        const QString blurred = byId(all(parent), 9003).value(u"blurred_image_url"_s).toString();
        const auto fetch = [&](const QString &address) {
            return backend.send("GET", QUrl(address).path(), {}, QString());
        };
        const auto shared = fetch(link);
        QCOMPARE(shared.status, 200);
        QCOMPARE(shared.body, fetch(blurred).body);
        QVERIFY(shared.body.startsWith("\x89PNG"));
        QCOMPARE(fetch(backend.apiUrl() + u"/gallery/media/nothing.png"_s).status, 404);
        QCOMPARE(fetch(backend.apiUrl() + u"/gallery/shared/0000"_s).status, 404);
    }

    // Every route keeps to the token's daycare and the parent's children.
    void theFence()
    {
        const QString parent = token(kSeedGolanPhone);
        const QString owner = token(kOwner, u"owner"_s);
        for (const QString &path :
             {u"/gallery/9013/like"_s, u"/gallery/9013/favorite"_s, u"/gallery/9013/share-as-parent"_s})
            QCOMPARE(backend.send("POST", path, {}, owner).status, 403);
        QCOMPARE(backend.send("GET", u"/gallery/9013/comments"_s, {}, owner).status, 403);
        QCOMPARE(backend.send("GET", u"/gallery/9004/comments"_s, {}, parent).status, 403);
        QCOMPARE(backend.send("POST", u"/gallery/9004/like"_s, {}, parent).status, 403);
        QCOMPARE(backend.send("POST", u"/gallery/99999/like"_s, {}, parent).status, 404);
        QCOMPARE(backend.send("GET", u"/gallery"_s, {}, QString()).status, 401);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestGalleryRoutes)
#include "tst_gallery_routes.moc"
