#pragma once

// A long list inside a scroll area makes its rows only as the person gets to
// them: a fresh list makes what fills the visible part and one screen more
// (a list of up to forty rows is made whole), and scrolling towards the end
// makes the next screenful. Rows already made
// stay until the list is filled again, so a person scrolling back finds them
// as they were.

#include <QObject>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace nuvela {

class OnDemandRows final : public QObject {
public:
    // `list` is the column of rows inside `scroll`'s widget.
    OnDemandRows(QScrollArea *scroll, QVBoxLayout *list);

    // Starts the list afresh with `count` rows made by `make(index, parent)`,
    // after whatever the column already holds (an empty-list text, say); the
    // column ends with a stretch.
    void fill(int count, std::function<QWidget *(int index, QWidget *parent)> make);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void topUp();
    void makeUntil(int index, int extraHeight);
    int screenHeight() const;

    QScrollArea *m_scroll;
    QWidget *m_viewport;
    QVBoxLayout *m_list;
    std::function<QWidget *(int, QWidget *)> m_make;
    int m_count = 0;
    int m_made = 0;
    // Height of the rows made so far, as their layout will give them.
    int m_madeHeight = 0;
};

} // namespace nuvela
