#pragma once

// A row of PIN boxes, one per digit: accepts digits only and shows each
// typed digit as a dot. Emits completed() once every box is filled.

#include <QWidget>

namespace nuvela {

class PinBoxes : public QWidget {
    Q_OBJECT
public:
    explicit PinBoxes(int length = 6, QWidget *parent = nullptr);

    int length() const { return m_length; }
    // A new number of boxes; the entry is emptied.
    void setLength(int length);
    QString text() const { return m_text; }
    void clear();

    QSize sizeHint() const override;

Q_SIGNALS:
    // After every change of the entry.
    void edited(const QString &text);
    // The last box was filled.
    void completed(const QString &pin);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_length;
    QString m_text;
};

} // namespace nuvela
