/*
 * Runs one backend call as a coroutine: set the token, send the request, shape the reply, and turn
 * a failure into what the catch style asks for. All three steps share one try block, so an
 * exception from the shape function is handled the same way as one from sending. The Swallow
 * styles come first and hide even transport failures. For the other styles a transport failure is
 * mapped by handleError, and the style decides only about the remaining failures.
 */
#pragma once

// Template part of ApiCore::call, kept apart so api_core.h reads as the
// interface. Included at the end of api_core.h.

namespace nuvela {

namespace detail {
template <typename S>
struct IsSwallow : std::false_type {
};
template <typename T>
struct IsSwallow<catching::Swallow<T>> : std::true_type {
};
template <>
struct IsSwallow<catching::SwallowVoid> : std::true_type {
};
template <typename S>
struct IsParseTo : std::false_type {
};
template <typename T>
struct IsParseTo<catching::ParseTo<T>> : std::true_type {
};
template <typename S>
struct IsQuietTo : std::false_type {
};
template <typename T>
struct IsQuietTo<catching::QuietTo<T>> : std::true_type {
};
} // namespace detail

template <typename Shape, typename Style>
auto ApiCore::call(std::optional<QString> token, ApiRequest request, Shape shapeFn, Style style)
    -> QCoro::Task<std::invoke_result_t<Shape, const ApiReply &>>
{
    using T = std::invoke_result_t<Shape, const ApiReply &>;
    std::exception_ptr failure;
    std::optional<TransportFailure> transportFailure;
    try {
        if (token)
            setAuthToken(*token);
        ApiReply reply = co_await send(std::move(request));
        if constexpr (std::is_void_v<T>) {
            shapeFn(reply);
            co_return;
        } else {
            co_return shapeFn(reply);
        }
    } catch (const TransportFailure &f) {
        // Copied beside the exception_ptr because handleError takes the typed failure, which catch
        // (...) could not give.
        transportFailure = f;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }

    if constexpr (detail::IsSwallow<Style>::value) {
        // Nothing mapped, nothing logged.
        if constexpr (std::is_void_v<T>)
            co_return;
        else
            co_return T(std::move(style.fallback));
    } else {
        // This comes before the style is looked at, so ParseTo and QuietTo calls still throw on a
        // transport failure; their fallback covers other failures, such as a reply of the wrong
        // shape.
        if (transportFailure)
            std::rethrow_exception(handleError(*transportFailure));
        if constexpr (std::is_same_v<Style, catching::Parse>) {
            logParseFailure(failure);
            throw AppException(QStringLiteral("שגיאה בפענוח הנתונים מהשרת"));
        } else if constexpr (std::is_same_v<Style, catching::Rethrow>) {
            std::rethrow_exception(failure);
        } else if constexpr (std::is_same_v<Style, catching::Text>) {
            throw AppException(style.text);
        } else if constexpr (detail::IsParseTo<Style>::value) {
            logParseFailure(failure);
            co_return T(std::move(style.fallback));
        } else {
            // A new style type needs its own branch above, or the build stops here.
            static_assert(detail::IsQuietTo<Style>::value, "unknown catch style");
            co_return T(std::move(style.fallback));
        }
    }
}

} // namespace nuvela
