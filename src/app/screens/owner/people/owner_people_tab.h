#pragma once

// The frame the owner home's people tabs ("ילדים", "צוות") share: a loading
// ring until the first list arrives, a two-segment bar over a list page and
// a journal page, a search field with a "חדש" button above a scrolling list
// of tap cards, each with a menu of actions. A tab adds its own filter rows
// and builds its cards; the frame keeps the rest.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class DeferredRebuild;
class OnDemandRows;
class OwnerHomeScreen;

class OwnerPeopleTab : public QWidget {
    Q_OBJECT
public:
    // One row of a card's "פעולות" menu.
    struct MenuItem {
        QString value;
        QString label;
        bool danger = false;
    };

    QLineEdit *searchField() const { return m_search; }
    QPushButton *segmentButton(int segment) const;
    QPushButton *addButton() const { return m_add; }
    // The empty form of the list ("חדש"); the list reloads when it was saved.
    QCoro::Task<> showAddDialog();
    // The cards shown now, in order.
    QList<QWidget *> cards() const;
    // How many times the list was built (a load should build it once).
    int rebuildCount() const { return m_rebuildCount; }

protected:
    struct Frame {
        QString prefix; // object names: "<prefix>Search", "<prefix>Segment_<i>", …
        QString segmentLabels[2];
        QString segmentIcons[2]; // empty for none
        QString searchPlaceholder;
        QString addScreen;
        QString addTitle;
    };

    OwnerPeopleTab(OwnerHomeScreen *home, QWidget *parent);
    // Builds the frame; `journal` becomes the second segment's page.
    void buildFrame(const Frame &frame, QWidget *journal);
    // The list page's column: search row first, the list last.
    QVBoxLayout *listColumn() const { return m_listColumn; }
    QWidget *listPage() const;

    // Shows the loading ring or the content, the segment and the search text.
    void showFrame(bool loading, int segment, const QString &search);
    void scheduleRebuild();
    // A card that runs `onTap` on a tap anywhere outside its buttons.
    QWidget *tapCard(std::function<void()> onTap, QWidget *parent) const;
    // The card's "פעולות" menu; a chosen item calls `onAction` with its value.
    QToolButton *menuButton(const QString &name, const QList<MenuItem> &items, QWidget *card,
                            std::function<void(QString)> onAction);
    // Pushes an owner screen and reloads the list when it closes with true.
    QCoro::Task<> openAndReload(QString screen, QString title, QVariant arguments);

    virtual void rebuild() = 0;
    virtual void setSegment(int segment) = 0;
    virtual void setSearch(const QString &text) = 0;
    virtual QCoro::Task<> reload() = 0;

    QPointer<OwnerHomeScreen> m_home;
    QString m_addScreen;
    QString m_addTitle;
    QVBoxLayout *m_list = nullptr;
    // The list's cards are made as the list scrolls to them.
    OnDemandRows *m_rows = nullptr;
    DeferredRebuild *m_rebuilds = nullptr;
    int m_rebuildCount = 0;

private:
    QStackedWidget *m_body = nullptr; // loading, content
    QStackedWidget *m_segments = nullptr; // list, journal
    QPushButton *m_segmentButtons[2] = {nullptr, nullptr};
    QLineEdit *m_search = nullptr;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
};

} // namespace nuvela
