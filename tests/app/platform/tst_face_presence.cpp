// Face presence on camera pictures: the drawn face is found in grey and
// colour frames, large frames are searched reduced, an empty scene has no
// face, and a detector without its data says so instead of finding nothing.

#include "services/platform/face_presence.h"
#include "utils/errors.h"

#include "support/face_test_frames.h"
#include "support/rgb32_frame.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstFacePresence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!FacePresenceDetector().isAvailable())
            QFAIL(qPrintable(u"no face data at "_s + FacePresenceDetector::defaultCascadePath()));
    }

    void findsFaces_data()
    {
        QTest::addColumn<CameraFrame>("frame");
        QTest::addColumn<bool>("face");
        QTest::newRow("grey face") << faceFrame() << true;
        QTest::newRow("colour face") << asRgb32(faceFrame()) << true;
        QTest::newRow("small face, a tenth of the view") << faceFrame(480, 360, 64) << true;
        QTest::newRow("large frame, searched reduced") << faceFrame(1280, 720, 360) << true;
        QTest::newRow("empty scene") << noFaceFrame() << false;
        QTest::newRow("empty colour scene") << asRgb32(noFaceFrame(1280, 720)) << false;
    }
    void findsFaces()
    {
        QFETCH(CameraFrame, frame);
        QFETCH(bool, face);
        const FacePresenceDetector detector;
        QCOMPARE(detector.facesIn(frame) > 0, face);
    }

    void failuresAreErrors()
    {
        const FacePresenceDetector missing(u"/nonexistent/cascade.xml"_s);
        QVERIFY(!missing.isAvailable());
        QVERIFY_THROWS_EXCEPTION(AppException, missing.facesIn(faceFrame()));
        const FacePresenceDetector detector;
        CameraFrame broken = faceFrame();
        broken.pixels.truncate(100);
        QVERIFY_THROWS_EXCEPTION(AppException, detector.facesIn(broken));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstFacePresence)
#include "tst_face_presence.moc"
