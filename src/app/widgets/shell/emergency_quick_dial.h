#pragma once

// The part that the emergency sheets of the owner and the parent share:
// the title, the note that the phone's dialler opens, the video-call button
// of the emergency medical service and the four quick-dial cells (two rows
// of two), at most 400 pixels wide and centred; and the closing warning.
// The sheet that holds it decides what a tap does.

#include "services/owner/emergency_dial.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPushButton>
#include <QWidget>

class QVBoxLayout;

class QLabel;

namespace nuvela {

class BottomSheet;

// One quick-dial cell: the service's label above its number, white on the
// service's colour.
class EmergencyDialCell : public QPushButton {
    Q_OBJECT
public:
    explicit EmergencyDialCell(const emergency::DialCell &cell, QWidget *parent = nullptr);

    QString number() const { return m_number; }
    static QColor colorOf(emergency::DialService service);

private:
    QString m_number;
};

class EmergencyQuickDial : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxBlockWidth = 400;

    explicit EmergencyQuickDial(QWidget *parent = nullptr);

    QPushButton *videoButton() const { return m_video; }
    QList<EmergencyDialCell *> cells() const { return m_cells; }

Q_SIGNALS:
    void videoRequested();
    void dialRequested(const QString &number);

private:
    QPushButton *m_video = nullptr;
    QList<EmergencyDialCell *> m_cells;
};

// A wide button of the emergency sheets: the white glyph and bold text
// centred together on `backgroundToken` (a theme colour token, "@…").
QPushButton *emergencyWideButton(const QString &iconName, const QString &text, const QString &backgroundToken,
                                 int textPx, QWidget *parent = nullptr);

// "שימו לב: לחיצה על חיוג מפעילה שיחה ישירה לשירות החירום."
QLabel *emergencyDialWarning(QWidget *parent = nullptr);

// The top of the distress buttons' sheets: a right-to-left bottom sheet
// named `<prefix>DialSheet` whose body (`<prefix>DialBody`, read as
// "מוקדי חירום — חיוג מהיר") holds the quick dial, a rule and the centred
// bold `heading` in `headingToken`; what follows goes in `column`.
struct EmergencyDialSheet {
    BottomSheet *sheet = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
    EmergencyQuickDial *dial = nullptr;
};
EmergencyDialSheet emergencyDialSheet(const QString &prefix, const QString &heading, const QString &headingToken);

// Dials `number` through the system's dialler; when no dialler takes the
// call, a dialog over the navigator of `context` shows the number in large
// type so it can be dialled from a phone. Completes when that dialog closes.
QCoro::Task<> dialEmergencyNumber(QWidget *context, QString number);

} // namespace nuvela
