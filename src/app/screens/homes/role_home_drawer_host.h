#pragma once

// Where a role home's drawer stands: from 600 pixels of window width a
// 280-pixel panel at the start side of the body (the home lays sidePanel()
// into its body row); below that a drawer that slides in over the whole
// home from the menu button, over a dimmed barrier that closes it. The
// quick-search bar hides while the slide-in drawer is open. The drawer
// itself is made by the home's builder, anew at every rebuild(); a build
// asked for during a build runs right after it, and the builds asked for by
// rebuildSoon() in one turn of the event loop are one build. While the
// home's first layout is on its way, the side panel waits for it (the
// fixed list made before would give way to the layout's a moment later);
// the slide-in drawer, opened by hand, is made at once.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace nuvela {

class OwnerSlideOutDrawer;

class RoleHomeDrawerHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 600;
    static constexpr int kSideDrawerWidth = 280;
    static constexpr int kSlideDrawerWidth = 304;

    // Makes the drawer widget for `parent` (null: the slide-in drawer takes it).
    using Builder = std::function<QWidget *(QWidget *parent)>;

    // `namePrefix` names the side panel ("<prefix>SideDrawer") and the
    // slide-in drawer ("<prefix>SlideOutDrawer").
    RoleHomeDrawerHost(QWidget *home, const QString &namePrefix, Builder builder);

    QWidget *sidePanel() const { return m_sidePanel; }
    // The window's width (the home's while it has no window of its own) is 600 or more.
    bool isWide() const;
    bool isOpen() const;
    // The drawer shown now (side panel or slide-in), or null; a rebuild
    // asked for with rebuildSoon() runs first.
    QWidget *drawer();

    // The slide-in drawer; nothing in the wide layout.
    void open();
    void close();
    void rebuild();
    // A rebuild at the next turn of the event loop: what several changes
    // that come together ask for (a reply that changes the session, the
    // layout and the children) is built once.
    void rebuildSoon();
    // The side panel waits for the layout (see above) until release(),
    // which builds it soon.
    void holdForLayout();
    void release();
    bool isHeld() const { return m_held; }
    // How far down the window a drawer made in the side panel starts (the
    // bars above the panel), once the panel has its place; `fallback`
    // before that or for a drawer elsewhere.
    static int heightAboveSidePanel(const QWidget *drawer, int fallback);

    // The window's floating buttons keep clear of `bottomStrip` (while it
    // shows) and of the docked drawer, and hide while the slide-in drawer
    // is open.
    void keepFloatingButtonsClear(QWidget *bottomStrip);

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_home;
    Builder m_builder;
    QWidget *m_sidePanel = nullptr;
    OwnerSlideOutDrawer *m_slideOut = nullptr;
    QPointer<QWidget> m_drawer;
    bool m_rebuilding = false;
    bool m_rebuildPending = false;
    bool m_rebuildQueued = false;
    bool m_held = false;
};

} // namespace nuvela
