#include "theme/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>
#include <QThreadPool>

#include <array>
#include <cstdlib>
#include <optional>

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

void prepareFontFallbacksAhead()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || registerBundledFonts().isEmpty())
        return;
    // The theme's weights read the font database: read here, before the
    // thread takes its lock for the whole of each lookup.
    appFontWeight(QFont::Normal);
    QThreadPool::globalInstance()->start([families = appFontFamilies()] {
        // Qt keys the lists by the matched family, its style, the style hint
        // and the script, not by size or weight: one font of the program's
        // families serves every text of theirs.
        QFont font;
        font.setFamilies(families);
        const QFontMetrics metrics(font);
        static_cast<void>(metrics.height());
        static_cast<void>(metrics.horizontalAdvance(QStringLiteral(u"\u05D0")));
    });
}

void prepareFontEnginesAhead(const QList<FontFace> &faces)
{
    if (faces.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        || registerBundledFonts().isEmpty())
        return;
    QThreadPool::globalInstance()->start([families = appFontFamilies(), faces] {
        for (const FontFace &face : faces) {
            QFont font;
            font.setFamilies(families);
            font.setPixelSize(face.pixelSize);
            font.setWeight(QFont::Weight(face.weight));
            // The engine is made for the font's metrics, the next family's for
            // a letter the first lacks; neither shapes text, which would
            // copy each face's layout tables for this thread.
            const QFontMetrics metrics(font);
            static_cast<void>(metrics.height());
            if (face.withLatin)
                static_cast<void>(metrics.horizontalAdvance(QChar(u'A')));
        }
    });
}

namespace {

// The face Qt picks for `weight` among `faces`: the nearest, or none on a tie.
std::optional<int> nearestFace(int weight, const QList<int> &faces)
{
    std::optional<int> best;
    bool tie = false;
    for (const int face : faces) {
        if (!best || std::abs(face - weight) < std::abs(*best - weight)) {
            best = face;
            tie = false;
        } else if (std::abs(face - weight) == std::abs(*best - weight) && face != *best) {
            tie = true;
        }
    }
    return tie ? std::nullopt : best;
}

} // namespace

int sharedFaceWeight(int weight, const QList<QList<int>> &familyFaceWeights)
{
    QList<int> faces;
    for (const QList<int> &family : familyFaceWeights) {
        const std::optional<int> face = nearestFace(weight, family);
        if (!face)
            return weight;
        faces.append(*face);
    }
    for (const int candidate : std::as_const(faces)) {
        if (candidate == weight)
            return weight;
        bool same = true;
        for (qsizetype i = 0; i < faces.size() && same; ++i) {
            const bool crossesBold = (weight >= QFont::Bold) != (candidate >= QFont::Bold);
            same = nearestFace(candidate, familyFaceWeights.at(i)) == faces.at(i)
                && (!crossesBold || faces.at(i) >= QFont::Bold);
        }
        if (same)
            return candidate;
    }
    return weight;
}

int appFontWeight(int weight)
{
    if (weight % 100 != 0 || weight < 100 || weight > 900)
        return weight;
    // The faces are known once the bundled family is registered, which needs
    // the application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || registerBundledFonts().isEmpty())
        return weight;
    // Weights in hundreds, worked out once from the faces installed.
    static const std::array<int, 10> shared = [] {
        QList<QList<int>> families;
        const QStringList names = appFontFamilies();
        // The emoji family's pictures have no weight.
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            QList<int> faces;
            for (const QString &style : QFontDatabase::styles(names.at(i))) {
                if (!QFontDatabase::italic(names.at(i), style))
                    faces.append(QFontDatabase::weight(names.at(i), style));
            }
            if (!faces.isEmpty())
                families.append(faces);
        }
        std::array<int, 10> table{};
        for (int hundreds = 1; hundreds <= 9; ++hundreds)
            table[hundreds] = families.isEmpty() ? hundreds * 100 : sharedFaceWeight(hundreds * 100, families);
        return table;
    }();
    return shared[weight / 100];
}

} // namespace nuvela
