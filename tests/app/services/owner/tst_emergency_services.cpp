// What the emergency buttons share, without a window: the dial cells and
// their telephone links, the drag bounds of the floating button, the
// emergency medical service's video launcher with its incident records and
// hint, and the crop page's arithmetic.

#include "services/attendance/attendance_gps.h"
#include "services/owner/emergency_actions.h"
#include "services/owner/emergency_dial.h"
#include "services/owner/mda_emergency.h"
#include "services/parent/image_crop_geometry.h"

#include "support/api_test_fixture.h"
#include "support/fake_position_source.h"
#include "support/fake_url_launcher.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Each test gets a new fixture with its own server. The fake launcher and the recording bridge are
// local to the test that needs them, so a test that creates no launcher runs without one.
class TestEmergencyServices : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;

    // Replaces the position source for the whole process until cleanup clears it. The answer is
    // captured by value because the factory runs later, after this method has returned. No answer
    // makes the source report an access error, which stands for a refused permission.
    void usePosition(std::optional<QGeoPositionInfo> answer)
    {
        setAttendancePositionSourceFactory([answer](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(answer, QGeoPositionInfoSource::AccessError);
        });
    }

    // Collects the bodies sent to one path in the order they arrived, so a test can check content,
    // count and order together and ignore requests to other paths.
    QList<QJsonObject> bodiesTo(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &request : fx->server.requests())
            if (request.apiPath() == path)
                out.append(request.json.toObject());
        return out;
    }

    // The actions take a function that supplies the token, not the token itself. A nullopt plays
    // the user who is signed out.
    static emergency::TokenSource tokenOf(std::optional<QString> token)
    {
        return [token] { return token; };
    }

    // Picks out the incident records, in sending order, which the two-record test relies on.
    QList<QJsonObject> incidents() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &request : fx->server.requests())
            if (request.apiPath() == u"/owner/emergency/incidents"_s)
                out.append(request.json.toObject());
        return out;
    }

private Q_SLOTS:
    // QtTest calls this before each test and each data row, so request counts start from zero and
    // a reply left in the queue does not reach the next row.
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    void cleanup()
    {
        // The factory is global and init does not touch it. Left in place, a scripted position
        // would carry over into tests that never asked for one.
        setAttendancePositionSourceFactory({});
        fx.reset();
    }

    void dialCellsAndTheirLinks()
    {
        // The order of the cells is part of what is checked: the labels and the opened links below
        // are compared as lists.
        const QList<emergency::DialCell> &cells = emergency::dialCells();
        QCOMPARE(cells.size(), 4);
        QStringList labels;
        for (const emergency::DialCell &cell : cells)
            labels.append(emergency::dialA11yLabel(cell));
        QCOMPARE(
            labels,
            (QStringList{u"חיוג למד״א 101"_s, u"חיוג למשטרה 100"_s, u"חיוג לכיבוי אש 102"_s, u"חיוג להצלה 1221"_s}));
        // The number is the link's path as given.
        QCOMPARE(emergency::telUrl(u"101"_s).toString(), u"tel:101"_s);
        // The star must survive in the path, since it is part of the number to dial.
        QCOMPARE(emergency::telUrl(u"*1221"_s).path(), u"*1221"_s);

        FakeUrlLauncher launcher;
        for (const emergency::DialCell &cell : cells)
            QVERIFY(emergency::launchOwnerEmergencyTel(cell.number));
        QCOMPARE(launcher.opened,
                 (QList<QUrl>{QUrl(u"tel:101"_s), QUrl(u"tel:100"_s), QUrl(u"tel:102"_s), QUrl(u"tel:1221"_s)}));
        // A number the platform cannot dial opens nothing, and says so.
        QVERIFY(!emergency::launchOwnerEmergencyTel(u"  "_s));
        // The count is still the four calls from the loop, so the blank number was turned away
        // before it reached the launcher.
        QCOMPARE(launcher.opened.size(), 4);
    }

    // Without a registered dialler the call is not reported as placed.
    void noDiallerIsAFailure()
    {
        FakeUrlLauncher launcher;
        // Creating the fake makes it the current launcher. Here it refuses just the tel scheme;
        // the next check confirms this through UrlLauncher::instance() before the dialling code is
        // tried.
        launcher.unhandledSchemes = {u"tel"_s};
        QVERIFY(!UrlLauncher::instance().canOpen(QUrl(u"tel:101"_s)));
        QVERIFY(!emergency::launchOwnerEmergencyTel(u"101"_s));
        // The link is not even handed over: the scheme is asked about first and opening is not
        // attempted.
        QVERIFY(launcher.opened.isEmpty());
        // The install page uses another scheme and stays available, so the failure belongs to the
        // missing dialler and not to the launcher as a whole.
        QVERIFY(UrlLauncher::instance().canOpen(MdaEmergency::appPageUrl()));
    }

    void mapLinks()
    {
        QCOMPARE(emergency::mapLink(32.0853, 34.781768), emergency::mapBaseUrl() + u"?q=32.0853,34.781768"_s);
        // The sum 0.1 + 0.2 needs 17 significant digits to be read back as the same number.
        // Formatting with a fixed six digits would give 0.3 and fail here.
        QVERIFY(emergency::mapLink(0.1 + 0.2, -1.5).endsWith(u"q=0.30000000000000004,-1.5"_s));
    }

    // Refused or late positions send the message without one ({}); a fix
    // sends its map link. No token: nothing is sent, nothing shown.
    void emergencyMessage_data()
    {
        QTest::addColumn<bool>("fix");
        QTest::newRow("position refused") << false;
        QTest::newRow("with a fix") << true;
    }
    void emergencyMessage()
    {
        QFETCH(bool, fix);
        usePosition(fix ? std::optional<QGeoPositionInfo>(fixAt(32.1, 34.8)) : std::nullopt);
        // No reply is queued for this request, so the server's default answer serves as the
        // success. The result has two layers: whether the task finished, and inside it an optional
        // message for the user.
        const auto sent = runTask(emergency::sendEmergencyBroadcast(tokenOf(u"tok"_s)));
        QVERIFY(sent.ok());
        QCOMPARE(sent.value->value().text, u"הודעת חירום נשלחה להורים ולצוות!"_s);
        QCOMPARE(sent.value->value().kind, SnackKind::success);
        QCOMPARE(ScriptedPositionSource::s_lastTimeout, emergency::kBroadcastFixLimitMs);
        // A refused position does not hold the alarm back: the body is then an empty object, with
        // no location key at all.
        const QJsonObject expected = fix ? QJsonObject{{u"location"_s, emergency::mapLink(32.1, 34.8)}} : QJsonObject{};
        QCOMPARE(bodiesTo(u"/owner/emergency/broadcast"_s), QList<QJsonObject>{expected});

        const auto signedOut = runTask(emergency::sendEmergencyBroadcast(tokenOf(std::nullopt)));
        QVERIFY(signedOut.ok());
        // Signed out, the task still finishes normally but carries no message, which differs from
        // a failure, where there is one to show.
        QVERIFY(!signedOut.value->has_value());
        // The one request counted is the first broadcast.
        QCOMPARE(fx->server.count(), 1);

        // Queued after the signed-out call, which sends nothing, so this reply meets the third
        // broadcast. The message in its body ends up in the text the user reads.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"השרת נפל"_s}}));
        const auto failed = runTask(emergency::sendEmergencyBroadcast(tokenOf(u"tok"_s)));
        QCOMPARE(failed.value->value().text, u"שגיאה בשליחה: השרת נפל"_s);
        QCOMPARE(failed.value->value().kind, SnackKind::failure);
    }

    // The location action: no position means nothing is sent; a fix records
    // the incident; without a session or after a failed request the user
    // reads that it was not sent.
    void locationToManagers_data()
    {
        // The text column holds the beginning of the expected message, because failures add their
        // own detail after the colon. The requests column tells a refusal before sending, 0, from
        // a request that went out and failed, 1.
        QTest::addColumn<bool>("fix");
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        // Here a missing position stops the action, while the broadcast above goes out without
        // one. The difference is that the location is the whole content of this record.
        QTest::newRow("no fix") << false << true << 200 << u"שגיאה בקבלת מיקום: "_s << 0;
        QTest::newRow("sent") << true << true << 200 << u"המיקום נשלח למנהלים בפוש ובמייל"_s << 1;
        // The position is found in this row, but without a token no request is made.
        QTest::newRow("no token") << true << false << 200 << u"שגיאה בשליחה: "_s << 0;
        QTest::newRow("request failed") << true << true << 500 << u"שגיאה בשליחה: "_s << 1;
    }
    void locationToManagers()
    {
        QFETCH(bool, fix);
        QFETCH(bool, token);
        QFETCH(int, reply);
        QFETCH(QString, text);
        QFETCH(int, requests);
        usePosition(fix ? std::optional<QGeoPositionInfo>(fixAt(31.5, 35.25)) : std::nullopt);
        // The reply is queued for each row, including those that send nothing; there it stays
        // unused and goes away with the fixture.
        fx->server.enqueue(CannedReply::json(reply, QJsonObject{{u"message"_s, u"לא נשמר"_s}}));
        const auto out = runTask(
            emergency::sendLocationToManagers(tokenOf(token ? std::optional<QString>(u"tok"_s) : std::nullopt)));
        QVERIFY(out.ok());
        // Compared by its beginning, and the full text is printed on failure to show the detail
        // that was added.
        QVERIFY2(out.value->text.startsWith(text), qPrintable(out.value->text));
        // The expected kind is derived from the row's text: only the success message starts with
        // this word, so rewording it means changing this line too.
        QCOMPARE(out.value->kind, text.startsWith(u"המיקום"_s) ? SnackKind::success : SnackKind::failure);
        QCOMPARE(ScriptedPositionSource::s_lastTimeout, emergency::kLocationFixLimitMs);
        // This action accepts satellite positioning as well. The video launch further down asks
        // for non-satellite methods only.
        QCOMPARE(ScriptedPositionSource::s_lastMethods, QGeoPositionInfoSource::AllPositioningMethods);
        const QList<QJsonObject> sent = bodiesTo(u"/owner/emergency/incidents"_s);
        QCOMPARE(sent.size(), requests);
        // The guard keeps first() from being called on an empty list in the rows that send
        // nothing.
        if (requests) {
            QCOMPARE(sent.first(),
                     (QJsonObject{{u"type"_s, u"location"_s},
                                  {u"description"_s, u"שליחת מיקום למנהלים (פוש+מייל)"_s},
                                  {u"severity"_s, u"high"_s},
                                  {u"location_lat"_s, 31.5},
                                  {u"location_lng"_s, 35.25},
                                  {u"location_url"_s, emergency::mapLink(31.5, 35.25)}}));
        }
    }

    void photoRecord_data()
    {
        // The rows have no position column because this record carries no coordinates, as the full
        // comparison of the body shows.
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        QTest::newRow("recorded") << true << 200 << u"התמונה נשמרה בתיעוד חירום"_s << 1;
        QTest::newRow("no token") << false << 200 << u"שגיאה בשליחה: "_s << 0;
        QTest::newRow("request failed") << true << 500 << u"שגיאה בשליחה: "_s << 1;
    }
    void photoRecord()
    {
        QFETCH(bool, token);
        QFETCH(int, reply);
        QFETCH(QString, text);
        QFETCH(int, requests);
        // The message in the reply matters just in the failing row, where the text is compared up
        // to the colon.
        fx->server.enqueue(CannedReply::json(reply, QJsonObject{{u"message"_s, u"לא נשמר"_s}}));
        const auto out =
            runTask(emergency::recordEmergencyPhoto(tokenOf(token ? std::optional<QString>(u"tok"_s) : std::nullopt)));
        QVERIFY(out.ok());
        QVERIFY2(out.value->text.startsWith(text), qPrintable(out.value->text));
        const QList<QJsonObject> sent = bodiesTo(u"/owner/emergency/incidents"_s);
        QCOMPARE(sent.size(), requests);
        if (requests)
            QCOMPARE(sent.first(),
                     (QJsonObject{{u"type"_s, u"photo"_s},
                                  {u"description"_s, u"תמונת תיעוד חירום"_s},
                                  {u"severity"_s, u"high"_s}}));
    }

    // The install page: opened, or the hint for "הורדת אפליקציית מד״א";
    // nothing is recorded.
    void installPage()
    {
        FakeUrlLauncher launcher;
        RecordingUiBridge bridge;
        QVERIFY(runTask(MdaEmergency::openInstallPage()).ok());
        QCOMPARE(launcher.opened, QList<QUrl>{MdaEmergency::appPageUrl()});
        QVERIFY(bridge.snacks.isEmpty());
        // The same launcher now refuses to open pages. The opened list was compared before this
        // switch, so the check above covers the successful call alone.
        launcher.systemOpens = false;
        QVERIFY(runTask(MdaEmergency::openInstallPage()).ok());
        // The snack list was empty after the first call, so this single hint comes from the
        // refused one.
        QCOMPARE(bridge.snacks, QStringList{MdaEmergency::blockedLaunchHint(u"הורדת אפליקציית מד״א"_s)});
        QCOMPARE(fx->server.count(), 0);
    }

    void dragStaysInsideTheArea_data()
    {
        // The offset is held between 0 and the area less a margin of 100 across and 196 down. In a
        // 400 by 800 area the limits are 300 and 604, so (1000, 0) becomes (300, 0) and (0, 5000)
        // becomes (0, 604).
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QPointF>("held");
        QTest::newRow("inside") << QPointF(40, 30) << QSizeF(400, 800) << QPointF(40, 30);
        QTest::newRow("past the right") << QPointF(1000, 0) << QSizeF(400, 800) << QPointF(300, 0);
        // A large positive y is past the top and a negative one past the bottom, so the vertical
        // offset grows upwards, against the usual screen direction.
        QTest::newRow("past the top") << QPointF(0, 5000) << QSizeF(400, 800) << QPointF(0, 604);
        QTest::newRow("past the left and bottom") << QPointF(-30, -8) << QSizeF(400, 800) << QPointF(0, 0);
        // The width less 100 is -1 here, and the upper limit is raised to 0. Without that the
        // range would be upside down and the button could be pushed to a negative offset.
        QTest::newRow("narrower than 100") << QPointF(50, 10) << QSizeF(99, 800) << QPointF(0, 10);
        // The same holds for the height: 150 less 196 is -46, so y is held at 0 while x keeps its
        // 10.
        QTest::newRow("lower than 196") << QPointF(10, 50) << QSizeF(400, 150) << QPointF(10, 0);
    }
    void dragStaysInsideTheArea()
    {
        QFETCH(QPointF, offset);
        QFETCH(QSizeF, area);
        QFETCH(QPointF, held);
        QCOMPARE(emergency::clampDragOffset(offset, area), held);
    }

    // With a token and no position: the attempt is recorded without
    // coordinates before the page opens; nothing else follows.
    void videoLaunchRecordsTheAttempt()
    {
        // A refused position must not stop the launch; the record is simply sent without
        // coordinates.
        usePosition(std::nullopt);
        FakeUrlLauncher launcher;
        RecordingUiBridge bridge;
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        QVERIFY(runTask(MdaEmergency::launchVideoOrFallback(u"tok"_s)).ok());
        // Comparing the complete list proves two things: there is a single record, and it has no
        // location keys. Its severity is critical, where the location and photo records use high.
        QCOMPARE(incidents(),
                 (QList<QJsonObject>{QJsonObject{{u"type"_s, u"mda_app"_s},
                                                 {u"description"_s, u"mda_video_launch_attempt"_s},
                                                 {u"severity"_s, u"critical"_s}}}));
        QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(launcher.opened, QList<QUrl>{MdaEmergency::appPageUrl()});
        QCOMPARE(MdaEmergency::appPageUrl().scheme(), u"https"_s);
        QCOMPARE(MdaEmergency::appPageUrl().path(), u"/app"_s);
        // No hint appears when the page opens.
        QVERIFY(bridge.snacks.isEmpty());
        // The launch waits for a position within a limit of its own, and the next check shows that
        // it asks for non-satellite methods.
        QCOMPARE(ScriptedPositionSource::s_lastTimeout, MdaEmergency::kPositionLimitMs);
        QCOMPARE(ScriptedPositionSource::s_lastMethods, QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }

    // A page that does not open: two incidents in order, with the position,
    // and only then the 10-second hint.
    void failedLaunchRecordsTwiceThenHints()
    {
        usePosition(fixAt(32.5, 34.9));
        FakeUrlLauncher launcher;
        // The page is refused, which leads to the second record and the hint.
        launcher.systemOpens = false;
        RecordingUiBridge bridge;
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // The second record is answered with an error. The hint must still appear, and it is the
        // only snack, so a failed record is not reported to the user.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"down"_s}}));
        QVERIFY(runTask(MdaEmergency::launchVideoOrFallback(u"tok"_s)).ok());
        const QList<QJsonObject> sent = incidents();
        QCOMPARE(sent.size(), 2);
        // The attempt is recorded before the outcome is known and the failure after it, so the
        // order of the two descriptions matters.
        QCOMPARE(sent.at(0).value(u"description"_s).toString(), u"mda_video_launch_attempt"_s);
        QCOMPARE(sent.at(1).value(u"description"_s).toString(), u"mda_external_launch_all_failed"_s);
        // The second record carries the position too, with the same values the source gave.
        QCOMPARE(sent.at(1).value(u"location_lat"_s).toDouble(), 32.5);
        QCOMPARE(sent.at(1).value(u"location_lng"_s).toDouble(), 34.9);
        QCOMPARE(bridge.snacks, QStringList{MdaEmergency::blockedLaunchHint(u"שיחת וידאו מד״א"_s)});
        // The hint is shown for its own duration, since it is longer to read than a plain notice.
        QCOMPARE(bridge.durations, QList<std::chrono::milliseconds>{MdaEmergency::kHintDuration});
        QVERIFY(bridge.snacks.first().startsWith(u"לא נפתחה אפליקציה חיצונית — שיחת וידאו מד״א. במכשיר מנוהל"_s));
        // The text ends with the package id in brackets.
        QVERIFY(bridge.snacks.first().endsWith(u"(" + MdaEmergency::appPackageId() + u")."_s));
    }

    // Without a token nothing is recorded; the launch and its hint go on.
    void launchWithoutATokenRecordsNothing()
    {
        // Only a bridge is created here, and no launcher.
        RecordingUiBridge bridge;
        QVERIFY(runTask(MdaEmergency::launchVideoOrFallback(std::nullopt)).ok());
        // (no launcher installed: the page cannot open, so the hint shows)
        QVERIFY(runTask(MdaEmergency::launchVideoOrFallback(QString())).ok());
        QCOMPARE(fx->server.count(), 0);
        // One hint for each call: an empty token is treated like a missing one, and neither stops
        // the launch.
        QCOMPARE(bridge.snacks.size(), 2); // no desktop to open the page in
    }

    void cropArithmetic()
    {
        // A viewport whose shorter side is 600 at ratio 1.5 gives 765 × 765.
        const QRectF frame = image_crop::cropRect(QSizeF(600, 900));
        // The frame is a centred square whose side is 0.85 of the shorter side: 600 gives 510.
        // That leaves (600 - 510) / 2 = 45 at the sides and (900 - 510) / 2 = 195 above and below.
        QCOMPARE(frame, QRectF(45, 195, 510, 510));
        QCOMPARE(image_crop::pixelRect(frame, 1.5).size(), QSize(765, 765));
        // Position and size are rounded separately and halves go up: 0.5, 1.5, 2.5 and 3.5 become
        // 1, 2, 3 and 4. Cutting off the fraction would give 0, 1, 2 and 3.
        QCOMPARE(image_crop::pixelRect(QRectF(0.5, 1.5, 2.5, 3.5), 1.0), QRect(1, 2, 3, 4));
        // The ratio is held between 1 and 3: 0.5 is raised to 1, 2 passes unchanged and 4 is
        // lowered to 3.
        QCOMPARE(image_crop::captureRatio(0.5), 1.0);
        QCOMPARE(image_crop::captureRatio(2.0), 2.0);
        QCOMPARE(image_crop::captureRatio(4.0), 3.0);
        // The number goes into the name unchanged. It does not fit in 32 bits, so a narrower
        // parameter would spoil the name.
        QCOMPARE(image_crop::croppedFileName(1700000000123), u"nuvela_cropped_1700000000123.png"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestEmergencyServices)
#include "tst_emergency_services.moc"
