#include "widgets/shell/distress_fab.h"

#include "services/owner/emergency_dial.h"
#include "theme/theme.h"
#include "widgets/base/layout_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kMainSide = 56;
constexpr int kCloseSide = 24;
constexpr int kTabWidth = 58;
constexpr int kTabHeight = 64;

// The red circle with the emergency glyph; `emphasis` 0 … 1 drives the pulse.
class PulseButton final : public QAbstractButton {
public:
    explicit PulseButton(QWidget *parent) : QAbstractButton(parent) { setFixedSize(kMainSide, kMainSide); }

    void setEmphasis(double emphasis)
    {
        m_emphasis = emphasis;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double scale = 0.94 + 0.06 * m_emphasis;
        painter.setOpacity(0.82 + 0.18 * m_emphasis);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(AppTheme::kAlarm));
        painter.drawEllipse(QPointF(0, 0), kMainSide / 2.0, kMainSide / 2.0);
        appIcon(u"emergency"_s, Qt::white).paint(&painter, QRect(-15, -15, 30, 30));
    }

private:
    double m_emphasis = 1.0;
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

QAbstractButton *closeCircle(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(kCloseSide, kCloseSide);
    button->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kText)));
    button->setIconSize(QSize(14, 14));
    AppTheme::setStyle(button, u"QPushButton { background: white; border: none; border-radius: 12px; padding: 0; }"_s);
    auto *shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 70));
    button->setGraphicsEffect(shadow);
    return button;
}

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
    auto *shadow = new QGraphicsDropShadowEffect(dial);
    QColor glow = QColor::fromRgb(AppTheme::kAlarm);
    glow.setAlphaF(0.55f);
    shadow->setColor(glow);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    dial->setGraphicsEffect(shadow);
    m_dial = dial;

    m_collapse = closeCircle(this);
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

    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(kPulseMs);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_pulse, &QVariantAnimation::valueChanged, this,
            [dial](const QVariant &value) { dial->setEmphasis(value.toDouble()); });
    // Forward and back without end.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    m_pulse->start();
}

DistressFab::~DistressFab()
{
    m_pulse->disconnect(this);
    m_pulse->stop();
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
    return m_pulse->state() == QAbstractAnimation::Running;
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
    m_pulse->stop();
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
    if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    place();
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
