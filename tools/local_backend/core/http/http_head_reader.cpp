#include "core/http/http_head_reader.h"

#include <QList>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

// Where the head at the start of `text` ends: at its first empty line,
// whether the lines end in CR LF or in LF alone (Qt's request reader takes
// both). The length of the head without that empty line, or -1 while none
// has come; `*next` is where what follows the empty line begins.
qsizetype headLength(const QByteArray &text, qsizetype *next)
{
    for (qsizetype lf = text.indexOf('\n'); lf >= 0; lf = text.indexOf('\n', lf + 1)) {
        if (lf + 1 < text.size() && text.at(lf + 1) == '\n') {
            *next = lf + 2;
            return lf + 1;
        }
        if (lf + 2 < text.size() && text.at(lf + 1) == '\r' && text.at(lf + 2) == '\n') {
            *next = lf + 3;
            return lf + 1;
        }
    }
    return -1;
}

// A Content-Length value: decimal digits only. One too long to count is
// kept as the largest length, which no limit admits.
std::optional<qint64> lengthOf(QByteArrayView value)
{
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok ? length : std::numeric_limits<qint64>::max();
}

// Whether `text` holds `word`, in any case of ASCII letters.
bool containsWord(QByteArrayView text, QByteArrayView word)
{
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at) {
        if (text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpHeadReader::Refusal refusal(const HttpHeadReader::Head &head, int status, const QString &code,
                                const QString &message, qint64 stillToCome)
{
    return {head, status, code, message, stillToCome};
}

} // namespace

HttpHeadReader::Head HttpHeadReader::parseHead(QByteArrayView text)
{
    // Read in place, without a copy of a line or a name.
    Head out;
    qsizetype lineEnd = text.indexOf('\n');
    const QByteArrayView requestLine = text.first(lineEnd < 0 ? text.size() : lineEnd).trimmed();
    const qsizetype space = requestLine.indexOf(' ');
    out.method = QString::fromLatin1(space < 0 ? requestLine : requestLine.first(space));
    if (space >= 0) {
        QByteArrayView target = requestLine.sliced(space + 1);
        if (const qsizetype next = target.indexOf(' '); next >= 0)
            target = target.first(next);
        if (const qsizetype query = target.indexOf('?'); query >= 0)
            target = target.first(query);
        out.path = QString::fromLatin1(target);
    }
    bool lengthSeen = false;
    while (lineEnd >= 0) {
        const qsizetype start = lineEnd + 1;
        lineEnd = text.indexOf('\n', start);
        const QByteArrayView line = text.sliced(start, (lineEnd < 0 ? text.size() : lineEnd) - start).trimmed();
        if (line.isEmpty())
            continue;
        ++out.fields;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> length = lengthOf(value);
            out.badLength = out.badLength || !length || (lengthSeen && *length != out.contentLength);
            out.contentLength = length.value_or(0);
            lengthSeen = true;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            out.chunked = out.chunked || containsWord(value, "chunked");
        } else if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
            out.form = value.size() >= 10 && value.first(10).compare("multipart/", Qt::CaseInsensitive) == 0;
        }
    }
    return out;
}

HttpHeadReader::Phase HttpHeadReader::phase() const
{
    // Blank lines between requests change nothing.
    return m_bodyLeft > 0 ? Phase::Body : !m_head.isEmpty() ? Phase::Head : m_requests > 0 ? Phase::Idle : Phase::Fresh;
}

HttpHeadReader::Refusal HttpHeadReader::timedOut() const
{
    const Head head = phase() == Phase::Body ? m_current : parseHead(m_head);
    return refusal(head, 408, u"request_timeout"_s, u"הבקשה לא הגיעה במלואה בזמן."_s, 0);
}

std::optional<HttpHeadReader::Refusal> HttpHeadReader::take(const QByteArray &chunk)
{
    qsizetype at = 0;
    while (at < chunk.size()) {
        if (m_bodyLeft > 0) {
            const qint64 taken = qMin<qint64>(m_bodyLeft, chunk.size() - at);
            at += taken;
            m_bodyLeft -= taken;
            continue;
        }
        if (m_head.isEmpty()) {
            // Empty lines before a request line are passed over, as Qt's reader does.
            while (at < chunk.size() && (chunk.at(at) == '\r' || chunk.at(at) == '\n'))
                ++at;
            if (at == chunk.size())
                return std::nullopt;
        }
        const qsizetype before = m_head.size();
        m_head += chunk.mid(at);
        qsizetype next = 0;
        const qsizetype length = headLength(m_head, &next);
        // However it arrives, in one piece or in many, a head is held to its limit.
        if ((length < 0 ? m_head.size() : length) > kMaxHeadBytes) {
            const Head head = parseHead(QByteArrayView(m_head).first(kMaxHeadBytes));
            m_head.clear();
            return refusal(head, 431, u"request_header_too_large"_s, u"כותרות הבקשה גדולות מדי."_s, -1);
        }
        if (length < 0)
            return std::nullopt;
        at += next - before;
        const Head head = parseHead(QByteArrayView(m_head).first(length));
        m_head.clear();
        m_current = head;
        ++m_requests;
        if (head.fields > kMaxHeaderFields)
            return refusal(head, 431, u"request_header_too_large"_s, u"לבקשה יש יותר מדי כותרות."_s, -1);
        if (head.badLength)
            return refusal(head, 400, u"invalid_content_length"_s, u"אורך גוף הבקשה אינו תקין."_s, -1);
        const qint64 limit = head.form ? kMaxFormBodyBytes : kMaxBodyBytes;
        if (head.chunked)
            return refusal(head, 411, u"length_required"_s, u"יש לשלוח את גוף הבקשה עם אורכו."_s, -1);
        if (head.contentLength > limit) {
            return refusal(head, 413, u"payload_too_large"_s,
                           head.form ? u"הקובץ גדול מדי (עד 5MB)."_s : u"גוף הבקשה גדול מדי (עד 1MB)."_s,
                           head.contentLength - (chunk.size() - at));
        }
        m_bodyLeft = head.contentLength;
    }
    return std::nullopt;
}

} // namespace nuvela::backend
