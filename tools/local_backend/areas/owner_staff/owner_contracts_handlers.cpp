#include "areas/owner_staff/owner_contracts_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QCborMap>
#include <QCborValue>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_contracts {

namespace {

const QString kContracts = u"contracts"_s;
const QString kTemplates = u"contract_templates"_s;
// An agreement's HTML is kept up to this many characters.
constexpr qsizetype kMaxContentChars = 200 * 1000;
constexpr qsizetype kMaxFields = 200;

QJsonObject contractOf(Backend &backend, const RouteRequest &request)
{
    const std::optional<QJsonObject> doc =
        backend.store().document(kContracts, request.idParam(), request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"החוזה לא נמצא במעון."_s);
    return *doc;
}

// The length of the character or text escaped (as escaped() gives it), without making it.
qsizetype escapedLength(QChar c)
{
    return c == u'<' || c == u'>' ? 4 : c == u'&' ? 5 : c == u'"' ? 6 : 1;
}
qsizetype escapedLength(QStringView text)
{
    return text.size() + 3 * (text.count(u'<') + text.count(u'>')) + 4 * text.count(u'&') + 5 * text.count(u'"');
}

QString escaped(const QString &text)
{
    // A text with nothing to escape is its own escaped form.
    return escapedLength(text) == text.size() ? text : text.toHtmlEscaped();
}

// Whether the text escaped and wrapped in tags of `tagLength` characters
// fits a stored text as a whole (its one piece, trimmed, if it has any).
bool fitsWhole(QStringView text, qsizetype tagLength)
{
    const qsizetype room = kMaxStoredText - tagLength;
    return text.size() * 6 <= room || escapedLength(text) <= room;
}

// The text in pieces, in order, each of which escaped and wrapped in tags
// of `tagLength` characters fits a stored text, so that a suggested field
// is saved as it stands; a long text is cut at the last space that keeps
// a piece within the limit, or between two characters where there is none.
QStringList storablePieces(const QString &text, qsizetype tagLength)
{
    const qsizetype room = kMaxStoredText - tagLength;
    QStringList pieces;
    // A text that fits as a whole is one piece, with no need to walk it.
    if (fitsWhole(text, tagLength)) {
        QString whole = text.trimmed();
        if (!whole.isEmpty())
            pieces.append(std::move(whole));
        return pieces;
    }
    // The piece so far is `piece` and then the text from `run` up to `i`,
    // which is added to `piece` only when the piece is cut.
    QString piece;
    qsizetype run = 0;
    qsizetype used = 0;
    qsizetype lastSpace = -1; // in the piece
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    // Where each character that escapes longer is next, from where the walk
    // is (the text's end when there is none ahead).
    static constexpr char16_t kEscaping[] = {u'<', u'>', u'&', u'"'};
    qsizetype next[std::size(kEscaping)] = {-1, -1, -1, -1};
    const auto nextEscaping = [&](qsizetype from) {
        qsizetype nearest = size;
        for (std::size_t k = 0; k < std::size(kEscaping); ++k) {
            if (next[k] < from) {
                const qsizetype at = QStringView(text).indexOf(QChar(kEscaping[k]), from);
                next[k] = at < 0 ? size : at;
            }
            nearest = std::min(nearest, next[k]);
        }
        return nearest;
    };
    for (qsizetype i = 0; i < size;) {
        // The characters up to the next one that escapes longer count one
        // each: as many of them as fit in what is left of the piece are
        // taken at once. At one that escapes longer, as many as surely fit
        // (each costs six at most). A surrogate pair at their end is left to
        // the steps below, which take one character at a time.
        const qsizetype left = room - used;
        qsizetype ahead = std::min(nextEscaping(i) - i, left);
        qsizetype aheadCost = ahead;
        if (ahead == 0) {
            ahead = std::min(size - i, left / 6);
            aheadCost = ahead > 0 ? escapedLength(QStringView(chars + i, ahead)) : 0;
        }
        if (ahead > 0 && chars[i + ahead - 1].isHighSurrogate() && i + ahead < size
            && chars[i + ahead].isLowSurrogate()) {
            --ahead;
            --aheadCost;
        }
        if (ahead > 0) {
            const qsizetype space = QStringView(chars + i, ahead).lastIndexOf(u' ');
            if (space >= 0)
                lastSpace = piece.size() + (i + space - run);
            used += aheadCost;
            i += ahead;
            continue;
        }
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

// The text without its tags: each `<` up to the first `>` after it, when
// something stands between them (as the pattern <[^>]+> removes them).
QString withoutTags(QStringView text)
{
    QString out;
    qsizetype kept = 0; // the text before this is in `out` or removed
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break; // no tag ends after this one
        if (close == open + 1) {
            from = close; // "<>" is no tag
            continue;
        }
        if (out.isEmpty())
            out.reserve(text.size());
        out += text.mid(kept, open - kept);
        kept = close + 1;
        from = kept;
    }
    if (kept == 0)
        return text.toString();
    out += text.mid(kept);
    return out;
}

// Whether the text has a heading's tag name at `at`: h1, h2 or h3, of
// either case.
bool headingNameAt(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && (text[at] == u'h' || text[at] == u'H') && text[at + 1] >= u'1'
        && text[at + 1] <= u'3';
}

// The headings of a text, in order, as the pattern
// <h[1-3][^>]*>(.*?)</h[1-3]> of either case finds them: an h1 to h3 tag
// up to the first `>` after it, and its text up to the first closing h1
// to h3 tag after that on the same line (a heading whose line ends first
// is none, and the search goes on from the next `<`). Each heading has its
// start and end, and its text's start and end; none: a start of -1.
struct HeadingAt {
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype textStart = -1;
    qsizetype textEnd = -1;
};
class Headings {
public:
    explicit Headings(QStringView text) : text_(text) { }

    // The next heading from `from`, which is never before the last one's
    // end.
    HeadingAt next(qsizetype from)
    {
        while (true) {
            const qsizetype open = text_.indexOf(u'<', from);
            if (open < 0)
                return {};
            from = open + 1;
            if (!headingNameAt(text_, open + 1))
                continue;
            const qsizetype tagEnd = nextAt(tagEnd_, open + 3, [&](qsizetype at) { return text_.indexOf(u'>', at); });
            if (tagEnd < 0)
                return {}; // no tag ends after this one
            const qsizetype close = nextAt(close_, tagEnd + 1, [&](qsizetype at) { return closingTagFrom(at); });
            if (close < 0)
                continue;
            qsizetype lineEnd = nextAt(lineEnd_, tagEnd + 1, [&](qsizetype at) { return text_.indexOf(u'\n', at); });
            if (lineEnd < 0)
                lineEnd = text_.size();
            if (close < lineEnd)
                return {open, close + 5, tagEnd + 1, close};
        }
    }

private:
    // The first closing h1 to h3 tag from `at`, or -1.
    qsizetype closingTagFrom(qsizetype at) const
    {
        for (qsizetype close = text_.indexOf(u"</", at); close >= 0; close = text_.indexOf(u"</", close + 1)) {
            if (headingNameAt(text_, close + 2) && close + 4 < text_.size() && text_[close + 4] == u'>')
                return close;
        }
        return -1;
    }

    // The first of what `find` looks for from `at`, where `found` is the
    // first from an earlier place (a search from it is kept while it is
    // not behind `at`, so that each is made over a part of the text not
    // searched before: a line of many headings that never close would
    // otherwise be searched to its end for each of them).
    struct Found {
        qsizetype from = -1; // where the search was made from; -1: none yet
        qsizetype at = -1; // what it found, or -1
    };
    template <typename Find>
    static qsizetype nextAt(Found &found, qsizetype at, Find find)
    {
        if (found.from < 0 || found.from > at || (found.at >= 0 && found.at < at)) {
            found.from = at;
            found.at = find(at);
        }
        return found.at;
    }

    QStringView text_;
    Found tagEnd_;
    Found close_;
    Found lineEnd_;
};

// A header or paragraph field with its id and order.
QJsonObject suggestedTextField(const QString &type, const QString &label, const QString &id, int order,
                               const QString &html)
{
    return {{u"id"_s, id},           {u"type"_s, type},   {u"label"_s, label}, {u"required"_s, false},
            {u"width"_s, u"full"_s}, {u"order"_s, order}, {u"html"_s, html}};
}

// The suggestion's header and paragraph fields of each number, made once
// with all but their own texts: the members every field of a kind shares,
// its id and, for a header, its order (a header's number) and the texts
// of an empty heading. A field is one of them with only its own texts set
// (an empty heading's is one as it stands): each member set makes values
// of its own, and each field's id would be a text made again.
struct NumberedTextFields {
    std::vector<QJsonObject> headers; // by number, from 1
    std::vector<QJsonObject> paragraphs; // by number, from 1; their order set for each
};

QJsonObject headerField(int number)
{
    return suggestedTextField(u"header"_s, QString(), u"f_header_%1"_s.arg(number), number, u"<h2></h2>"_s);
}
QJsonObject paragraphField(int number)
{
    return suggestedTextField(u"paragraph"_s, u"נוסח"_s, u"f_paragraph_%1"_s.arg(number), 0, QString());
}

const NumberedTextFields &numberedTextFields()
{
    static const NumberedTextFields fields = [] {
        NumberedTextFields made;
        for (int number = 1; number <= kMaxFields; ++number) {
            made.headers.push_back(headerField(number));
            made.paragraphs.push_back(paragraphField(number));
        }
        return made;
    }();
    return fields;
}

// The numbered field of the list, or one made for it past the list's end.
QJsonObject numbered(const std::vector<QJsonObject> &list, int number, QJsonObject (*make)(int))
{
    return std::size_t(number) <= list.size() ? list[std::size_t(number) - 1] : make(number);
}

// Whether the schema's field is an object with an id: a text of at least
// one character. The id is read where it stands in the field (as CBOR,
// which a JSON value is kept as): its text is not copied out to be looked
// at.
bool hasId(const QJsonValue &field)
{
    static const QCborValue kEmpty{QString()};
    const QCborMap object = QCborMap::fromJsonObject(field.toObject());
    const auto id = object.constFind(QLatin1StringView("id"));
    return field.isObject() && id != object.constEnd() && id.value().isString() && id.value() != kEmpty;
}

// A template the caller's daycare may see: one of its own (editable) or a
// global one of the fixture (read only).
struct TemplateRef {
    QJsonObject doc;
    bool own = false;
};

std::optional<TemplateRef> findTemplate(Backend &backend, const RouteRequest &request, qint64 id)
{
    if (const std::optional<QJsonObject> own = backend.store().document(kTemplates, id, request.who().daycareId))
        return TemplateRef{*own, true};
    for (const QJsonValue &value : backend.fixture(u"contract_templates"_s).toObject().value(u"templates"_s).toArray())
        if (value.toObject().value(u"id"_s).toInteger() == id)
            return TemplateRef{value.toObject(), false};
    return std::nullopt;
}

TemplateRef templateOf(Backend &backend, const RouteRequest &request)
{
    std::optional<TemplateRef> found = findTemplate(backend, request, request.idParam());
    if (!found)
        throw ApiError(404, u"not_found"_s, u"התבנית לא נמצאה."_s);
    return *found;
}

TemplateRef ownTemplateOf(Backend &backend, const RouteRequest &request)
{
    TemplateRef found = templateOf(backend, request);
    if (!found.own)
        throw ApiError(403, u"template_read_only"_s, u"תבנית גלובלית אינה ניתנת לעריכה. צרו טיוטה ממנה."_s);
    return found;
}

QString templateName(const QJsonObject &doc)
{
    const QString title = doc.value(u"title"_s).toString();
    return title.isEmpty() ? doc.value(u"name"_s).toString() : title;
}

QString legacyHtml(const QJsonObject &doc)
{
    return doc.value(u"legacy_html"_s).toString(doc.value(u"html"_s).toString());
}

QJsonObject placeholderValues(Backend &backend, const RouteRequest &request)
{
    const QJsonObject daycare = daycareOf(backend, request.who().daycareId);
    return {{u"CHILD_NAME"_s, u"(שם הילד/ה)"_s},
            {u"PARENT_NAME"_s, u"(שם ההורה)"_s},
            {u"DAYCARE_NAME"_s, daycare.value(u"name"_s).toString()},
            {u"TODAY"_s, backend.today().toString(u"dd/MM/yyyy"_s)}};
}

// The agreement's first HTML from a form-builder template: each field as a line.
QString htmlOfFields(const QJsonArray &fields, const QJsonObject &values)
{
    QString html;
    for (const QJsonValue &value : fields) {
        const QJsonObject field = value.toObject();
        const QString type = field.value(u"type"_s).toString();
        const QString label = escaped(field.value(u"label"_s).toString());
        if (type == u"header" || type == u"paragraph" || type == u"html")
            html += field.value(u"html"_s).toString();
        else if (type == u"divider")
            html += u"<hr/>"_s;
        else if (type == u"signature")
            html += u"<p>%1: ____________________</p>"_s.arg(label);
        else if (type == u"auto")
            html += u"<p>%1: %2</p>"_s.arg(
                label, escaped(values.value(field.value(u"auto_placeholder"_s).toString()).toString()));
        else
            html += u"<p>%1: __________</p>"_s.arg(label);
    }
    return html;
}

QString nextNumber(Backend &backend, qint64 daycareId)
{
    return u"C-%1-%2"_s.arg(daycareId).arg(backend.store().documents(kContracts, daycareId).size() + 1, 4, 10,
                                           QLatin1Char('0'));
}

qint64 insertDraft(Backend &backend, const RouteRequest &request, QJsonObject doc)
{
    const qint64 daycare = request.who().daycareId;
    doc.insert(u"status"_s, u"draft"_s);
    doc.insert(u"contract_number"_s, nextNumber(backend, daycare));
    doc.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    return backend.store().insert(kContracts, daycare, doc);
}

} // namespace

QString checkedContent(const QJsonValue &value)
{
    if (!value.isString())
        throw ApiError(400, u"rest_invalid_param"_s, u"תוכן החוזה אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"content"_s}}});
    const QString text = value.toString();
    if (text.size() > kMaxContentChars)
        throw ApiError(413, u"content_too_large"_s, u"תוכן החוזה ארוך מדי."_s);
    return text;
}

QJsonArray libraryTemplates(RouteRequest &request, Backend &backend)
{
    QJsonArray out = backend.fixture(u"contract_templates"_s).toObject().value(u"templates"_s).toArray();
    for (QJsonObject doc : backend.store().documents(kTemplates, request.who().daycareId)) {
        // The list shows what a template is, not its contents.
        for (const QString &key : {u"legacy_html"_s, u"fields"_s, u"logo_url"_s})
            doc.remove(key);
        out.append(doc);
    }
    return out;
}

RouteReply contract(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = contractOf(backend, request);
    if (!doc.contains(u"filled_content"_s))
        doc.insert(u"filled_content"_s, QString());
    return RouteReply::ok({{u"success"_s, true}, {u"contract"_s, doc}});
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = contractOf(backend, request);
    if (doc.value(u"status"_s).toString() != u"draft")
        throw ApiError(409, u"contract_not_editable"_s, u"ניתן לערוך רק טיוטה."_s);
    const QJsonObject body = request.bodyObject();
    if (body.contains(u"title"_s))
        doc.insert(u"title"_s, storedText(requiredText(body, u"title"_s), u"title"_s));
    if (body.contains(u"content"_s))
        doc.insert(u"filled_content"_s, checkedContent(body.value(u"content"_s)));
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    const qint64 id = request.idParam();
    backend.store().update(kContracts, id, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"החוזה עודכן"_s}, {u"contract_id"_s, id}});
}

RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    QJsonObject doc{{u"title"_s, storedText(requiredText(body, u"title"_s), u"title"_s)},
                    {u"contract_type"_s, u"custom"_s},
                    {u"filled_content"_s, checkedContent(body.value(u"template"_s).toString())},
                    {u"parent_name"_s, storedText(textField(body, u"parent_name"_s), u"parent_name"_s)}};
    const qint64 id = insertDraft(backend, request, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"החוזה נוסף"_s}, {u"contract_id"_s, id}}, 201);
}

RouteReply fromTemplate(RouteRequest &request, Backend &backend)
{
    const TemplateRef source = templateOf(backend, request);
    const QJsonArray fields = source.doc.value(u"fields"_s).toArray();
    const QString html = source.doc.value(u"editor_mode"_s).toString() == u"form_builder"
        ? htmlOfFields(fields, placeholderValues(backend, request))
        : legacyHtml(source.doc);
    QJsonObject doc{{u"title"_s, templateName(source.doc)},
                    {u"contract_type"_s, source.doc.value(u"contract_type"_s).toString(u"custom"_s)},
                    {u"template_id"_s, request.idParam()},
                    {u"filled_content"_s, html}};
    const qint64 id = insertDraft(backend, request, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"contract_id"_s, id}}, 201);
}

RouteReply send(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = contractOf(backend, request);
    const QString status = doc.value(u"status"_s).toString();
    if (status != u"draft" && status != u"pending")
        throw ApiError(409, u"contract_not_sendable"_s, u"החוזה כבר נשלח."_s);
    const QJsonObject body = request.bodyObject();
    const QJsonArray ids = body.value(u"child_ids"_s).toArray();
    if (ids.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נבחר ילד."_s,
                       {{u"params"_s, QJsonArray{u"child_ids"_s}}});
    QJsonArray children;
    for (const QJsonValue &value : ids) {
        const qint64 childId = value.isString() ? value.toString().toLongLong() : value.toInteger();
        if (childId <= 0 || !backend.store().document(u"children"_s, childId, request.who().daycareId))
            throw ApiError(404, u"invalid_child"_s, u"הילד לא נמצא במעון."_s,
                           {{u"params"_s, QJsonArray{u"child_ids"_s}}});
        children.append(childId);
    }
    doc.insert(u"status"_s, u"sent"_s);
    doc.insert(u"child_id"_s, children.first());
    doc.insert(u"sent_to_child_ids"_s, children);
    doc.insert(u"sent_at"_s, Backend::formatTime(backend.now()));
    doc.insert(u"smart_ai"_s, textField(body, u"smart_ai"_s) == u"1");
    backend.store().update(kContracts, request.idParam(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"sent_count"_s, children.size()}, {u"message"_s, u"נשלח לחתימה"_s}});
}

RouteReply importFile(RouteRequest &request, Backend &backend)
{
    Q_UNUSED(backend);
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    static const QStringList kKinds{u"docx"_s, u"doc"_s,  u"pdf"_s, u"xlsx"_s, u"xls"_s,
                                    u"jpg"_s,  u"jpeg"_s, u"png"_s, u"gif"_s,  u"webp"_s};
    // The name only labels the answer; the file's bytes are never read as anything.
    const QFileInfo name(QFileInfo(file->fileName).fileName());
    const QString kind = name.suffix().toLower();
    if (!kKinds.contains(kind))
        throw ApiError(400, u"unsupported_file"_s, u"סוג הקובץ אינו נתמך."_s);
    const std::optional<FormFile> smart = formFile(request, "smart_ai");
    const bool smartAi = smart && smart->data.trimmed() == "1";
    const QString title = storedText(name.completeBaseName());
    const QString html = u"<h2>%1</h2><p>הטקסט שיובא מהקובץ (%2, %3 בתים)%4.</p><p>ערכו את הנוסח ולחצו שמור.</p>"_s.arg(
        escaped(title), kind, QString::number(file->data.size()), smartAi ? u" בזיהוי חכם"_s : QString());
    return RouteReply::ok(
        {{u"success"_s, true}, {u"template_html"_s, html}, {u"file_name"_s, title}, {u"smart_ai"_s, smartAi}});
}

RouteReply catalog(RouteRequest &request, Backend &backend)
{
    Q_UNUSED(request);
    QJsonObject reply = backend.fixture(u"contract_form_catalog"_s).toObject();
    reply.insert(u"success"_s, true);
    return RouteReply::ok(reply);
}

RouteReply schema(RouteRequest &request, Backend &backend)
{
    const TemplateRef found = templateOf(backend, request);
    const QJsonObject &doc = found.doc;
    QJsonObject reply{{u"success"_s, true},
                      {u"name"_s, templateName(doc)},
                      {u"editor_mode"_s, doc.value(u"editor_mode"_s).toString(u"html_legacy"_s)},
                      {u"has_legacy_html"_s, !legacyHtml(doc).trimmed().isEmpty()},
                      {u"fields"_s, doc.value(u"fields"_s).toArray()}};
    if (!doc.value(u"logo_url"_s).toString().isEmpty())
        reply.insert(u"logo_url"_s, doc.value(u"logo_url"_s));
    return RouteReply::ok(reply);
}

QJsonArray schemaFields(const QJsonObject &body)
{
    const QJsonValue list = body.value(u"fields_json"_s);
    if (!list.isArray())
        throw ApiError(400, u"rest_invalid_param"_s, u"fields_json חייב להיות מערך."_s,
                       {{u"params"_s, QJsonArray{u"fields_json"_s}}});
    const QJsonArray fields = list.toArray();
    if (fields.size() > kMaxFields)
        throw ApiError(400, u"too_many_fields"_s, u"יותר מדי שדות בתבנית."_s);
    for (const QJsonValue &field : fields) {
        if (!hasId(field))
            throw ApiError(400, u"rest_invalid_param"_s, u"שדה בסכמה אינו תקין."_s,
                           {{u"params"_s, QJsonArray{u"fields_json"_s}}});
    }
    return withStoredTexts(QJsonValue(fields)).toArray();
}

RouteReply saveSchema(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = ownTemplateOf(backend, request).doc;
    const QJsonArray fields = schemaFields(request.bodyObject());
    doc.insert(u"fields"_s, fields);
    doc.insert(u"editor_mode"_s, u"form_builder"_s);
    backend.store().update(kTemplates, request.idParam(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"fields_count"_s, fields.size()}});
}

RouteReply preview(RouteRequest &request, Backend &backend)
{
    const TemplateRef found = templateOf(backend, request);
    QString logo = found.doc.value(u"logo_url"_s).toString();
    if (logo.isEmpty())
        logo = daycareOf(backend, request.who().daycareId).value(u"logo_url"_s).toString();
    QJsonObject reply{{u"success"_s, true}, {u"placeholder_values"_s, placeholderValues(backend, request)}};
    if (!logo.isEmpty())
        reply.insert(u"logo_url"_s, logo);
    return RouteReply::ok(reply);
}

RouteReply uploadLogo(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = ownTemplateOf(backend, request).doc;
    const QJsonObject body = request.bodyObject();
    const auto decoded = QByteArray::fromBase64Encoding(requiredText(body, u"image_base64"_s).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QString kind = decoded ? imageKind(*decoded) : QString();
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_image"_s, u"הקובץ אינו תמונה נתמכת."_s);
    const QString url =
        storeFile(backend, request.who(), {u"logo"_s, u"daycare"_s, request.who().daycareId, *decoded, kind});
    doc.insert(u"logo_url"_s, url);
    backend.store().update(kTemplates, request.idParam(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"logo_url"_s, url}});
}

RouteReply deleteLogo(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = ownTemplateOf(backend, request).doc;
    doc.remove(u"logo_url"_s);
    backend.store().update(kTemplates, request.idParam(), doc);
    QJsonObject reply{{u"success"_s, true}};
    const QString fallback = daycareOf(backend, request.who().daycareId).value(u"logo_url"_s).toString();
    if (!fallback.isEmpty())
        reply.insert(u"fallback_logo_url"_s, fallback);
    return RouteReply::ok(reply);
}

QJsonArray suggestedFields(const QString &html)
{
    if (html.trimmed().isEmpty())
        throw ApiError(400, u"no_legacy_html"_s, u"אין בתבנית HTML ישן להצעה."_s);
    // The headings become header fields, the text under them one paragraph;
    // then the child's name and a signature. Scripts are dropped.
    static const QRegularExpression kScript(u"<script[^>]*>.*?</script>"_s,
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    QString clean = html;
    clean.remove(kScript);
    // A text that is not valid UTF-16 (a lone half of a surrogate pair)
    // keeps its headings and tags as text, as the patterns the suggestion
    // was first made with read it (they match nothing in one).
    const bool tagsRemoved = QStringView(clean).isValidUtf16();
    // Each heading where it stands, with its text in the pieces of its
    // header fields: none when the text is its one piece (a heading that
    // fits a header field whole, or an empty one, a header field still).
    struct Heading {
        qsizetype start = 0;
        qsizetype end = 0;
        QString text;
        QStringList pieces;
        qsizetype fields() const { return pieces.isEmpty() ? 1 : pieces.size(); }
    };
    const qsizetype kHeaderTags = u"<h2></h2>"_s.size();
    std::vector<Heading> headings;
    Headings found(clean);
    for (HeadingAt at = tagsRemoved ? found.next(0) : HeadingAt(); at.start >= 0; at = found.next(at.end)) {
        Heading heading{at.start,
                        at.end,
                        withoutTags(QStringView(clean).mid(at.textStart, at.textEnd - at.textStart)).trimmed(),
                        {}};
        if (!fitsWhole(heading.text, kHeaderTags))
            heading.pieces = storablePieces(heading.text, kHeaderTags);
        headings.push_back(std::move(heading));
    }
    // The text's paragraphs when the first `kept` headings are header
    // fields: the later ones stay in the text where they stand, between
    // spaces.
    const auto paragraphsWith = [&](std::size_t kept) {
        if (headings.empty())
            return storablePieces((tagsRemoved ? withoutTags(clean) : clean).simplified(), u"<p></p>"_s.size());
        QString around;
        qsizetype after = 0;
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const Heading &heading = headings[i];
            around += QStringView(clean).mid(after, heading.start - after);
            after = heading.end;
            if (i >= kept)
                around += u' ' + heading.text + u' ';
        }
        around += QStringView(clean).mid(after);
        return storablePieces((tagsRemoved ? withoutTags(around) : around).simplified(), u"<p></p>"_s.size());
    };
    // A schema takes kMaxFields fields, the child's name and the signature
    // among them: as many headings are header fields as leave room for the
    // text's paragraphs, so that the suggestion is saved as it stands with
    // all of the old HTML's words (the room is first counted with every
    // heading in the text, the most paragraphs there can be).
    constexpr qsizetype kTextFields = kMaxFields - 2;
    const auto headerFields = [&](std::size_t kept) {
        qsizetype count = 0;
        for (std::size_t i = 0; i < kept; ++i)
            count += headings[i].fields();
        return count;
    };
    std::size_t kept = headings.size();
    QStringList paragraphs = paragraphsWith(kept);
    if (headerFields(kept) + paragraphs.size() > kTextFields) {
        const qsizetype room = kTextFields - paragraphsWith(0).size();
        kept = 0;
        // The header fields so far counted on, not again for each heading.
        for (qsizetype counted = 0; kept < headings.size() && counted + headings[kept].fields() <= room;)
            counted += headings[kept++].fields();
        paragraphs = paragraphsWith(kept);
        while (kept > 0 && headerFields(kept) + paragraphs.size() > kTextFields)
            paragraphs = paragraphsWith(--kept);
        // Only a text of more paragraphs than a schema takes (some 390,000
        // characters) loses its last ones.
        if (paragraphs.size() > kTextFields - headerFields(kept))
            paragraphs.resize(std::max<qsizetype>(0, kTextFields - headerFields(kept)));
    }
    QJsonArray fields;
    int order = 0;
    const NumberedTextFields &numberedFields = numberedTextFields();
    const auto appendHeader = [&](const QString &text) {
        QJsonObject field = numbered(numberedFields.headers, ++order, headerField);
        if (!text.isEmpty()) {
            field[u"label"] = text;
            field[u"html"] = QString(u"<h2>"_s + escaped(text) + u"</h2>"_s);
        }
        fields.append(field);
    };
    for (std::size_t i = 0; i < kept; ++i) {
        const Heading &heading = headings[i];
        if (heading.pieces.isEmpty())
            appendHeader(heading.text);
        for (const QString &text : heading.pieces)
            appendHeader(text);
    }
    int paragraph = 0;
    for (const QString &text : std::as_const(paragraphs)) {
        QJsonObject field = numbered(numberedFields.paragraphs, ++paragraph, paragraphField);
        field[u"order"] = ++order;
        field[u"html"] = QString(u"<p>"_s + escaped(text) + u"</p>"_s);
        fields.append(field);
    }
    static const QJsonObject kChildName{{u"id"_s, u"f_auto_1"_s},
                                        {u"type"_s, u"auto"_s},
                                        {u"label"_s, u"שם הילד/ה"_s},
                                        {u"required"_s, false},
                                        {u"width"_s, u"full"_s},
                                        {u"order"_s, 0},
                                        {u"auto_placeholder"_s, u"CHILD_NAME"_s}};
    static const QJsonObject kSignature{{u"id"_s, u"f_signature_1"_s}, {u"type"_s, u"signature"_s},
                                        {u"label"_s, u"חתימת הורה"_s}, {u"required"_s, true},
                                        {u"width"_s, u"full"_s},       {u"order"_s, 0}};
    for (const QJsonObject *last : {&kChildName, &kSignature}) {
        QJsonObject field = *last;
        field[u"order"] = ++order;
        fields.append(field);
    }
    return fields;
}

RouteReply suggestFromLegacy(RouteRequest &request, Backend &backend)
{
    const QJsonArray fields = suggestedFields(legacyHtml(templateOf(backend, request).doc));
    return RouteReply::ok({{u"success"_s, true}, {u"suggested_fields"_s, fields}});
}

} // namespace nuvela::backend::owner_contracts
