/*
 * Lets the user pan and zoom a picture behind a fixed frame and saves what the frame shows as a
 * PNG in the temporary folder. crop pushes the screen and awaits its answer, which is the saved
 * path or nothing. The screen loads the file, hands the image to CropViewport and writes the
 * result on confirmation. The viewport uses one drawing routine for both the display and the
 * capture, so the saved part matches what was seen. A busy flag shared by screen and viewport
 * blocks input while saving.
 */
#include "widgets/platform/platform_image_cropper.h"

#include "services/parent/image_crop_geometry.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// ---- PlatformImageCropper ----

QCoro::Task<std::optional<QString>> PlatformImageCropper::crop(QWidget *context, QString imagePath, QString title)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    const QVariant answer =
        co_await navigator->push(new InteractiveCropScreen(imagePath, title), RouteSettings(u"/image-crop"_s));
    // close() pops the page without a value, which arrives here as an invalid QVariant; confirm()
    // pops it with the path.
    if (!answer.isValid() || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

// ---- CropViewport ----

CropViewport::CropViewport(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"CropViewport"_s);
    setMinimumSize(120, 120);
    setCursor(Qt::OpenHandCursor);
    m_spinner = new ProgressRing(36, 3, this);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
}

void CropViewport::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void CropViewport::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    update();
}

void CropViewport::setViewTransform(const QTransform &transform)
{
    m_view = transform;
    update();
}

void CropViewport::resetView()
{
    setViewTransform(QTransform());
}

void CropViewport::panBy(QPointF delta)
{
    // Multiplying on the right applies the shift after the existing view, so the delta counts in
    // widget pixels at any zoom level.
    setViewTransform(m_view * QTransform::fromTranslate(delta.x(), delta.y()));
}

void CropViewport::zoomBy(double factor, QPointF anchor)
{
    // m11 can stand for the whole scale because panning and zooming add only shifts and equal
    // scaling on both axes.
    const double scale = m_view.m11();
    const double target = std::clamp(scale * factor, image_crop::kMinScale, image_crop::kMaxScale);
    // Only the change still allowed is applied. At a limit target equals scale, step is 1 and the
    // view stays where it is.
    const double step = target / scale;
    // Moves the anchor to the origin, scales, and moves it back, so the point under the pointer
    // stays put. With the anchor at x = 100 and a step of 1.15, a point at 200 goes to 215 while
    // 100 stays at 100.
    setViewTransform(m_view * QTransform::fromTranslate(-anchor.x(), -anchor.y()) * QTransform::fromScale(step, step)
                     * QTransform::fromTranslate(anchor.x(), anchor.y()));
}

QTransform CropViewport::fitTransform() const
{
    if (m_image.isNull())
        return {};
    const QSizeF natural = m_image.deviceIndependentSize();
    // The 1.0 keeps small pictures at their natural size. An 800 x 600 picture in a 400 x 400
    // viewport gets min(1, 0.5, 0.67) = 0.5, so it is drawn 400 x 300 with 50 pixels free above
    // and below.
    const double scale = std::min({1.0, width() / natural.width(), height() / natural.height()});
    return QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate((width() - natural.width() * scale) / 2.0,
                                    (height() - natural.height() * scale) / 2.0);
}

void CropViewport::paintImageLayer(QPainter &painter) const
{
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::black);
    if (m_image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is fitted first and the user's view applied on top. Passing true combines this
    // with the painter's current transform, which keeps the scale set by cropAt.
    painter.setTransform(fitTransform() * m_view, true);
    painter.drawImage(QPointF(0, 0), m_image);
    painter.restore();
}

// Draws the viewport again at ratio times its size and cuts the frame out, so the result has more
// pixels than a plain widget grab when ratio is high. A 300 x 200 viewport at ratio 2 is captured
// as 600 x 400. The shade, the frame line and the busy veil belong to paintEvent and stay out of
// the capture.
QImage CropViewport::cropAt(double ratio) const
{
    QImage capture(QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio))), QImage::Format_RGB32);
    capture.fill(Qt::black);
    {
        // The inner block ends the painter before the capture is copied.
        QPainter painter(&capture);
        painter.scale(ratio, ratio);
        paintImageLayer(painter);
    }
    const QRect region = image_crop::pixelRect(image_crop::cropRect(QSizeF(size())), ratio);
    // Outside the capture the copy is black.
    return capture.copy(region);
}

void CropViewport::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintImageLayer(painter);
    const QRectF frame = image_crop::cropRect(QSizeF(size()));
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRect(frame);
    // Darkens only the area around the frame: subtracting the inner path leaves the part to be
    // saved at full brightness.
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 153));
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    if (m_busy)
        painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void CropViewport::mousePressEvent(QMouseEvent *event)
{
    m_lastDrag = event->position();
    event->accept();
}

void CropViewport::mouseMoveEvent(QMouseEvent *event)
{
    if (m_busy || !(event->buttons() & Qt::LeftButton))
        return;
    // Each move pans by the distance since the previous event, so the stored position must be
    // advanced right afterwards or the shifts would add up.
    panBy(event->position() - m_lastDrag);
    m_lastDrag = event->position();
}

void CropViewport::wheelEvent(QWheelEvent *event)
{
    if (m_busy)
        return;
    // One ordinary wheel notch reports 120. As the steps are an exponent, one notch up multiplies
    // by 1.15, one down divides by it, and a half step of 60 from a fine wheel gives about 1.07.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.15, steps), event->position());
    event->accept();
}

void CropViewport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The spinner is in no layout, so it has to be centred again after each resize.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

// ---- InteractiveCropScreen ----

InteractiveCropScreen::InteractiveCropScreen(QString imagePath, QString title, QWidget *parent)
    : QWidget(parent),
      m_path(std::move(imagePath))
{
    setObjectName(u"InteractiveCropScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#InteractiveCropScreen { background: black; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new NuvelaAppBar(title, this);
    bar->setObjectName(u"CropAppBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(bar, u"#CropAppBar { background: @main; } QLabel { color: white; font-weight: bold; }"_s);
    m_close = new QToolButton(bar);
    m_close->setObjectName(u"CropClose"_s);
    m_close->setIcon(appIcon(u"close"_s, Qt::white));
    m_close->setIconSize(QSize(24, 24));
    m_close->setAutoRaise(true);
    m_close->setToolTip(u"סגירה"_s);
    m_close->setAccessibleName(u"סגירה"_s);
    bar->setLeading(m_close);
    connect(m_close, &QToolButton::clicked, this, &InteractiveCropScreen::close);
    column->addWidget(bar);

    // The ring, the error text and the viewport take turns in the same stretch of the column: the
    // last two start hidden, and load() swaps the ring for one of them.
    m_loading = new ProgressRing(36, 3, this);
    m_loading->setColor(Qt::white);
    column->addWidget(m_loading, 1, Qt::AlignCenter);
    m_error = new QLabel(this);
    m_error->setObjectName(u"CropError"_s);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_error, u"color: white; font-size: @fs(16); padding: 16px;"_s);
    m_error->hide();
    column->addWidget(m_error, 1);
    m_viewport = new CropViewport(this);
    m_viewport->hide();
    column->addWidget(m_viewport, 1);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(u"CropBottomBar"_s);
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_bottomBar,
                       u"#CropBottomBar { background: black; } QPushButton { color: white; border: none;"
                       " background: transparent; padding: 8px 16px; }"_s);
    auto *row = new QHBoxLayout(m_bottomBar);
    row->setContentsMargins(AppTheme::Space::s, 0, AppTheme::Space::s, 0);
    m_reset = new QPushButton(appIcon(u"center_focus"_s, Qt::white), u"איפוס תצוגה"_s, m_bottomBar);
    m_reset->setObjectName(u"CropReset"_s);
    m_confirm = new QPushButton(u"אישור"_s, m_bottomBar);
    m_confirm->setObjectName(u"CropConfirm"_s);
    AppTheme::setStyle(m_confirm,
                       u"color: white; font-weight: bold; font-size: @fs(16); border: none;"
                       " background: transparent; padding: 8px 16px;"_s);
    row->addWidget(m_reset);
    row->addStretch();
    row->addWidget(m_confirm);
    m_bottomBar->hide();
    column->addWidget(m_bottomBar);
    connect(m_reset, &QPushButton::clicked, m_viewport, &CropViewport::resetView);
    connect(m_confirm, &QPushButton::clicked, this, &InteractiveCropScreen::confirm);

    QPointer<InteractiveCropScreen> self(this);
    // Queued so that reading and decoding start only after the constructor has returned and the
    // event loop runs again.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->load();
        },
        Qt::QueuedConnection);
}

QString InteractiveCropScreen::errorText() const
{
    // isHidden() looks at the label's own state, so the text is reported even while the screen
    // itself is not on display.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Reads and decodes the file in one go. On failure the viewport and the bottom bar stay hidden,
// which leaves the close button as the only control.
void InteractiveCropScreen::load()
{
    QFile file(m_path);
    QString failure;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    } else {
        m_image = QImage::fromData(file.readAll());
        if (m_image.isNull())
            failure = u"הקובץ אינו תמונה שאפשר לפתוח"_s;
    }
    m_loading->hide();
    if (!failure.isEmpty()) {
        m_error->setText(u"שגיאת טעינת תמונה: "_s + failure);
        m_error->show();
        return;
    }
    m_viewport->setImage(m_image);
    m_viewport->show();
    m_bottomBar->show();
}

void InteractiveCropScreen::setBusy(bool busy)
{
    m_viewport->setBusy(busy);
    m_close->setEnabled(!busy);
    m_reset->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    m_confirm->setText(busy ? u"מעבד…"_s : u"אישור"_s);
}

void InteractiveCropScreen::confirm()
{
    // Ignores a confirmation before the picture is loaded or while a save is already running.
    if (!isLoaded() || m_viewport->isBusy())
        return;
    setBusy(true);
    // The work below holds up the event loop, so a mere update() would show the busy state only
    // after it had finished.
    m_viewport->repaint();
    QString path;
    try {
        // A child widget usually has no native window of its own, so the top-level window's handle
        // is tried next and the widget's own ratio is the last resort.
        const QWindow *window =
            windowHandle() ? windowHandle() : (this->window() ? this->window()->windowHandle() : nullptr);
        const double ratio = image_crop::captureRatio(window ? window->devicePixelRatio() : devicePixelRatioF());
        const QImage cropped = m_viewport->cropAt(ratio);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (cropped.isNull() || !cropped.save(&buffer, "PNG") || png.isEmpty())
            throw std::runtime_error("failed to encode cropped image");
        path = QDir::temp().filePath(image_crop::croppedFileName(QDateTime::currentMSecsSinceEpoch()));
        // A short write counts as a failure too. The file closes at the end of the try block, so
        // its data is written out before the path is handed on.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size())
            throw std::runtime_error(out.errorString().toStdString());
    } catch (const std::exception &error) {
        // Makes the controls usable again and keeps the screen open with its view unchanged, so
        // the user can try once more.
        setBusy(false);
        UiBridge::snack(u"שגיאת שמירה: "_s + QString::fromUtf8(error.what()));
        return;
    }
    // Popping with the path ends the wait in crop(). The busy state stays on, as the page is
    // finished.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, path);
}

// Takes the place of QWidget::close() in this class: it leaves through the Navigator without an
// answer, which crop() reports as none.
void InteractiveCropScreen::close()
{
    if (m_viewport->isBusy())
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
}

} // namespace nuvela

#include "moc_platform_image_cropper.cpp"
