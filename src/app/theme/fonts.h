#pragma once

#include <QString>
#include <QStringList>

namespace nuvela {

// Registers the fonts bundled with the program (Noto Sans Hebrew) and
// returns the family name to use for all text. Safe to call again.
QString registerBundledFonts();

// The families of all text, in order: the bundled Hebrew one, the one that
// draws Latin letters, digits and punctuation, and the one of the emoji the
// screens show. Naming them keeps each such character in one known font,
// instead of a walk through the system's fonts for each size and weight in
// use (the emoji font comes last: it has digits of its own).
QStringList appFontFamilies();

// Once the bundled fonts are registered: works out, on a pooled thread, the
// lists of fonts Qt falls back to for the program's families in common and
// Hebrew text. Qt keeps those lists for the whole process (font engines it
// keeps per thread), and they cost the first text on screen more than its
// font engines do; the first screen then finds them made. Call it on the GUI
// thread before that thread's first text: it reads the font database first
// itself, so the two do not wait on each other's lock.
void prepareFontFallbacksAhead();

// A text's font as a screen asks for it: its pixel size and weight, and
// whether Latin letters stand beside its Hebrew (drawn by the next family).
struct FontFace {
    int pixelSize = 14;
    int weight = 400;
    bool withLatin = false;
};

// Once the bundled fonts are registered: makes, on a pooled thread and in
// the order given, the program's font engines for each face. Qt keeps
// engines per thread, so the GUI thread still makes its own, but the
// fontconfig answers each engine is made from (the program keeps those for
// every thread) are then ready for it. Give the faces the first screen
// measures, in the order it measures them.
void prepareFontEnginesAhead(const QList<FontFace> &faces);

// The weight text of `weight` is drawn in. The program's families have few
// faces (the bundled Hebrew one a regular and a bold), and Qt draws a weight
// between two faces with the nearer one. A weight that every family draws
// with the same face as another weight gets that weight's name, so the two
// share one font engine (its glyphs, its fontconfig match, its shaping
// tables) where Qt made one for each of them. A family with a face of its
// own for the weight keeps it.
int appFontWeight(int weight);

// The rule behind appFontWeight, for the weights each family has faces of
// (upright ones): `weight`, or a weight every family draws with the same
// faces. A weight is not moved past the bold line onto a face that is not
// bold, which Qt would embolden.
int sharedFaceWeight(int weight, const QList<QList<int>> &familyFaceWeights);

} // namespace nuvela
