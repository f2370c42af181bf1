#pragma once

// The frame around a role home opened in a linked role: an amber bar
// across the top says the session is borrowed and leads back to the
// primary role; the bar can be hidden to a small round button that can be
// dragged about, tapped to show the bar again or pressed long for a menu.

#include "theme/theme.h"
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;

namespace nuvela {

class AuthProvider;
class ClockTimer;

class ImpersonationFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBarColor = AppTheme::kPendingBox;
    static constexpr QRgb kButtonColor = AppTheme::kImpersonationButton;
    static constexpr int kButtonSide = 44;
    static constexpr int kButtonMargin = 16;

    // Takes ownership of `page`.
    explicit ImpersonationFrame(QWidget *page, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    bool isCollapsed() const { return m_collapsed; }
    // The bar (shown while not collapsed; empty outside a linked role).
    QWidget *bar() const { return m_bar; }
    QString barText() const;
    QToolButton *exitButton() const { return m_exit; }
    QToolButton *hideButton() const { return m_hide; }
    QToolButton *collapsedButton() const { return m_fab; }

    void setCollapsed(bool collapsed);
    // Closes the framed page and the pages opened above it; the operation
    // that opened it returns to the primary role.
    void exitToPrimary();
    // The menu of the collapsed button: show the bar, return, cancel.
    void openRecoverySheet();

    // Where the collapsed button stands in an area of `area` (the held
    // position, or the default corner `bottomInset` above the bottom, kept
    // inside the area).
    static QPoint clampedButtonPosition(std::optional<QPoint> held, QSize area, bool rightToLeft, int bottomInset = 0);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshBar();
    void place();
    void closeWithPagesAbove();

    QWidget *m_page = nullptr;
    QPointer<AuthProvider> m_auth;
    // The session generation of the linked role the page was opened in;
    // when it moves on (a return to the primary role, by hand or forced,
    // or another role's switch) the page and those above it close.
    std::optional<quint64> m_borrowedGeneration;
    QWidget *m_bar = nullptr;
    QToolButton *m_exit = nullptr;
    QToolButton *m_hide = nullptr;
    QToolButton *m_fab = nullptr;
    ClockTimer *m_longPress = nullptr;
    bool m_collapsed = false;
    std::optional<QPoint> m_fabOffset;
    // The drag under way: where the press began and the button then stood.
    std::optional<QPoint> m_pressAt;
    QPoint m_pressButtonAt;
    bool m_dragged = false;
    bool m_longPressed = false;
};

} // namespace nuvela
