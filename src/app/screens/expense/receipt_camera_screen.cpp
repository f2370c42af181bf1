/*
 * Lets the user obtain one receipt image and hands its path to whoever opened the page. A source
 * sheet leads to the camera or the gallery, both of which end in the same picking coroutine; that
 * stores the path, loads the pixels into the viewer and redraws. Cropping replaces the stored path
 * in the same way, and confirming pops the page with it. The stored path and the processing flag
 * decide which of the stacked pages and which buttons show, so a change to either is followed by a
 * call to render(). Every coroutine checks that the page still exists after waiting, because the
 * user can leave meanwhile.
 */
#include "screens/expense/receipt_camera_screen.h"

#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/image_picker.h"
#include "widgets/platform/platform_image_cropper.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The values are positions in m_states, so they must follow the order in which the constructor
// adds the three pages.
enum CameraPage { emptyCameraPage = 0, imageCameraPage = 1, processingCameraPage = 2 };

// Auto transform has to be on before read(): it applies the orientation stored in the file,
// without which a photo taken with the device turned would appear sideways. A file that cannot be
// read gives a null image, for which the viewer paints just its background.
QImage readReceipt(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

ReceiptImageViewer::ReceiptImageViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ReceiptImageViewer"_s);
    setMinimumHeight(160);
}

// Zoom and pan go back to their start values, so that a new or cropped image is first seen whole
// and centred rather than at the spot the last one was left at.
void ReceiptImageViewer::setImage(QImage image)
{
    m_image = std::move(image);
    m_zoom = 1.0;
    m_pan = QPointF();
    update();
}

void ReceiptImageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFA, 0xFA, 0xFA));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is fitted first and zoomed after. A 1000 by 2000 image in a 400 by 400 widget fits
    // as 200 by 400; at zoom 2 it is 400 by 800, and its top left corner lies at (0, -200) before
    // the pan is added, so the zoom grows from the middle.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    const QPointF topLeft = QPointF(width() - fitted.width(), height() - fitted.height()) / 2.0 + m_pan;
    painter.drawImage(QRectF(topLeft, fitted), m_image);
}

void ReceiptImageViewer::wheelEvent(QWheelEvent *event)
{
    // Only the direction of the wheel counts, at 15 percent a step. From 1.0, eleven steps up give
    // about 4.65 and the twelfth would give 5.35, so it stops at 5.0.
    m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1.0 / 1.15), 1.0, 5.0);
    // The exact comparison works because clamp returns the bound itself, 1.0, once the product
    // falls below it. A fitted image has no pan, so an earlier drag is dropped and the image is
    // centred again.
    if (m_zoom == 1.0)
        m_pan = QPointF();
    update();
    event->accept();
}

void ReceiptImageViewer::mousePressEvent(QMouseEvent *event)
{
    // The starting point for the first move of a drag; without it the image would jump by the
    // distance from where the last drag ended.
    m_lastDrag = event->position();
}

void ReceiptImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_zoom == 1.0)
        return;
    // Each move adds just the step since the last one, which is why m_lastDrag has to be brought
    // forward right after. The pan is in widget pixels and is not scaled by the zoom.
    m_pan += event->position() - m_lastDrag;
    m_lastDrag = event->position();
    update();
}

ReceiptCameraScreen::ReceiptCameraScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ReceiptCameraScreen"_s);
    QVBoxLayout *column = page_parts::pageColumn(this, u"צילום קבלה"_s);
    auto *bar = new NuvelaAppBar(u"צילום קבלה"_s, this);
    // These buttons show an icon without text, so the tooltip doubles as the name a screen reader
    // speaks. The bar is captured by value, as the lambda needs just the pointer.
    const auto barButton = [bar](const QString &name, const QString &tooltip, const QString &icon) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setToolTip(tooltip);
        button->setAccessibleName(tooltip);
        button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        bar->addAction(button);
        return button;
    };
    m_crop = barButton(u"ReceiptCrop"_s, u"חיתוך"_s, u"center_focus"_s);
    m_retake = barButton(u"ReceiptRetake"_s, u"צלם מחדש"_s, u"refresh"_s);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on by itself.
    // The coroutines are member functions, so they do not depend on this lambda's captures after
    // their first wait.
    connect(m_crop, &QToolButton::clicked, this, [this] { cropImage(); });
    connect(m_retake, &QToolButton::clicked, this, [this] { showImageSourceDialog(); });
    column->addWidget(bar);

    m_states = new QStackedWidget(this);
    ScreenA11y::body(m_states, u"צילום קבלה"_s);

    auto *empty = new QWidget(m_states);
    empty->setObjectName(u"ReceiptCameraEmpty"_s);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *picture = new QLabel(empty);
    picture->setPixmap(appIcon(u"document_text"_s, QColor(0xBD, 0xBD, 0xBD)).pixmap(100, 100));
    picture->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(picture);
    auto *prompt = new QLabel(u"צלם או בחר תמונה של קבלה"_s, empty);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    AppTheme::setStyle(prompt, u"color: @secondaryText; font-size: @fs(16);"_s);
    emptyColumn->addWidget(prompt);
    auto *choices = new QHBoxLayout;
    choices->addStretch(1);
    auto *camera = new QPushButton(appIcon(u"camera"_s, Qt::white), u"צלם"_s, empty);
    camera->setObjectName(u"ReceiptTakePhoto"_s);
    AppTheme::setStyle(camera,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 10px 20px; font-weight: 600; }"_s);
    auto *gallery = new QPushButton(appIcon(u"gallery"_s, QColor::fromRgba(AppTheme::kMainDeep)), u"גלריה"_s, empty);
    gallery->setObjectName(u"ReceiptPickGallery"_s);
    AppTheme::setStyle(gallery,
                       u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                       u" border-radius: 10px; padding: 10px 20px; font-weight: 600; }"_s);
    connect(camera, &QPushButton::clicked, this, [this] { takePhoto(); });
    connect(gallery, &QPushButton::clicked, this, [this] { pickFromGallery(); });
    choices->addWidget(camera);
    choices->addWidget(gallery);
    choices->addStretch(1);
    emptyColumn->addLayout(choices);
    emptyColumn->addStretch(2);
    // Added first, so it gets index 0, emptyCameraPage.
    m_states->addWidget(empty);

    auto *shown = new QWidget(m_states);
    auto *shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->setSpacing(0);
    m_viewer = new ReceiptImageViewer(shown);
    shownColumn->addWidget(m_viewer, 1);
    auto *tip = new QFrame(shown);
    tip->setObjectName(u"ReceiptTip"_s);
    AppTheme::setStyle(tip, u"QFrame#ReceiptTip { background: #E3F2FD; }"_s);
    auto *tipRow = new QHBoxLayout(tip);
    tipRow->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *bulb = new QLabel(tip);
    bulb->setPixmap(appIcon(u"info_circle"_s, QColor(0x0D, 0x47, 0xA1)).pixmap(20, 20));
    tipRow->addWidget(bulb, 0, Qt::AlignTop);
    auto *tipText = new QLabel(u"טיפ: וודא שכל הפרטים בקבלה קריאים. אם צריך, לחץ על כפתור החיתוך."_s, tip);
    tipText->setWordWrap(true);
    AppTheme::setStyle(tipText, u"color: #0D47A1; font-size: @fs(13);"_s);
    tipRow->addWidget(tipText, 1);
    shownColumn->addWidget(tip);
    // Index 1, imageCameraPage. The viewer takes all spare height and the tip below keeps its own.
    m_states->addWidget(shown);

    auto *processing = new QWidget(m_states);
    auto *processingColumn = new QVBoxLayout(processing);
    processingColumn->addStretch(1);
    auto *ring = new ProgressRing(40, 3, processing);
    ScreenA11y::loading(ring, u"מעבד את התמונה"_s);
    processingColumn->addWidget(ring, 0, Qt::AlignHCenter);
    auto *processingText = new QLabel(u"מעבד את התמונה..."_s, processing);
    processingText->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(processingText, u"color: @secondaryText; font-size: @fs(14);"_s);
    processingColumn->addWidget(processingText);
    processingColumn->addStretch(1);
    // Index 2, processingCameraPage, shown while a crop is under way.
    m_states->addWidget(processing);
    column->addWidget(m_states, 1);

    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(u"ReceiptBottomBar"_s);
    AppTheme::setStyle(m_bottomBar,
                       u"QFrame#ReceiptBottomBar { background: @surface; border-top: 1px solid @border; }"_s);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    bottom->setSpacing(AppTheme::Space::m);
    auto *again =
        new QPushButton(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMainDeep)), u"צלם מחדש"_s, m_bottomBar);
    again->setObjectName(u"ReceiptRetakeBottom"_s);
    AppTheme::setStyle(again,
                       u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                       u" border-radius: 10px; padding: 10px; font-weight: 600; }"_s);
    auto *use = new QPushButton(appIcon(u"check"_s, Qt::white), u"השתמש בתמונה"_s, m_bottomBar);
    use->setObjectName(u"ReceiptUseImage"_s);
    AppTheme::setStyle(use,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 10px; font-weight: 700; }"_s);
    // Retaking asks for the source again, and the present image stays until another one has really
    // been picked.
    connect(again, &QPushButton::clicked, this, [this] { showImageSourceDialog(); });
    connect(use, &QPushButton::clicked, this, [this] { confirmImage(); });
    bottom->addWidget(again, 1);
    bottom->addWidget(use, 2);
    column->addWidget(m_bottomBar);
    // Has to come last: render() uses the bar buttons, the stack and the bottom bar, all of which
    // must exist by then.
    render();
}

void ReceiptCameraScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The source is asked right after the first frame.
    list_parts::runOnceSoon(this, m_started, [this] { showImageSourceDialog(); });
}

// Read from the page actually on show, so during a crop the answer is "processing" even though an
// image path is held.
QString ReceiptCameraScreen::shownState() const
{
    switch (m_states->currentIndex()) {
    case imageCameraPage:
        return u"image"_s;
    case processingCameraPage:
        return u"processing"_s;
    default:
        break;
    }
    return u"empty"_s;
}

void ReceiptCameraScreen::render()
{
    const bool chosen = m_image.has_value();
    m_crop->setVisible(chosen);
    m_retake->setVisible(chosen);
    m_bottomBar->setVisible(chosen);
    // Processing wins over a chosen image: a crop starts with a path already set, and the ring
    // must still cover the viewer until it ends.
    m_states->setCurrentIndex(m_processing ? processingCameraPage : chosen ? imageCameraPage : emptyCameraPage);
}

QCoro::Task<> ReceiptCameraScreen::showImageSourceDialog()
{
    const QPointer<ReceiptCameraScreen> self(this);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ReceiptSourceSheet"_s);
    auto *heading = new QLabel(u"בחר מקור תמונה"_s, sheet->panel());
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(17); font-weight: 700; padding: 4px 0 8px 0;"_s);
    sheet->content()->addWidget(heading);
    const auto addRow = [sheet](const QString &icon, const QColor &tone, const QString &title, const QString &subtitle,
                                const QString &name, int choice) {
        SheetListRow::Options options;
        options.icon = appIcon(icon, tone);
        options.title = title;
        options.subtitle = subtitle;
        auto *row = new SheetListRow(options, sheet->panel());
        row->setObjectName(name);
        // The choice given to finish() comes back as the result of the wait below: 1 for the
        // camera, 2 for the gallery. The sheet is the context object, so the connection goes with
        // it.
        connect(row, &QPushButton::clicked, sheet, [sheet, choice] { sheet->finish(choice); });
        sheet->content()->addWidget(row);
    };
    addRow(u"camera"_s, QColor(0x19, 0x76, 0xD2), u"צלם תמונה"_s, u"פתח מצלמה לצילום קבלה"_s, u"ReceiptSourceCamera"_s,
           1);
    addRow(u"gallery"_s, QColor(0x2E, 0x7D, 0x32), u"בחר מהגלריה"_s, u"בחר תמונה קיימת מהמכשיר"_s,
           u"ReceiptSourceGallery"_s, 2);
    // Set before the wait, so that openSheet() can return the sheet while it is up.
    m_sheet = sheet;
    const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/expenses/receipt-source"_s);
    if (!self)
        co_return;
    m_sheet = nullptr;
    // A sheet left without a choice gives a value whose toInt() is 0, which matches neither branch
    // and leaves the page as it was.
    if (chosen.toInt() == 1)
        co_await takePhoto();
    else if (chosen.toInt() == 2)
        co_await pickFromGallery();
}

QCoro::Task<> ReceiptCameraScreen::takePhoto()
{
    co_await pick(true);
}

QCoro::Task<> ReceiptCameraScreen::pickFromGallery()
{
    co_await pick(false);
}

// The shared path of both sources; the flag picks the source and the wording of the error. The
// size and quality limits go to the picker with the request, so the page itself does no scaling.
QCoro::Task<> ReceiptCameraScreen::pick(bool camera)
{
    const QPointer<ReceiptCameraScreen> self(this);
    ImagePickLimits limits;
    limits.maxWidth = kMaxSide;
    limits.maxHeight = kMaxSide;
    limits.quality = kQuality;
    try {
        const std::optional<PickedImage> picked =
            co_await ImagePicker::instance().pick(this, camera ? ImageSource::camera : ImageSource::gallery, limits);
        // No picked image means the user backed out, so an image chosen earlier stays in place.
        if (!self || !picked)
            co_return;
        m_image = picked->path;
        m_viewer->setImage(readReceipt(picked->path));
        render();
    } catch (...) {
        // A failure can also arrive after the page has gone; then no message is shown for it.
        if (!self)
            co_return;
        UiBridge::snack((camera ? u"שגיאה בפתיחת המצלמה: "_s : u"שגיאה בבחירת תמונה: "_s)
                            + friendlyErrorMessage(std::current_exception()),
                        SnackKind::failure);
    }
}

// Works on the stored file, not on the viewer's pixels, so the zoom and pan have no influence on
// the crop.
QCoro::Task<> ReceiptCameraScreen::cropImage()
{
    if (!m_image)
        co_return;
    const QPointer<ReceiptCameraScreen> self(this);
    // Set and rendered before the wait, so that the ring is on screen while the cropper works.
    m_processing = true;
    render();
    try {
        const std::optional<QString> cropped = co_await PlatformImageCropper::crop(this, *m_image, u"חיתוך קבלה"_s);
        if (!self)
            co_return;
        // An empty result leaves the uncropped image and its path in use.
        if (cropped) {
            m_image = *cropped;
            m_viewer->setImage(readReceipt(*cropped));
        }
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה בחיתוך התמונה: "_s + friendlyErrorMessage(std::current_exception()),
                        SnackKind::failure);
    }
    // Reached after a crop, a cancelled crop and a reported failure alike, so the page returns
    // from the ring to the image in each of these cases.
    m_processing = false;
    render();
}

void ReceiptCameraScreen::confirmImage()
{
    if (!m_image)
        return;
    // The path is the page's result. Without a navigator around the page there is nothing to pop,
    // and the call does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, *m_image);
}

} // namespace nuvela

#include "moc_receipt_camera_screen.cpp"
