/*
 * Matches the text against one static pattern, built on the first call and reused by later ones.
 */
#include "core/store/contact_fields.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

bool isEmailAddress(QStringView text)
{
    static const QRegularExpression kShape(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return kShape.match(text.toString()).hasMatch();
}

} // namespace nuvela::backend
