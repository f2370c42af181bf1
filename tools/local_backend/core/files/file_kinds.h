#pragma once

// What an uploaded file is, by its whole content and never by its name:
// its first bytes name a kind, and the library that reads that kind reads
// the whole file (Qt's image reader for pictures, Qt's PDF reader for
// PDFs). A file that only begins like a picture or a PDF (a PNG signature
// before an HTML page) is none of them.

#include <QByteArray>
#include <QString>

namespace nuvela::backend {

// "jpg", "png", "gif" or "webp" for a picture that reads whole as that
// kind; empty otherwise.
QString imageKind(const QByteArray &data);
// Whether the file is a PDF document the reader opens, with a page at least.
bool isPdfDocument(const QByteArray &data);
// imageKind(data), else "pdf" for a PDF document, else empty.
QString imageOrPdfKind(const QByteArray &data);

} // namespace nuvela::backend
