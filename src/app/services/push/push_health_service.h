#pragma once

// Whether push delivery has a problem worth a banner. The desktop has no
// cloud push, so the flag stays false.

#include <QObject>

namespace nuvela {

class PushHealthService : public QObject {
    Q_OBJECT
public:
    static PushHealthService &instance();

    bool hasProblem() const { return m_problem; }

Q_SIGNALS:
    void changed();

private:
    PushHealthService() = default;
    bool m_problem = false;
};

} // namespace nuvela
