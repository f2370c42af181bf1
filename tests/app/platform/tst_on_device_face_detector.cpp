// The gallery's face boxes from the on-device detector: the edges truncated
// toward zero (the width after the subtraction), the confidence by the
// tracking id, compact JSON in the facility's order, nothing for no faces,
// and a failing facility (or none at all) giving nothing and a debug line.

#include "services/platform/on_device_face_detector.h"
#include "support/task_runner.h"
#include "support/test_main.h"
#include "utils/errors.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// boxes_data() keeps the struct in a test column, and columns hold their cells by metatype.
Q_DECLARE_METATYPE(nuvela::DetectedFaceBox)

namespace {

// What the facility is to answer and what it was asked. The test and the facility share one
// Script, so a change made between two calls also reaches a detector that already exists.
struct Script {
    QList<DetectedFaceBox> faces;
    // Empty means process() succeeds; otherwise it is the text of the exception thrown.
    QString failure;
    QStringList paths;
    // How often the factory was called, to show that one detector serves several calls.
    int made = 0;
    FaceDetectorSettings settings;
};

class ScriptedFacility final : public FaceDetectionFacility {
public:
    // Keeps a reference, so the script must outlive the facility. init() assigns to the same
    // object and so leaves the reference valid.
    explicit ScriptedFacility(Script &script) : m_script(script) { }
    QList<DetectedFaceBox> process(const QString &imagePath) override
    {
        // Noted before the throw, so a failing call is recorded too.
        m_script.paths.append(imagePath);
        if (!m_script.failure.isEmpty())
            throw AppException(m_script.failure);
        return m_script.faces;
    }

private:
    Script &m_script;
};

// Runs the task to its end and hands out its value. A task that ends with an error aborts the
// whole run, because the detector is expected to turn failures into an empty result.
template <typename T>
T finished(QCoro::Task<T> task)
{
    auto outcome = test::runTask(std::move(task));
    if (!outcome.ok())
        qFatal("the detector's task failed");
    // Opens the outer optional of the outcome. When T is an optional itself, it may still be
    // empty, which is how the tests see "nothing".
    return *outcome.value;
}

} // namespace

class TestOnDeviceFaceDetector : public QObject {
    Q_OBJECT

    Script script;

private Q_SLOTS:
    // Runs before each test and each data row. The reset drops the detector kept from before;
    // otherwise it would go on serving and the new factory would not be called, leaving made at 0.
    void init()
    {
        script = Script{};
        OnDeviceFaceDetector::resetForTests();
        FaceDetectionFacility::setFactory([this](const FaceDetectorSettings &settings) {
            ++script.made;
            script.settings = settings;
            return std::make_unique<ScriptedFacility>(script);
        });
    }
    void cleanupTestCase()
    {
        // The factory holds a pointer to this test object, so it is taken out before the object
        // goes.
        FaceDetectionFacility::setFactory({});
        OnDeviceFaceDetector::resetForTests();
    }

    void boxes_data()
    {
        QTest::addColumn<DetectedFaceBox>("face");
        QTest::addColumn<QString>("box");
        // The width is 50.2 - 10.7 = 39.5, cut to 39; cutting the edges first would give 50 - 10 =
        // 40. The height is 60.9 - 20.2 = 40.7, cut to 40.
        QTest::newRow("truncated after the subtraction")
            << DetectedFaceBox{10.7, 20.2, 50.2, 60.9, std::nullopt}
            << u"{\"x\":10,\"y\":20,\"w\":39,\"h\":40,\"confidence\":0.85}"_s;
        // -3.7 becomes -3, where the floor would be -4, and -0.5 becomes 0. The width is 5.0 + 3.7
        // = 8.7, cut to 8, and the height 9.99 + 0.5 = 10.49, cut to 10.
        QTest::newRow("toward zero, not the floor") << DetectedFaceBox{-3.7, -0.5, 5.0, 9.99, std::nullopt}
                                                    << u"{\"x\":-3,\"y\":0,\"w\":8,\"h\":10,\"confidence\":0.85}"_s;
        // The tracking id 7 raises the confidence from 0.85 to 0.95; its value does not appear in
        // the box.
        QTest::newRow("tracked") << DetectedFaceBox{1, 2, 3, 4, 7}
                                 << u"{\"x\":1,\"y\":2,\"w\":2,\"h\":2,\"confidence\":0.95}"_s;
    }
    void boxes()
    {
        QFETCH(DetectedFaceBox, face);
        QFETCH(QString, box);
        script.faces = {face};
        const std::optional<QString> text = finished(OnDeviceFaceDetector::detectAsJson(u"/photos/a.jpg"_s));
        QCOMPARE(text.value_or(QString()), u'[' + box + u']');
    }

    // Two faces in the facility's order, one detector for every call, made
    // with the fixed settings.
    void orderAndOneDetector()
    {
        // The face further right comes first, so sorting by position would show up in the checks
        // below.
        script.faces = {{100, 10, 140, 50, std::nullopt}, {5, 5, 25, 25, std::nullopt}};
        const QList<QJsonObject> first = finished(OnDeviceFaceDetector::detect(u"/photos/a.jpg"_s));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).value(u"x"_s).toInteger(), 100);
        QCOMPARE(first.at(1).value(u"x"_s).toInteger(), 5);
        const std::optional<QString> text = finished(OnDeviceFaceDetector::detectAsJson(u"/photos/b.jpg"_s));
        QVERIFY(text && !text->contains(u' '));
        QCOMPARE(QJsonDocument::fromJson(text->toUtf8()).array().size(), 2);
        // Two calls with two paths, yet the factory ran once: the detector is kept between calls.
        QCOMPARE(script.made, 1);
        QCOMPARE(script.paths, (QStringList{u"/photos/a.jpg"_s, u"/photos/b.jpg"_s}));
        QVERIFY(script.settings.fastMode);
        QCOMPARE(script.settings.minFaceSize, 0.05);
        QVERIFY(!script.settings.classification && !script.settings.landmarks && !script.settings.contours
                && !script.settings.tracking);
    }

    void nothingFoundOrFailed()
    {
        // The script holds no faces, and the answer is no text at all, not an empty array.
        QVERIFY(!finished(OnDeviceFaceDetector::detectAsJson(u"/photos/empty.jpg"_s)));
        script.failure = u"cannot read /photos/missing.jpg"_s;
        // An expected message that does not come fails the test, so this also proves that the
        // failure is logged.
        QTest::ignoreMessage(QtDebugMsg, "[OnDeviceFaceDetector] failed: Exception: cannot read /photos/missing.jpg");
        QVERIFY(finished(OnDeviceFaceDetector::detect(u"/photos/missing.jpg"_s)).isEmpty());
        // A box beyond any picture is a failure too.
        script.failure.clear();
        // The width is 1e300 - 1e300 = 0 and harmless; it is the left edge that fits no integer,
        // and such a conversion is undefined in C++. It has to end as a failure before that.
        script.faces = {{1e300, 0, 1e300, 1, std::nullopt}};
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[OnDeviceFaceDetector\\] failed: "_s));
        QVERIFY(!finished(OnDeviceFaceDetector::detectAsJson(u"/photos/odd.jpg"_s)));

        // A machine without a facility.
        FaceDetectionFacility::setFactory({});
        // Taking the factory away is not enough: the detector kept from the calls above would
        // still answer.
        OnDeviceFaceDetector::resetForTests();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[OnDeviceFaceDetector\\] failed: .*not available"_s));
        QVERIFY(!finished(OnDeviceFaceDetector::detectAsJson(u"/photos/a.jpg"_s)));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOnDeviceFaceDetector)
#include "tst_on_device_face_detector.moc"
