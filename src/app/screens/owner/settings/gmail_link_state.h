#pragma once

// The settings screen's view of the daycare's Gmail link: whether a check of
// its status runs, what the last check said, and whether the browser page
// that links it is being fetched. The document-sync section shows it and
// starts its actions; the screen checks once after the settings are applied.

#include "services/integrations/gmail_status.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace nuvela {

class OwnerProvider;

class GmailLinkState : public QObject {
    Q_OBJECT
public:
    GmailLinkState(OwnerProvider *owner, QObject *parent);

    bool checking() const { return m_checking; }
    bool opening() const { return m_opening; }
    // None until the first check ends (shown as not connected).
    const std::optional<GmailStatus> &status() const { return m_status; }

    // Reads /gmail/status again.
    QCoro::Task<> refresh();
    // Asks the backend for the page that links Gmail and opens it in the
    // browser; says what to do next, or why it could not.
    QCoro::Task<> connectInBrowser();

Q_SIGNALS:
    void changed();

private:
    QPointer<OwnerProvider> m_owner;
    bool m_checking = false;
    bool m_opening = false;
    std::optional<GmailStatus> m_status;
};

} // namespace nuvela
