#pragma once

// A dialog drawn inside the window: a dimmed barrier over everything below
// and a white rounded box in the middle. A tap on the barrier does nothing.
// Fill `body()` and `actions()`; the owner decides when it goes. Without a
// title the box begins with its body; actions too wide for the box stand
// one under the other.

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace nuvela {

class ModalCard : public QWidget {
    Q_OBJECT
public:
    // `iconName` names a glyph of the bundled set; empty for none.
    ModalCard(const QString &title, const QString &iconName, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QHBoxLayout *actions() const { return m_actions; }
    QWidget *box() const { return m_box; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stackActionsWhenNarrow(int boxWidth);

    QWidget *m_box = nullptr;
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_actions = nullptr;
};

} // namespace nuvela
