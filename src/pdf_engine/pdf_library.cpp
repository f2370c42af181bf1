// The PDF library: reads a PDF's pages with Qt PDF and prints them with Qt
// Print Support, and the library's entry point.

#include "widgets/platform/pdf_engine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::pdf_engine {

namespace {

// How long a document that reads in the background is waited for.
constexpr int kLoadingMs = 10000;

// Covers the enumerators without a default case, so a compiler can warn when one is added; the
// last return serves values outside them.
QString errorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None:
        return u"no error"_s;
    case QPdfDocument::Error::Unknown:
        return u"unknown error"_s;
    case QPdfDocument::Error::DataNotYetAvailable:
        return u"the data did not arrive in time"_s;
    case QPdfDocument::Error::FileNotFound:
        return u"file not found"_s;
    case QPdfDocument::Error::InvalidFileFormat:
        return u"not a PDF"_s;
    case QPdfDocument::Error::IncorrectPassword:
        return u"the document is locked with a password"_s;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return u"the document's protection is not supported"_s;
    }
    return u"unknown error"_s;
}

// Starts reading in its constructor. The reading may be over when that returns or may go on, so
// callers look at loading() first and then at isReady().
class LibraryDocument final : public Document {
public:
    explicit LibraryDocument(const QByteArray &bytes)
    {
        // The bytes must be set before the buffer is opened, as QBuffer does not take new data
        // while open.
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_pdf.load(&m_buffer);
    }

    QPdfDocument &pdf() { return m_pdf; }
    bool loading() const { return m_pdf.status() == QPdfDocument::Status::Loading; }
    // Why a document that is not ready could not be read.
    QString failure() const { return errorText(loading() ? QPdfDocument::Error::DataNotYetAvailable : m_pdf.error()); }
    bool isReady() const { return m_pdf.status() == QPdfDocument::Status::Ready; }

    int pageCount() const override { return m_pdf.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_pdf.pagePointSize(page); }
    QImage render(int page, QSize size) override { return m_pdf.render(page, size); }

private:
    // Read by the document for as long as it lives.
    QBuffer m_buffer;
    // Declared after the buffer and so destroyed before it: the document never outlives the device
    // it reads from.
    QPdfDocument m_pdf;
};

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    // Answers before returning when the reading is already over or throws, otherwise later from
    // the event loop; the callback must cope with both.
    void open(const QByteArray &bytes, Opened opened) override
    {
        std::unique_ptr<LibraryDocument> document;
        try {
            document = std::make_unique<LibraryDocument>(bytes);
        } catch (const std::exception &failure) {
            opened(nullptr, QString::fromLocal8Bit(failure.what()));
            return;
        }
        if (!document->loading())
            return settle(std::move(document), opened);
        // Still reading: the answer comes when the reading ends or the wait
        // runs out, from the event loop (never inside the document's signal).
        LibraryDocument *reading = document.get();
        // The slots below must be copied, which a unique_ptr does not allow, so they share a
        // holder for it. The holder also keeps the document alive while it reads, and being empty
        // marks the call as answered.
        auto pending = std::make_shared<std::unique_ptr<LibraryDocument>>(std::move(document));
        auto finish = [pending, opened] {
            // Queued on the application object, not on the document, because settle() may destroy
            // the document.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [pending, opened] {
                    // The signal and the timer may both get here. The first takes the document
                    // out; the second finds the holder empty and does nothing.
                    if (*pending)
                        settle(std::move(*pending), opened);
                },
                Qt::QueuedConnection);
        };
        QObject::connect(&reading->pdf(), &QPdfDocument::statusChanged, &reading->pdf(),
                         [finish](QPdfDocument::Status status) {
                             if (status != QPdfDocument::Status::Loading)
                                 finish();
                         });
        // When the time runs out the document is still loading, so settle() reports that the data
        // did not arrive in time. The timer dies with the document.
        QTimer::singleShot(kLoadingMs, &reading->pdf(), finish);
    }

    // Returns as soon as the dialog is open. The finished handler holds the document and the
    // printer until then and tells three outcomes apart: printed, cancelled (false with no text)
    // and failed (false with a reason).
    void print(std::unique_ptr<Document> document, const QString &jobName, QWidget *window, Printed printed) override
    {
        std::shared_ptr<Document> pages(std::move(document));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(jobName);
        printer->setFromTo(1, pages->pageCount());
        auto *dialog = new QPrintDialog(printer.get(), window);
        dialog->setObjectName(u"PdfPrintDialog"_s);
        dialog->setWindowTitle(jobName);
        dialog->setMinMax(1, pages->pageCount());
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pages, printer, printed](int result) {
            // Deferred, as this runs inside the dialog's own signal.
            dialog->deleteLater();
            if (result != QDialog::Accepted)
                return printed(false, QString());
            if (!printPages(*pages, *printer))
                return printed(false, u"the printer could not be opened"_s);
            printed(true, QString());
        });
        dialog->open();
    }

private:
    // The pages the dialog chose, each fitted to the printer's page.
    static bool printPages(Document &pages, QPrinter &printer)
    {
        // Zero means that no range was set, which prints all pages. The end is also held to the
        // page count: for five pages, 0 to 0 gives 1 to 5, and 2 to 9 gives 2 to 5.
        const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
        const int last = std::min(printer.toPage() > 0 ? printer.toPage() : pages.pageCount(), pages.pageCount());
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        const QRectF area = printer.pageRect(QPrinter::DevicePixel);
        for (int page = first; page <= last; ++page) {
            // Beginning to paint already opens the first sheet, so a new one is needed only
            // between pages.
            if (page > first)
                printer.newPage();
            // Printer pages count from 1, document pages from 0. A page without a size leaves its
            // sheet blank.
            const QSizeF points = pages.pagePointSize(page - 1);
            if (points.isEmpty())
                continue;
            // The smaller of the two ratios decides: 600x800 points in an area of 4800x6000 pixels
            // become 4500x6000. Rendering at that size uses the printer's resolution instead of
            // enlarging a small picture.
            const QSizeF fitted = points.scaled(area.size(), Qt::KeepAspectRatio);
            const QImage image = pages.render(page - 1, fitted.toSize());
            painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
        }
        painter.end();
        return true;
    }

    static void settle(std::unique_ptr<LibraryDocument> document, const Opened &opened)
    {
        if (document->isReady())
            return opened(std::move(document), QString());
        // The reason is read before the document is freed, since failure() asks the document for
        // it.
        const QString why = document->failure();
        document.reset();
        opened(nullptr, why);
    }
};

} // namespace

} // namespace nuvela::pdf_engine

// Exported under its plain C name. The engine is a static that belongs to the library, so callers
// must not delete it.
extern "C" __attribute__((visibility("default"))) nuvela::pdf_engine::Engine *nuvela_pdf_engine()
{
    static nuvela::pdf_engine::LibraryEngine engine;
    return &engine;
}
