// The face descriptor from what the detector reports: the slots of the
// landmarks, their pair distances and the named distances, what a missing
// landmark leaves at 0, the angles held within ±1, the larger of two faces,
// the faces that give none, and the average of the shots.

#include "services/attendance/face_capture.h"

#include "support/fake_face_landmarks.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using L = FaceLandmark;

// Landmark `i` of `face`, normalised to its box, as the descriptor must have it.
QPointF normal(const DetectedFace &face, int i)
{
    // The landmark must be present, because the optional is read without a check. Callers here
    // pass faces that have it.
    const QPointF p = *face.landmarks[size_t(i)];
    // x is divided by the box width and y by its height, so a point in the middle of any box
    // becomes (0.5, 0.5), whatever the size of the face in the photo.
    return {(p.x() - face.box.left()) / face.box.width(), (p.y() - face.box.top()) / face.box.height()};
}

// Measured between normalised points and not in pixels, so the expected distances do not change
// with the size of the box.
double d(const DetectedFace &face, int a, int b)
{
    const QPointF p = normal(face, a), q = normal(face, b);
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// A refused face becomes an empty list, which the size check of 128 catches before any slot is
// read.
QList<double> descriptorOf(const DetectedFace &face)
{
    const std::optional<QList<double>> descriptor = faceDescriptorOf({face});
    return descriptor.value_or(QList<double>());
}

} // namespace

// The expected slots are worked out again from the landmarks by the helpers above, so the tests
// hold the layout of the descriptor fixed: a slot that moves makes them fail.
class TstFaceCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void slotsOfAFullFace()
    {
        const DetectedFace face = FakeFaceLandmarks::frontalFace();
        const QList<double> v = descriptorOf(face);
        QCOMPARE(v.size(), 128);
        // Angles are stored as degrees divided by 90, so 5 degrees gives about 0.056. The
        // probabilities in slots 3 to 5 are stored as they are.
        QCOMPARE(v.at(0), 5.0 / 90);
        QCOMPARE(v.at(1), -10.0 / 90);
        QCOMPARE(v.at(3), 0.8);
        QCOMPARE(v.at(4), 0.9);
        QCOMPARE(v.at(5), 0.7);
        // L3 (the left eye) in slots 12 and 13.
        QCOMPARE(v.at(12), normal(face, 3).x());
        QCOMPARE(v.at(13), normal(face, 3).y());
        // Pair slots in the order (L0,L1) … (L0,L9), (L1,L2) … (L8,L9).
        QCOMPARE(v.at(26), d(face, 0, 1));
        QCOMPARE(v.at(34), d(face, 0, 9));
        QCOMPARE(v.at(35), d(face, 1, 2));
        QCOMPARE(v.at(70), d(face, 8, 9));
        // Landmarks 0, 1 and 2 take 9 + 8 + 7 = 24 pairs, then (3,4), (3,5) and (3,6) come before
        // (3,7), which gives 26 + 24 + 3 = 53. All 45 pairs fill slots 26 to 70.
        QCOMPARE(facePairSlot(3, 7), 26 + 3 * 16 / 2 + 3);
        QCOMPARE(v.at(facePairSlot(3, 7)), d(face, 3, 7));
        QCOMPARE(v.at(71), d(face, int(L::leftEye), int(L::rightEye)));
        QCOMPARE(v.at(79), d(face, int(L::leftCheek), int(L::rightCheek)));
        // The difference between two distances to the nose base, landmark 5. It is 0 when
        // landmarks 3 and 8 lie equally far from it.
        QCOMPARE(v.at(80), std::abs(d(face, 3, 5) - d(face, 8, 5)));
        QCOMPARE(v.at(81), std::abs(d(face, 4, 5) - d(face, 9, 5)));
        QCOMPARE(v.at(82), 200.0 / 250.0);
        // The remaining 45 slots are held at 0, so the descriptor keeps its length of 128.
        for (int i = 83; i < 128; ++i)
            QCOMPARE(v.at(i), 0.0);
    }

    void withoutTheNoseBase()
    {
        DetectedFace face = FakeFaceLandmarks::frontalFace();
        face.at(L::noseBase).reset();
        const QList<double> v = descriptorOf(face);
        QCOMPARE(v.size(), 128);
        QCOMPARE(v.at(16), 0.0);
        QCOMPARE(v.at(17), 0.0);
        // The lower index goes first in facePairSlot, hence min and max. Landmark 5 is skipped
        // because it has no pair with itself.
        for (int other = 0; other < kFaceLandmarkCount; ++other) {
            if (other != 5)
                QCOMPARE(v.at(facePairSlot(std::min(other, 5), std::max(other, 5))), 0.0);
        }
        // The named slots that depend on the nose base fall to 0 with it, the two differences 80
        // and 81 included, instead of being computed from one side alone.
        for (int slot : {74, 75, 76, 80, 81})
            QCOMPARE(v.at(slot), 0.0);
        QVERIFY(v.at(71) > 0); // the eyes are still there
    }

    // Seven landmarks are enough and six are not, so these two rows pin the limit.
    void landmarksNeeded_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("descriptor");
        QTest::newRow("ten") << 10 << true;
        QTest::newRow("seven") << 7 << true;
        QTest::newRow("six") << 6 << false;
        QTest::newRow("none") << 0 << false;
    }
    void landmarksNeeded()
    {
        QFETCH(int, present);
        QFETCH(bool, descriptor);
        DetectedFace face = FakeFaceLandmarks::frontalFace();
        for (int i = present; i < kFaceLandmarkCount; ++i)
            face.landmarks[size_t(i)].reset();
        // Starts at a value that no case here expects, so the check also proves that the count is
        // written when the face is refused.
        int count = -2;
        QCOMPARE(faceDescriptorOf({face}, &count).has_value(), descriptor);
        QCOMPARE(count, present);
    }

    // 120 / 90 is 1.33 and is held at 1, -100 / 90 is -1.11 and is held at -1, and 45 / 90 stays
    // 0.5. An angle that was not reported gives 0.
    void anglesAndProbabilities_data()
    {
        QTest::addColumn<std::optional<double>>("angle");
        QTest::addColumn<double>("slot");
        QTest::newRow("120 degrees") << std::optional<double>(120) << 1.0;
        QTest::newRow("-100 degrees") << std::optional<double>(-100) << -1.0;
        QTest::newRow("45 degrees") << std::optional<double>(45) << 0.5;
        QTest::newRow("not reported") << std::optional<double>() << 0.0;
    }
    void anglesAndProbabilities()
    {
        QFETCH(std::optional<double>, angle);
        QFETCH(double, slot);
        DetectedFace face = FakeFaceLandmarks::frontalFace();
        face.angleZ = angle;
        face.smiling.reset();
        face.leftEyeOpen.reset();
        face.rightEyeOpen.reset();
        const QList<double> v = descriptorOf(face);
        QCOMPARE(v.at(2), slot);
        // A probability that was not reported counts as 0.5, halfway, and not as 0, which would
        // read as a definite no.
        QCOMPARE(v.at(3), 0.5);
        QCOMPARE(v.at(4), 0.5);
        QCOMPARE(v.at(5), 0.5);
    }

    void theLargerFaceOrNone()
    {
        DetectedFace small = FakeFaceLandmarks::frontalFace();
        small.box = QRectF(0, 0, 50, 50);
        // Marks the small face: if it were chosen, slot 2 would be 90 / 90 = 1 instead of 2 / 90.
        // Both orders are tried, so taking the first or the last face would fail.
        small.angleZ = 90;
        const DetectedFace large = FakeFaceLandmarks::frontalFace();
        QCOMPARE(faceDescriptorOf({small, large})->at(2), 2.0 / 90);
        QCOMPARE(faceDescriptorOf({large, small})->at(2), 2.0 / 90);

        DetectedFace flat = large;
        // A box without height cannot normalise y. The count -1 tells this case from a face with
        // too few landmarks, which reports how many it had.
        flat.box.setHeight(0);
        int count = 0;
        QVERIFY(!faceDescriptorOf({flat}, &count));
        QCOMPARE(count, -1);
        QVERIFY(!faceDescriptorOf({}));
    }

    void averageOfTheShots()
    {
        FaceCaptureResult none;
        // No shots give 128 zeros, not an empty list, so the result has the same length in every
        // case.
        QCOMPARE(none.averageEmbedding(), QList<double>(128, 0.0));
        FaceCaptureResult one;
        one.descriptors = {descriptorOf(FakeFaceLandmarks::frontalFace())};
        QCOMPARE(one.averageEmbedding(), one.descriptors.first());
        FaceCaptureResult two;
        two.descriptors = {QList<double>(128, 1.0), QList<double>(128, 0.0)};
        // Makes slot 7 average (1 + 3) / 2 = 2, while the other slots average (1 + 0) / 2 = 0.5.
        two.descriptors[1][7] = 3.0;
        const QList<double> mean = two.averageEmbedding();
        QCOMPARE(mean.at(0), 0.5);
        QCOMPARE(mean.at(7), 2.0);
    }

    // Through the installed detector: a failure and an empty photo give none.
    void fromAFile()
    {
        FakeFaceLandmarks detector;
        QCOMPARE(computeEmbeddingFromFile(u"/tmp/a.jpg"_s)->size(), 128);
        detector.faces = {};
        QVERIFY(!computeEmbeddingFromFile(u"/tmp/b.jpg"_s));
        detector.failure = u"broken"_s;
        QVERIFY(!computeEmbeddingFromFile(u"/tmp/c.jpg"_s));
        // The detector was asked once for each file, in order, including the one where it failed.
        QCOMPARE(detector.paths, (QStringList{u"/tmp/a.jpg"_s, u"/tmp/b.jpg"_s, u"/tmp/c.jpg"_s}));
    }

    // The machine's detector with the installed model reads a photo (no
    // face on a plain one) and refuses a file that is not one.
    void machineDetectorReadsPhotos()
    {
        const QString model = FaceLandmarkDetector::defaultModelPath();
        // The model is a file outside the program, so its absence skips the test instead of
        // failing it.
        if (model.isEmpty() || !QFile::exists(model))
            QSKIP("no shape model on this machine");
        const std::unique_ptr<FaceLandmarkDetector> detector = FaceLandmarkDetector::create(model);
        QVERIFY(detector->isAvailable());
        QTemporaryDir dir;
        // A plain grey bitmap of 320 by 240, written without a GUI.
        const QString photo = dir.filePath(u"plain.bmp"_s);
        {
            // A row takes 320 * 3 = 960 bytes, a multiple of 4, so the bitmap needs no padding at
            // the end of its rows.
            const int width = 320, height = 240, pixels = width * height * 3;
            QByteArray bmp;
            // Appends the lowest byte first, as the bitmap format wants: 54 + 230400 = 230454 is
            // written as 36 84 03 00 in hexadecimal.
            const auto le = [&bmp](quint32 value, int bytes) {
                for (int i = 0; i < bytes; ++i)
                    bmp.append(char((value >> (8 * i)) & 0xFF));
            };
            bmp.append("BM");
            le(54 + pixels, 4);
            le(0, 4);
            le(54, 4);
            le(40, 4);
            le(width, 4);
            le(height, 4);
            le(1, 2);
            le(24, 2);
            le(0, 4);
            le(pixels, 4);
            le(2835, 4);
            le(2835, 4);
            le(0, 4);
            le(0, 4);
            bmp.append(QByteArray(pixels, char(128)));
            // The enclosing block closes the file before the detector opens it, so the buffered
            // bytes are on disk by then.
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bmp);
        }
        const QString notAPhoto = dir.filePath(u"note.jpg"_s);
        {
            QFile file(notAPhoto);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a photo");
        }
        // A readable photo without a face is an empty list, whereas an unreadable file throws.
        // Callers can tell the two apart.
        QVERIFY(detector->detect(photo).isEmpty());
        QVERIFY_THROWS_EXCEPTION(AppException, detector->detect(notAPhoto));
    }

    // The machine's detector without its model: unavailable, and says so.
    void unavailableWithoutTheModel()
    {
        // create() still returns an object when the model is missing. It is isAvailable() that
        // tells, and detect() throws.
        const std::unique_ptr<FaceLandmarkDetector> detector =
            FaceLandmarkDetector::create(u"/nonexistent/shape_model.dat"_s);
        QVERIFY(!detector->isAvailable());
        QVERIFY_THROWS_EXCEPTION(AppException, detector->detect(u"/tmp/a.jpg"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstFaceCapture)
#include "tst_face_capture.moc"
