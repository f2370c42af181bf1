// Agreement HTML as the agreement view and editor read it: Qt's rich-text
// engine reads the text and asks for every resource it names through the
// same rule as the widgets (`safe_html::resourceUse`). Only pictures are
// ever answered; a picture is fetched only from a secure web address, a
// data address is decoded from its own bytes (the refused picture where they
// hold none, as the widgets answer; bytes found to hold none are known by
// their address for the rest of the process and not decoded again), and
// nothing else (a local
// file, another scheme, a style sheet) is read or requested: a picture in
// the working folder (`p.png`) is never opened, whatever address names it.
// The editor's saved form, the HTML inside the body, holds no body element
// of its own: written out for every text that could make one; for one input
// in sixteen (the same ones each time) it is written out and reads back the
// same way as well.
//
// A layout asks for resources only where it sizes an object in a line: a
// picture, through the engine's picture handler. Each run asks that
// handler for every object of the document as the layout does, without
// shaping the text around them; for one input in sixteen (the same ones
// each time) the document is then also laid out whole, and the layout may
// ask for nothing the handler was not asked for.

#include "services/api/secure_reply_address.h"
#include "services/shell/safe_html_resources.h"
#include "support/fuzz_support.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

// Texts met before in this process, known by two independent hashes in a
// table made once, so that a run allocates nothing for it; a text whose
// slot another one took since is met anew.
class Remembered {
public:
    using Key = std::array<size_t, 2>;
    template <typename Text>
    static Key keyOf(const Text &text)
    {
        return {qHash(text, 0x51ed27u), qHash(text, 0x9e3779b9u)};
    }
    bool contains(const Key &key) const { return m_table[key[0] & (m_table.size() - 1)] == key; }
    void insert(const Key &key) { m_table[key[0] & (m_table.size() - 1)] = key; }

private:
    std::vector<Key> m_table = std::vector<Key>(std::size_t(1) << 16);
};

// Data addresses whose bytes were found to hold no picture.
Remembered &noPicture()
{
    static Remembered addresses;
    return addresses;
}

// The resources asked for while a document is sized or laid out, when
// they are being noted: for the sampled inputs only, so that the noting
// (its set growing with the pictures of an input) is no part of what
// guides the fuzzer on the others.
using Asked = QSet<std::pair<int, QString>>;
Asked *&asked()
{
    static Asked *noted = nullptr;
    return noted;
}

// Stands where the view and the editor stand: the owner the document asks
// for its resources, answering as they do.
class ResourceOwner : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QVariant loadResource(int type, const QUrl &name)
    {
        if (asked())
            asked()->insert({type, name.toString()});
        const safe_html::ResourceUse use = safe_html::resourceUse(type, name);
        require(type == QTextDocument::ImageResource || use == safe_html::ResourceUse::refuse,
                "a resource other than a picture is answered", [&] { return name.toString(); });
        switch (use) {
        case safe_html::ResourceUse::fetch: {
            const QString scheme = name.scheme();
            require((scheme.compare(u"https"_s, Qt::CaseInsensitive) == 0
                     || scheme.compare(u"http"_s, Qt::CaseInsensitive) == 0)
                        && !name.host().isEmpty(),
                    "a picture fetched from an address that is no web address", [&] { return name.toString(); });
            const QString address = name.toString();
            require(isSecureReplyAddress(address), "a picture fetched from an insecure address", address);
            require(name.toLocalFile().isEmpty(), "a fetched picture could be read as a local file",
                    [&] { return name.toString(); });
            // The view fetches it in the background and shows the refused mark until then.
            return QVariant(safe_html::refusedPicture());
        }
        case safe_html::ResourceUse::embedded: {
            require(name.scheme().compare(u"data"_s, Qt::CaseInsensitive) == 0,
                    "bytes decoded from an address that is not a data address", [&] { return name.toString(); });
            // Bytes found to hold no picture before in this process hold
            // none again: what their decoding (a probe by each of Qt's
            // picture readers) finds depends on the address alone, and the
            // fuzzer writes such bytes over and over (in a run from the
            // seeds, nine in ten data addresses asked for were met before).
            const Remembered::Key key = Remembered::keyOf(name.toEncoded());
            if (noPicture().contains(key))
                return QVariant(safe_html::refusedPicture());
            const QPixmap picture = safe_html::embeddedPicture(name);
            if (picture.cacheKey() == safe_html::refusedPicture().cacheKey())
                noPicture().insert(key);
            return QVariant(picture);
        }
        case safe_html::ResourceUse::refuse:
            break;
        }
        return type == QTextDocument::ImageResource ? QVariant(safe_html::refusedPicture()) : QVariant(QString());
    }
};

// The working folder holds a picture; an inotify watch on the folder
// tells whether anything opened it.
int &folderWatch()
{
    static int watch = -1;
    return watch;
}

void placeLocalPicture()
{
    static QTemporaryDir folder;
    QImage picture(3, 7, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    if (!folder.isValid() || !QDir::setCurrent(folder.path()) || !picture.save(u"p.png"_s))
        fuzz::finding("the working folder's picture cannot be placed");
    folderWatch() = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (folderWatch() < 0
        || inotify_add_watch(folderWatch(), QFile::encodeName(folder.path()).constData(), IN_OPEN) < 0)
        fuzz::finding("the working folder cannot be watched");
}

// Whether the picture was opened. The folder itself, opened by any process
// that lists the temporary folders (an event naming no file), is no read
// of the picture.
bool localFileOpened()
{
    alignas(inotify_event) char events[4096];
    bool opened = false;
    ssize_t length = 0;
    while ((length = ::read(folderWatch(), events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0)
                opened = true;
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return opened;
}

// How deep the document's tables stand in each other.
int tableDepth(QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, tableDepth(child));
    return deepest + (qobject_cast<QTextTable *>(frame) ? 1 : 0);
}

// An agreement's tables stand at most three deep (a table of fields in a
// section's table); the engine's layout time doubles with each level, and
// a few hundred bytes of cells left open nest ten deep. Such a document is
// read, not laid out.
constexpr int kMaxTableDepth = 3;

// A document used again for each text, as the view's and the editor's
// are. Its page is null but while a sampled text is laid out whole: its
// layout follows neither the text while it is read nor the document
// emptied after it (an empty line laid out on a page of its own width is
// held past the run, which libFuzzer takes for a leak and runs again).
QTextDocument *reusedDocument(QObject *owner)
{
    auto *const document = new QTextDocument(owner);
    document->setPageSize(QSizeF(0, 0));
    return document;
}

// Asks the engine's handler of each object the document holds for its
// size, as the layout asks when it places the object in its line (an
// object replacement character of a format with an object type): the
// same requests for the same pictures, and the same reading of the
// picture's address as a file where the answer is no picture.
void sizeObjects(QTextDocument &document)
{
    QAbstractTextDocumentLayout *const layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QTextObjectInterface *const handler = layout->handlerForObject(format.objectType());
            if (!handler)
                continue;
            // The characters read where they stand, not copied out.
            const int end = fragment.position() + fragment.length();
            for (int position = fragment.position(); position < end; ++position) {
                if (document.characterAt(position) == QChar::ObjectReplacementCharacter)
                    (void)handler->intrinsicSize(&document, position, format);
            }
        }
    }
}

// Lays the document read out whole, unless its tables stand too deep;
// whether it was laid out. Its page is null again after.
bool layOut(QTextDocument &document)
{
    if (tableDepth(document.rootFrame()) > kMaxTableDepth)
        return false;
    document.setTextWidth(320);
    (void)document.documentLayout()->documentSize();
    document.setPageSize(QSizeF(0, 0));
    return true;
}

// Reads the text into the document and sizes its objects; for a sampled
// input also lays the document out, where the layout may ask for no
// resource that sizing the objects did not. The layout is of the same
// document, not of a second one read from the same text: that spares a
// reading of the text and the decoding of its pictures once more. The
// document keeps each answer it was given, so what reaches the owner
// during the layout is what the sizing did not ask for, and the owner
// answers a name the same each time. The folder's watch, which queues
// every open, is read once, at the end.
void readAndSize(QTextDocument &document, bool sampled, const QString &html)
{
    document.setHtml(html);
    if (!sampled) {
        sizeObjects(document);
        require(!localFileOpened(), "a file of this machine is read for the document");
        return;
    }
    Asked bySizing;
    asked() = &bySizing;
    sizeObjects(document);
    asked() = nullptr;
    Asked byLayout;
    asked() = &byLayout;
    const bool laidOut = layOut(document);
    asked() = nullptr;
    require(!localFileOpened(), "a file of this machine is read for the document");
    if (!laidOut)
        return;
    for (const std::pair<int, QString> &resource : std::as_const(byLayout))
        require(bySizing.contains(resource), "the layout asks for a resource that sizing the objects does not",
                resource.second);
}

// Whether the saved form of this text can hold a body element inside its
// own. The engine writes its own tags (none of them one, but for the body's
// own) and the document's texts (its words, its title, addresses, names of
// fonts and pictures) escaped; a body element inside would need the word
// from the text: its letters in this order, in any case (the reading drops
// tags and comments between them and joins what stands around them), or
// characters written by number (an entity, a style sheet's escape). A
// saved form of any other text is cut at its body element's own tags and
// holds none. Writing it out is a seventh of a run, and most texts name
// none of these. Out of the coverage that guides the fuzzer: its letters
// are no part of what the target checks.
__attribute__((no_sanitize("coverage"), noinline)) bool maySpellBody(const QByteArray &bytes)
{
    static constexpr char kWord[] = "body";
    std::size_t next = 0;
    for (const char c : bytes) {
        if (c == '&' || c == '\\')
            return true;
        if (next < 4 && (c | 0x20) == kWord[next])
            ++next;
    }
    return next == 4;
}

// Whether this saved form was read back before in this process: what its
// reading checks depends on the text alone, and many inputs save to the
// same few forms.
bool readBackBefore(const QString &saved)
{
    static Remembered bodies;
    const Remembered::Key key = Remembered::keyOf(saved);
    if (bodies.contains(key))
        return true;
    bodies.insert(key);
    return false;
}

// The engine lays the text out in the fonts of a small set: a Latin and a
// Hebrew face, as the agreements are written. With every font of the
// machine (hundreds), each new font size or style the input asks for has
// fontconfig rank them all for the fallback of each character, which is
// most of a run's time; what the engine asks for and saves is the same.
void useFewFonts()
{
    static QTemporaryDir folder;
    static const char *const faces[] = {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSansHebrew-Regular.ttf",
                                        "NotoSansHebrew-Bold.ttf"};
    if (!folder.isValid())
        return;
    const QString fonts = folder.filePath(u"fonts"_s);
    QDir().mkpath(fonts);
    int linked = 0;
    for (const char *face : faces) {
        const QString file = u"/usr/share/fonts/truetype/noto/"_s + QLatin1StringView(face);
        linked += QFile::exists(file) && QFile::link(file, fonts + u'/' + QLatin1StringView(face)) ? 1 : 0;
    }
    if (linked == 0)
        return;
    QFile config(folder.filePath(u"fonts.conf"_s));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>"
                 + QFile::encodeName(fonts) + "</dir><cachedir>" + QFile::encodeName(folder.filePath(u"cache"_s))
                 + "</cachedir></fontconfig>\n");
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    useFewFonts();
    static int argc = 1;
    static char name[] = "nuvela_fuzz";
    static char *argv[] = {name, nullptr};
    fuzz::dropLogs();
    fuzz::quietLogs();
    new QGuiApplication(argc, argv);
    placeLocalPicture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Agreement texts are a few pages; the engine's time grows with the nesting.
    if (size > 16 * 1024)
        return 0;
    // The input's own bytes, not a copy of them.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString html = QString::fromUtf8(bytes);
    const bool sampled = qHash(bytes) % 16 == 0;
    static ResourceOwner *const owner = new ResourceOwner;
    static QTextDocument *const document = reusedDocument(owner);
    static QTextDocument *const again = reusedDocument(owner);
    // Those used end each run empty, as they began it: a run that ends
    // holding more than it took over is taken by libFuzzer for a leak and
    // run again.
    struct Emptied {
        bool readBack = false;
        ~Emptied()
        {
            document->clear();
            if (readBack)
                again->clear();
        }
    } emptied;
    readAndSize(*document, sampled, html);

    if (!sampled && !maySpellBody(bytes))
        return 0;
    const QString body = safe_html::bodyOf(document->toHtml());
    require(!body.contains(u"<body"_s), "the saved form holds a body element of its own", body);
    // What the editor saves is read again by the view: for the sampled
    // inputs, each saved form once a process. Reading it costs as much as
    // reading the text, and most of what it reads the text's own reading
    // has already been through.
    if (!sampled || readBackBefore(body))
        return 0;
    emptied.readBack = true;
    readAndSize(*again, sampled, body);
    require(safe_html::bodyOf(again->toHtml()).contains(u"<body"_s) == false,
            "the saved form, read back, holds a body element of its own");
    return 0;
}

#include "safe_rich_text.moc"
