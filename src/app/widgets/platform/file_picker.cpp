/*
 * Lets the user choose one existing file in a dialog and delivers its path from a coroutine,
 * without blocking the event loop. The dialog can end in several ways, which FileDialogEnd folds
 * into the single signal that pick awaits. A replaceable global pointer decides whether callers
 * get this picker or another one.
 */
#include "widgets/platform/file_picker.h"

#include "utils/signal_wait.h"
#include "widgets/frame/file_dialog_size.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Ends with the chosen file, or an empty text when the dialog was closed.
class FileDialogEnd : public QObject {
    Q_OBJECT
public:
    explicit FileDialogEnd(QFileDialog *dialog)
    {
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) { finish(file); });
        connect(dialog, &QDialog::rejected, this, [this] { finish(QString()); });
        connect(dialog, &QObject::destroyed, this, [this] { finish(QString()); });
    }

Q_SIGNALS:
    void ended(const QString &file);

private:
    void finish(const QString &file)
    {
        // The dialog deletes itself on close, so destroyed follows fileSelected or rejected. Only
        // the first ending may be emitted; otherwise an empty text would come after the chosen
        // file.
        if (std::exchange(m_done, true))
            return;
        Q_EMIT ended(file);
    }
    bool m_done = false;
};

class DesktopFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pick(QWidget *context, QString title, QStringList extensions) override
    {
        // The widget can be deleted while the dialog is open; the guarded pointer then turns null,
        // and the choice is dropped after the wait.
        QPointer<QWidget> caller(context);
        QStringList patterns;
        // "pdf" and "docx" become "*.pdf *.docx" inside the filter's parentheses.
        for (const QString &extension : extensions)
            patterns << u"*."_s + extension;
        auto *dialog = new QFileDialog(context ? context->window() : nullptr, title,
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       u"קבצים ("_s + patterns.join(u' ') + u')');
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        giveFileDialogRoom(dialog);
        // Connected before open(), so no ending can be missed. It lives in the coroutine's frame
        // and so survives the suspension below.
        FileDialogEnd end(dialog);
        dialog->open();
        const QString file = co_await nextSignal(&end, &FileDialogEnd::ended);
        if (!caller || file.isEmpty())
            co_return std::nullopt;
        co_return file;
    }
};

// Not owned: whoever installs a picker must keep it alive until it is taken out again.
FilePicker *g_replacement = nullptr;

} // namespace

FilePicker &FilePicker::instance()
{
    static DesktopFilePicker desktop;
    return g_replacement ? *g_replacement : desktop;
}

void FilePicker::setInstance(FilePicker *picker)
{
    g_replacement = picker;
}

} // namespace nuvela

#include "file_picker.moc"
