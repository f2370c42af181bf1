#pragma once

// The platform's print dialog for a PDF document: the document is shown to
// the print dialog under a job name, and the task ends when the dialog has
// closed (printed or cancelled).
//
// The real printer lives with the widgets (installDesktopPdfPrinter());
// without it, as in GUI-free programs and tests, nothing is printed.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class QObject;

namespace nuvela {

class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;

    // Opens the print dialog over `context`'s window for the PDF `document`
    // under `jobName`. True when the document was sent to a printer; false
    // when the dialog was cancelled, the document could not be read or no
    // printer is there. Never fails.
    virtual QCoro::Task<bool> printPdf(QObject *context, QByteArray document, QString jobName) = 0;

    static PdfPrinter &instance();
    // Installs a replacement (the desktop printer, tests); nullptr restores
    // the default, which prints nothing. The caller keeps ownership.
    static void setInstance(PdfPrinter *printer);
};

} // namespace nuvela
