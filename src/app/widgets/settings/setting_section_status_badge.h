#pragma once

// The small pill at the end of a settings section's header: "✓ ממולא",
// "חובה", "אופציונלי" or "מידע", each in its own colours.

#include "services/settings/owner_settings_completion.h"

#include <QLabel>

namespace nuvela {

class SettingSectionStatusBadge : public QLabel {
    Q_OBJECT
public:
    explicit SettingSectionStatusBadge(SectionStatus status, QWidget *parent = nullptr);

    SectionStatus status() const { return m_status; }
    void setStatus(SectionStatus status);

    static QString textOf(SectionStatus status);

private:
    SectionStatus m_status;
};

} // namespace nuvela
