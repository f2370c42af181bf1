/*
 * Lists one child's documents and uploads a new one as a typed picture. The list screen supplies
 * the fetch, the card and the add action to ChildRecordListScreen, which it builds on. Adding
 * opens the sheet, which answers with the type and the local path; openUploadSheet() hands these
 * to upload(), and afterSend() deals with the provider's reply. A sheet closed without both values
 * ends the path before anything is sent.
 */
#include "screens/owner/children/child_documents_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "services/children/child_records_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/image_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace cr = child_records;

namespace {

// Cuts a path down to the file name for the button: "/tmp/a/pic.jpg" gives "pic.jpg", and a path
// without a slash is returned whole.
QString baseName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

ChildDocumentUploadSheet::ChildDocumentUploadSheet(QWidget *parent) : BottomSheet(0.0, parent)
{
    setObjectName(u"ChildDocumentUploadSheet"_s);
    setDirection(this, Direction::rightToLeft);
    page_parts::addSheetTitle(this, u"העלאת מסמך"_s, QString(), u"ChildDocumentSheetClose"_s);
    auto *typeLabel = new QLabel(u"סוג מסמך"_s, panel());
    AppTheme::setStyle(typeLabel, u"color: @secondaryText; font-size: @fs(13);"_s);
    content()->addWidget(typeLabel);
    m_type = new QComboBox(panel());
    m_type->setObjectName(u"ChildDocumentType"_s);
    m_type->setAccessibleName(u"סוג מסמך"_s);
    page_parts::styleDropDown(m_type);
    // The user sees the label, while the key travels as item data and is what the sheet returns.
    for (const cr::DocumentType &type : cr::documentTypes())
        m_type->addItem(type.label, type.key);
    content()->addWidget(m_type);

    m_file = new QPushButton(u"בחירת קובץ (תמונה)"_s, panel());
    m_file->setObjectName(u"ChildDocumentFile"_s);
    m_file->setIcon(appIcon(u"image"_s, QColor::fromRgb(AppTheme::kMain)));
    m_file->setMinimumHeight(44);
    AppTheme::setStyle(m_file,
                       u"QPushButton { background: @surface; color: @main; border: 1px solid @main;"
                       u" border-radius: 12px; font-size: @fs(14); padding: 0 12px; }"_s);
    connect(m_file, &QPushButton::clicked, this, [this] { pickFile(); });
    content()->addWidget(m_file);

    m_upload = new QPushButton(u"העלה"_s, panel());
    m_upload->setObjectName(u"ChildDocumentUpload"_s);
    m_upload->setMinimumHeight(44);
    // Stays disabled until pickFile() has stored a path, so the sheet cannot be finished without a
    // picture.
    m_upload->setEnabled(false);
    AppTheme::setStyle(m_upload,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       u" font-weight: bold; font-size: @fs(15); }"
                       u" QPushButton:disabled { background: @border; color: @disabledText; }"_s);
    // The answer is the type, then the path; openUploadSheet() relies on this order.
    connect(m_upload, &QPushButton::clicked, this, [this] {
        if (m_path)
            finish(QStringList{m_type->currentData().toString(), *m_path});
    });
    content()->addWidget(m_upload);
}

// Lets the user choose a picture and remembers its path. A cancelled choice leaves an earlier
// picture in place, so the button keeps its name and the upload stays possible.
QCoro::Task<> ChildDocumentUploadSheet::pickFile()
{
    QPointer<ChildDocumentUploadSheet> self(this);
    std::optional<PickedImage> picked;
    // An exception from the picker is treated like a cancelled choice, so it does not leave this
    // coroutine, which nobody awaits.
    try {
        picked = co_await ImagePicker::instance().pick(this, ImageSource::gallery, {});
    } catch (...) {
        picked.reset();
    }
    if (!self || !picked)
        co_return;
    m_path = picked->path;
    m_file->setText(baseName(*m_path));
    m_upload->setEnabled(true);
}

ChildDocumentsScreen::ChildDocumentsScreen(Child child, OwnerProvider *owner, QWidget *parent)
    : ChildRecordListScreen(std::move(child), owner,
                            {u"ChildDocumentsScreen"_s, u"מסמכים - "_s, u"טוען מסמכים"_s, u"document"_s,
                             u"אין מסמכים"_s, u"documents"_s, u"העלאת מסמך"_s},
                            parent)
{
}

// Passes on the provider's own task for the base class to await, so no coroutine is needed here.
QCoro::Task<std::optional<QJsonObject>> ChildDocumentsScreen::fetch(OwnerProvider *owner)
{
    return owner->fetchChildDocuments(m_child.id);
}

QWidget *ChildDocumentsScreen::card(const QJsonObject &item)
{
    QFrame *card = owner_card::outlinedCard(u"ChildDocumentCard"_s);
    auto *row = new QHBoxLayout(card);
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(u"document_text"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(cr::documentTypeLabel(cr::firstPresent(item, {u"document_type"_s, u"type"_s})), card);
    title->setObjectName(u"ChildDocumentTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    // A type outside the table may be Latin: the row keeps it at the start.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addStretch();
    column->addLayout(titleRow);
    // upload_date wins when it is present and not null; otherwise created_at is used. A record
    // with "upload_date": null and a created_at shows the latter.
    const QJsonValue date = !item.value(u"upload_date"_s).isUndefined() && !item.value(u"upload_date"_s).isNull()
        ? item.value(u"upload_date"_s)
        : item.value(u"created_at"_s);
    auto *uploaded = new QLabel(u"הועלה: "_s + cr::documentDate(date), card);
    uploaded->setObjectName(u"ChildDocumentDate"_s);
    AppTheme::setStyle(uploaded, u"color: @secondaryText; font-size: @fs(13);"_s);
    column->addWidget(uploaded);
    if (const QString description = cr::firstPresent(item, {u"description"_s}); !description.isEmpty()) {
        auto *line = new QLabel(u"תיאור: "_s + description, card);
        line->setObjectName(u"ChildDocumentDescription"_s);
        line->setWordWrap(true);
        AppTheme::setStyle(line, u"color: @text; font-size: @fs(13);"_s);
        column->addWidget(line);
    }
    row->addLayout(column, 1);
    return card;
}

// The base class expects a plain call, so the task is started and left to run by itself.
void ChildDocumentsScreen::openAdd()
{
    openUploadSheet();
}

// Opens the sheet and uploads what it returns. A dismissed sheet gives no two-part list and ends
// here.
QCoro::Task<> ChildDocumentsScreen::openUploadSheet()
{
    QPointer<ChildDocumentsScreen> self(this);
    const QVariant answer =
        co_await BottomSheet::open(this, new ChildDocumentUploadSheet, u"/owner/child/documents/new"_s);
    const QStringList fields = answer.toStringList();
    if (!self || fields.size() != 2)
        co_return;
    // The sheet answers with type and path, while upload() takes the path first, so the two are
    // swapped.
    co_await upload(fields.at(1), fields.at(0));
}

// Sends the picture and leaves the reply, with the text for success, to afterSend(). path and type
// are values and not references because they must outlive the await.
QCoro::Task<> ChildDocumentsScreen::upload(QString path, QString type)
{
    QPointer<ChildDocumentsScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    if (!owner)
        co_return;
    const OwnerProvider::Reply reply = co_await owner->uploadChildDocument(m_child.id, path, type);
    if (!self)
        co_return;
    afterSend(reply, u"הקובץ הועלה"_s);
}

} // namespace nuvela
