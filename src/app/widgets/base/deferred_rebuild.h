#pragma once

// A view that rebuilds its rows from a holder asks for it through this
// object. Requests made in one turn of the event loop run as one rebuild;
// a view that is not on screen keeps the request and rebuilds when it is
// shown; and while `hold` answers true (the holder is still taking in the
// replies of one load) the request waits for the next one after the load.

#include <QObject>

#include <functional>

class QWidget;

namespace nuvela {

class DeferredRebuild final : public QObject {
public:
    DeferredRebuild(QWidget *view, std::function<void()> rebuild, std::function<bool()> hold = {});

    void request();
    // The view rebuilt by itself: a waiting request is spent.
    void done() { m_pending = false; }
    bool pending() const { return m_pending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void queue();
    void runIfReady();

    QWidget *m_view;
    std::function<void()> m_rebuild;
    std::function<bool()> m_hold;
    bool m_pending = false;
    bool m_queued = false;
};

} // namespace nuvela
