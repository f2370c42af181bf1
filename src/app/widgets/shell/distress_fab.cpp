#include "widgets/shell/distress_fab.h"

#include "services/owner/emergency_dial.h"
#include "theme/theme.h"
#include "widgets/base/icons/kept_icon_pictures.h"
#include "widgets/base/icons/layout_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kMainSide = 56;
constexpr int kCloseSide = 24;
constexpr int kTabWidth = 58;
constexpr int kTabHeight = 64;
constexpr int kPulseSteps = DistressFab::kPulseSteps;

// The pulse's ease in and out (quadratic) over a sweep's progress 0 … 1,
// and the progress at which it reaches `value`.
double pulseEase(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}
double pulseProgressAt(double value)
{
    return value < 0.5 ? std::sqrt(value / 2) : 1 - std::sqrt((1 - value) / 2);
}

// The device pixels of a step's picture at `ratio`.
QSize pulsePictureSize(qreal ratio)
{
    return (QSizeF(emergency::kFabArea, emergency::kFabArea) * ratio).toSize();
}

// The pulse's fade and scale for `emphasis` 0 … 1.
double pulseOpacity(double emphasis)
{
    return 0.82 + 0.18 * emphasis;
}
double pulseScale(double emphasis)
{
    return 0.94 + 0.06 * emphasis;
}

// A soft round shadow: `colour` under a disc of `radius` at `centre`,
// fading out over `blur` pixels on either side of its edge, the way a
// blurred drop shadow of a circle looks.
void paintRoundShadow(QPainter &painter, QPointF centre, double radius, double blur, QColor colour)
{
    const double outer = radius + blur;
    QRadialGradient gradient(centre, outer);
    QColor half = colour;
    half.setAlphaF(colour.alphaF() * 0.5f);
    QColor clear = colour;
    clear.setAlpha(0);
    gradient.setColorAt(std::max(0.0, radius - blur) / outer, colour);
    gradient.setColorAt(radius / outer, half);
    gradient.setColorAt(1.0, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

// The red circle with the emergency glyph, painted in `box` (the circle's
// own square); `emphasis` 0 … 1 drives the pulse.
void paintDial(QPainter &painter, const QRectF &box, double emphasis)
{
    painter.save();
    const double scale = pulseScale(emphasis);
    painter.setOpacity(pulseOpacity(emphasis));
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(AppTheme::kAlarm));
    painter.drawEllipse(QPointF(0, 0), kMainSide / 2.0, kMainSide / 2.0);
    appIcon(u"emergency"_s, Qt::white).paint(&painter, QRect(-15, -15, 30, 30));
    painter.restore();
}

// The red circle's button: the box under it paints the circle, its glow and
// the close circle's shadow in one picture per step of the pulse, so a frame
// of the pulse draws one cached picture.
class PulseButton final : public QAbstractButton {
public:
    explicit PulseButton(QWidget *parent) : QAbstractButton(parent) { setFixedSize(kMainSide, kMainSide); }

protected:
    void paintEvent(QPaintEvent *) override { }
};

// The folded tab at the left edge: the glyph over "מצוקה".
class CollapsedTab final : public QAbstractButton {
public:
    explicit CollapsedTab(QWidget *parent) : QAbstractButton(parent) { setFixedSize(kTabWidth, kTabHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF box(rect());
        const double r = 18;
        shape.moveTo(box.topLeft());
        shape.lineTo(box.right() - r, box.top());
        shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        shape.lineTo(box.right(), box.bottom() - r);
        shape.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
        shape.lineTo(box.bottomLeft());
        shape.closeSubpath();
        painter.fillPath(shape, QColor::fromRgb(AppTheme::kEmergencyTab));
        appIcon(u"emergency"_s, Qt::white).paint(&painter, QRect((width() - 26) / 2, 8, 26, 26));
        QColor text(Qt::white);
        text.setAlphaF(0.95f);
        painter.setPen(text);
        painter.setFont(AppTheme::font(11, QFont::Bold));
        painter.drawText(QRect(0, 36, width(), 22), Qt::AlignCenter, u"מצוקה"_s);
    }
};

// The small white close circle. While the box paints a frame of the pulse
// over its backdrop, the frame holds the circle too, painted as the button
// paints itself, and the button leaves it alone.
class CloseCircle final : public QPushButton {
public:
    explicit CloseCircle(QWidget *parent) : QPushButton(parent)
    {
        setFixedSize(kCloseSide, kCloseSide);
        setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kText)));
        setIconSize(QSize(14, 14));
        AppTheme::setStyle(this,
                           u"QPushButton { background: white; border: none; border-radius: 12px; padding: 0; }"_s);
    }

    void setPaintedByBox(bool painted) { m_paintedByBox = painted; }
    // Paints the circle as its own paint would, at its place in the box.
    void paintInto(QPainter &painter)
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.save();
        painter.translate(pos());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(Qt::NoBrush);
        painter.setFont(font());
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        painter.restore();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_paintedByBox)
            QPushButton::paintEvent(event);
    }

private:
    bool m_paintedByBox = false;
};

} // namespace

DistressFab::DistressFab(const QString &namePrefix, QWidget *parent) : QWidget(parent)
{
    setObjectName(namePrefix + u"GlobalDistressFab"_s);
    setFixedSize(emergency::kFabArea, emergency::kFabArea);

    auto *dial = new PulseButton(this);
    dial->setObjectName(namePrefix + u"DistressDial"_s);
    dial->setAccessibleName(u"חיוג חירום — מוקדי חירום"_s);
    dial->setToolTip(u"חיוג חירום — מוקדי חירום"_s);
    dial->move(6, 8);
    m_dial = dial;

    m_collapse = new CloseCircle(this);
    m_collapse->setObjectName(namePrefix + u"DistressCollapse"_s);
    m_collapse->setAccessibleName(u"מזעור כפתור מצוקה לשוליים"_s);
    m_collapse->setToolTip(u"מזעור כפתור מצוקה לשוליים"_s);
    m_collapse->move(emergency::kFabArea - kCloseSide, 0);

    m_expand = new CollapsedTab(this);
    m_expand->setObjectName(namePrefix + u"DistressExpand"_s);
    m_expand->setAccessibleName(u"הרחבת כפתור מצוקה"_s);
    m_expand->setToolTip(u"הרחבת כפתור מצוקה"_s);
    m_expand->move(0, 0);
    m_expand->hide();

    // The box takes the pointer: a drag moves the button, a tap presses the
    // button under it.
    for (QAbstractButton *button : {m_dial, m_collapse, m_expand})
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_dial, &QAbstractButton::clicked, this, &DistressFab::dialRequested);
    connect(m_collapse, &QAbstractButton::clicked, this, &DistressFab::collapse);
    connect(m_expand, &QAbstractButton::clicked, this, &DistressFab::expand);

    m_pulseTimer = new QTimer(this);
    m_pulseTimer->setSingleShot(true);
    m_pulseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pulseTimer, &QTimer::timeout, this, &DistressFab::pulseStep);
    startPulse();
}

DistressFab::~DistressFab()
{
    m_pulseTimer->stop();
}

void DistressFab::startPulse()
{
    m_pulseOn = true;
    if (isVisible() && !m_pulseTimer->isActive()) {
        m_pulseClock.start();
        pulseStep();
    }
}

void DistressFab::stopPulse()
{
    m_pulseOn = false;
    m_pulseTimer->stop();
}

bool DistressFab::pulseSeen() const
{
    if (!isVisible())
        return false;
    const QWidget *top = window();
    if (top->isMinimized())
        return false;
    if (const QWindow *handle = top->windowHandle(); handle && !handle->isExposed())
        return false;
    // Outside its parents' bounds or wholly under an opaque widget.
    return !visibleRegion().isEmpty();
}

void DistressFab::pulseStep()
{
    if (!m_pulseOn || !isVisible())
        return;
    if (!pulseSeen()) {
        // Nothing of a frame would be seen: look again a sweep later, and
        // go on from where the cycle is by then.
        m_pulseTimer->start(kPulseMs);
        return;
    }
    const qint64 at = m_pulseShiftMs + m_pulseClock.elapsed();
    const int level = pulseLevelAt(at);
    if (level != m_pulseLevel)
        drawPulseFrame(level);
    m_pulseTimer->start(pulseWakeAfter(at));
}

int DistressFab::pulseLevelAt(qint64 atMs)
{
    // Forward over one sweep, back over the next, without end.
    constexpr qint64 cycle = 2 * qint64(kPulseMs);
    const qint64 at = (atMs % cycle + cycle) % cycle;
    const bool forward = at < kPulseMs;
    const double progress = double(forward ? at : cycle - at) / kPulseMs;
    return int(std::lround(pulseEase(progress) * kPulseSteps));
}

int DistressFab::pulseWakeAfter(qint64 atMs)
{
    constexpr qint64 cycle = 2 * qint64(kPulseMs);
    const qint64 at = (atMs % cycle + cycle) % cycle;
    const bool forward = at < kPulseMs;
    const int level = pulseLevelAt(at);
    // When the eased value next crosses into another step: further along
    // this sweep or, at its last step, once past the turn, where the value
    // comes back through the same step and nothing would change.
    const auto forwardAt = [](double value) { return qint64(std::ceil(pulseProgressAt(value) * kPulseMs)); };
    const auto backAt = [](double value) { return cycle - qint64(std::floor(pulseProgressAt(value) * kPulseMs)); };
    qint64 nextAt = 0;
    if (forward)
        nextAt =
            level < kPulseSteps ? forwardAt((level + 0.5) / kPulseSteps) : backAt((kPulseSteps - 0.5) / kPulseSteps);
    else
        nextAt = level > 0 ? backAt((level - 0.5) / kPulseSteps) : cycle + forwardAt(0.5 / kPulseSteps);
    return int(std::clamp<qint64>(nextAt - at, 1, kPulseMs));
}

void DistressFab::drawPulseFrame(int level)
{
    m_pulseLevel = level;
    if (backdropFits()) {
        // What waits to be painted goes to the screen first, with the box
        // still see-through: a change under it then shows through it and
        // renews the backdrop where it lies.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    }
    if (!backdropFits()) {
        // The page is painted under this frame, and the frame keeps it.
        update();
        return;
    }
    const Cover cover = coverOverBox();
    if (cover == Cover::SeeThrough && showKeptFrame(level))
        return;
    auto *close = static_cast<CloseCircle *>(m_collapse);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    close->setPaintedByBox(true);
    repaint();
    close->setPaintedByBox(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (cover == Cover::SeeThrough)
        keepShownFrame(level);
    else
        m_shown.clear();
}

DistressFab::Cover DistressFab::coverOverBox() const
{
    Cover cover = Cover::None;
    // What the window takes for opaque: it paints nothing under such a
    // widget when the widget alone changes.
    const auto opaque = [](const QWidget *widget) {
        if (widget->testAttribute(Qt::WA_OpaquePaintEvent) || widget->testAttribute(Qt::WA_PaintOnScreen)
            || widget->testAttribute(Qt::WA_NativeWindow) || widget->graphicsEffect())
            return true;
        const QBrush &fill = widget->palette().brush(widget->backgroundRole());
        return widget->autoFillBackground() && fill.style() != Qt::NoBrush && fill.isOpaque();
    };
    // `box` is in the parent's coordinates of `widget`.
    const std::function<void(const QWidget *, const QRect &)> visit = [&](const QWidget *widget, const QRect &box) {
        if (cover == Cover::Opaque || widget->isWindow() || !widget->isVisible() || !widget->geometry().intersects(box))
            return;
        if (opaque(widget)) {
            cover = Cover::Opaque;
            return;
        }
        cover = Cover::SeeThrough;
        const QRect inside = box.translated(-widget->pos());
        for (const QObject *child : widget->children()) {
            if (child->isWidgetType())
                visit(static_cast<const QWidget *>(child), inside);
        }
    };
    // The widgets stacked over the box or over one of its parents.
    QRect box(QPoint(), size());
    for (const QWidget *widget = this; !widget->isWindow(); widget = widget->parentWidget()) {
        const QWidget *parent = widget->parentWidget();
        if (!parent)
            break;
        if (parent->graphicsEffect())
            return Cover::Opaque;
        box.translate(widget->pos());
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(widget)) + 1; i < siblings.size(); ++i) {
            if (siblings.at(i)->isWidgetType())
                visit(static_cast<const QWidget *>(siblings.at(i)), box);
        }
        if (cover == Cover::Opaque)
            break;
    }
    return cover;
}

namespace {

// The window's pixels when they can be read and written in place: a plain
// image without alpha, at a whole device pixel ratio.
QImage *windowPixels(QBackingStore *store, const QRect &box)
{
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *pixels = static_cast<QImage *>(device);
    const qreal ratio = pixels->devicePixelRatio();
    if (pixels->hasAlphaChannel() || ratio != std::round(ratio) || !pixels->rect().contains(box))
        return nullptr;
    return pixels;
}

} // namespace

void DistressFab::keepShownFrame(int level)
{
    const QImage *pixels = windowPixels(backingStore(), m_backdropBox);
    if (!pixels || !backdropFits()) {
        m_shown.clear();
        return;
    }
    if (m_shown.size() != kPulseSteps + 1)
        m_shown = QList<QImage>(kPulseSteps + 1);
    m_shown[std::clamp(level, 0, kPulseSteps)] = pixels->copy(m_backdropBox);
}

bool DistressFab::showKeptFrame(int level)
{
    if (m_shown.size() != kPulseSteps + 1)
        return false;
    const QImage &kept = m_shown[std::clamp(level, 0, kPulseSteps)];
    QBackingStore *store = backingStore();
    QWindow *handle = window()->windowHandle();
    // A window that composes textures of its own (an OpenGL widget in it)
    // is flushed another way; there the window paints every frame.
    if (kept.isNull() || !handle || handle->surfaceType() != QSurface::RasterSurface)
        return false;
    const QRegion area(m_backdropAt);
    store->beginPaint(area);
    QImage *pixels = windowPixels(store, m_backdropBox);
    if (!pixels || pixels->format() != kept.format() || kept.size() != m_backdropBox.size()) {
        store->endPaint();
        m_shown.clear();
        return false;
    }
    const int depth = pixels->depth() / 8;
    const auto bytes = size_t(m_backdropBox.width() * depth);
    for (int y = 0; y < kept.height(); ++y) {
        std::memcpy(pixels->scanLine(m_backdropBox.top() + y) + m_backdropBox.left() * depth, kept.constScanLine(y),
                    bytes);
    }
    store->endPaint();
    store->flush(area, handle);
    return true;
}

bool DistressFab::backdropFits() const
{
    return !m_backdrop.isNull() && m_backdropAt == QRect(mapTo(window(), QPoint()), size())
        && m_backdropRatio == devicePixelRatioF();
}

void DistressFab::keepBackdrop(QPainter &painter, const QRegion &region)
{
    // Only a paint into the window's own pixels shows what lies under the
    // box. Any other (a grab, a graphics effect above the box) leaves the
    // copy in doubt, and the next frame is painted with the page.
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *target = engine ? engine->paintDevice() : nullptr;
    QBackingStore *store = backingStore();
    const QTransform toDevice = painter.deviceTransform();
    if (!target || !store || target != store->paintDevice() || target->devType() != QInternal::Image
        || toDevice.type() > QTransform::TxScale) {
        dropBackdrop();
        return;
    }
    const auto &page = *static_cast<const QImage *>(target);
    const QRect box = toDevice.mapRect(QRectF(rect())).toAlignedRect();
    if (!page.rect().contains(box)) {
        dropBackdrop();
        return;
    }
    m_composed.clear();
    m_shown.clear();
    // Under the painted region the page has just been painted afresh; the
    // rest of the box still shows its last frame, so a backdrop that does
    // not fit any more is taken only when the whole box is painted.
    if (!backdropFits() || m_backdropBox != box || m_backdrop.format() != page.format()) {
        if (!QRegion(rect()).subtracted(region).isEmpty()) {
            dropBackdrop();
            return;
        }
        m_backdrop = page.copy(box);
        m_backdrop.setDevicePixelRatio(1);
        m_backdropAt = QRect(mapTo(window(), QPoint()), size());
        m_backdropRatio = devicePixelRatioF();
        m_backdropBox = box;
        m_toBackdrop = toDevice * QTransform::fromTranslate(-box.left(), -box.top());
        return;
    }
    const int depth = page.depth() / 8;
    for (const QRect &part : region) {
        const QRect pixels = toDevice.mapRect(QRectF(part)).toAlignedRect() & box;
        const auto bytes = size_t(pixels.width() * depth);
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            std::memcpy(m_backdrop.scanLine(y - box.top()) + (pixels.left() - box.left()) * depth,
                        page.constScanLine(y) + pixels.left() * depth, bytes);
        }
    }
}

void DistressFab::dropBackdrop()
{
    m_backdrop = QImage();
    m_composed.clear();
    m_shown.clear();
}

const QImage &DistressFab::composedFrame(int level)
{
    if (m_composed.size() != kPulseSteps + 1)
        m_composed = QList<QImage>(kPulseSteps + 1);
    QImage &frame = m_composed[std::clamp(level, 0, kPulseSteps)];
    if (!frame.isNull())
        return frame;
    // Painted as the window paints the box over the page, to the same
    // fraction of a pixel: its picture, then the close circle over it.
    frame = m_backdrop.copy();
    QPainter painter(&frame);
    painter.setTransform(m_toBackdrop);
    painter.drawPixmap(0, 0, pulsePicture(level));
    static_cast<CloseCircle *>(m_collapse)->paintInto(painter);
    return frame;
}

void DistressFab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pulseOn)
        startPulse();
}

void DistressFab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Resting: the next show goes on from the same point of the cycle.
    if (m_pulseTimer->isActive())
        m_pulseShiftMs = (m_pulseShiftMs + m_pulseClock.elapsed()) % (2 * qint64(kPulseMs));
    m_pulseTimer->stop();
    dropBackdrop();
}

void DistressFab::setArea(const QRect &area, const QSizeF &dragBounds)
{
    m_area = area;
    m_bounds = dragBounds;
    m_offset = emergency::clampDragOffset(m_offset, m_bounds);
    place();
}

bool DistressFab::isPulsing() const
{
    return m_pulseOn;
}

int DistressFab::nextPulseWakeMs() const
{
    return m_pulseTimer->isActive() ? m_pulseTimer->remainingTime() : -1;
}

void DistressFab::dragBy(QPointF delta)
{
    if (m_collapsed)
        return;
    m_offset = emergency::clampDragOffset(QPointF(m_offset.x() + delta.x(), m_offset.y() - delta.y()), m_bounds);
    place();
}

void DistressFab::collapse()
{
    m_collapsed = true;
    stopPulse();
    dropBackdrop();
    m_dial->hide();
    m_collapse->hide();
    m_expand->show();
    setFixedSize(kTabWidth, kTabHeight);
    place();
}

void DistressFab::expand()
{
    m_collapsed = false;
    m_offset = QPointF();
    m_expand->hide();
    m_dial->show();
    m_collapse->show();
    setFixedSize(emergency::kFabArea, emergency::kFabArea);
    startPulse();
    place();
}

QPixmap DistressFab::pulsePicture(int level) const
{
    const qreal ratio = devicePixelRatioF();
    if (m_frameRatio != ratio) {
        m_frames.clear();
        m_frameRatio = ratio;
    }
    if (m_frames.size() != kPulseSteps + 1)
        m_frames = QList<QPixmap>(kPulseSteps + 1);
    QPixmap &frame = m_frames[std::clamp(level, 0, kPulseSteps)];
    if (!frame.isNull())
        return frame;
    const QSize pixels = pulsePictureSize(ratio);
    // The pictures of earlier runs: a start then draws no glyph for the
    // pulse (nor loads the pictures library for it).
    const QByteArray keptKey = pulseKeptKey(level);
    if (std::optional<QImage> kept = kept_icon_pictures::find(keptKey); kept && kept->size() == pixels) {
        frame = QPixmap::fromImage(*kept);
        frame.setDevicePixelRatio(ratio);
        return frame;
    }
    frame = QPixmap(pixels);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadows of the two circles under them: the red glow follows the
    // pulse's fade and scale, the close circle's stays still.
    const double emphasis = double(level) / kPulseSteps;
    QColor glow = QColor::fromRgb(AppTheme::kAlarm);
    glow.setAlphaF(float(0.55 * pulseOpacity(emphasis)));
    const QRectF dial(m_dial->geometry());
    paintRoundShadow(painter, dial.center() + QPointF(0, 3), kMainSide / 2.0 * pulseScale(emphasis), 7, glow);
    paintRoundShadow(painter, QRectF(m_collapse->geometry()).center() + QPointF(0, 1), kCloseSide / 2.0, 3,
                     QColor(0, 0, 0, 70));
    paintDial(painter, dial, emphasis);
    painter.end();
    if (appIconsDrawable())
        kept_icon_pictures::keep(keptKey, frame.toImage());
    return frame;
}

QByteArray DistressFab::pulseKeptKey(int level) const
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = pulsePictureSize(ratio);
    // Raised whenever the drawing of a step changes: the key below names
    // only what the drawing is given.
    constexpr int kDrawingVersion = 1;
    const auto box = [](const QRect &r) -> QByteArray {
        return QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' + QByteArray::number(r.width()) + ','
            + QByteArray::number(r.height());
    };
    return "distress-pulse:" + QByteArray::number(kDrawingVersion) + ':' + QByteArray::number(level) + '/'
        + QByteArray::number(kPulseSteps) + ':' + QByteArray::number(ratio) + ':' + QByteArray::number(pixels.width())
        + 'x' + QByteArray::number(pixels.height()) + ':' + box(m_dial->geometry()) + ':' + box(m_collapse->geometry())
        + ':' + QByteArray::number(AppTheme::kAlarm, 16) + ':' + appIconKeptKey(u"emergency"_s);
}

void DistressFab::paintEvent(QPaintEvent *event)
{
    if (m_collapsed)
        return;
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // A frame of the pulse alone: the page under the box is not painted.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(painter.deviceTransform().inverted().mapRect(QRectF(m_backdropBox)),
                          composedFrame(m_pulseLevel));
        return;
    }
    keepBackdrop(painter, event->region());
    painter.drawPixmap(0, 0, pulsePicture(m_pulseLevel));
}

void DistressFab::place()
{
    const int bottom = m_area.top() + m_area.height();
    if (m_collapsed) {
        move(m_area.left(), bottom - kTabBottom - kTabHeight);
    } else {
        move(m_area.left() + int(m_offset.x()) + emergency::kFabMargin,
             bottom - int(m_offset.y()) - emergency::kFabMargin - emergency::kFabArea);
    }
}

void DistressFab::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->globalPosition();
    m_lastMove = m_pressAt;
    m_dragging = false;
    event->accept();
}

void DistressFab::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_collapsed)
        return;
    if (!m_dragging && (event->globalPosition() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    dragBy(event->globalPosition() - m_lastMove);
    m_lastMove = event->globalPosition();
}

void DistressFab::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_dragging, false) || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    for (QAbstractButton *button : {m_collapse, m_dial, m_expand}) {
        if (button->isVisible() && button->geometry().contains(at)) {
            button->click();
            return;
        }
    }
}

} // namespace nuvela
