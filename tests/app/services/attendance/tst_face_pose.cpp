// The head's pose fitted from six landmarks and the smile told by the smile
// cascade: a head turned right and left gives turns of opposite sign and
// about the right size (likewise raised and lowered, and leaned), and a
// smiling mouth tells more smile than a neutral one. The landmarks are
// those a generic head shows when turned by a known angle; the mouths are
// drawn here.

#include "services/platform/face_pose.h"

#include "support/test_main.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

constexpr QSize kPhoto(640, 480);

enum class Axis { turn, raise, lean };

// The six points of the generic head turned by `degrees` about one axis
// through the middle of the head, 1.5 m before a camera whose focal length
// is the photo's width. Turning moves the nose to the photo's right,
// raising moves it up and the chin towards the camera, leaning lowers the
// eye on the photo's left.
PosePoints pointsOf(Axis axis, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double centre = 100; // the head turns about a point behind the nose
    std::array<QPointF, 6> shown;
    const std::array<HeadPoint, 6> head = genericHeadPoints();
    for (size_t i = 0; i < head.size(); ++i) {
        const double x = head[i].x, y = head[i].y, z = head[i].z - centre;
        double nx = x, ny = y, nz = z;
        switch (axis) {
        case Axis::turn:
            nx = x * std::cos(a) - z * std::sin(a);
            nz = x * std::sin(a) + z * std::cos(a);
            break;
        case Axis::raise:
            ny = y * std::cos(a) + z * std::sin(a);
            nz = -y * std::sin(a) + z * std::cos(a);
            break;
        case Axis::lean:
            nx = x * std::cos(a) + y * std::sin(a);
            ny = -x * std::sin(a) + y * std::cos(a);
            break;
        }
        const double distance = 1500 + nz + centre;
        const double f = kPhoto.width();
        shown[i] = QPointF(f * nx / distance + kPhoto.width() / 2.0, f * ny / distance + kPhoto.height() / 2.0);
    }
    return PosePoints{shown[0], shown[1], shown[2], shown[3], shown[4], shown[5]};
}

double angleOf(const HeadPose &pose, Axis axis)
{
    return axis == Axis::turn ? pose.aboutY : axis == Axis::raise ? pose.aboutX : pose.aboutZ;
}

// A mouth of 120 by 60 pixels on skin-grey: open and smiling (dark lips
// round white teeth, the corners up), or closed and straight.
GreyPicture mouthPicture(bool smiling)
{
    GreyPicture picture{120, 60, QByteArray(120 * 60, char(190))};
    const auto inHalfEllipse = [](int x, int y, double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return y >= cy && dx * dx + dy * dy <= 1;
    };
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            int value = 190;
            if (smiling) {
                if (inHalfEllipse(x, y, 60, 22, 44, 26))
                    value = 60;
                if (inHalfEllipse(x, y, 60, 22, 36, 14))
                    value = (x % 10 == 0 && y < 34) ? 200 : 250;
            } else if (y >= 28 && y < 32 && x >= 28 && x <= 92) {
                value = 70;
            }
            picture.pixels[y * picture.width + x] = char(value);
        }
    }
    return picture;
}

} // namespace

class TstFacePose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oppositeTurnsGiveOppositeSigns_data()
    {
        QTest::addColumn<int>("axis");
        QTest::newRow("turned right and left") << int(Axis::turn);
        QTest::newRow("raised and lowered") << int(Axis::raise);
        QTest::newRow("leaned") << int(Axis::lean);
    }
    void oppositeTurnsGiveOppositeSigns()
    {
        QFETCH(int, axis);
        const Axis which = Axis(axis);
        // The head turned to the photo's right shows its nose right of the eyes' middle.
        const PosePoints right = pointsOf(Axis::turn, 20);
        QVERIFY(right.noseTip.x() > (right.photoLeftEye.x() + right.photoRightEye.x()) / 2);

        const std::optional<HeadPose> one = headPoseOf(pointsOf(which, 20), kPhoto);
        const std::optional<HeadPose> other = headPoseOf(pointsOf(which, -20), kPhoto);
        QVERIFY(one && other);
        QVERIFY2(std::abs(angleOf(*one, which) - 20) < 3, qPrintable(QString::number(angleOf(*one, which))));
        QVERIFY2(std::abs(angleOf(*other, which) + 20) < 3, qPrintable(QString::number(angleOf(*other, which))));
        // The other two axes stay near nought.
        for (const Axis still : {Axis::turn, Axis::raise, Axis::lean})
            if (still != which)
                QVERIFY(std::abs(angleOf(*one, still)) < 3);

        const std::optional<HeadPose> straight = headPoseOf(pointsOf(which, 0), kPhoto);
        QVERIFY(straight);
        QVERIFY(std::abs(straight->aboutX) < 1 && std::abs(straight->aboutY) < 1 && std::abs(straight->aboutZ) < 1);
    }

    void noFitWithoutAFace()
    {
        QVERIFY(!headPoseOf(PosePoints{}, kPhoto));
        QVERIFY(!headPoseOf(pointsOf(Axis::turn, 0), QSize()));
    }

    void aSmileTellsMoreThanANeutralMouth()
    {
        const SmileDetector &detector = SmileDetector::instance();
        QVERIFY2(detector.isAvailable(), qPrintable(SmileDetector::defaultCascadePath()));
        const std::optional<double> smiling = detector.smileProbability(mouthPicture(true));
        const std::optional<double> neutral = detector.smileProbability(mouthPicture(false));
        QVERIFY(smiling && neutral);
        QVERIFY2(*smiling > *neutral + 0.5, qPrintable(u"%1 against %2"_s.arg(*smiling).arg(*neutral)));
        QVERIFY(*smiling <= 1 && *neutral >= 0);
        QVERIFY(!detector.smileProbability(GreyPicture{}));
        QVERIFY(!SmileDetector(u"/nonexistent/smile.xml"_s).smileProbability(mouthPicture(true)));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstFacePose)
#include "tst_face_pose.moc"
