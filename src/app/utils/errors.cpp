/*
 * Turns exceptions into display text. The overload for an exception_ptr rethrows it to reach the
 * object and hands it to the overload for a reference, which prefers the toString of NuvelaError
 * and TransportFailure and otherwise reads what() as UTF-8.
 */
#include "utils/errors.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

const char *NuvelaError::what() const noexcept
{
    // The bytes are kept in the object because the returned pointer must outlive this call; the
    // next call to what() replaces them, so an older pointer should not be kept.
    m_what = toString().toUtf8();
    return m_what.constData();
}

QString transportFailureKindName(TransportFailureKind kind)
{
    switch (kind) {
    case TransportFailureKind::connectionTimeout:
        return u"connectionTimeout"_s;
    case TransportFailureKind::sendTimeout:
        return u"sendTimeout"_s;
    case TransportFailureKind::receiveTimeout:
        return u"receiveTimeout"_s;
    case TransportFailureKind::badCertificate:
        return u"badCertificate"_s;
    case TransportFailureKind::badResponse:
        return u"badResponse"_s;
    case TransportFailureKind::cancel:
        return u"cancel"_s;
    case TransportFailureKind::connectionError:
        return u"connectionError"_s;
    case TransportFailureKind::unknown:
        return u"unknown"_s;
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new kind isn't handled.
    return u"unknown"_s;
}

QString TransportFailure::toString() const
{
    QString text = u"TransportFailure ["_s + transportFailureKindName(kind) + u"]: "_s + message;
    if (replyStatus)
        text += u" (HTTP "_s + QString::number(*replyStatus) + u')';
    return text;
}

QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const NuvelaError *>(&error))
        return own->toString();
    if (const auto *transport = dynamic_cast<const TransportFailure *>(&error))
        return transport->toString();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so it gives empty text instead.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        // Catches thrown values that don't derive from std::exception, such as an int.
        return u"unknown error"_s;
    }
}

} // namespace nuvela
