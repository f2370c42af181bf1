#pragma once

// Pieces the cloud and integration screens share: a provider's glyph on its
// brand colour, the green "מחובר" chip, the accent "חבר" button with its
// spinner, and the grey information box.

#include "services/integrations/cloud_providers.h"

#include <QPushButton>

class QFrame;
class QLabel;

namespace nuvela {

class ProgressRing;

namespace cloud_parts {

// A rounded square of `side` pixels in the accent with the glyph in white.
QLabel *providerBadge(const QString &icon, quint32 accent, int side, QWidget *parent);
// The same with a letter (the integration cards); `gradient` of two colours
// runs diagonally when given.
QLabel *letterBadge(const QString &letter, quint32 accent, const QList<quint32> &gradient, int side, QWidget *parent);
// A green chip with a check mark and "מחובר".
QFrame *connectedChip(QWidget *parent);
// An information box on a pale tint.
QFrame *infoBox(const QString &text, QWidget *parent);

} // namespace cloud_parts

// "חבר" in a provider's colour; while busy it is disabled and shows a small
// spinner whose accessible name is "מתחבר לענן".
class CloudConnectButton : public QPushButton {
    Q_OBJECT
public:
    CloudConnectButton(quint32 accent, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    ProgressRing *spinner() const { return m_ring; }

private:
    ProgressRing *m_ring = nullptr;
    bool m_busy = false;
};

} // namespace nuvela
