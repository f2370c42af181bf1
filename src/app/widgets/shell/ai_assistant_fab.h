#pragma once

// The writing assistant's floating button, laid over every page for
// signed-in users other than parents and tablets: an orange circle with
// "✨" that opens the assistant, can be dragged anywhere in the area the page
// leaves to the floating buttons (its place is kept as fractions of that
// area's width and height, in the preference `ai_fab_position` and on the
// backend; at first it rests in the lower right corner) and has a small
// close badge that hides it until it is next mounted.

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace nuvela {

class AiAssistantFab : public QWidget {
    Q_OBJECT
public:
    // The box around the circle: room for its shadow and the close badge.
    static constexpr int kBoxSide = 72;

    explicit AiAssistantFab(QWidget *parent = nullptr);

    // The root mounts the button while the signed-in user gets it and
    // removes it otherwise. Each mounting starts afresh: not dismissed, at
    // the stored position.
    void setMounted(bool mounted);
    bool isMounted() const { return m_mounted; }
    bool isDismissed() const { return m_dismissed; }
    // Whether the root may show it now (mounted and not dismissed).
    bool wantsToShow() const { return m_mounted && !m_dismissed; }

    // The area it is placed in (at the parent's origin, of this size) and
    // the insets of the system bars.
    void setWindow(QSizeF window, double topInset = 0, double bottomInset = 0);
    // The area it is placed in, in the parent's pixels: what the page shown
    // leaves to the floating buttons.
    void setArea(const QRect &area);

    // The centre's fractions of the area.
    QPointF position() const { return m_position; }
    // The circle's centre in the parent's pixels, as placed last.
    QPointF centre() const { return m_origin + m_centre; }

    // One move of a drag; the end of a drag saves the position.
    void dragBy(QPointF delta);
    void endDrag();

    // Where the session token comes from when a drag is synced (the
    // signed-in session by default).
    void setTokenSource(std::function<std::optional<QString>()> source) { m_tokenSource = std::move(source); }

    QAbstractButton *button() const { return m_button; }
    QAbstractButton *closeBadge() const { return m_close; }

Q_SIGNALS:
    // Shown or hidden by the badge or by mounting.
    void wantsToShowChanged();
    // A tap on the circle: the root opens the assistant on its navigator.
    void openRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restorePosition();
    void savePosition();
    void dismiss();
    void place();

    QPointF m_position;
    QPointF m_centre; // within the area
    QPointF m_origin; // the area's corner in the parent
    QSizeF m_window;
    double m_topInset = 0;
    double m_bottomInset = 0;
    bool m_mounted = false;
    bool m_dismissed = false;
    QAbstractButton *m_button = nullptr;
    QAbstractButton *m_close = nullptr;
    std::function<std::optional<QString>()> m_tokenSource;
    QPointF m_pressAt;
    QPointF m_lastMove;
    bool m_dragging = false;
};

} // namespace nuvela
