/*
 * Prints a PDF held in memory through the PDF engine, as a coroutine in two steps: the document is
 * read, then handed to the engine's print call. Each step has a PdfJob that turns the engine's
 * callback into a signal the coroutine can wait for and holds the result. An unreadable document
 * ends the job before printing, with a warning and false.
 */
#include "widgets/platform/desktop_pdf_printer.h"

#include "services/platform/pdf_printer.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"
#include "widgets/platform/pdf_engine.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// What the PDF library does for a print, and the signal that it is done:
// the document read, then the dialog and the printing.
class PdfJob final : public QObject {
    Q_OBJECT
public:
    std::unique_ptr<pdf_engine::Document> document;
    QString error;
    bool printed = false;
    bool finished = false;

    void finish()
    {
        // Set before the signal goes out, so that code arriving later can tell the result is
        // already there.
        finished = true;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();
};

class DesktopPdfPrinter final : public PdfPrinter {
public:
    QCoro::Task<bool> printPdf(QObject *context, QByteArray document, QString jobName) override
    {
        // The widget may be destroyed while the coroutine is suspended, and the pointer then
        // becomes null. It is null from the start for a context that is no widget.
        QPointer<QWidget> parent = qobject_cast<QWidget *>(context);
        pdf_engine::Engine *engine = pdf_engine::engine();
        auto reading = std::make_unique<PdfJob>();
        if (engine) {
            // The callback may come after the job is gone, for instance when the coroutine was
            // destroyed while waiting; the guarded pointer makes it do nothing then.
            const QPointer<PdfJob> waiting(reading.get());
            engine->open(document, [waiting](std::unique_ptr<pdf_engine::Document> read, QString error) {
                if (!waiting)
                    return;
                waiting->document = std::move(read);
                waiting->error = error;
                waiting->finish();
            });
            // The engine may answer before open() returns. done() has then already been emitted,
            // and waiting for it would never end.
            if (!reading->finished)
                co_await nextSignal(reading.get(), &PdfJob::done);
        }
        std::unique_ptr<pdf_engine::Document> pdf = std::move(reading->document);
        // A document without pages is treated as unreadable. With no engine nothing was read and
        // the error is empty, so the warning carries no reason.
        if (!engine || !pdf || pdf->pageCount() < 1) {
            qCWarning(lcPlatform).noquote() << u"[pdfPrinter] the document could not be read - nothing printed"_s
                    + (reading->error.isEmpty() ? QString() : u" ("_s + reading->error + u')');
            co_return false;
        }

        auto printing = std::make_unique<PdfJob>();
        const QPointer<PdfJob> waiting(printing.get());
        // The window is looked up only now, after the wait for the document; if the widget has
        // gone, no parent is passed.
        engine->print(std::move(pdf), jobName, parent ? parent->window() : nullptr,
                      [waiting](bool printed, QString failure) {
                          if (!waiting)
                              return;
                          waiting->printed = printed;
                          waiting->error = failure;
                          waiting->finish();
                      });
        if (!printing->finished)
            co_await nextSignal(printing.get(), &PdfJob::done);
        if (!printing->error.isEmpty())
            qCWarning(lcPlatform).noquote() << u"[pdfPrinter] "_s + printing->error;
        co_return printing->printed;
    }
};

} // namespace

void installDesktopPdfPrinter()
{
    // A static, so the printer outlives this call and the registered pointer stays valid.
    static DesktopPdfPrinter printer;
    PdfPrinter::setInstance(&printer);
}

} // namespace nuvela

#include "desktop_pdf_printer.moc"
