#pragma once

#include <QWidget>

namespace nuvela {

// The role router: the waiting screen while the stored session is
// restored, then the sign-in screen or the home of the signed-in role.
class AuthWrapper : public QWidget {
    Q_OBJECT
public:
    explicit AuthWrapper(QWidget *parent = nullptr);
};

} // namespace nuvela
