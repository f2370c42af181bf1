#pragma once

// The daycare's logo in its white frame: the picture from the network,
// fitted inside without cropping; a pale placeholder while there is no
// address, nothing while it loads, a broken-picture mark when it cannot be
// loaded. With a tap action the frame carries a small edit badge at its
// lower end corner and the whole box is one button.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QNetworkReply;

namespace nuvela {

class DaycareLogoBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 130;

    enum class State { placeholder, loading, shown, broken };

    DaycareLogoBox(const QString &logoUrl, int width = kWidth, int height = kHeight, std::function<void()> onTap = {},
                   QWidget *parent = nullptr);
    ~DaycareLogoBox() override;

    // The address to load: trimmed; "http://" and "https://" as they are,
    // "//…" with "https:" in front, "/…" on the site that serves the
    // backend; anything else unchanged; empty for none.
    static QString resolve(const QString &logoUrl);

    State state() const { return m_state; }
    QString resolvedUrl() const { return m_url; }
    bool isTappable() const { return bool(m_onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect frameRect() const;

    QString m_url;
    QSize m_frame;
    std::function<void()> m_onTap;
    State m_state = State::placeholder;
    QPixmap m_picture;
    QPointer<QNetworkReply> m_reply;
};

} // namespace nuvela
