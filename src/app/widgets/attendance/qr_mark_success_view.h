#pragma once

// The view both QR attendance screens show once a scan's mark is saved:
// the background, icon and title of its kind (kept offline, waiting for
// approval, recorded), the reply's message, the screen's notes and "סיום".

#include "services/attendance/qr_attendance_payload.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace nuvela {

class QrMarkSuccessView : public QWidget {
    Q_OBJECT
public:
    explicit QrMarkSuccessView(const qr_attendance::MarkOutcome &outcome, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *pendingNote() const { return m_pendingNote; } // null when not shown
    QLabel *queuedNote() const { return m_queuedNote; } // null when not shown
    QPushButton *doneButton() const { return m_done; }

Q_SIGNALS:
    void done();

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_pendingNote = nullptr;
    QLabel *m_queuedNote = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace nuvela
