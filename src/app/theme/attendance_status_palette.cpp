/*
 * Finds the colours and label for a status word by searching a fixed table, with a grey entry for
 * words it lacks. Both live in function-local statics, so the references forStatus returns stay
 * valid after the call.
 */
#include "theme/attendance_status_palette.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

struct Row {
    // Synonyms that share one look; "present" yields the entry whose key is "arrived".
    QStringList words;
    AttendanceStatusInfo info;
};

const QList<Row> &rows()
{
    // Words here must be lower case, since forStatus lowers its input before comparing.
    static const QList<Row> table{
        {{u"arrived"_s, u"present"_s}, {QColor(0x9EE5BF), QColor(0x2D5A3D), u"הגיע/ה"_s, u"arrived"_s}},
        {{u"late"_s}, {QColor(0xFFC199), QColor(0x5A3D2D), u"מאחר/ת"_s, u"late"_s}},
        {{u"not_coming"_s, u"absent"_s}, {QColor(0xFFA3A3), QColor(0x5A2D2D), u"לא מגיע/ה"_s, u"not_coming"_s}},
        {{u"sick"_s}, {QColor(0xF5ADFF), QColor(0x4A2D5A), u"חולה"_s, u"sick"_s}},
        {{u"vacation"_s}, {QColor(0xA8B7FF), QColor(0x2D3A5A), u"חופשה"_s, u"vacation"_s}},
        {{u"left"_s}, {QColor(0x80DEEA), QColor(0x00695C), u"יצא/ה"_s, u"left"_s}},
    };
    return table;
}

} // namespace

const AttendanceStatusInfo &AttendanceStatusPalette::forStatus(const QString &status)
{
    static const AttendanceStatusInfo unmarked{QColor(0xE0E0E0), QColor(0x666666), u"לא סומן"_s, u"unmarked"_s};
    const QString word = status.trimmed().toLower();
    for (const Row &row : rows()) {
        if (row.words.contains(word))
            return row.info;
    }
    return unmarked;
}

} // namespace nuvela
