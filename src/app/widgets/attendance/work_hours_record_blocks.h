#pragma once

// The read-only blocks of a staff member's monthly hours record, shared by
// the owner's approval screen and the staff member's own: the status card,
// the counter chips, the extras card, the hours table, the signatures card
// and a card with one centred line. Each is built from what
// services/work_hours/work_hours_record.h derives from the reply.

#include "services/work_hours/work_hours_record.h"

#include <QColor>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QWidget;

namespace nuvela::work_hours_ui {

// The colour of a theme token (the text colour for an unknown name).
QColor tokenColor(const QString &token);
// The colour at `alpha` opacity as a style sheet's "#AARRGGBB".
QString withAlpha(QColor color, double alpha);
// A white card with the given object name and inner spacing.
QFrame *card(const QString &objectName, QWidget *parent = nullptr);
// A chip: the text in the colour on the same colour at `tint` opacity.
QLabel *tintedChip(const QString &text, const QColor &color, double tint, const QString &objectName,
                   QWidget *parent = nullptr);

struct StatusCardData {
    QString title; // "<name> — <month> <year>"
    QString employeeNumber; // shown as "מספר עובד: …" when not empty
    work_hours::StatusChip chip;
    std::optional<QString> totalHours; // with an approval: "סה"כ … שעות" and "… ימים"
    QString totalDays;
};
QFrame *statusCard(const StatusCardData &data, QWidget *parent = nullptr);
// The chips in one wrapping card; null when there are none.
QFrame *counterCard(const QList<work_hours::CounterChip> &chips, QWidget *parent = nullptr);
// Null when there are no lines.
QFrame *extrasCard(const QList<work_hours::ExtraLine> &lines, QWidget *parent = nullptr);
// The day rows under "תאריך", "כניסה", "יציאה", "שעות" (and "סטטוס"),
// scrolling sideways when wider than the card.
QFrame *hoursTable(const QList<work_hours::HoursRow> &rows, bool withStatus, QWidget *parent = nullptr);
QFrame *signaturesCard(const QList<work_hours::SignatureLine> &lines, QWidget *parent = nullptr);
// A card with one centred grey line.
QFrame *messageCard(const QString &text, const QString &objectName, QWidget *parent = nullptr);

} // namespace nuvela::work_hours_ui
