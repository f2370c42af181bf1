/*
 * Produces the attendance photo by running a countdown dialog, the selfie camera and the stamping
 * one after another. Measuring is kept apart from drawing: photoStampFor() works out the box and
 * the line rectangles, and embedWatermark() paints into them with the same font. Giving up or
 * taking no picture yields no path, while a failure in stamping or writing yields the plain
 * selfie. The service holds only its folder; the replacement camera used by tests is shared by the
 * whole process.
 */
#include "screens/employee/attendance/watermarked_camera_service.h"

#include "screens/employee/attendance/in_app_selfie_camera_screen.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// Used on each side of the text inside the box. As the box touches the picture's corner, it is
// also the distance from the text to the picture's edges.
constexpr int kWatermarkMargin = 16;
constexpr int kLineGap = 4;

QColor black(int alpha)
{
    QColor color(AppTheme::kLockBackdrop);
    color.setAlpha(alpha);
    return color;
}

// Pads to two digits: 7 gives "07" and 12 stays "12".
QString two(int n)
{
    return n > 9 ? QString::number(n) : u"0"_s + QString::number(n);
}

// Sized in pixels, not points, so the stamp follows the picture and not the screen's resolution.
// Measuring and drawing must both use this font, or the text would not fit its rectangles.
QFont stampFont(int pixelSize)
{
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

// A soft copy of an alpha picture: a box blur of `radius` pixels, across
// and then down.
QImage blurred(const QImage &layer, int radius)
{
    // Premultiplied colours can be averaged channel by channel without transparent pixels tinting
    // the result. The format also guarantees the 32-bit pixels that the casts below rely on.
    QImage out = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = out.width();
    const int h = out.height();
    QImage pass(out.size(), out.format());
    // The first round reads out and writes pass, the second goes back the other way, so the result
    // ends in out. Two rounds are cheaper than one square: radius 2 takes 5 + 5 samples per pixel
    // instead of 25.
    for (int horizontal = 1; horizontal >= 0; --horizontal) {
        const QImage &from = horizontal ? out : pass;
        QImage &to = horizontal ? pass : out;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum[4] = {0, 0, 0, 0};
                int count = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // Past the border the edge pixel is repeated: for x = 0 and radius 2 the
                    // columns read are 0, 0, 0, 1, 2. The count is therefore the same for each
                    // pixel.
                    const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    const QRgb p = reinterpret_cast<const QRgb *>(from.constScanLine(sy))[sx];
                    sum[0] += qAlpha(p);
                    sum[1] += qRed(p);
                    sum[2] += qGreen(p);
                    sum[3] += qBlue(p);
                    ++count;
                }
                reinterpret_cast<QRgb *>(to.scanLine(y))[x] =
                    qRgba(sum[1] / count, sum[2] / count, sum[3] / count, sum[0] / count);
            }
        }
    }
    return out;
}

// The countdown dialog: three seconds after "התחל ספירה לאחור" it closes
// with yes.
class LivenessDialog final : public FittedModalCard {
public:
    // Both states of the dialog are built here, with the counting labels hidden until
    // startCountdown() swaps them in.
    explicit LivenessDialog(const QString &message) : FittedModalCard(u"LivenessDialog"_s, u"זיהוי חי — לפני הצילום"_s)
    {
        setDirection(this, Direction::rightToLeft);
        auto *icon = new QLabel(box());
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(appIcon(u"smile"_s, QColor(AppTheme::kMain)).pixmap(56, 56));
        body()->addWidget(icon);
        QLabel *text = addText(message);
        text->setAlignment(Qt::AlignCenter);
        m_before = addText(u"הצילום ייפתח אוטומטית 3 שניות אחרי לחיצה. עמוד/י מול המצלמה ועקוב/י עם העיניים."_s);
        m_before->setObjectName(u"LivenessBefore"_s);
        m_before->setAlignment(Qt::AlignCenter);
        m_counting = addText(u"נפתח בעוד..."_s);
        m_counting->setObjectName(u"LivenessCounting"_s);
        m_counting->setAlignment(Qt::AlignCenter);
        m_counting->hide();
        // Member initialisers run before the constructor's body, so the label starts at 3.
        m_count = new QLabel(QString::number(m_remaining), box());
        m_count->setObjectName(u"LivenessCount"_s);
        m_count->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(m_count, u"color: @dashBlue; font-size: @fs(48); font-weight: bold;"_s);
        m_count->hide();
        body()->addWidget(m_count);
        QLabel *note = addText(u"הצילום יישלח למייל מנהל/ת המעון בלבד, ויימחק מהשרת אחרי 90 יום."_s);
        note->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(note, u"color: @muted; font-size: @fs(12);"_s);
        m_cancel = addAction(u"LivenessCancel"_s, u"ביטול"_s, u"text"_s, false);
        m_start = new QPushButton(appIcon(u"camera"_s, QColor(AppTheme::kSurface)), u"התחל ספירה לאחור"_s, box());
        m_start->setObjectName(u"LivenessStart"_s);
        m_start->setProperty("buttonStyle", u"filled"_s);
        actions()->addWidget(m_start);
        connect(m_start, &QPushButton::clicked, this, [this] { startCountdown(); });
    }

    QPushButton *startButton() const { return m_start; }

private:
    QCoro::Task<> startCountdown()
    {
        // A second countdown would lower the same counter and end the wait early.
        if (m_isCounting)
            co_return;
        m_isCounting = true;
        m_before->hide();
        m_counting->show();
        m_count->show();
        // From here on the cancel button no longer works; the countdown runs to its end unless the
        // dialog is destroyed.
        m_cancel->setEnabled(false);
        m_start->hide();
        const QPointer<LivenessDialog> self(this);
        while (true) {
            co_await Clock::instance().sleep(1s);
            if (!self)
                co_return;
            // The label shows 3 at the start, then 2, 1 and 0 at one-second steps. The dialog
            // finishes as soon as 0 is set, about three seconds after the click.
            --m_remaining;
            m_count->setText(QString::number(m_remaining));
            if (m_remaining <= 0)
                break;
        }
        finish(true);
    }

    QLabel *m_before = nullptr;
    QLabel *m_counting = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;
    int m_remaining = 3;
    bool m_isCounting = false;
};

// A function-local static, so the setter and the capture see the same object. An empty function
// means the real selfie screen is used.
WatermarkedCameraService::SelfieCamera &testCamera()
{
    static WatermarkedCameraService::SelfieCamera camera;
    return camera;
}

QCoro::Task<QString> openSelfieCamera(QWidget *page, QString folder)
{
    Navigator *navigator = page ? Navigator::of(page) : nullptr;
    // A missing page, or one outside a navigator, is reported like a picture not taken: with an
    // empty path.
    if (!navigator)
        co_return QString();
    auto *camera = new InAppSelfieCameraScreen(u"צלם/י סלפי לאימות נוכחות"_s, folder);
    const QVariant result = co_await navigator->push(camera, RouteSettings(WatermarkedCameraService::kSelfieRoute));
    // A screen closed without a value gives an invalid variant, which becomes an empty string.
    co_return result.toString();
}

} // namespace

void WatermarkedCameraService::setSelfieCameraForTesting(SelfieCamera camera)
{
    testCamera() = std::move(camera);
}

QString stampTimeText(const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return two(d.day()) + u'/' + two(d.month()) + u'/' + QString::number(d.year()) + u' ' + two(t.hour()) + u':'
        + two(t.minute()) + u':' + two(t.second());
}

PhotoStamp photoStampFor(QSize pictureSize, const QDateTime &at, const QString &daycareName, const QString &name)
{
    PhotoStamp stamp;
    stamp.lines = {stampTimeText(at), daycareName, name, u"Nuvela"_s};
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    // The font is 2.5% of the picture's width within limits: 1200 pixels give 30, 400 would give
    // 10 and are raised to 14, 2000 would give 50 and are cut to 36.
    stamp.fontPixelSize = std::clamp(int(std::lround(0.025 * w)), 14, 36);
    const QFontMetricsF metrics(stampFont(stamp.fontPixelSize));
    double widest = 0;
    double total = 0;
    QList<QSizeF> sizes;
    for (const QString &line : std::as_const(stamp.lines)) {
        // The height comes from the font, not from the text, so an empty name still takes up a
        // row.
        const QSizeF size(metrics.horizontalAdvance(line), metrics.height());
        sizes.append(size);
        widest = std::max(widest, size.width());
        total += size.height();
    }
    total += kLineGap * (stamp.lines.size() - 1);
    // For a 1200 by 1600 picture with a widest line of 400 and four lines of 40, total is 160 + 12
    // = 172 and the box starts at (768, 1396). On a small picture the start can be negative.
    stamp.box = QRectF(QPointF(w - widest - 2 * kWatermarkMargin, h - total - 2 * kWatermarkMargin), QPointF(w, h));
    double y = stamp.box.top() + kWatermarkMargin;
    for (const QSizeF &size : std::as_const(sizes)) {
        // Each line ends 16 pixels before the right edge. In the same example the widest line
        // spans 784 to 1184, and the tops are 1412, 1456, 1500 and 1544, so the last line ends at
        // 1584, 16 above the bottom.
        stamp.lineRects.append(QRectF(w - kWatermarkMargin - size.width(), y, size.width(), size.height()));
        y += size.height() + kLineGap;
    }
    return stamp;
}

QByteArray embedWatermark(const QByteArray &picture, const QString &daycareName, const QString &name,
                          const QDateTime &at)
{
    QBuffer source;
    source.setData(picture);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Pixels are taken as stored, without applying orientation metadata, so the stamp's corner is
    // that of the stored picture.
    reader.setAutoTransform(false);
    const QImage decoded = reader.read();
    if (decoded.isNull())
        throw AppException(u"Failed to decode the selfie: "_s + reader.errorString());
    const int w = decoded.width();
    const int h = decoded.height();
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const PhotoStamp stamp = photoStampFor(decoded.size(), at, daycareName, name);
    const QFont font = stampFont(stamp.fontPixelSize);
    {
        // The inner block ends the painter before the canvas is converted and saved.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.drawImage(0, 0, decoded);
        QPainterPath box;
        box.addRoundedRect(stamp.box, 8, 8);
        painter.fillPath(box, black(140));

        // One soft black shadow under the lines, 1 by 1 down and across.
        const QRect area = stamp.box.toAlignedRect().intersected(canvas.rect());
        // The shadow layer covers only the part of the box inside the picture, which keeps the
        // blur from running over the whole photo.
        if (!area.isEmpty()) {
            QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
            shadow.fill(Qt::transparent);
            {
                QPainter ink(&shadow);
                ink.setFont(font);
                ink.setPen(black(222));
                ink.setLayoutDirection(Qt::LeftToRight);
                for (qsizetype i = 0; i < stamp.lines.size(); ++i) {
                    // Moves a line from picture to layer coordinates, plus the offset of 1: with
                    // the layer at (768, 1396), a line at (784, 1412) lands at (17, 17).
                    const QRectF r = stamp.lineRects.at(i).translated(1 - area.left(), 1 - area.top());
                    ink.drawText(r, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                                 stamp.lines.at(i));
                }
            }
            painter.drawImage(area.topLeft(), blurred(shadow, 2));
        }
        painter.setFont(font);
        painter.setPen(QColor(AppTheme::kSurface));
        // Qt mirrors AlignRight in right-to-left text, which a Hebrew name would otherwise bring
        // about. The fixed direction keeps the lines on the right edge, as it does for the shadow.
        painter.setLayoutDirection(Qt::LeftToRight);
        for (qsizetype i = 0; i < stamp.lines.size(); ++i)
            painter.drawText(stamp.lineRects.at(i),
                             Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, stamp.lines.at(i));
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // The PNG is written without an alpha channel.
    if (!canvas.convertToFormat(QImage::Format_RGB32).save(&out, "PNG") || png.isEmpty())
        throw AppException(u"Failed to encode watermarked image"_s);
    return png;
}

QCoro::Task<bool> showLivenessDialog(QWidget *context, QString message)
{
    const QVariant answer = co_await openPopup(context, new LivenessDialog(message), u"/liveness-countdown"_s);
    // A dialog closed without an answer counts as a refusal.
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<std::optional<QString>> WatermarkedCameraService::captureWithWatermark(QWidget *page, QString daycareName,
                                                                                   QString name)
{
    // The page can go away during an await. It is checked again before the camera opens, but not
    // after, since stamping needs no widget.
    const QPointer<QWidget> caller(page);
    const bool ready =
        co_await showLivenessDialog(page, u"אנא הסתכל/י ישר אל המצלמה. הצילום הוא חלק מאימות נוכחות חי."_s);
    if (!ready || !caller)
        co_return std::nullopt;
    QString selfie;
    if (testCamera())
        selfie = co_await testCamera()(caller, m_folder);
    else
        selfie = co_await openSelfieCamera(caller, m_folder);
    // The file must exist, because its path is also what is returned when stamping fails.
    if (selfie.isEmpty() || !QFileInfo::exists(selfie))
        co_return std::nullopt;

    try {
        QFile in(selfie);
        if (!in.open(QIODevice::ReadOnly))
            throw AppException(in.errorString());
        const QByteArray stamped = embedWatermark(in.readAll(), daycareName, name, Clock::instance().now());
        // The clock's milliseconds in the name keep pictures taken at different times apart.
        const QString path = QDir(m_folder).filePath(u"hardened_%1.png"_s.arg(Clock::instance().nowMs()));
        QSaveFile out(path);
        // QSaveFile writes to a temporary file and renames it on commit, so a partly written
        // picture never appears under the final name.
        if (!out.open(QIODevice::WriteOnly) || out.write(stamped) != stamped.size() || !out.commit())
            throw AppException(out.errorString());
        // Set after the commit, when the file exists under its final name; only the owner can then
        // read or write it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        co_return path;
    } catch (const std::exception &error) {
        qCInfo(lcCamera).noquote() << u"[watermark] the selfie goes unstamped: "_s + friendlyErrorMessage(error);
        // The caller gets a path here too; only a stamped picture has the "hardened_" name.
        co_return selfie;
    }
}

} // namespace nuvela
