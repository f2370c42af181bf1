/*
 * Picks the printer that PDF documents go to. instance() returns the installed one, or else a
 * fallback that logs the job name and reports false.
 */
#include "services/platform/pdf_printer.h"

#include "utils/log_categories.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Where no desktop is there: nothing to print on.
class NoPdfPrinter final : public PdfPrinter {
public:
    QCoro::Task<bool> printPdf(QObject *, QByteArray, QString jobName) override
    {
        qCInfo(lcPlatform).noquote() << u"[pdfPrinter] no print dialog on this system - \""_s + jobName
                + u"\" is not printed"_s;
        co_return false;
    }
};

PdfPrinter *&installed()
{
    // Not owned here, so an installed printer has to stay alive until it is replaced or reset with
    // nullptr.
    static PdfPrinter *printer = nullptr;
    return printer;
}

} // namespace

PdfPrinter &PdfPrinter::instance()
{
    static NoPdfPrinter none;
    PdfPrinter *printer = installed();
    return printer ? *printer : none;
}

void PdfPrinter::setInstance(PdfPrinter *printer)
{
    installed() = printer;
}

} // namespace nuvela
