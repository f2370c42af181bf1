#include "utils/local_timestamp.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString localTimestamp(const QDateTime &when)
{
    return when.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

} // namespace nuvela
