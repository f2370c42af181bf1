// Agreement HTML as the agreement view and editor read it: Qt's rich-text
// engine lays the text out and asks for every resource it names through the
// same rule as the widgets (`safe_html::resourceUse`). Only pictures are
// ever answered; a picture is fetched only from a secure web address, a
// data address is decoded from its own bytes, and nothing else (a local
// file, another scheme, a style sheet) is read or requested. The editor's
// saved form, the HTML inside the body, reads back the same way.

#include "services/api/secure_reply_address.h"
#include "services/shell/safe_html_resources.h"
#include "support/fuzz_support.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QTextDocument>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

// Stands where the view and the editor stand: the owner the document asks
// for its resources, answering as they do.
class ResourceOwner : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QVariant loadResource(int type, const QUrl &name)
    {
        const safe_html::ResourceUse use = safe_html::resourceUse(type, name);
        require(type == QTextDocument::ImageResource || use == safe_html::ResourceUse::refuse,
                "a resource other than a picture is answered", [&] { return name.toString(); });
        switch (use) {
        case safe_html::ResourceUse::fetch: {
            const QString scheme = name.scheme().toLower();
            require((scheme == u"https"_s || scheme == u"http"_s) && !name.host().isEmpty(),
                    "a picture fetched from an address that is no web address", [&] { return name.toString(); });
            require(isSecureReplyAddress(name.toString()), "a picture fetched from an insecure address",
                    [&] { return name.toString(); });
            require(name.toLocalFile().isEmpty(), "a fetched picture could be read as a local file",
                    [&] { return name.toString(); });
            // The view fetches it in the background: nothing now.
            return {};
        }
        case safe_html::ResourceUse::embedded:
            require(name.scheme().compare(u"data"_s, Qt::CaseInsensitive) == 0,
                    "bytes decoded from an address that is not a data address", [&] { return name.toString(); });
            return {};
        case safe_html::ResourceUse::refuse:
            break;
        }
        return type == QTextDocument::ImageResource ? QVariant(QImage()) : QVariant(QString());
    }
};

void layOut(QTextDocument &document, const QString &html)
{
    document.setHtml(html);
    document.setTextWidth(320);
    (void)document.documentLayout()->documentSize();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nuvela_fuzz";
    static char *argv[] = {name, nullptr};
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "qFatal: %s\n", message.toLocal8Bit().constData());
            std::abort();
        }
    });
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Agreement texts are a few pages; the engine's time grows with the nesting.
    if (size > 16 * 1024)
        return 0;
    const QString html = QString::fromUtf8(fuzz::bytesOf(data, size));
    ResourceOwner owner;
    QTextDocument document(&owner);
    layOut(document, html);

    const QString body = safe_html::bodyOf(document.toHtml());
    require(!body.contains(u"<body"_s), "the saved form holds a body element of its own", body);
    // What the editor saves is read again by the view.
    QTextDocument again(&owner);
    layOut(again, body);
    require(safe_html::bodyOf(again.toHtml()).contains(u"<body"_s) == false,
            "the saved form, read back, holds a body element of its own");
    return 0;
}

#include "safe_rich_text.moc"
