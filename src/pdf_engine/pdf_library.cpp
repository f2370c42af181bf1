// The PDF library: reads a PDF's pages with Qt PDF, and the library's entry
// point.

#include "widgets/platform/pdf_engine.h"

#include <QBuffer>
#include <QEventLoop>
#include <QPdfDocument>
#include <QTimer>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::pdf_engine {

namespace {

// How long a document that reads in the background is waited for.
constexpr int kLoadingMs = 10000;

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

class LibraryDocument final : public Document {
public:
    explicit LibraryDocument(const QByteArray &bytes)
    {
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_pdf.load(&m_buffer);
    }

    // Whether the document was read, waiting for one still reading.
    bool ready(QString *error)
    {
        if (m_pdf.status() == QPdfDocument::Status::Loading) {
            QEventLoop wait;
            QObject::connect(&m_pdf, &QPdfDocument::statusChanged, &wait, &QEventLoop::quit);
            QTimer::singleShot(kLoadingMs, &wait, &QEventLoop::quit);
            if (m_pdf.status() == QPdfDocument::Status::Loading)
                wait.exec();
        }
        if (m_pdf.status() == QPdfDocument::Status::Ready)
            return true;
        if (error)
            *error = m_pdf.status() == QPdfDocument::Status::Loading
                ? errorText(QPdfDocument::Error::DataNotYetAvailable)
                : errorText(m_pdf.error());
        return false;
    }

    int pageCount() const override { return m_pdf.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_pdf.pagePointSize(page); }
    QImage render(int page, QSize size) override { return m_pdf.render(page, size); }

private:
    // Read by the document for as long as it lives.
    QBuffer m_buffer;
    QPdfDocument m_pdf;
};

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    std::unique_ptr<Document> open(const QByteArray &bytes, QString *error) override
    {
        try {
            auto document = std::make_unique<LibraryDocument>(bytes);
            if (!document->ready(error))
                return nullptr;
            return document;
        } catch (const std::exception &failure) {
            if (error)
                *error = QString::fromLocal8Bit(failure.what());
            return nullptr;
        }
    }
};

} // namespace

} // namespace nuvela::pdf_engine

extern "C" __attribute__((visibility("default"))) nuvela::pdf_engine::Engine *nuvela_pdf_engine()
{
    static nuvela::pdf_engine::LibraryEngine engine;
    return &engine;
}
