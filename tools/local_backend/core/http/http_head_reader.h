#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace nuvela::backend {

// The byte side of the HTTP request head guard of one connection: it is
// handed what has arrived, in the pieces it arrives in, finds each
// request's head, holds it to the head limits and its body to the body
// limits, and counts the body's bytes past. It says what to refuse; the
// connection side writes the refusal and keeps the time-outs.
class HttpHeadReader {
public:
    // A request head (request line and headers) larger than this, or with
    // more header lines than this: 431. A Content-Length that is not a
    // decimal number, or two that differ: 400.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qsizetype kMaxHeaderFields = 100;
    // Bodies larger than these are refused with 413 from the request's
    // head: JSON (and anything else) up to 1 MB; a multipart form up to the
    // largest upload a route takes (a 5 MB photo) with room for the rest of
    // the form.
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;
    static constexpr qint64 kMaxFormBodyBytes = 5 * 1024 * 1024 + 64 * 1024;

    // What the connection waits for: its first request (none of it yet),
    // the next request after an answer, the rest of a head, or the rest of
    // a body.
    enum class Phase { Fresh, Idle, Head, Body };

    struct Head {
        QString method;
        QString path;
        qint64 contentLength = 0;
        bool badLength = false; // a Content-Length that is no length, or two that differ
        bool chunked = false;
        bool form = false;
        qsizetype fields = 0; // header lines
    };

    struct Refusal {
        Head head;
        int status = 0;
        QString code;
        QString message;
        qint64 stillToCome = -1; // the bytes of the refused body not yet arrived (-1: unknown)
    };

    // Reads the bytes that have arrived since the last call; a refusal ends
    // the reading (nothing more is to be handed in).
    std::optional<Refusal> take(const QByteArray &chunk);
    // The refusal of a head or a body that did not come in time (408).
    Refusal timedOut() const;

    Phase phase() const;
    qsizetype requests() const { return m_requests; } // heads read so far
    const Head &current() const { return m_current; } // the last head read

    static Head parseHead(QByteArrayView head);

private:
    Head m_current; // the head of the request whose body is awaited
    QByteArray m_head; // the part of the next request's head seen so far
    qint64 m_bodyLeft = 0; // bytes of the current request's body still to come
    qsizetype m_requests = 0;
};

} // namespace nuvela::backend
