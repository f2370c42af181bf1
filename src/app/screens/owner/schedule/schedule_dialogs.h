#pragma once

// The dialogs of the weekly staff schedule: the shift editor ("ערוך
// שיבוץ"), the setup gate ("לפני סידור: יש להשלים הגדרות") and the
// generator's messages sheet.

#include "models/daycare_class.h"
#include "models/employee.h"
#include "services/schedule/schedule_week_rules.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/modal_card.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nuvela {

// Closes with the edited cell as a map (`class_id` empty for none) on
// save, without a value on "ביטול" or a tap outside.
class ShiftEditorDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    ShiftEditorDialog(std::optional<Employee> employee, QString day, schedule_week::Cell cell,
                      const QList<DaycareClass> &classes, QWidget *parent = nullptr);

    QComboBox *placeBox() const { return m_place; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *endButton() const { return m_endButton; }
    QLabel *warning() const { return m_warning; }
    QCheckBox *approval() const { return m_approval; }
    QLineEdit *note() const { return m_note; }
    QPushButton *saveButton() const { return m_save; }
    bool warningDue() const;
    void setTimes(const QString &start, const QString &end);
    // The cell the save would write (none for the empty assignment).
    std::optional<schedule_week::Cell> result() const;

    static QVariantMap toMap(const std::optional<schedule_week::Cell> &cell);
    static std::optional<schedule_week::Cell> fromMap(const QVariantMap &map);

private:
    QCoro::Task<> pick(bool start);
    void refresh();

    std::optional<Employee> m_employee;
    QString m_day;
    schedule_week::Cell m_cell;
    QComboBox *m_place = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QWidget *m_warningBox = nullptr;
    QLabel *m_warning = nullptr;
    QCheckBox *m_approval = nullptr;
    QLineEdit *m_note = nullptr;
    QPushButton *m_save = nullptr;
};

// The setup gate. Closes with {"recheck": true} or {"target": …,
// "employee_id": …} for an item's button; "סגור", Escape or a tap outside
// close it without a value, leaving the week on screen.
class ScheduleSetupDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    explicit ScheduleSetupDialog(const QList<QJsonObject> &items, QWidget *parent = nullptr);

    QPushButton *recheckButton() const { return m_recheck; }
    QPushButton *closeButton() const { return m_close; }
    QList<QPushButton *> itemButtons() const { return m_buttons; }

private:
    QPushButton *m_recheck = nullptr;
    QPushButton *m_close = nullptr;
    QList<QPushButton *> m_buttons;
};

// The generator's warnings and notices; "העתק הכל ללוח" copies them.
class GeneratorMessagesSheet : public BottomSheet {
    Q_OBJECT
public:
    GeneratorMessagesSheet(const QStringList &warnings, const QStringList &notices, QWidget *parent = nullptr);

    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void copyAsked();

private:
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace nuvela
