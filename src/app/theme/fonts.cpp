#include "theme/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace nuvela {

QString registerBundledFonts()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    const QStringList files{QStringLiteral(":/fonts/NotoSansHebrew-Regular.ttf"),
                            QStringLiteral(":/fonts/NotoSansHebrew-Bold.ttf")};
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0 && family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.first();
        }
    }
    return family;
}

QStringList appFontFamilies()
{
    return {registerBundledFonts(), QStringLiteral("Noto Sans"), QStringLiteral("Noto Color Emoji")};
}

} // namespace nuvela
