#include "widgets/platform/desktop_pdf_printer.h"

#include "services/platform/pdf_printer.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"
#include "widgets/platform/pdf_engine.h"

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A document being read by the PDF library, and the signal that it is.
class PdfReading final : public QObject {
    Q_OBJECT
public:
    std::unique_ptr<pdf_engine::Document> document;
    QString error;
    bool finished = false;

Q_SIGNALS:
    void done();
};

class DesktopPdfPrinter final : public PdfPrinter {
public:
    QCoro::Task<bool> printPdf(QObject *context, QByteArray document, QString jobName) override
    {
        QPointer<QWidget> parent = qobject_cast<QWidget *>(context);
        pdf_engine::Engine *engine = pdf_engine::engine();
        auto reading = std::make_unique<PdfReading>();
        if (engine) {
            const QPointer<PdfReading> waiting(reading.get());
            engine->open(document, [waiting](std::unique_ptr<pdf_engine::Document> read, QString error) {
                if (!waiting)
                    return;
                waiting->document = std::move(read);
                waiting->error = error;
                waiting->finished = true;
                Q_EMIT waiting->done();
            });
            if (!reading->finished)
                co_await nextSignal(reading.get(), &PdfReading::done);
        }
        std::unique_ptr<pdf_engine::Document> pdf = std::move(reading->document);
        if (!pdf || pdf->pageCount() < 1) {
            qCWarning(lcPlatform).noquote() << u"[pdfPrinter] the document could not be read - nothing printed"_s
                    + (reading->error.isEmpty() ? QString() : u" ("_s + reading->error + u')');
            co_return false;
        }

        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(jobName);
        printer->setFromTo(1, pdf->pageCount());
        QWidget *window = parent ? parent->window() : nullptr;
        auto *dialog = new QPrintDialog(printer.get(), window);
        dialog->setObjectName(u"PdfPrintDialog"_s);
        dialog->setWindowTitle(jobName);
        dialog->setMinMax(1, pdf->pageCount());
        QPointer<QPrintDialog> guard(dialog);
        dialog->open();
        const int result = co_await nextSignal(dialog, &QDialog::finished);
        if (guard)
            guard->deleteLater();
        if (result != QDialog::Accepted)
            co_return false;

        int first = printer->fromPage() > 0 ? printer->fromPage() : 1;
        int last = printer->toPage() > 0 ? printer->toPage() : pdf->pageCount();
        last = std::min(last, pdf->pageCount());
        QPainter painter;
        if (!painter.begin(printer.get())) {
            qCWarning(lcPlatform).noquote() << u"[pdfPrinter] the printer could not be opened"_s;
            co_return false;
        }
        const QRectF area = printer->pageRect(QPrinter::DevicePixel);
        for (int page = first; page <= last; ++page) {
            if (page > first)
                printer->newPage();
            const QSizeF points = pdf->pagePointSize(page - 1);
            if (points.isEmpty())
                continue;
            const QSizeF fitted = points.scaled(area.size(), Qt::KeepAspectRatio);
            const QImage image = pdf->render(page - 1, fitted.toSize());
            painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
        }
        painter.end();
        co_return true;
    }
};

} // namespace

void installDesktopPdfPrinter()
{
    static DesktopPdfPrinter printer;
    PdfPrinter::setInstance(&printer);
}

} // namespace nuvela

#include "desktop_pdf_printer.moc"
