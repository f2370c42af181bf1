/*
 * Obtains pictures from a camera card or a file dialog and returns them from coroutines as
 * PickedImage values. DesktopImagePicker chooses the route by source, and the camera route can
 * itself continue into the file dialog. Helper objects reduce the endings of a dialog to one
 * signal that the coroutine awaits. After a wait the code checks that the calling widget still
 * exists before it hands over a result. Only camera captures are marked temporary.
 */
#include "widgets/platform/image_picker.h"
#include "widgets/frame/file_dialog_size.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/camera_capture_card.h"

#include "utils/errors.h"
#include "utils/signal_wait.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The image types of the file picker, and the wider set of the photo gallery.
const QString kFileFilter = u"תמונות (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"_s;
const QString kGalleryFilter = u"תמונות (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"_s;

// Ends with the chosen file, or an empty text when the dialog was closed.
class FileDialogRun : public QObject {
    Q_OBJECT
public:
    explicit FileDialogRun(QFileDialog *dialog)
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
        // Closing also destroys the dialog (WA_DeleteOnClose), so a second ending follows the
        // first. The flag lets the first one through and swallows the rest.
        if (std::exchange(m_done, true))
            return;
        Q_EMIT ended(file);
    }
    bool m_done = false;
};

// Runs a dialog for one existing file. The path comes back untouched with temporary set to false,
// because the file belongs to the user.
QCoro::Task<std::optional<PickedImage>> chooseFile(QWidget *context, QString filter)
{
    QPointer<QWidget> caller(context);
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, u"בחירת תמונה"_s,
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    giveFileDialogRoom(dialog);
    // Has to be connected before the dialog opens and has to outlive the wait; as a local of the
    // coroutine it does both.
    FileDialogRun run(dialog);
    dialog->open();
    const QString file = co_await nextSignal(&run, &FileDialogRun::ended);
    if (!caller || file.isEmpty())
        co_return std::nullopt;
    co_return PickedImage{file, false};
}

// The capture card over the caller's window; its "בחירת קובץ" (offered
// when there is no camera) goes on to the file dialog.
QCoro::Task<std::optional<PickedImage>> captureWithCamera(QWidget *context, ImagePickLimits limits)
{
    QPointer<QWidget> caller(context);
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    // The card is a page, so it needs a Navigator to be pushed on. As this is a coroutine, the
    // exception reaches the caller when it awaits the task, not when it makes the call.
    if (!navigator)
        throw AppException(noCameraMessage());
    // An answer that is not a map, such as that of a card closed without a result, becomes an
    // empty map. Both lookups below then fail and the result is none.
    const QVariantMap answer =
        (co_await navigator->push(new CameraCaptureCard(limits), RouteSettings::popup(u"/camera-capture"_s))).toMap();
    const QString path = answer.value(QString::fromLatin1(CameraCaptureCard::kPathKey)).toString();
    // With the caller gone nobody would receive the path, so the captured file is deleted here
    // instead of being left behind.
    if (!caller) {
        if (!path.isEmpty())
            QFile::remove(path);
        co_return std::nullopt;
    }
    if (!path.isEmpty())
        co_return PickedImage{path, true};
    // The context can still be used here: the caller was checked after the wait and nothing has
    // suspended since.
    if (answer.value(QString::fromLatin1(CameraCaptureCard::kChooseFileKey)).toBool())
        co_return co_await chooseFile(context, kFileFilter);
    co_return std::nullopt;
}

// Ends with the chosen files, or none when the dialog was closed.
class FilesDialogRun : public QObject {
    Q_OBJECT
public:
    explicit FilesDialogRun(QFileDialog *dialog)
    {
        connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList &files) { finish(files); });
        connect(dialog, &QDialog::rejected, this, [this] { finish({}); });
        connect(dialog, &QObject::destroyed, this, [this] { finish({}); });
    }

Q_SIGNALS:
    void ended(const QStringList &files);

private:
    void finish(const QStringList &files)
    {
        // Same guard as for a single file: without it the destroyed signal would send an empty
        // list after the chosen files.
        if (std::exchange(m_done, true))
            return;
        Q_EMIT ended(files);
    }
    bool m_done = false;
};

QCoro::Task<QList<PickedImage>> chooseFiles(QWidget *context, QString filter)
{
    QPointer<QWidget> caller(context);
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, u"בחירת תמונות"_s,
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // ExistingFiles allows a multiple selection, which filesSelected then reports as one list.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    giveFileDialogRoom(dialog);
    FilesDialogRun run(dialog);
    dialog->open();
    const QStringList files = co_await nextSignal(&run, &FilesDialogRun::ended);
    QList<PickedImage> out;
    // A vanished caller and a cancelled dialog look the same from outside: both give an empty
    // list.
    if (!caller)
        co_return out;
    for (const QString &file : files)
        out.append(PickedImage{file, false});
    co_return out;
}

class DesktopImagePicker final : public ImagePicker {
public:
    QCoro::Task<QList<PickedImage>> pickMany(QWidget *context) override { return chooseFiles(context, kGalleryFilter); }

    // Returns the task of the chosen route without awaiting it, so this method is not a coroutine
    // itself. The limits go to the camera route alone.
    QCoro::Task<std::optional<PickedImage>> pick(QWidget *context, ImageSource source, ImagePickLimits limits) override
    {
        switch (source) {
        case ImageSource::camera:
            return captureWithCamera(context, limits);
        case ImageSource::gallery:
            return chooseFile(context, kGalleryFilter);
        case ImageSource::files:
            return chooseFile(context, kFileFilter);
        }
        // Reached only by a value outside the enumerators; it is treated like files.
        return chooseFile(context, kFileFilter);
    }
};

// Holds a bare pointer without ownership; null means the desktop picker is used.
ImagePicker *g_override = nullptr;

} // namespace

QString imageSourceName(ImageSource source)
{
    switch (source) {
    case ImageSource::camera:
        return u"camera"_s;
    case ImageSource::gallery:
        return u"gallery"_s;
    case ImageSource::files:
        return u"files"_s;
    }
    return u"files"_s;
}

QString noCameraMessage()
{
    return u"צילום במצלמה אינו זמין במחשב זה"_s;
}

// Fallback for pickers that implement only pick: it asks once for a gallery image with no size or
// quality limits. One picture gives a list of one, a cancelled pick an empty list, and an
// exception from pick passes on to whoever awaits this task.
QCoro::Task<QList<PickedImage>> ImagePicker::pickMany(QWidget *context)
{
    QList<PickedImage> out;
    const ImagePickLimits none;
    QCoro::Task<std::optional<PickedImage>> picking = pick(context, ImageSource::gallery, none);
    const std::optional<PickedImage> one = co_await std::move(picking);
    if (one)
        out.append(*one);
    co_return out;
}

ImagePicker &ImagePicker::instance()
{
    // Built on the first call and kept for the run, even while an override is in use.
    static DesktopImagePicker desktop;
    return g_override ? *g_override : desktop;
}

void ImagePicker::setInstance(ImagePicker *picker)
{
    g_override = picker;
}

} // namespace nuvela

#include "image_picker.moc"
