#pragma once

// The row and the group of the owner's drawer, used by the drawer built
// from the layout and by the fixed list alike.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace nuvela {

// One row: the icon (with a red count badge from 1 up), the label and a tap.
// The row draws the icon itself in the room its layout keeps for it: a
// widget of its own would be styled and laid out for every row.
class OwnerDrawerItem : public QWidget {
    Q_OBJECT
public:
    OwnerDrawerItem(const QString &iconName, const QString &label, qint64 badgeCount = 0,
                    std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString iconName() const { return m_iconName; }
    // "" without a badge, "1" … "99", "99+".
    QString badgeText() const { return m_badge; }
    // Shows another count on the badge (0: none).
    void setBadgeCount(qint64 count);
    std::optional<QColor> color() const { return m_color; }
    void click() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showBadge();

    QString m_label;
    QString m_iconName;
    QString m_badge;
    std::optional<QColor> m_color;
    QPixmap m_iconPixmap;
    QSpacerItem *m_iconRoom = nullptr;
};

// A group of rows that opens and closes in place; starts closed.
class OwnerDrawerGroup : public QWidget {
    Q_OBJECT
public:
    OwnerDrawerGroup(const QString &iconName, const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void addItem(OwnerDrawerItem *item);
    QList<OwnerDrawerItem *> items() const { return m_items; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

private:
    QString m_title;
    QWidget *m_children = nullptr;
    QVBoxLayout *m_childLayout = nullptr;
    QLabel *m_chevron = nullptr;
    QList<OwnerDrawerItem *> m_items;
};

} // namespace nuvela
