/*
 * Offers a file, a text or both for copying, saving or mailing. shareFile is the way in: it passes
 * the payload to a registered sink if there is one, and otherwise opens a sheet whose rows run the
 * three actions. The sheet keeps the payload for its whole life, and each action reads from it and
 * closes the sheet when it is done.
 */
#include "widgets/pickers/share_dialog.h"

#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Not owned: whoever sets a sink must keep it alive until it is replaced or reset to null.
ShareSink *g_sink = nullptr;

bool isText(const QString &mimeType)
{
    return mimeType.startsWith(u"text/") || mimeType.contains(u"csv");
}

} // namespace

ShareSink *ShareSink::instance()
{
    return g_sink;
}

void ShareSink::setInstance(ShareSink *sink)
{
    g_sink = sink;
}

// The answer says whether sharing could be offered, not whether the user did it: closing the sheet
// without a choice still gives true. A payload without text whose file is missing gives false.
QCoro::Task<bool> shareFile(QWidget *context, SharePayload payload)
{
    if (ShareSink *sink = ShareSink::instance())
        co_return co_await sink->share(context, std::move(payload));
    // Decided before the payload is moved into the dialog. With neither a path nor a text this is
    // false, and the check for the file then ends the call.
    const bool textOnly = payload.filePath.isEmpty() && !payload.text.isEmpty();
    if (!textOnly && !QFileInfo::exists(payload.filePath))
        co_return false;
    auto *dialog = new ShareDialog(std::move(payload));
    const QPointer<ShareDialog> guard(dialog);
    co_await BottomSheet::open(context, dialog, u"/share"_s);
    co_return true;
}

ShareDialog::ShareDialog(SharePayload payload, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_payload(std::move(payload))
{
    setObjectName(u"ShareDialog"_s);
    auto *title = new QLabel(u"שיתוף"_s, panel());
    title->setObjectName(u"ShareDialogTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
    content()->addWidget(title);

    const bool hasFile = !m_payload.filePath.isEmpty();
    if (hasFile) {
        const qint64 size = QFileInfo(m_payload.filePath).size();
        auto *file = new QLabel(
            QChar(0x200F) + m_payload.fileName + u" · "_s + QLocale(QLocale::Hebrew).formattedDataSize(size), panel());
        file->setObjectName(u"ShareDialogFile"_s);
        AppTheme::setStyle(file, u"color: @secondaryText; font-size: @fs(13);"_s);
        content()->addWidget(file);
    }
    if (!m_payload.text.isEmpty()) {
        auto *message = new QLabel(m_payload.text, panel());
        message->setObjectName(u"ShareDialogText"_s);
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        AppTheme::setStyle(message, u"color: @text; font-size: @fs(13);"_s);
        content()->addWidget(message);
    }

    // The action is a member function pointer, so each row connects directly to its method of this
    // dialog.
    const auto addRow = [this](const QString &name, const QString &icon, const QString &text,
                               void (ShareDialog::*action)()) {
        SheetListRow::Options options;
        options.icon = appIcon(icon, QColor::fromRgba(AppTheme::kMain));
        options.title = text;
        auto *row = new SheetListRow(options, panel());
        row->setObjectName(name);
        connect(row, &QPushButton::clicked, this, action);
        content()->addWidget(row);
    };
    addRow(u"ShareCopy"_s, u"clipboard_text"_s, u"העתקה"_s, &ShareDialog::copyToClipboard);
    // Saving needs a file, so a payload of text alone gets only the copy and mail rows.
    if (hasFile)
        addRow(u"ShareSave"_s, u"folder_open"_s, u"שמירה בשם…"_s, &ShareDialog::saveAs);
    addRow(u"ShareMail"_s, u"message_text"_s, u"שליחה בדואר"_s, &ShareDialog::sendMail);
}

// Puts the file on the clipboard as a URL, for programs that paste files, together with a text for
// those that paste text.
void ShareDialog::copyToClipboard()
{
    auto *data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(m_payload.filePath);
    if (!m_payload.filePath.isEmpty())
        data->setUrls({url});
    // The payload's own text comes first, then the content of a textual file read as UTF-8, then
    // the file's URL. A text/csv file without a message therefore pastes its rows into an editor.
    if (!m_payload.text.isEmpty()) {
        data->setText(m_payload.text);
    } else if (isText(m_payload.mimeType)) {
        QFile file(m_payload.filePath);
        if (file.open(QIODevice::ReadOnly))
            data->setText(QString::fromUtf8(file.readAll()));
    } else {
        data->setText(url.toString());
    }
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    UiBridge::snack(u"הועתק ללוח"_s, SnackKind::success);
    finish(true);
}

void ShareDialog::saveAs()
{
    // Not awaited inside: the picker runs alongside the window's own loop.
    auto *picker = new QFileDialog(window(), u"שמירה בשם"_s,
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/'
                                       + m_payload.fileName);
    picker->setAcceptMode(QFileDialog::AcceptSave);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const QString source = m_payload.filePath;
    const QPointer<ShareDialog> self(this);
    connect(picker, &QFileDialog::fileSelected, this, [self, source](const QString &target) {
        // QFile::copy does not replace an existing file, so the old one is removed before copying.
        if (QFile::exists(target))
            QFile::remove(target);
        const bool ok = QFile::copy(source, target);
        UiBridge::snack(ok ? u"הקובץ נשמר"_s : u"לא ניתן לשמור את הקובץ"_s,
                        ok ? SnackKind::success : SnackKind::failure);
        // A failed copy leaves the sheet open, so the user can try another place or another
        // action.
        if (self && ok)
            self->finish(true);
    });
    picker->open();
}

// Builds a mailto link and opens it in the system's mail program. The link carries only a subject
// and a body, so a file is mentioned by its path; the file name stands in for an empty subject.
void ShareDialog::sendMail()
{
    QUrlQuery query;
    query.addQueryItem(u"subject"_s, m_payload.subject.isEmpty() ? m_payload.fileName : m_payload.subject);
    // A message goes as the body; a file alone is named by its place.
    query.addQueryItem(u"body"_s,
                       !m_payload.text.isEmpty() ? m_payload.text : u"הקובץ המצורף נשמר כאן: "_s + m_payload.filePath);
    QUrl url(u"mailto:"_s);
    url.setQuery(query);
    if (!UrlLauncher::instance().open(url))
        UiBridge::snack(u"לא נמצאה תוכנת דואר"_s, SnackKind::failure);
    // Closes the sheet even when no mail program could be opened; the message above tells the
    // user.
    finish(true);
}

} // namespace nuvela
