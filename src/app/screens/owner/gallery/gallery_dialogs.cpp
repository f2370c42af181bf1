/*
 * Builds the gallery's upload, share and manual matching dialogs, together with the GalleryScreen
 * coroutines that open them and act on the result. The upload and share dialogs write their input
 * into a values object shared with the coroutine and close with just yes or no; the coroutine then
 * reads the values and calls the backend. The matching dialog instead works while open, calling a
 * match function per choice and dropping matched photos. Each dialog redraws its changing parts
 * from its state in refresh(), so state is changed first and refresh() called after. Pointers to
 * the screen or dialog are tested after waits, since either may have closed.
 */
#include "screens/owner/gallery/gallery_dialogs.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/gallery/gallery_screen.h"
#include "services/api_service.h"
#include "services/platform/on_device_face_detector.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/gallery_image_view.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/platform/image_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Names such as @main and @fs(14) are not Qt style sheet syntax, so these strings have to go
// through AppTheme::setStyle and not straight to setStyleSheet.
const QString kFilledStyle = u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                             u" padding: 8px 20px; font-size: @fs(14); }"
                             u" QPushButton:disabled { background: @border; color: @muted; }"_s;
const QString kGalleryOutlinedStyle = u"QPushButton { background: white; color: @main; border: 1px solid @main;"
                                      u" border-radius: 8px; padding: 8px 12px; font-size: @fs(14); }"_s;

QPushButton *galleryDialogButton(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // An empty style asks for a plain text button, marked by a dynamic property instead of a style
    // sheet of its own; the cancel and close buttons use this.
    if (style.isEmpty())
        b->setProperty("buttonStyle", u"text"_s);
    else
        AppTheme::setStyle(b, style);
    return b;
}

// A blue box with a note.
QWidget *infoBox(const QString &text, int fontPx, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"GalleryInfoBox"_s);
    // The %1 is filled in before the theme sees the string, and name() writes the colour as
    // #rrggbb. The selector names the box itself so the background and radius do not spread to the
    // labels inside.
    AppTheme::setStyle(box,
                       u"QFrame#GalleryInfoBox { background: %1; border-radius: 8px; }"_s.arg(
                           QColor::fromRgba(AppTheme::kOfflineTint).name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(u"info"_s, QColor::fromRgba(AppTheme::kOfflineBlue)).pixmap(16, 16));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new QLabel(text, box);
    label->setWordWrap(true);
    // The size goes into the theme's own notation: 12 becomes @fs(12).
    AppTheme::setStyle(label, u"QLabel { color: @offlineBlue; font-size: @fs(%1); }"_s.arg(fontPx));
    row->addWidget(label, 1);
    return box;
}

// The match action of the manual matching: its parameters are its own, so
// it outlives the dialog that started it.
QCoro::Task<bool> matchPhoto(QPointer<GalleryScreen> screen, QPointer<OwnerProvider> owner, qint64 photoId,
                             qint64 childId)
{
    // Without the provider there is nothing to ask, and false leaves the photo in the dialog's
    // list.
    if (!owner)
        co_return false;
    const bool matched = co_await owner->matchFaceManually(photoId, childId);
    // The message depends on the screen still being there, but the result is returned either way,
    // so the dialog can update itself independently.
    if (matched && screen)
        UiBridge::snack(u"הילד שויך בהצלחה"_s, SnackKind::paleSuccess);
    co_return matched;
}

// Reaches the title label by its object name, so a dialog can change its title after construction.
// Without such a label it does nothing.
void setCardTitle(QWidget *card, const QString &text)
{
    if (auto *title = card->findChild<QLabel *>(u"ModalCardTitle"_s))
        title->setText(text);
}

} // namespace

// ---- upload ----

GalleryUploadDialog::GalleryUploadDialog(std::shared_ptr<GalleryUploadValues> values, QWidget *parent)
    : DismissibleModalCard(u"העלאת תמונות"_s, QString(), parent),
      m_values(std::move(values))
{
    setObjectName(u"GalleryUploadDialog"_s);
    m_title = new QLineEdit(box());
    m_title->setObjectName(u"GalleryUploadTitle"_s);
    m_title->setPlaceholderText(u"כותרת (אופציונלי)"_s);
    m_title->setAccessibleName(u"כותרת (אופציונלי)"_s);
    AppTheme::setStyle(m_title,
                       u"QLineEdit { border: 1px solid @border; border-radius: 6px; padding: 8px;"
                       u" font-size: @fs(14); }"_s);
    // Stored on each change, because the dialog's result carries just yes or no and the opener
    // reads the title from the shared values.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) { m_values->title = text; });
    body()->addWidget(m_title);
    body()->addSpacing(12);

    auto *dateRow = new QPushButton(box());
    dateRow->setObjectName(u"GalleryUploadDateRow"_s);
    dateRow->setFlat(true);
    dateRow->setCursor(Qt::PointingHandCursor);
    // A push button sizes itself by its own text and icon, both empty here, not by the layout
    // inside it. The minimum height makes room for the icon and the two lines of text.
    dateRow->setMinimumHeight(48);
    AppTheme::setStyle(dateRow, u"QPushButton { border: none; background: transparent; text-align: @leading; }"_s);
    auto *rowLayout = new QHBoxLayout(dateRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *calendar = new QLabel(dateRow);
    calendar->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    rowLayout->addWidget(calendar);
    auto *dateTexts = new QVBoxLayout;
    dateTexts->setSpacing(0);
    auto *dateTitle = new QLabel(u"תאריך צילום"_s, dateRow);
    AppTheme::setStyle(dateTitle, u"QLabel { color: @text; font-size: @fs(14); }"_s);
    dateTexts->addWidget(dateTitle);
    m_date = new QLabel(dateRow);
    m_date->setObjectName(u"GalleryUploadDate"_s);
    AppTheme::setStyle(m_date, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
    dateTexts->addWidget(m_date);
    rowLayout->addLayout(dateTexts, 1);
    connect(dateRow, &QPushButton::clicked, this, [this] { pickDay(); });
    body()->addWidget(dateRow);
    body()->addSpacing(12);

    m_pick = galleryDialogButton(u"בחר תמונות"_s, u"GalleryUploadPick"_s, kGalleryOutlinedStyle, box());
    m_pick->setIcon(appIcon(u"gallery"_s, QColor::fromRgba(AppTheme::kMain)));
    connect(m_pick, &QPushButton::clicked, this, [this] { pickImages(); });
    body()->addWidget(m_pick);
    body()->addSpacing(4);
    m_camera = galleryDialogButton(u"צלם תמונה"_s, u"GalleryUploadCamera"_s, kGalleryOutlinedStyle, box());
    m_camera->setIcon(appIcon(u"camera"_s, QColor::fromRgba(AppTheme::kMain)));
    connect(m_camera, &QPushButton::clicked, this, [this] { takePhoto(); });
    body()->addWidget(m_camera);

    // Holder for the count and thumbnails; refresh() empties and refills it, and hides it while no
    // file is chosen so that its top margin takes no space.
    m_chosen = new QWidget(box());
    m_chosenLayout = new QVBoxLayout(m_chosen);
    m_chosenLayout->setContentsMargins(0, 12, 0, 0);
    m_chosenLayout->setSpacing(8);
    body()->addWidget(m_chosen);
    body()->addSpacing(8);
    body()->addWidget(infoBox(u"זיהוי פנים אוטומטי יופעל לאחר ההעלאה"_s, 12, box()));

    auto *cancel = galleryDialogButton(u"ביטול"_s, u"GalleryUploadCancel"_s, QString(), box());
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    actions()->addWidget(cancel);
    m_upload = galleryDialogButton(u"העלה "_s, u"GalleryUploadConfirm"_s, kFilledStyle, box());
    // Tests the list again in addition to the disabled state that refresh() sets, so a yes from
    // this button implies at least one file.
    connect(m_upload, &QPushButton::clicked, this, [this] {
        if (!m_values->files.isEmpty())
            finish(true);
    });
    actions()->addWidget(m_upload);
    // Must come last, since it writes to the date label, the upload button and the thumbnail
    // holder created above.
    refresh();
}

// Adds to the earlier choice instead of replacing it, so several picks and camera shots collect
// into one upload. Paths are not compared: the same file picked twice is uploaded twice.
void GalleryUploadDialog::addFiles(const QStringList &files)
{
    m_values->files.append(files);
    refresh();
}

void GalleryUploadDialog::removeFile(int index)
{
    // The index comes from a thumbnail click handled a moment later, so it is checked against the
    // list as it is now; outside the range nothing is removed.
    if (index >= 0 && index < m_values->files.size())
        m_values->files.removeAt(index);
    refresh();
}

// Both the picker and the label rely on this shared value, which the opener later sends with each
// photo.
void GalleryUploadDialog::setPhotoDate(const QDate &date)
{
    m_values->photoDate = date;
    refresh();
}

QCoro::Task<> GalleryUploadDialog::pickImages()
{
    QPointer<GalleryUploadDialog> self(this);
    QList<PickedImage> picked;
    try {
        QCoro::Task<QList<PickedImage>> picking = ImagePicker::instance().pickMany(this);
        picked = co_await std::move(picking);
    } catch (const std::exception &) {
        // A picker that fails changes nothing.
    }
    // The dialog may have closed while the picker was open. An empty result covers both a
    // cancelled and a failed pick, and leaves the files as they were.
    if (!self || picked.isEmpty())
        co_return;
    QStringList files;
    // From here on just the path is kept; refresh() and the upload read the file from disk by it.
    for (const PickedImage &image : std::as_const(picked))
        files.append(image.path);
    addFiles(files);
}

QCoro::Task<> GalleryUploadDialog::takePhoto()
{
    QPointer<GalleryUploadDialog> self(this);
    std::optional<PickedImage> photo;
    try {
        ImagePickLimits limits;
        limits.quality = 80;
        QCoro::Task<std::optional<PickedImage>> taking =
            ImagePicker::instance().pick(this, ImageSource::camera, limits);
        photo = co_await std::move(taking);
    } catch (const std::exception &) {
        // A failure is reported only if the dialog is still open. A picker that returns without a
        // photo is not an error and passes silently through the test below.
        if (self)
            UiBridge::snack(noCameraMessage(), SnackKind::failure);
    }
    if (self && photo)
        addFiles({photo->path});
}

QCoro::Task<> GalleryUploadDialog::pickDay()
{
    QPointer<GalleryUploadDialog> self(this);
    const QDate today = Clock::instance().now().date();
    // Limits the choice to 1 January 2020 up to today, with today taken from the app's Clock so it
    // agrees with the default date that showUploadDialog() sets.
    const std::optional<QDate> picked = co_await pickDate(this, m_values->photoDate, QDate(2020, 1, 1), today);
    // No result means the picker was cancelled, and the earlier date stays.
    if (self && picked)
        setPhotoDate(*picked);
}

// Draws the date, the upload button and the thumbnails anew from the shared values; the methods
// that change files or date call it afterwards.
void GalleryUploadDialog::refresh()
{
    m_date->setText(m_values->photoDate.toString(u"dd/MM/yyyy"_s));
    const qsizetype count = m_values->files.size();
    // With three files the button carries "(3)" after its label; with none it shows the bare label
    // and is disabled.
    m_upload->setText(count > 0 ? u"העלה ("_s + QString::number(count) + u')' : u"העלה "_s);
    m_upload->setEnabled(count > 0);
    // Deleting the widgets later matters because a remove button inside the old strip may be what
    // led here; the layout items belong to the caller after takeAt() and are deleted at once.
    while (QLayoutItem *item = m_chosenLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_chosen->setVisible(count > 0);
    // With the holder emptied and hidden, there is nothing more to draw.
    if (count == 0)
        return;
    auto *countLabel = new QLabel(QString::number(count) + u" תמונות נבחרו"_s);
    countLabel->setObjectName(u"GalleryUploadCount"_s);
    AppTheme::setStyle(countLabel, u"QLabel { font-weight: bold; font-size: @fs(14); color: @text; }"_s);
    m_chosenLayout->addWidget(countLabel);
    auto *strip = new QScrollArea;
    strip->setObjectName(u"GalleryUploadStrip"_s);
    strip->setFixedHeight(96);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto *thumbs = new QWidget;
    auto *row = new QHBoxLayout(thumbs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int i = 0; i < count; ++i) {
        auto *thumb = new QLabel;
        thumb->setObjectName(u"GalleryUploadThumb"_s);
        thumb->setFixedSize(80, 80);
        QImageReader reader(m_values->files.at(i));
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Has the reader scale while decoding, so large photos are not kept at full size for an 80
        // pixel tile. Expanding makes the shorter side 80: 4000 by 3000 becomes 106 by 80. If the
        // format cannot tell its size beforehand, the image is read unscaled.
        if (size.isValid())
            reader.setScaledSize(size.scaled(80, 80, Qt::KeepAspectRatioByExpanding));
        const QImage image = reader.read();
        if (!image.isNull()) {
            // Cuts out the middle: at 106 by 80 the cut starts at x = 13, y = 0. It uses the size
            // of the image as read, because the automatic rotation can swap the sides relative to
            // reader.size().
            const QImage cropped = image.copy((image.width() - 80) / 2, (image.height() - 80) / 2, 80, 80);
            thumb->setPixmap(QPixmap::fromImage(cropped));
        }
        // The tint also serves as the tile of a file that could not be read; it still gets its
        // remove button and stays in the list.
        AppTheme::setStyle(thumb, u"QLabel { background: @greyTint; border-radius: 8px; }"_s);
        auto *remove = new QToolButton(thumb);
        remove->setObjectName(u"GalleryUploadRemove"_s);
        remove->setToolTip(u"הסר"_s);
        remove->setAccessibleName(u"הסר"_s);
        remove->setIcon(appIcon(u"close"_s, Qt::white));
        remove->setIconSize(QSize(14, 14));
        remove->setFixedSize(18, 18);
        AppTheme::setStyle(remove, u"QToolButton { background: @destructive; border: none; border-radius: 9px; }"_s);
        // Places the 18 pixel button at x = 60, y = 2, which leaves 2 pixels to the top and right
        // edges of the 80 pixel tile.
        remove->move(80 - 18 - 2, 2);
        // Removal waits for the event loop, so the click is fully handled before refresh()
        // discards the strip with this button. The captured index fits the list because every
        // change to the files redraws the strip with new indexes.
        connect(remove, &QToolButton::clicked, this,
                [this, i] { QTimer::singleShot(0, this, [this, i] { removeFile(i); }); });
        row->addWidget(thumb);
    }
    row->addStretch();
    strip->setWidget(thumbs);
    m_chosenLayout->addWidget(strip);
}

// ---- share ----

GalleryShareDialog::GalleryShareDialog(QList<Child> children, std::shared_ptr<GalleryShareValues> values,
                                       QWidget *parent)
    : DismissibleModalCard(u"שליחת תמונות להורים"_s, QString(), parent),
      m_children(std::move(children)),
      m_values(std::move(values))
{
    setObjectName(u"GalleryShareDialog"_s);
    body()->addWidget(infoBox(u"המערכת תשלח לכל הורה קישור לגלריה מותאמת אישית"_s, 13, box()));
    body()->addSpacing(12);
    auto *methodTitle = new QLabel(u"שיטת שליחה:"_s, box());
    AppTheme::setStyle(methodTitle, u"QLabel { font-weight: bold; font-size: @fs(14); }"_s);
    body()->addWidget(methodTitle);
    auto *email = new QRadioButton(u"מייל (קישור לגלריה)"_s, box());
    email->setObjectName(u"GalleryShareEmail"_s);
    // Set before the signal is connected, so showing the stored method does not write it back.
    email->setChecked(m_values->sendMethod == u"email"_s);
    // The signal also fires when a radio button is switched off, which must not store the method.
    connect(email, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_values->sendMethod = u"email"_s;
    });
    body()->addWidget(email);
    auto *line = new QFrame(box());
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"QFrame { color: @divider; }"_s);
    body()->addWidget(line);
    auto *head = new QHBoxLayout;
    auto *pickTitle = new QLabel(u"בחר ילדים:"_s, box());
    AppTheme::setStyle(pickTitle, u"QLabel { font-weight: bold; font-size: @fs(14); }"_s);
    head->addWidget(pickTitle);
    head->addStretch();
    m_toggleAll = galleryDialogButton(QString(), u"GalleryShareToggleAll"_s, QString(), box());
    connect(m_toggleAll, &QPushButton::clicked, this, [this] { toggleAll(); });
    head->addWidget(m_toggleAll);
    body()->addLayout(head);
    auto *scroll = new QScrollArea(box());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(280);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    for (const Child &child : std::as_const(m_children)) {
        auto *tick = new QCheckBox(child.firstName + u' ' + child.lastName, list);
        tick->setObjectName(u"GalleryShareChild"_s);
        // The id travels with the checkbox, so refresh() can match box and selection without
        // relying on their order.
        tick->setProperty("childId", child.id);
        const qint64 id = child.id;
        // Uses clicked and not toggled: clicked comes from the user, while the setChecked() calls
        // in refresh() emit toggled and would lead back into setTicked().
        connect(tick, &QCheckBox::clicked, this, [this, id](bool on) { setTicked(id, on); });
        m_rows->addWidget(tick);
    }
    m_rows->addStretch();
    scroll->setWidget(list);
    body()->addWidget(scroll);

    auto *cancel = galleryDialogButton(u"ביטול"_s, u"GalleryShareCancel"_s, QString(), box());
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    actions()->addWidget(cancel);
    m_send = galleryDialogButton(u"שלח להורים"_s, u"GalleryShareSend"_s, kFilledStyle, box());
    // Repeats the test behind the button's enabled state, so the opener gets a yes only with at
    // least one child selected.
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (!m_values->selection.isEmpty())
            finish(true);
    });
    actions()->addWidget(m_send);
    // Also ticks the children the opener selected beforehand, as the boxes are created unticked.
    refresh();
}

void GalleryShareDialog::setTicked(qint64 childId, bool ticked)
{
    // Removing first keeps an id from appearing twice, which the size comparisons in toggleAll()
    // and refresh() depend on. With 4 and 7 selected, ticking 4 again gives 7, 4.
    m_values->selection.removeAll(childId);
    if (ticked)
        m_values->selection.append(childId);
    refresh();
}

void GalleryShareDialog::toggleAll()
{
    // Equal sizes count as "everything selected", which holds as long as the selection has
    // distinct ids from m_children. With 3 of 5 ticked the first press adds the missing 2, and the
    // next one clears the selection.
    if (m_values->selection.size() == m_children.size()) {
        m_values->selection.clear();
    } else {
        for (const Child &child : std::as_const(m_children)) {
            if (!m_values->selection.contains(child.id))
                m_values->selection.append(child.id);
        }
    }
    refresh();
}

void GalleryShareDialog::refresh()
{
    // Uses the same comparison as toggleAll(), so the label names what the next press will do.
    m_toggleAll->setText(m_values->selection.size() == m_children.size() ? u"בטל הכל"_s : u"בחר הכל"_s);
    m_send->setEnabled(!m_values->selection.isEmpty());
    // Sets the boxes from the selection and not the other way round, so the shared values stay the
    // one source for both.
    for (QCheckBox *tick : box()->findChildren<QCheckBox *>(u"GalleryShareChild"_s))
        tick->setChecked(m_values->selection.contains(tick->property("childId").toLongLong()));
}

// ---- manual matching ----

GalleryManualMatchDialog::GalleryManualMatchDialog(QList<GalleryPhoto> photos, QList<ChildEntry> children,
                                                   MatchAction match, QWidget *parent)
    : DismissibleModalCard(QString(), QString(), parent),
      m_remaining(std::move(photos)),
      m_children(std::move(children)),
      m_match(std::move(match))
{
    // The base class got an empty title, because the title contains the number of remaining
    // photos; refresh() at the end of this constructor sets it.
    setObjectName(u"GalleryManualMatchDialog"_s);
    auto *scroll = new QScrollArea(box());
    scroll->setObjectName(u"GalleryMatchList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(400);
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    scroll->setWidget(list);
    body()->addWidget(scroll);
    auto *close = galleryDialogButton(u"סגור"_s, u"GalleryMatchClose"_s, QString(), box());
    // Matches are already saved one by one while the dialog is open, so closing carries no
    // decision and the opener does not read the result.
    connect(close, &QPushButton::clicked, this, [this] { finish(false); });
    actions()->addWidget(close);
    refresh();
}

// Counts the photos still to be matched, so the number goes down with each successful match.
QString GalleryManualMatchDialog::titleText() const
{
    return u"שיוך ידני ("_s + QString::number(m_remaining.size()) + u" תמונות)"_s;
}

QCoro::Task<> GalleryManualMatchDialog::choose(qint64 photoId, qint64 childId)
{
    QPointer<GalleryManualMatchDialog> self(this);
    // An empty std::function would throw when called, so a dialog without a match action ignores
    // the choice.
    if (!m_match)
        co_return;
    const bool matched = co_await m_match(photoId, childId);
    // After a failed match the card stays, and choosing the same child again retries, since
    // QComboBox sends activated even when the selection does not change.
    if (!self || !matched)
        co_return;
    // Removes by id and not by position, because another match may have finished during the wait
    // and shifted the list.
    m_remaining.removeIf([&](const GalleryPhoto &p) { return p.id == photoId; });
    refresh();
}

// Rebuilds the whole list after each match. The cards are new, so a choice still showing on
// another card is reset to the placeholder.
void GalleryManualMatchDialog::refresh()
{
    setCardTitle(this, titleText());
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (m_remaining.isEmpty()) {
        auto *done = new QLabel(u"כל התמונות שויכו!"_s);
        done->setObjectName(u"GalleryMatchDone"_s);
        done->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(done, u"QLabel { font-size: @fs(15); color: @text; }"_s);
        // Stretches above and below centre the closing message in the fixed height of the list.
        m_list->addStretch();
        m_list->addWidget(done);
        m_list->addStretch();
        return;
    }
    for (const GalleryPhoto &photo : std::as_const(m_remaining)) {
        auto *card = new QFrame;
        card->setObjectName(u"GalleryMatchCard"_s);
        card->setProperty("photoId", photo.id);
        AppTheme::setStyle(card,
                           u"QFrame#GalleryMatchCard { background: white; border: 1px solid @divider;"
                           u" border-radius: 8px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(12);
        // Prefers the small picture, then the full one; with neither, the view gets an empty
        // address.
        const QString address = photo.thumbnailUrl ? *photo.thumbnailUrl : photo.imageUrl.value_or(QString());
        auto *picture = new GalleryImageView(address, GalleryImageView::Fit::cover);
        picture->setFixedSize(80, 80);
        picture->setRadius(8);
        picture->setColors(QColor(0xE0, 0xE0, 0xE0), QColor(0x9E, 0x9E, 0x9E));
        row->addWidget(picture);
        auto *pick = new QComboBox;
        pick->setObjectName(u"GalleryMatchChild"_s);
        pick->setAccessibleName(u"בחר ילד"_s);
        pick->setPlaceholderText(u"בחר ילד"_s);
        // The child's id is stored as item data, so two children with the same name remain
        // distinct.
        for (const ChildEntry &child : std::as_const(m_children))
            pick->addItem(child.name, child.id);
        // With no current item the box shows its placeholder, so no child looks chosen in advance.
        pick->setCurrentIndex(-1);
        const qint64 photoId = photo.id;
        connect(pick, &QComboBox::activated, this, [this, pick, photoId](int index) {
            // The id is read now, while the box surely exists; by the time the delayed call runs,
            // the card may have been replaced.
            const qint64 childId = pick->itemData(index).toLongLong();
            // Lets the combo box finish its own event handling before choose() can lead to a
            // refresh that discards it.
            QTimer::singleShot(0, this, [this, photoId, childId] { choose(photoId, childId); });
        });
        row->addWidget(pick, 1);
        m_list->addWidget(card);
    }
    m_list->addStretch();
}

// ---- the screen's dialogs ----

QCoro::Task<> GalleryScreen::showUploadDialog()
{
    QPointer<GalleryScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Shared ownership keeps the input readable after the dialog is gone, and keeps the file list
    // alive for the whole upload loop even if the screen closes.
    auto values = std::make_shared<GalleryUploadValues>();
    values->photoDate = Clock::instance().now().date();
    const QVariant answer =
        co_await navigator->push(new GalleryUploadDialog(values), RouteSettings::popup(u"/gallery/upload"_s));
    // A closed or cancelled dialog gives an answer that is not true. The screen pointer is tested
    // before m_loading is touched below.
    if (answer.toBool() != true || values->files.isEmpty() || !self)
        co_return;
    m_loading = true;
    rebuild();
    // The backend gets year first, such as 2024-03-05, unlike the day-first form shown in the
    // dialog.
    const QString date = values->photoDate.toString(u"yyyy-MM-dd"_s);
    // A local pointer, because the loop below can outlast the screen and with it m_owner.
    QPointer<OwnerProvider> owner = m_owner;
    std::optional<QString> engine;
    try {
        const QString token = owner && owner->token() ? *owner->token() : QString();
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject settings = co_await api->getGallerySettings(token);
        if (settings.value(u"face_engine"_s).isString())
            engine = settings.value(u"face_engine"_s).toString();
    } catch (...) {
        // No engine: the photos go without faces.
    }
    int uploaded = 0;
    // The loop runs to its end even when the screen closes meanwhile.
    for (const QString &file : std::as_const(values->files)) {
        std::optional<QString> faces;
        // An empty optional does not equal the text, so when the settings are missing or could not
        // be fetched, detection is skipped and faces stays empty.
        if (engine == u"on_device"_s)
            faces = co_await OnDeviceFaceDetector::detectAsJson(file);
        if (!owner)
            continue;
        const std::optional<QString> title = values->title;
        const OwnerProvider::Reply reply = co_await owner->uploadGalleryPhoto(file, faces, date, title);
        // A failed photo is simply not counted, and the loop goes on with the next one.
        if (reply)
            ++uploaded;
    }
    // Reached after the last file; with the screen gone the uploads are done but there is no page
    // to report on or reload.
    if (!self)
        co_return;
    const qsizetype total = values->files.size();
    // Any shortfall changes the tone of the message: 4 of 5 uploaded shows as destructive, 5 of 5
    // as success.
    UiBridge::snack(u"הועלו "_s + QString::number(uploaded) + u" מתוך "_s + QString::number(total) + u" תמונות"_s,
                    uploaded < total ? SnackKind::destructive : SnackKind::paleSuccess);
    co_await loadGallery();
}

QCoro::Task<> GalleryScreen::showShareDialog()
{
    QPointer<GalleryScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto values = std::make_shared<GalleryShareValues>();
    // Starts with every child selected, so the owner unticks exceptions instead of ticking the
    // whole list.
    for (const Child &child : std::as_const(m_children))
        values->selection.append(child.id);
    const QVariant answer =
        co_await navigator->push(new GalleryShareDialog(m_children, values), RouteSettings::popup(u"/gallery/share"_s));
    // The order matters: m_owner is a member, so it may be read only after the screen is known to
    // exist.
    if (answer.toBool() != true || !self || !m_owner)
        co_return;
    // Copied so that a change of month on the screen during the request cannot affect what is
    // being sent.
    const std::optional<QString> month = m_month;
    const OwnerProvider::Reply reply =
        co_await m_owner->shareGalleryWithParents(values->selection, month, values->sendMethod);
    if (!self || !reply)
        co_return;
    // The backend's own message has priority; the fixed text covers a reply without one.
    const QString message = reply->value(u"message"_s).toString();
    UiBridge::snack(message.isEmpty() ? u"נשלח בהצלחה"_s : message, SnackKind::paleSuccess);
}

QCoro::Task<> GalleryScreen::showManualMatchDialog()
{
    QPointer<GalleryScreen> self(this);
    if (!m_owner)
        co_return;
    const OwnerProvider::Reply reply = co_await m_owner->getUnmatchedFaces();
    // Without a reply there is nothing to match, and the dialog is not opened.
    if (!self || !reply)
        co_return;
    QList<GalleryPhoto> photos;
    QList<GalleryManualMatchDialog::ChildEntry> children;
    // An exception while reading either list ends the flow, so the dialog does not open with half
    // the data.
    try {
        for (const QJsonObject &map : OwnerProvider::listMember(*reply, u"photos"_s))
            photos.append(GalleryPhoto::fromJson(map));
        for (const QJsonObject &map : OwnerProvider::listMember(*reply, u"children"_s)) {
            children.append({map.value(u"id"_s).toInteger(),
                             map.value(u"first_name"_s).toString() + u' ' + map.value(u"last_name"_s).toString()});
        }
    } catch (...) {
        co_return;
    }
    // Checked before opening, because the dialog would otherwise start with its message that
    // everything has been matched.
    if (photos.isEmpty()) {
        UiBridge::snack(u"אין תמונות שממתינות לשיוך"_s, SnackKind::info);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<OwnerProvider> owner = m_owner;
    // An ordinary lambda that passes its captures on as arguments: matchPhoto() keeps its own
    // copies, so a running match does not depend on the lambda, which goes away with the dialog.
    auto match = [self, owner](qint64 photoId, qint64 childId) { return matchPhoto(self, owner, photoId, childId); };
    co_await navigator->push(new GalleryManualMatchDialog(photos, children, match),
                             RouteSettings::popup(u"/gallery/manual-match"_s));
    // Reloads after closing whether or not something was matched, since the dialog's result does
    // not tell.
    if (self)
        co_await loadGallery();
}

} // namespace nuvela

#include "moc_gallery_dialogs.cpp"
