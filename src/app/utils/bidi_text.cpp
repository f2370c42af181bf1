#include "utils/bidi_text.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::bidi {

bool hasRightToLeftLetters(QStringView text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString withRunsAsWritten(const QString &text)
{
    // A number is digits with ":", ".", ",", "/" inside (a time, a date, an
    // amount); a chain is two numbers or more, each joined to the next by a
    // dash, an arrow or a tilde (blanks around it allowed) or by one blank.
    static const QRegularExpression chain(uR"(\d+(?:[:.,/]\d+)*(?:(?:[ ]*[-–—→~][ ]*|[ ])\d+(?:[:.,/]\d+)*)+)"_s);
    // A chain has two digits at least, apart: most texts a screen draws
    // (every label and button it paints passes here) have none, and are
    // not handed to the expression, whose first match compiles it.
    qsizetype digits = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9' && ++digits == 2)
            break;
    }
    if (digits < 2)
        return text;
    QString shown;
    qsizetype from = 0;
    for (auto it = chain.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += QStringView(text).sliced(from, match.capturedStart() - from);
        // A mark on both sides: the digits and signs inside take the
        // direction of the marks, whatever stands around them.
        shown += kLeftToRightMark;
        shown += match.capturedView();
        shown += kLeftToRightMark;
        from = match.capturedEnd();
    }
    if (from == 0)
        return text;
    shown += QStringView(text).sliced(from);
    return shown;
}

QString withoutMarks(QString text)
{
    text.remove(kRightToLeftMark);
    text.remove(kLeftToRightMark);
    return text;
}

} // namespace nuvela::bidi
