#pragma once

// The PDF library: the Qt PDF code that reads a PDF's pages and the Qt
// Print Support code that prints them live in a library of their own
// (libnuvela_pdf.so, next to the application file) that is loaded the first
// time a PDF is read, so that a start of the program loads neither Qt PDF
// nor Qt Print Support. What crosses between the two is only Qt and
// standard types, and no exception: a failure comes back as its message.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace nuvela::pdf_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 2;
// The one function the library exports: `Engine *nuvela_pdf_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_pdf_engine";

// A PDF read into memory; pages count from 0.
class Document {
public:
    virtual ~Document() = default;
    virtual int pageCount() const = 0;
    // The page's size in points; empty for a page it does not have.
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn into an image of `size`; null when it cannot be drawn.
    virtual QImage render(int page, QSize size) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    using Opened = std::function<void(std::unique_ptr<Document> document, QString error)>;
    // Reads `bytes`; `opened` runs once with the document, or with none and
    // the reason when they are not a PDF that can be read. It runs at once
    // for a document read in one go, else when the reading ends (none after
    // ten seconds); nothing waits meanwhile.
    virtual void open(const QByteArray &bytes, Opened opened) = 0;
    using Printed = std::function<void(bool printed, QString failure)>;
    // Shows the print dialog over `window` for the pages of `document`
    // (named `jobName`) and prints those chosen: `printed` runs once, with
    // true when the pages went to the printer, with false when the dialog
    // was cancelled, and with false and the reason when the printer could
    // not be opened. The document is kept until then; nothing waits
    // meanwhile.
    virtual void print(std::unique_ptr<Document> document, const QString &jobName, QWidget *window,
                       Printed printed) = 0;
};

// The library's engine, loaded on the first call and kept for the run; null
// (the reason logged once) when no library of this version can be loaded.
Engine *engine();

} // namespace nuvela::pdf_engine
