/*
 * Asks for a picture file and gives its path to the awaiting caller. A chooser set for tests comes
 * first; otherwise the file dialog opens, and PhotoDialogRun turns its different endings into one
 * signal that the coroutine awaits. The calling widget is watched through a QPointer, and an
 * answer for a widget that is gone is dropped.
 */
#include "widgets/profile_photo_picker.h"

#include "services/ui_bridge.h"
#include "widgets/file_dialog_size.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

ProfilePhotoChooser &chooserOverride()
{
    static ProfilePhotoChooser chooser;
    return chooser;
}

// Ends with the chosen file, or an empty text when the dialog was closed.
class PhotoDialogRun : public QObject {
    Q_OBJECT
public:
    explicit PhotoDialogRun(QFileDialog *dialog)
    {
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) { Q_EMIT ended(file); });
        connect(dialog, &QDialog::rejected, this, [this] { Q_EMIT ended(QString()); });
        // A dialog deleted along with its parent window need not send either signal above; without
        // this the coroutine could wait forever.
        connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT ended(QString()); });
    }

Q_SIGNALS:
    void ended(const QString &file);
};

QCoro::Task<std::optional<QString>> chooseWithDialog(QWidget *context)
{
    QPointer<QWidget> caller(context);
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, u"בחירת תמונת פרופיל"_s,
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   u"תמונות (*.jpg *.jpeg *.png *.gif *.webp *.heic)"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    giveFileDialogRoom(dialog);
    PhotoDialogRun run(dialog);
    dialog->open();
    const QString file = co_await qCoro(&run, &PhotoDialogRun::ended);
    if (!caller || file.isEmpty())
        co_return std::nullopt;
    co_return file;
}

} // namespace

void setProfilePhotoChooserForTests(ProfilePhotoChooser chooser)
{
    chooserOverride() = std::move(chooser);
}

QCoro::Task<std::optional<QString>> pickAndCropProfilePhoto(QWidget *context)
{
    QPointer<QWidget> caller(context);
    // A copy, so the function stays alive through the wait even if the override is replaced
    // meanwhile.
    const ProfilePhotoChooser chooser = chooserOverride();
    std::optional<QString> file;
    if (chooser)
        file = co_await chooser(context);
    else
        file = co_await chooseWithDialog(context);
    if (!caller || !file)
        co_return std::nullopt;
    // The comparison ignores case, so "photo.GIF" gets no notice either.
    if (!file->endsWith(u".gif"_s, Qt::CaseInsensitive))
        UiBridge::snack(u"חיתוך עגול מלא זמין באנדרואיד ובאייפון. כאן התמונה תישלח כפי שנבחרה."_s);
    co_return file;
}

} // namespace nuvela

#include "profile_photo_picker.moc"
