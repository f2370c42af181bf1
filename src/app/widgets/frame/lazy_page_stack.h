#pragma once

// A stack of pages of which only the ones shown so far exist: each place in
// the stack is a LazyPage, whose content the page's maker makes the first
// time the place becomes the current one or is asked for by page(), and
// which keeps it from then on. Indices and count() are those of all the
// pages. A page made late reads its data when it is made, as one made at
// the start would have.

#include <QStackedWidget>

#include <functional>

namespace nuvela {

class LazyPageStack : public QStackedWidget {
    Q_OBJECT
public:
    // Makes the page as a child of `parent` (its place in the stack).
    using Maker = std::function<QWidget *(QWidget *parent)>;

    explicit LazyPageStack(QWidget *parent = nullptr);
    ~LazyPageStack() override;

    // The first page added becomes the current one and so is made at once.
    int addPage(Maker maker);
    int insertPage(int index, Maker maker);
    // Takes the page out of the stack and deletes it (later, if it was made).
    void removePage(int index);

    // The page at `index`, made now if it was not yet; null outside the stack.
    QWidget *page(int index);
    // The current page, made now if it was not yet.
    QWidget *currentPage();
    bool isMade(int index) const;
};

} // namespace nuvela
