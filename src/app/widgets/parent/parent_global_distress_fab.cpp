/*
 * Puts an emergency button over a host widget and runs what follows a tap: a quick-dial sheet that
 * leads to a video call, an ordinary call or a personal photo record. Each of these three actions
 * closes the sheet first and then starts its own work. The photo path asks the camera for an
 * image, passes it to a sharer function (a save dialog unless another one has been set) and
 * finally removes the picker's temporary file. The coroutines hold the calling widget through a
 * QPointer, because it can be destroyed while they wait.
 */
#include "widgets/parent/parent_global_distress_fab.h"

#include "services/owner/emergency_dial.h"
#include "services/owner/mda_emergency.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/platform/image_picker.h"
#include "widgets/shell/emergency_quick_dial.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr std::chrono::milliseconds kShareHintDuration{3000};

// One sharer for the whole process, built on first use. An empty function means that
// captureParentPhoto falls back to saveCopyWhereChosen.
DistressPhotoSharer &sharerOverride()
{
    static DistressPhotoSharer sharer;
    return sharer;
}

// The desktop's way to keep the photo in the user's own storage: a copy
// saved where the user chooses.
QCoro::Task<> saveCopyWhereChosen(QWidget *context, QString path, QString subject, QString)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, subject,
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + u'/'
                                       + QFileInfo(path).fileName());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog deletes itself on close and can also go with its parent window, so it is checked
    // again after the wait before its selection is read.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await nextSignal(dialog, &QDialog::finished);
    if (!guard || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return;
    const QString target = dialog->selectedFiles().constFirst();
    // QFile::copy refuses to overwrite, so a file already at the chosen place has to go first.
    if (QFile::exists(target))
        QFile::remove(target);
    // The exception travels through the awaited task into the catch of captureParentPhoto, which
    // turns it into a message for the user.
    if (!QFile::copy(path, target))
        throw AppException(u"לא ניתן לשמור את התמונה במיקום שנבחר"_s);
}

} // namespace

void setDistressPhotoSharerForTests(DistressPhotoSharer sharer)
{
    sharerOverride() = std::move(sharer);
}

// The token source is only stored here; it is called when the user picks the video call, so a
// sign-in or sign-out after construction is taken into account.
ParentGlobalDistressFab::ParentGlobalDistressFab(QWidget *host, TokenSource token)
    : DistressFab(u"Parent"_s, host),
      m_host(host),
      m_token(std::move(token))
{
    connect(this, &DistressFab::dialRequested, this, &ParentGlobalDistressFab::showDial);
    if (host) {
        host->installEventFilter(this);
        // Sets the starting area from the host's present size; later changes arrive through
        // eventFilter.
        setArea(host->rect(), QSizeF(host->size()));
    }
    raise();
}

// Follows the host's resizes and raises the button again, above siblings added since. The event
// still goes on to the base class, so the host handles its own resize as usual.
bool ParentGlobalDistressFab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        setArea(m_host->rect(), QSizeF(m_host->size()));
        raise();
    }
    return DistressFab::eventFilter(watched, event);
}

void ParentGlobalDistressFab::showDial()
{
    showParentDistressDialSheet(this, m_token);
}

// Builds the sheet, wires its three actions and then waits until it closes. The handlers use the
// sheet as their context object, so they are disconnected once it is destroyed.
QCoro::Task<> showParentDistressDialSheet(QWidget *context, ParentGlobalDistressFab::TokenSource token)
{
    QPointer<QWidget> caller(context);
    const EmergencyDialSheet parts = emergencyDialSheet(u"ParentDistress"_s, u"תיעוד אישי"_s, u"@emergencyTab"_s);
    BottomSheet *sheet = parts.sheet;
    QWidget *body = parts.body;
    QVBoxLayout *column = parts.column;
    EmergencyQuickDial *dial = parts.dial;
    auto *note = new QLabel(u"התמונה נשמרת בטלפון/ענן שלך בלבד — לא נשלחת לשרת המעון."_s, body);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(note);
    QPushButton *capture =
        emergencyWideButton(u"camera"_s, u"צלם לתיעוד (ענן אישי)"_s, u"@emergencyRecord"_s, 15, body);
    capture->setObjectName(u"ParentDistressCapture"_s);
    column->addWidget(capture);
    column->addWidget(emergencyDialWarning(body));
    sheet->content()->addWidget(body);

    // The token is fetched at the tap, not when the sheet opened; without a token source the call
    // starts with none.
    QObject::connect(dial, &EmergencyQuickDial::videoRequested, sheet, [sheet, token] {
        const std::optional<QString> current = token ? token() : std::nullopt;
        sheet->finish();
        MdaEmergency::launchVideoOrFallback(current);
    });
    QObject::connect(dial, &EmergencyQuickDial::dialRequested, sheet, [sheet, caller](const QString &number) {
        sheet->finish();
        dialEmergencyNumber(caller, number);
    });
    // The returned task is dropped on purpose of the flow: a QCoro task starts at once and keeps
    // running without its handle, so the capture outlives this click.
    QObject::connect(capture, &QPushButton::clicked, sheet, [sheet, caller] {
        sheet->finish();
        if (caller)
            captureParentPhoto(caller);
    });
    co_await BottomSheet::open(context, sheet, u"/parent-distress-dial"_s);
}

QCoro::Task<> captureParentPhoto(QWidget *context)
{
    QPointer<QWidget> caller(context);
    // Declared outside the try block so that the cleanup at the end sees the file whether sharing
    // succeeded or threw.
    std::optional<PickedImage> picked;
    try {
        ImagePickLimits limits;
        limits.maxWidth = 2048;
        limits.quality = 85;
        picked = co_await ImagePicker::instance().pick(context, ImageSource::camera, limits);
        // Empty when the user cancelled the camera. If the calling widget has gone, sharing is
        // skipped but the cleanup below still runs.
        if (picked && caller) {
            const QDateTime now = QDateTime::currentDateTime();
            const QString stamp = now.toString(u"yyyy-MM-dd"_s) + u' ' + now.toString(u"HH:mm"_s);
            // The local copy keeps the function object alive across the wait, even if the override
            // is replaced meanwhile.
            const DistressPhotoSharer sharer = sharerOverride() ? sharerOverride() : saveCopyWhereChosen;
            co_await sharer(context, picked->path, u"תיעוד חירום — "_s + stamp,
                            u"תיעוד אישי מתוך אפליקציית Nuvela — "_s + stamp
                                + u"\n(תמונה לא נשלחה לשרת המעון; שמירה אישית בענן/בגלריה.)"_s);
            if (UiBridge *bridge = UiBridge::instance())
                bridge->showSnackBar(u"בחר/י «שמור בתמונות» או יעד ענן (Drive/iCloud) במסך השיתוף."_s,
                                     SnackKind::success, kShareHintDuration);
        }
    } catch (...) {
        if (caller)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    // Only a file the capture itself made goes; a file the user chose is theirs.
    if (picked && picked->temporary && QFile::exists(picked->path)) {
        QFile file(picked->path);
        // A failed delete is only logged, since the photo record itself has already ended by then.
        if (!file.remove()) {
            qCInfo(lcEmergency).noquote()
                << u"[parentDistress/photoCleanup] temp file delete failed — non-critical, OS will clean later: "_s
                    + file.errorString();
        }
    }
}

} // namespace nuvela
