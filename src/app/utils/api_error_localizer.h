#pragma once

#include <QString>

namespace nuvela {

// Turns an English server error text into Hebrew for the user. Texts that
// already hold Hebrew come back as they are; unknown texts are prefixed
// with "שגיאה: ".
class ApiErrorLocalizer {
public:
    static QString localize(const QString &text);

private:
    static bool hasHebrew(const QString &text);
    static bool looksLikeExceptionWrapper(const QString &text);
};

} // namespace nuvela
