#pragma once

// Hands a file, a message or both to the user: the program's share sheet
// over the window, with the file's name and size (and the message) and
// three ways on: copy (the message, else the text itself for a text file,
// else the file's address), save the file under a name the user picks (only
// with a file), and mail (the mail program with the subject, the message and
// the file's place in the body). Screens call shareFile(); tests install a
// ShareSink that records what would have been shared.

#include "widgets/frame/bottom_sheet.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace nuvela {

struct SharePayload {
    QString filePath; // the written file
    QString fileName; // shown and offered when saving
    QString mimeType;
    QString subject;
    QString text; // a message shared with the file, or alone (no file)
};

class ShareSink {
public:
    virtual ~ShareSink() = default;
    // Completes once the user is done with the share; false when nothing
    // could be offered.
    virtual QCoro::Task<bool> share(QWidget *context, SharePayload payload) = 0;
    // The installed sink, or null: the share sheet is then shown.
    static ShareSink *instance();
    // Installs a sink (tests); nullptr restores the sheet. The caller keeps
    // ownership.
    static void setInstance(ShareSink *sink);
};

// Shares through the installed sink, else shows the share sheet over the
// window of `context`; false without a window, or when the file is missing
// (or, with no file named, when there is no message either).
QCoro::Task<bool> shareFile(QWidget *context, SharePayload payload);

class ShareDialog : public BottomSheet {
    Q_OBJECT
public:
    explicit ShareDialog(SharePayload payload, QWidget *parent = nullptr);
    const SharePayload &payload() const { return m_payload; }

    void copyToClipboard();
    void saveAs();
    void sendMail();

private:
    SharePayload m_payload;
};

} // namespace nuvela
