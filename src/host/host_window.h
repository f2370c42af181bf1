// The program's one window. It loads the application file, registers the
// platform services and the push channel, lets the application build its
// root widget in the content area and shows itself at the application's
// first frame, or 2000 ms after creation at the latest.
#pragma once

#include "host/application_file.h"
#include "host/project_description.h"

#include "host_api/host_context.h"

#include <QWidget>

#include <memory>

namespace nuvela::host {

class HostMessenger;
class PushChannelProvider;

inline constexpr int kRevealFallbackMs = 2000;

class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(ProjectDescription project, QWidget *parent = nullptr);
    ~HostWindow() override;

    // Creates the window, hidden, at `origin` with a content area of `size`
    // (logical pixels) and starts the application in it. False when the
    // application file cannot be loaded or does not start.
    bool openWindow(const QString &title, const QPoint &origin, const QSize &size);

    // Shows the window in its normal state unless it is already shown.
    void revealWindow();

    // Closing the window then ends the event loop.
    void setExitOnClose(bool exitOnClose) { m_exitOnClose = exitOnClose; }

    QWidget *contentArea() const { return m_content; }
    HostMessenger *messenger() const { return m_messenger.get(); }

Q_SIGNALS:
    // The application reported its first frame (emitted once).
    void firstFrameReported();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool onWindowCreated();
    void onFirstFrame();

    ProjectDescription m_project;
    std::unique_ptr<HostMessenger> m_messenger;
    std::unique_ptr<PushChannelProvider> m_pushProvider;
    ApplicationFile m_application;
    HostContext m_context;
    QWidget *m_content = nullptr;
    bool m_exitOnClose = false;
    bool m_firstFrameSeen = false;
};

} // namespace nuvela::host
