#pragma once

// The parent's emergency button, laid over the parent home's body: a
// pulsing red button in the bottom-left corner that can be dragged about
// and folded into a tab at the left edge. A tap opens the quick-dial sheet:
// the emergency medical service's video call, the four services' numbers
// (an ordinary call through the dialler) and a personal photo record that
// goes only to the parent's own storage, never to the daycare.

#include "widgets/shell/distress_fab.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace nuvela {

class ParentGlobalDistressFab : public DistressFab {
    Q_OBJECT
public:
    // The session token at the moment of a tap (none when signed out).
    using TokenSource = std::function<std::optional<QString>()>;

    // Places itself over `host` and follows its size.
    ParentGlobalDistressFab(QWidget *host, TokenSource token);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDial();

    QPointer<QWidget> m_host;
    TokenSource m_token;
};

// Opens the quick-dial sheet over the navigator of `context`.
QCoro::Task<> showParentDistressDialSheet(QWidget *context, ParentGlobalDistressFab::TokenSource token);

// The personal photo record: a photo from the camera, handed to the user's
// own storage; a capture file the picker made is deleted afterwards.
QCoro::Task<> captureParentPhoto(QWidget *context);

// How the photo reaches the user's own storage (on the desktop: a copy
// saved where the user chooses). Tests put their own in; an empty function
// restores the default.
using DistressPhotoSharer = std::function<QCoro::Task<>(QWidget *context, QString path, QString subject, QString text)>;
void setDistressPhotoSharerForTests(DistressPhotoSharer sharer);

} // namespace nuvela
