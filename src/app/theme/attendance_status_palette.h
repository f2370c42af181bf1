#pragma once

#include <QColor>
#include <QString>

namespace nuvela {

// How one attendance status is shown: its colours and Hebrew label.
struct AttendanceStatusInfo {
    QColor background;
    QColor foreground;
    QString label;
    QString key; // "arrived", "late", "not_coming", "sick", "vacation", "left", "unmarked"
};

// The colours and labels of the attendance status words the backend sends
// for a child or a staff member.
class AttendanceStatusPalette {
public:
    // Case and surrounding spaces are ignored; an unknown word, or an empty
    // one, is "unmarked".
    static const AttendanceStatusInfo &forStatus(const QString &status);
};

} // namespace nuvela
