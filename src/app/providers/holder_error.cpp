/*
 * Turns a caught exception into a holder's failure text, rethrowing it to tell the program's own
 * errors from others, and gives the fixed not-signed-in text.
 */
#include "providers/holder_error.h"

#include "utils/errors.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString holderErrorText(const std::exception_ptr &error)
{
    QString text;
    try {
        // `error` must hold an exception: rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const NuvelaError &own) {
        text = own.message();
    } catch (...) {
        text = errorText(error);
    }
    return text.remove(u"Exception: "_s);
}

QString notSignedInText()
{
    return u"לא מחובר"_s;
}

} // namespace nuvela
