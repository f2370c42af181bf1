#pragma once

// The pieces of the role homes' drawers: an entry row (icon and label, the
// whole width a button), a divider of a given height, a small grey caption,
// and the long press anywhere on the drawer that asks for its edit mode.

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPushButton>

class QFrame;
class QLabel;
class QSpacerItem;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace nuvela {

// An entry, laid out from the start side: the icon (when there is one),
// then `label` in `textColor` over an optional grey sub-line. Both wrap
// within the drawer's width instead of being cut or widening it. The row
// draws the icon itself in the room its layout keeps for it: a widget of
// its own would be styled and laid out for every row.
class DrawerRowButton : public QPushButton {
    Q_OBJECT
public:
    DrawerRowButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent = nullptr,
                    const QString &subLine = {}, bool bold = false);

    QLabel *labelWidget() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QPixmap m_icon;
    QSpacerItem *m_iconRoom = nullptr;
};

QPushButton *drawerRowButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent,
                             const QString &subLine = {}, bool bold = false);
// A thin line in a band `height` pixels high.
QFrame *drawerDivider(int height, QWidget *parent);
// A small grey text.
QLabel *drawerCaption(const QString &text, QWidget *parent);

class FirstScreenful;
// The drawer's closing rows (the reorder hint and the version line) placed
// on `rows`, which then ends the column.
void placeDrawerFooter(FirstScreenful *rows, QWidget *content);

class DrawerLongPress;

// Lays out `drawer` (white, right to left) as one scrolling list, with
// `longPress` watching the list's whole area; returns the list's column.
// The list's widget is named `contentName`.
QVBoxLayout *setUpDrawerList(QWidget *drawer, DrawerLongPress *longPress, const QString &contentName);

// Reports a press held for `ms` on any watched widget. A click that ends
// such a press should be dropped: consumeLongPress() says so once.
class DrawerLongPress : public QObject {
    Q_OBJECT
public:
    explicit DrawerLongPress(int ms, QObject *parent = nullptr);

    void watch(QWidget *widget);
    // True once after a long press fired (the click of its release is not a tap).
    bool consumeLongPress();

Q_SIGNALS:
    void longPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_timer = nullptr;
    bool m_fired = false;
};

} // namespace nuvela
