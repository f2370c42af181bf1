#pragma once

// The row and the group of the owner's drawer, used by the drawer built
// from the layout and by the fixed list alike.

#include <QColor>
#include <QFont>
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
// The row draws the icon and the label itself in the rooms its layout keeps
// for them, as labels of them would: a widget of their own would be styled,
// measured and painted apart for every row.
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
    // The label's own weight, as a label's font set by hand: the
    // application's sheet, when there is one, sets its text style's over it.
    void setLabelWeight(QFont::Weight weight);
    // The font the label is drawn in: the row's in the label's own weight,
    // with the size and weight the application's sheet gives the body text.
    QFont labelFont() const;
    void click() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class LabelRoom;
    void showBadge();
    // The label's size, as a label of it measures it (kept for its font).
    QSize labelSize() const;

    QString m_label;
    QString m_iconName;
    QString m_badge;
    std::optional<QColor> m_color;
    // The icon with its badge, drawn at the first paint after a change.
    QPixmap m_iconPixmap;
    QSpacerItem *m_iconRoom = nullptr;
    LabelRoom *m_labelRoom = nullptr;
    std::optional<QFont::Weight> m_labelWeight;
    mutable std::optional<QSize> m_labelSize;
    mutable QFont m_measuredFont;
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
