#pragma once

// One entry of a home's bottom strip (staff and parent): the icon above a one-line
// label cut with an ellipsis; selected it shows the selected icon and a bold
// label in the accent colour on a light rounded background, otherwise the
// plain icon and label in grey. Changes fade over 200 ms. The whole box is
// the tap target.

#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVariantAnimation;

namespace nuvela {

class HomeNavItem : public QWidget {
    Q_OBJECT
public:
    HomeNavItem(QIcon icon, QIcon selectedIcon, QString label, bool selected, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QIcon m_icon;
    QIcon m_selectedIcon;
    QString m_label;
    bool m_selected = false;
    qreal m_emphasis = 0; // 0 plain … 1 selected, animated
    // The label as last fitted: its font, the screen's dots per inch, its
    // width and the text drawn.
    QFont m_elidedFont;
    int m_elidedDpi = 0;
    int m_elidedWidth = -1;
    QString m_elided;
    QPointer<QVariantAnimation> m_animation;
};

// Makes `strip` the white bar of a home's bottom navigation, with a soft
// shadow above it; returns the row the items go into.
QHBoxLayout *setUpNavStrip(QWidget *strip);

} // namespace nuvela
