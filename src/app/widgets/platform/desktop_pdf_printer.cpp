#include "widgets/platform/desktop_pdf_printer.h"

#include "services/platform/pdf_printer.h"
#include "utils/log_categories.h"

#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

class DesktopPdfPrinter final : public PdfPrinter {
public:
    QCoro::Task<bool> printPdf(QObject *context, QByteArray document, QString jobName) override
    {
        QPointer<QWidget> parent = qobject_cast<QWidget *>(context);
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(document);
        buffer->open(QIODevice::ReadOnly);
        auto pdf = std::make_unique<QPdfDocument>();
        pdf->load(buffer.get());
        if (pdf->status() == QPdfDocument::Status::Loading)
            co_await qCoro(pdf.get(), &QPdfDocument::statusChanged, 10s);
        if (pdf->status() != QPdfDocument::Status::Ready || pdf->pageCount() < 1) {
            qCWarning(lcPlatform).noquote() << u"[pdfPrinter] the document could not be read - nothing printed"_s;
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
        const int result = co_await qCoro(dialog, &QDialog::finished);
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
