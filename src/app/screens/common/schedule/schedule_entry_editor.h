#pragma once

// The owner's form for one segment of the daily schedule: its times,
// title, activity type, description and the guidance the staff read before
// it. It saves through the backend itself and closes with true only once
// the backend took the segment; "ביטול" closes with false, a tap outside
// without a value.

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QTime>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class AuthProvider;

class ScheduleEntryEditor : public DismissibleModalCard {
    Q_OBJECT
public:
    // `entry` none: a new segment. `scheduleDate` only in the mode of a
    // specific date; `classId` the screen's class (none for all classes).
    ScheduleEntryEditor(AuthProvider *auth, std::optional<QJsonObject> entry, std::optional<QString> scheduleDate,
                        std::optional<qint64> classId, QWidget *parent = nullptr);

    QPushButton *startTile() const { return m_startTile; }
    QPushButton *endTile() const { return m_endTile; }
    QLineEdit *titleField() const { return m_title; }
    QComboBox *typeBox() const { return m_type; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPlainTextEdit *guidanceField() const { return m_guidance; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    std::optional<QTime> startTime() const { return m_start; }
    std::optional<QTime> endTime() const { return m_end; }
    void setStartTime(const QTime &time);
    void setEndTime(const QTime &time);
    QString activityType() const { return m_activityType; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> save();

Q_SIGNALS:
    void saveEnded();

private:
    QCoro::Task<> pickTime(bool start);
    void refresh();

    QPointer<AuthProvider> m_auth;
    QJsonObject m_entry;
    std::optional<QString> m_scheduleDate;
    std::optional<qint64> m_classId;
    std::optional<QTime> m_start;
    std::optional<QTime> m_end;
    QString m_activityType = QStringLiteral("custom");
    bool m_saving = false;

    QPushButton *m_startTile = nullptr;
    QPushButton *m_endTile = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_type = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPlainTextEdit *m_guidance = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nuvela
