#pragma once

// A stack of pages of which only the ones shown so far exist: each page is
// made by its maker, inside the stack, the first time it becomes the current
// page or is asked for by page(), and is kept from then on. Until then its
// place holds an empty widget, so indices and count() are those of all the
// pages. A page made late reads its data when it is made, as one made at
// the start would have.

#include <QHash>
#include <QStackedWidget>

#include <functional>

namespace nuvela {

class LazyPageStack : public QStackedWidget {
    Q_OBJECT
public:
    // Makes the page as a child of `parent` (the stack).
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
    bool isMade(int index) const;

Q_SIGNALS:
    void pageMade(int index, QWidget *page);

private:
    void make(int index);

    // The placeholders of the pages not made yet, with their makers.
    QHash<const QWidget *, Maker> m_pending;
    bool m_making = false;
};

} // namespace nuvela
