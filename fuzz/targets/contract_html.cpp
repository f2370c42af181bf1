// The owner's agreement texts on the local backend: the first input byte
// picks what the rest is. 0: a template's old HTML (as stored), from which
// fields are suggested; the suggestion carries no script and is taken by
// the schema check as it stands. 1: the body of a schema save (the
// `fields_json` list); a schema that is taken keeps its number of fields.
// 2: an agreement's edited content, taken as it was sent. Each input goes
// through the routes' readers (the body's JSON, the suggestion, the schema
// and content checks); a refusal is a Hebrew one the routes answer with.
// One input in 64 also has its old HTML's suggestion made the plain way
// (pattern by pattern, a character at a time, as the routes first made
// it), which must come out the same to the byte, and goes the whole way
// through the routes: the template saved and read back, the content saved
// and read back, every answer passing the backend's checks; for one in 512
// the agreement drafted from the saved schema and the template's views are
// read as well (four requests more).

#include "areas/owner_staff/owner_contracts_handlers.h"
#include "core/api_error.h"
#include "support/backend_fuzz.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::fuzz::require;

namespace {

// The seed's templates of the first daycare: one of old HTML, one of fields.
constexpr qint64 kLegacyTemplate = 5001;
constexpr qint64 kFieldsTemplate = 5002;
// The seed's draft agreement of the first daycare.
constexpr qint64 kDraft = 5001;
// Of the inputs, the share also sent through the routes, and of those the
// share that drafts an agreement.
constexpr uint kRoutedOneIn = 64;
constexpr uint kDraftedOneIn = 512;

QString templatePath(qint64 id, const QString &rest)
{
    return u"/owner/contracts/templates/"_s + QString::number(id) + rest;
}

QByteArray jsonOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The agreement drafted from the template, and the template's own views.
void draftFrom(qint64 id)
{
    send(requestOf(u"GET"_s, templatePath(id, u"/schema"_s), "owner"));
    send(requestOf(u"POST"_s, templatePath(id, u"/preview"_s), "owner"));
    const RouteReply drafted =
        send(requestOf(u"POST"_s, u"/owner/contracts/from-template/"_s + QString::number(id), "owner"));
    if (drafted.status == 201)
        send(requestOf(u"GET"_s,
                       u"/owner/contracts/"_s
                           + QString::number(drafted.body.toObject().value(u"contract_id"_s).toInteger()),
                       "owner"));
}

// The seed's template of old HTML, as every run starts with it: read once
// for each backend made.
const QJsonObject &seedLegacyTemplate(Backend &backend)
{
    static QJsonObject doc;
    static int readFor = 0;
    if (readFor != service().backends) {
        const std::optional<QJsonObject> read = backend.store().document(u"contract_templates"_s, kLegacyTemplate);
        require(bool(read), "the seed's template of old HTML is gone");
        doc = *read;
        readFor = service().backends;
    }
    return doc;
}

void legacyHtml(Backend &backend, const QString &html, bool drafted)
{
    QJsonObject doc = seedLegacyTemplate(backend);
    doc.insert(u"legacy_html"_s, html);
    doc.insert(u"editor_mode"_s, u"html_legacy"_s);
    setUpDocument(u"contract_templates"_s, kLegacyTemplate, doc);

    const RouteReply suggested =
        send(requestOf(u"POST"_s, templatePath(kLegacyTemplate, u"/suggest-from-legacy"_s), "owner"));
    if (suggested.status != 200) {
        require(html.trimmed().isEmpty(), "no fields suggested from old HTML",
                [&]() -> QString { return fuzz::jsonText(suggested.body); });
        return;
    }
    const QJsonArray fields = suggested.body.toObject().value(u"suggested_fields"_s).toArray();
    for (const QJsonValue &field : fields)
        require(!field.toObject().value(u"html"_s).toString().contains(u"<script"_s, Qt::CaseInsensitive),
                "a suggested field carries a script", [&]() -> QString { return fuzz::jsonText(field); });
    const RouteReply saved = send(requestOf(u"PUT"_s, templatePath(kLegacyTemplate, u"/schema"_s), "owner",
                                            jsonOf({{u"fields_json"_s, fields}})));
    require(saved.status == 200, "the suggested fields are refused as the template's schema",
            [&]() -> QString { return fuzz::jsonText(saved.body); });
    if (drafted)
        draftFrom(kLegacyTemplate);
}

void schema(const QByteArray &body, bool drafted)
{
    const RouteReply saved = send(requestOf(u"PUT"_s, templatePath(kFieldsTemplate, u"/schema"_s), "owner", body));
    if (saved.status != 200)
        return;
    const RouteReply read = send(requestOf(u"GET"_s, templatePath(kFieldsTemplate, u"/schema"_s), "owner"));
    require(read.body.toObject().value(u"fields"_s).toArray().size()
                == saved.body.toObject().value(u"fields_count"_s).toInteger(),
            "a saved schema reads back with another number of fields");
    if (drafted)
        draftFrom(kFieldsTemplate);
}

void content(const QString &text)
{
    const RouteReply updated = send(
        requestOf(u"PUT"_s, u"/owner/contracts/"_s + QString::number(kDraft), "owner", jsonOf({{u"content"_s, text}})));
    const RouteReply read = send(requestOf(u"GET"_s, u"/owner/contracts/"_s + QString::number(kDraft), "owner"));
    if (updated.status == 200)
        require(read.body.toObject().value(u"contract"_s).toObject().value(u"filled_content"_s).toString() == text,
                "an agreement's content reads back changed");
}

// The suggestion as the routes first made it, pattern by pattern and a
// character at a time: what the reader answers must be the same, byte for
// byte. (Refusing an empty text is left to the reader.) Its code is not
// traced for coverage: what it reaches the reader reaches, and its steps
// taken a character at a time would make the fuzzer keep inputs for how
// often they run.
namespace plain {

#define NUVELA_UNTRACED __attribute__((no_sanitize("coverage")))

// The length of the character or text escaped (as toHtmlEscaped() gives it), without making it.
NUVELA_UNTRACED qsizetype escapedLength(QChar c)
{
    return c == u'<' || c == u'>' ? 4 : c == u'&' ? 5 : c == u'"' ? 6 : 1;
}
NUVELA_UNTRACED qsizetype escapedLength(QStringView text)
{
    qsizetype length = 0;
    for (const QChar c : text)
        length += escapedLength(c);
    return length;
}

// The text in pieces, in order, each of which escaped and wrapped in tags
// of `tagLength` characters fits a stored text, so that a suggested field
// is saved as it stands; a long text is cut at the last space that keeps
// a piece within the limit, or between two characters where there is none.
NUVELA_UNTRACED QStringList plainPieces(const QString &text, qsizetype tagLength)
{
    const qsizetype room = backend::kMaxStoredText - tagLength;
    QStringList pieces;
    // The piece so far is `piece` and then the text from `run` up to `i`,
    // which is added to `piece` only when the piece is cut.
    QString piece;
    qsizetype run = 0;
    qsizetype used = 0;
    qsizetype lastSpace = -1; // in the piece
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        // A character of two halves (a surrogate pair) stays whole.
        const bool pair = chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const qsizetype cost = pair ? 2 : escapedLength(chars[i]);
        if (used + cost > room) {
            piece += QStringView(text).mid(run, i - run);
            run = i;
            while (used + cost > room && !piece.isEmpty()) {
                const qsizetype cut = lastSpace > 0 ? lastSpace : piece.size();
                pieces.append(piece.left(cut).trimmed());
                piece = piece.mid(cut).trimmed();
                used = escapedLength(piece);
                lastSpace = -1;
            }
        }
        if (chars[i] == u' ')
            lastSpace = piece.size() + (i - run);
        used += cost;
        i += length;
    }
    piece += QStringView(text).mid(run);
    if (!piece.trimmed().isEmpty())
        pieces.append(piece.trimmed());
    pieces.removeAll(QString());
    return pieces;
}

// A header or paragraph field of the plain reading: its kind, number (the
// n-th of its kind, from 1), order and text.
struct PlainField {
    bool header = false;
    int number = 0;
    int order = 0;
    QString text;
};

// The header and paragraph fields of `clean`, the first headings' up to
// `room` header fields; the later headings in the text between spaces.
// Given `count`, only how many there are, in it, and no field is made.
NUVELA_UNTRACED std::vector<PlainField> plainTextFields(const QString &clean, qsizetype room,
                                                        qsizetype *count = nullptr)
{
    std::vector<PlainField> fields;
    int order = 0;
    static const QRegularExpression kHeading(u"<h[1-3][^>]*>(.*?)</h[1-3]>"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kTag(u"<[^>]+>"_s);
    QString text;
    qsizetype after = 0;
    QRegularExpressionMatchIterator it = kHeading.globalMatch(clean);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        text += clean.mid(after, match.capturedStart(0) - after);
        after = match.capturedEnd(0);
        const QString heading = match.captured(1).remove(kTag).trimmed();
        QStringList pieces = plainPieces(heading, u"<h2></h2>"_s.size());
        if (pieces.isEmpty())
            pieces.append(QString()); // an empty heading is a header field still
        if (order + pieces.size() > room) {
            room = order;
            text += u' ' + heading + u' ';
            continue;
        }
        for (const QString &piece : std::as_const(pieces)) {
            ++order;
            if (!count)
                fields.push_back({true, order, order, piece});
        }
    }
    text += clean.mid(after);
    const QString body = text.remove(kTag).simplified();
    int paragraph = 0;
    for (const QString &piece : plainPieces(body, u"<p></p>"_s.size())) {
        ++order;
        if (!count)
            fields.push_back({false, ++paragraph, order, piece});
    }
    if (count)
        *count = order;
    return fields;
}

// How many fields plainTextFields makes of `clean` with `room`.
NUVELA_UNTRACED qsizetype plainFieldCount(const QString &clean, qsizetype room)
{
    qsizetype count = 0;
    plainTextFields(clean, room, &count);
    return count;
}

// The header and paragraph fields of the suggestion, then the child's
// name and the signature (their order after the others').
NUVELA_UNTRACED std::vector<PlainField> plainSuggestion(const QString &html)
{
    // The headings become header fields, the text under them one paragraph;
    // then the child's name and a signature. Scripts are dropped. Of 200
    // fields at the most: the headings that leave no room for the text's
    // paragraphs stay in the text.
    static const QRegularExpression kScript(u"<script[^>]*>.*?</script>"_s,
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    QString clean = html;
    clean.remove(kScript);
    constexpr qsizetype kTextFields = 198;
    std::vector<PlainField> fields = plainTextFields(clean, kTextFields + 2);
    if (qsizetype(fields.size()) > kTextFields) {
        // The room is found by counting; the fields are made once more, with it.
        qsizetype room = std::max<qsizetype>(0, kTextFields - plainFieldCount(clean, 0));
        while (room > 0 && plainFieldCount(clean, room) > kTextFields)
            --room;
        fields = plainTextFields(clean, room);
        if (qsizetype(fields.size()) > kTextFields)
            fields.resize(kTextFields);
    }
    return fields;
}

// The plain reading's fields as JSON, the child's name and the signature
// last.
NUVELA_UNTRACED QJsonArray plainJson(const std::vector<PlainField> &fields)
{
    QJsonArray json;
    for (const PlainField &field : fields) {
        if (field.header)
            json.append(QJsonObject{{u"id"_s, u"f_header_%1"_s.arg(field.number)},
                                    {u"type"_s, u"header"_s},
                                    {u"label"_s, field.text},
                                    {u"required"_s, false},
                                    {u"width"_s, u"full"_s},
                                    {u"order"_s, field.order},
                                    {u"html"_s, u"<h2>%1</h2>"_s.arg(field.text.toHtmlEscaped())}});
        else
            json.append(QJsonObject{{u"id"_s, u"f_paragraph_%1"_s.arg(field.number)},
                                    {u"type"_s, u"paragraph"_s},
                                    {u"label"_s, u"נוסח"_s},
                                    {u"required"_s, false},
                                    {u"width"_s, u"full"_s},
                                    {u"order"_s, field.order},
                                    {u"html"_s, u"<p>%1</p>"_s.arg(field.text.toHtmlEscaped())}});
    }
    int order = int(fields.size());
    json.append(QJsonObject{{u"id"_s, u"f_auto_1"_s},
                            {u"type"_s, u"auto"_s},
                            {u"label"_s, u"שם הילד/ה"_s},
                            {u"required"_s, false},
                            {u"width"_s, u"full"_s},
                            {u"order"_s, ++order},
                            {u"auto_placeholder"_s, u"CHILD_NAME"_s}});
    json.append(QJsonObject{{u"id"_s, u"f_signature_1"_s},
                            {u"type"_s, u"signature"_s},
                            {u"label"_s, u"חתימת הורה"_s},
                            {u"required"_s, true},
                            {u"width"_s, u"full"_s},
                            {u"order"_s, ++order}});
    return json;
}

// Whether the object's member is the text.
NUVELA_UNTRACED bool textIs(const QJsonObject &object, QStringView key, QStringView text)
{
    const auto member = object.constFind(key);
    return member != object.constEnd() && member->isString() && member->toString() == text;
}

// Whether the field has `members` members, its order, whether it is
// required, and a full width among them.
NUVELA_UNTRACED bool sharedAre(const QJsonObject &object, qsizetype members, int order, bool required)
{
    const auto orderAt = object.constFind(u"order");
    const auto requiredAt = object.constFind(u"required");
    return object.size() == members && orderAt != object.constEnd() && *orderAt == QJsonValue(order)
        && requiredAt != object.constEnd() && *requiredAt == QJsonValue(required) && textIs(object, u"width", u"full");
}

// Whether the suggestion is the plain reading's, field by field and each
// of a field's members (as equal arrays are), without making the plain
// reading's JSON: a field's members are read where they stand.
NUVELA_UNTRACED bool samePlainFields(const QJsonArray &got, const std::vector<PlainField> &fields)
{
    if (got.size() != qsizetype(fields.size()) + 2)
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const PlainField &field = fields[i];
        const QJsonValue value = got[qsizetype(i)];
        const QJsonObject object = value.toObject();
        const QString number = QString::number(field.number);
        const QString escaped = field.text.toHtmlEscaped();
        const bool same = value.isObject() && sharedAre(object, 7, field.order, false)
            && (field.header ? textIs(object, u"id", QString(u"f_header_"_s + number))
                        && textIs(object, u"type", u"header") && textIs(object, u"label", field.text)
                        && textIs(object, u"html", QString(u"<h2>"_s + escaped + u"</h2>"_s))
                             : textIs(object, u"id", QString(u"f_paragraph_"_s + number))
                        && textIs(object, u"type", u"paragraph") && textIs(object, u"label", u"נוסח")
                        && textIs(object, u"html", QString(u"<p>"_s + escaped + u"</p>"_s)));
        if (!same)
            return false;
    }
    const int order = int(fields.size());
    const QJsonObject childName = got[got.size() - 2].toObject();
    const QJsonObject signature = got[got.size() - 1].toObject();
    return got[got.size() - 2].isObject() && sharedAre(childName, 7, order + 1, false)
        && textIs(childName, u"id", u"f_auto_1") && textIs(childName, u"type", u"auto")
        && textIs(childName, u"label", u"שם הילד/ה") && textIs(childName, u"auto_placeholder", u"CHILD_NAME")
        && got[got.size() - 1].isObject() && sharedAre(signature, 6, order + 2, true)
        && textIs(signature, u"id", u"f_signature_1") && textIs(signature, u"type", u"signature")
        && textIs(signature, u"label", u"חתימת הורה");
}

#undef NUVELA_UNTRACED

} // namespace plain

// A reader's refusal: one the routes answer with, its message in Hebrew.
void requireRefusal(const char *what, const backend::ApiError &error)
{
    requireAnswer(QString::fromLatin1(what), RouteReply(error.status(), error.body()));
    require(error.status() >= 400
                && std::any_of(error.message().cbegin(), error.message().cend(),
                               [](QChar c) { return c >= u'\u05D0' && c <= u'\u05EA'; }),
            "a refusal without a Hebrew message", [&]() -> QString { return error.message(); });
}

// The body as the routes read it from the bytes sent.
QJsonObject bodyOf(const QByteArray &bytes)
{
    RouteRequest request;
    request.rawBody = bytes;
    request.contentType = "application/json";
    Backend::decodeBody(request);
    return request.bodyObject();
}

void readLegacyHtml(const QString &html, bool compared)
{
    QJsonArray fields;
    try {
        fields = backend::owner_contracts::suggestedFields(html);
    } catch (const backend::ApiError &error) {
        requireRefusal("the suggestion from old HTML", error);
        require(html.trimmed().isEmpty(), "no fields suggested from old HTML", error.message());
        return;
    }
    for (const QJsonValue &field : std::as_const(fields)) {
        // The member read where it stands (a value of its own would be made for `value()`).
        const QJsonObject object = field.toObject();
        const auto member = object.constFind(u"html");
        require(member == object.constEnd() || !member->toString().contains(u"<script"_s, Qt::CaseInsensitive),
                "a suggested field carries a script", [&]() -> QString { return fuzz::jsonText(field); });
    }
    if (compared) {
        // Equal arrays are written as the same text (an object's members
        // in the order of their names, a whole number as one): the texts
        // are made only to tell how they differ.
        const std::vector<plain::PlainField> plainFields = plain::plainSuggestion(html);
        require(plain::samePlainFields(fields, plainFields), "the suggestion differs from the plain reading",
                [&]() -> QString {
                    return fuzz::jsonText(fields) + u" against "_s + fuzz::jsonText(plain::plainJson(plainFields));
                });
    }
    try {
        require(backend::owner_contracts::schemaFields({{u"fields_json"_s, fields}}).size() == fields.size(),
                "the suggested fields are taken as a schema of another size");
    } catch (const backend::ApiError &error) {
        fuzz::finding("the suggested fields are refused as the template's schema", error.message());
    }
}

void readSchema(const QByteArray &bytes)
{
    try {
        const QJsonObject body = bodyOf(bytes);
        const QJsonArray fields = backend::owner_contracts::schemaFields(body);
        require(fields.size() == body.value(u"fields_json"_s).toArray().size(),
                "a schema is taken with another number of fields");
    } catch (const backend::ApiError &error) {
        requireRefusal("the schema save", error);
    }
}

void readContent(const QString &text)
{
    try {
        const QString taken =
            backend::owner_contracts::checkedContent(bodyOf(jsonOf({{u"content"_s, text}})).value(u"content"_s));
        require(taken == text, "an agreement's content is taken changed");
    } catch (const backend::ApiError &error) {
        requireRefusal("the agreement's content", error);
        require(text.size() > 200'000, "an agreement's content is refused", error.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return startBackend();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    const int mode = data[0] % 3;
    switch (mode) {
    case 0:
        readLegacyHtml(QString::fromUtf8(rest), sampled(rest, kRoutedOneIn));
        break;
    case 1:
        readSchema(rest);
        break;
    default:
        readContent(QString::fromUtf8(rest));
        break;
    }
    if (!sampled(rest, kRoutedOneIn))
        return 0;
    // What a run writes (the template, drafts) is undone after it; the
    // backend is made again after 2,000 of these (some 128,000 inputs).
    Backend &backend = backendForRun(2'000);
    const bool drafted = sampled(rest, kDraftedOneIn);
    undone([&] {
        switch (mode) {
        case 0:
            legacyHtml(backend, QString::fromUtf8(rest), drafted);
            break;
        case 1:
            schema(rest, drafted);
            break;
        default:
            content(QString::fromUtf8(rest));
            break;
        }
    });
    return 0;
}
