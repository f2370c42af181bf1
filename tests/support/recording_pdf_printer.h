#pragma once

#include "services/platform/pdf_printer.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace nuvela::test {

// A printer that records each document it was asked to print instead of
// opening the print dialog; installs itself for its lifetime. `answer` is
// what the dialog reports (true: printed).
class RecordingPdfPrinter final : public PdfPrinter {
public:
    struct Job {
        QByteArray document;
        QString name;
    };

    RecordingPdfPrinter() { PdfPrinter::setInstance(this); }
    ~RecordingPdfPrinter() override { PdfPrinter::setInstance(nullptr); }

    QList<Job> jobs;
    bool answer = true;

    QCoro::Task<bool> printPdf(QObject *, QByteArray document, QString jobName) override
    {
        jobs.append({std::move(document), std::move(jobName)});
        co_return answer;
    }
};

} // namespace nuvela::test
