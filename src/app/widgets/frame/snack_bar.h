#pragma once

// Short messages at the bottom of the window. The messenger shows one snack
// bar at a time, each for its duration (4 s by default), and queues the
// ones that arrive meanwhile; success is green, failure red.

#include "services/shell/ui_bridge.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <chrono>

class QLabel;

namespace nuvela {

class ClockTimer;

class SnackBar : public QFrame {
    Q_OBJECT
public:
    SnackBar(const QString &text, SnackKind kind, QWidget *parent = nullptr);
    // A notification's bar: the title in bold on one line, the body (when
    // not empty) on at most two, both cut with an ellipsis.
    SnackBar(const QString &title, const QString &body, QWidget *parent = nullptr);

    QString text() const;
    SnackKind kind() const { return m_kind; }
    // The bar's background colour for `kind`.
    static QColor colorFor(SnackKind kind);
    QLabel *titleLabel() const { return m_title; }
    QLabel *bodyLabel() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideNotification();

    QLabel *m_label = nullptr;
    QLabel *m_title = nullptr;
    QString m_fullTitle;
    QString m_fullBody;
    SnackKind m_kind = SnackKind::info;
};

class SnackBarMessenger : public QObject {
    Q_OBJECT
public:
    // Snack bars lie over the bottom of `host`, which owns the messenger.
    explicit SnackBarMessenger(QWidget *host);

    void showSnackBar(const QString &text, SnackKind kind = SnackKind::info,
                      std::chrono::milliseconds duration = UiBridge::kSnackDuration);
    // A notification's two-part bar (SnackBar's second form); its text for
    // snackBarShown is the title and the body on two lines.
    void showNotificationBar(const QString &title, const QString &body, std::chrono::milliseconds duration);
    // Closes the bar shown now; the next queued one follows.
    void removeCurrentSnackBar();
    // Closes the bar shown now and drops the queued ones.
    void clearSnackBars();

    SnackBar *currentSnackBar() const { return m_current; }
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

Q_SIGNALS:
    void snackBarShown(const QString &text);
    void snackBarClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending {
        QString text;
        SnackKind kind = SnackKind::info;
        std::chrono::milliseconds duration{0};
        bool notification = false;
        QString title;
        QString body;
    };
    void showNext();
    void closeCurrent();
    void place();

    QPointer<QWidget> m_host;
    QPointer<SnackBar> m_current;
    ClockTimer *m_timer = nullptr;
    QList<Pending> m_queue;
};

} // namespace nuvela
