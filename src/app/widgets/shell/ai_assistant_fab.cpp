#include "widgets/shell/ai_assistant_fab.h"

#include "providers/app_scope.h"
#include "services/api_service.h"
#include "services/assistant/ai_assistant_rules.h"
#include "services/assistant/ai_fab_position.h"
#include "services/platform/preferences.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/shell/owner_global_distress_fab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QRegion>
#include <QThreadPool>
#include <QWaitCondition>

#include <cmath>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kAiFabSide = ai_fab::kButtonSide;
constexpr int kAiFabInset = (AiAssistantFab::kBoxSide - kAiFabSide) / 2;
constexpr int kAiBadgeSide = 22;
// The badge's corner lies 4 pixels beyond the circle's top and right edges.
constexpr int kAiBadgeReach = 4;

// The "✨" on a clear picture of `side` at `ratio`: its colour glyph lands
// on the gradient the same as when drawn there.
QImage sparklePicture(const QFont &font, QSize side, qreal ratio)
{
    QImage image((QSizeF(side) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), side), Qt::AlignCenter, u"✨"_s);
    painter.end();
    return image;
}

// The circle's first picture, drawn on a pool thread while the page is
// being made: the emoji font is read and its glyph drawn there, not in the
// window's first paint. The paint takes the picture when the thread has
// started it (waiting for its end) and otherwise draws it itself.
class SparkleAhead {
public:
    SparkleAhead(const QFont &font, QSize side, qreal ratio) : m_font(font), m_side(side), m_ratio(ratio)
    {
        // A font of its own for the thread, sharing no engine with the
        // window's.
        m_font.setPixelSize(m_font.pixelSize());
    }

    static std::shared_ptr<SparkleAhead> start(const QFont &font, QSize side, qreal ratio)
    {
        auto ahead = std::make_shared<SparkleAhead>(font, side, ratio);
        QThreadPool::globalInstance()->start([ahead] { ahead->draw(); });
        return ahead;
    }

    // The picture for `font`, `side` and `ratio` if it is the one asked
    // ahead and the thread has started it; null otherwise.
    QImage take(const QFont &font, QSize side, qreal ratio)
    {
        QMutexLocker lock(&m_mutex);
        if (!settle(lock) || m_font != font || m_side != side || m_ratio != ratio)
            return {};
        return std::exchange(m_picture, QImage());
    }

    // Keeps the thread from starting, or waits for its end: no picture is
    // drawn once its button is gone, nor after the application.
    void settle()
    {
        QMutexLocker lock(&m_mutex);
        settle(lock);
    }

private:
    // Whether the thread drew the picture.
    bool settle(QMutexLocker<QMutex> &lock)
    {
        if (!m_started) {
            m_claimed = true;
            return false;
        }
        while (!m_done)
            m_finished.wait(lock.mutex());
        return true;
    }

    void draw()
    {
        {
            QMutexLocker lock(&m_mutex);
            if (m_claimed)
                return;
            m_started = true;
        }
        QImage picture = sparklePicture(m_font, m_side, m_ratio);
        QMutexLocker lock(&m_mutex);
        m_picture = std::move(picture);
        m_done = true;
        m_finished.wakeAll();
    }

    QFont m_font;
    const QSize m_side;
    const qreal m_ratio;
    QMutex m_mutex;
    QWaitCondition m_finished;
    QImage m_picture;
    bool m_started = false;
    bool m_claimed = false;
    bool m_done = false;
};

// The orange circle with "✨"; darker while pressed.
class AiFabCircle final : public QAbstractButton {
public:
    explicit AiFabCircle(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kAiFabSide, kAiFabSide);
        m_ahead = SparkleAhead::start(AppTheme::font(24, QFont::Normal), size(), devicePixelRatioF());
    }
    ~AiFabCircle() override
    {
        if (m_ahead)
            m_ahead->settle();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        gradient.setColorAt(0, QColor(0xF5, 0x7C, 0x00));
        gradient.setColorAt(1, QColor(0xD4, 0xA5, 0x74));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(rect()));
        if (isDown()) {
            painter.setBrush(QColor(0, 0, 0, 40));
            painter.drawEllipse(QRectF(rect()));
        }
        painter.drawImage(QPointF(0, 0), sparkle());
    }

private:
    // The "✨" kept as a picture: the repaints under the page's changes skip
    // laying out the emoji again.
    const QImage &sparkle()
    {
        const QFont font = AppTheme::font(24, QFont::Normal);
        const qreal ratio = devicePixelRatioF();
        if (m_sparkle.isNull() || m_sparkleFont != font || m_sparkle.devicePixelRatio() != ratio
            || m_sparkle.deviceIndependentSize() != QSizeF(size())) {
            QImage image;
            if (const std::shared_ptr<SparkleAhead> ahead = std::exchange(m_ahead, nullptr))
                image = ahead->take(font, size(), ratio);
            if (image.isNull())
                image = sparklePicture(font, size(), ratio);
            m_sparkle = std::move(image);
            m_sparkleFont = font;
        }
        return m_sparkle;
    }

    std::shared_ptr<SparkleAhead> m_ahead;
    QImage m_sparkle;
    QFont m_sparkleFont;
};

// The small close badge: black at 70 %, a white rim and a white cross.
class AiFabBadge final : public QAbstractButton {
public:
    explicit AiFabBadge(QWidget *parent) : QAbstractButton(parent) { setFixedSize(kAiBadgeSide, kAiBadgeSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(QColor(0, 0, 0, 178));
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        appIcon(u"close"_s, Qt::white).paint(&painter, rect().adjusted(5, 5, -5, -5));
    }
};

QCoro::Task<> syncAiFabPosition(QPointF position, QString token)
{
    const std::shared_ptr<ApiService> client = AppScope::apiFor(nullptr);
    ApiService &api = *client;
    try {
        co_await api.aiUserSettingsSet(token, ai_fab::userSettingsBody(position));
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "[aiFab/savePosition] aiUserSettingsSet failed — position saved locally but not synced to server:"
            << errorText(std::current_exception());
    }
}

} // namespace

AiAssistantFab::AiAssistantFab(QWidget *parent) : QWidget(parent), m_position(ai_fab::initialPosition())
{
    setObjectName(u"AiAssistantFab"_s);
    setFixedSize(kBoxSide, kBoxSide);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);

    m_button = new AiFabCircle(this);
    m_button->setObjectName(u"AiAssistantFabButton"_s);
    m_button->setAccessibleName(u"תמריל — העוזרת החכמה. גרור להזזה, לחיצה לפתיחה."_s);
    m_button->setToolTip(u"תמריל — העוזרת החכמה"_s);
    m_button->move(kAiFabInset, kAiFabInset);

    m_close = new AiFabBadge(this);
    m_close->setObjectName(u"AiAssistantFabClose"_s);
    m_close->setToolTip(u"סגירה זמנית עד הפעם הבאה"_s);
    m_close->setAccessibleName(u"סגירה זמנית עד הפעם הבאה"_s);
    m_close->move(kAiFabInset + kAiFabSide + kAiBadgeReach - kAiBadgeSide, kAiFabInset - kAiBadgeReach);

    // The box takes the pointer: a drag moves the button, a tap presses the
    // part under it.
    for (QAbstractButton *part : {m_button, m_close})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Pointers beside the circle and its badge go through to the page.
    setMask(QRegion(rect().adjusted(2, 2, -2, -2), QRegion::Ellipse) + QRegion(m_close->geometry(), QRegion::Ellipse));
    connect(m_button, &QAbstractButton::clicked, this, &AiAssistantFab::openRequested);
    connect(m_close, &QAbstractButton::clicked, this, &AiAssistantFab::dismiss);
}

void AiAssistantFab::setMounted(bool mounted)
{
    if (mounted == m_mounted)
        return;
    m_mounted = mounted;
    m_dragging = false;
    if (mounted) {
        m_dismissed = false;
        m_position = ai_fab::initialPosition();
        restorePosition();
        place();
    }
    Q_EMIT wantsToShowChanged();
}

void AiAssistantFab::setWindow(QSizeF window, double topInset, double bottomInset)
{
    m_window = window;
    m_topInset = topInset;
    m_bottomInset = bottomInset;
    place();
}

void AiAssistantFab::setArea(const QRect &area)
{
    m_origin = QPointF(area.topLeft());
    setWindow(QSizeF(area.size()));
}

void AiAssistantFab::place()
{
    m_centre = ai_fab::centreFor(m_position, m_window, m_topInset, m_bottomInset);
    const QPointF at = m_origin + m_centre;
    move(int(std::lround(at.x())) - kBoxSide / 2, int(std::lround(at.y())) - kBoxSide / 2);
}

void AiAssistantFab::dragBy(QPointF delta)
{
    if (!wantsToShow())
        return;
    m_position = ai_fab::dragged(m_centre, delta, m_window);
    place();
}

void AiAssistantFab::endDrag()
{
    savePosition();
}

void AiAssistantFab::dismiss()
{
    m_dismissed = true;
    m_dragging = false;
    hide();
    Q_EMIT wantsToShowChanged();
}

void AiAssistantFab::restorePosition()
{
    const QString stored = Preferences::instance().string(QLatin1String(ai_fab::kPositionKey));
    if (stored.isEmpty())
        return;
    const ai_fab::Restored read = ai_fab::restored(stored);
    if (read.decodeError) {
        qCWarning(lcAssistant).noquote()
            << "[aiFab/restorePosition] decoding the stored position failed, the default position stays:"
            << *read.decodeError;
        return;
    }
    if (read.position)
        m_position = *read.position;
}

void AiAssistantFab::savePosition()
{
    const QPointF position = m_position;
    Preferences::instance().setValue(QLatin1String(ai_fab::kPositionKey), ai_fab::storedText(position));
    if (!wantsToShow())
        return;
    const std::optional<QString> token = m_tokenSource ? m_tokenSource() : currentSessionToken();
    if (!token || token->isEmpty())
        return;
    syncAiFabPosition(position, *token);
}

void AiAssistantFab::paintEvent(QPaintEvent *)
{
    // A soft orange shadow under the circle.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(m_button->geometry()).center() + QPointF(0, 3);
    const double radius = kAiFabSide / 2.0;
    const double blur = kAiFabInset - 1;
    QRadialGradient gradient(centre, radius + blur);
    gradient.setColorAt((radius - blur) / (radius + blur), QColor(0xF5, 0x7C, 0x00, 110));
    gradient.setColorAt(radius / (radius + blur), QColor(0xF5, 0x7C, 0x00, 55));
    gradient.setColorAt(1.0, QColor(0xF5, 0x7C, 0x00, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius + blur, radius + blur);
}

void AiAssistantFab::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->globalPosition();
    m_lastMove = m_pressAt;
    m_dragging = false;
    event->accept();
}

void AiAssistantFab::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!m_dragging && (event->globalPosition() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    dragBy(event->globalPosition() - m_lastMove);
    m_lastMove = event->globalPosition();
}

void AiAssistantFab::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_dragging, false)) {
        endDrag();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (m_close->geometry().contains(at)) {
        m_close->click();
        return;
    }
    const QPointF fromCentre = QPointF(at) - QRectF(m_button->geometry()).center();
    if (std::hypot(fromCentre.x(), fromCentre.y()) <= kAiFabSide / 2.0)
        m_button->click();
}

} // namespace nuvela

#include "moc_ai_assistant_fab.cpp"
