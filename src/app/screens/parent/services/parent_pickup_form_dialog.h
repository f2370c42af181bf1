#pragma once

// The add and edit form of a pickup person: name, phone, identity number,
// relationship, kind with its dates, and notes. It holds the form for one
// opening; the pickup page sends it. While a save runs its save button
// sends nothing more.

#include "services/parent/parent_self_service.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class PickupFormDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    // `recordId` is set for an edit.
    PickupFormDialog(qint64 childId, const QString &childName, parent_self_service::PickupForm form,
                     std::optional<qint64> recordId, QWidget *parent = nullptr);

    bool isEdit() const { return m_recordId.has_value(); }
    qint64 childId() const { return m_childId; }
    std::optional<qint64> recordId() const { return m_recordId; }
    // The form as the fields hold it now.
    parent_self_service::PickupForm form() const;
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving) { m_saving = saving; }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *idNumberField() const { return m_idNumber; }
    QComboBox *relationshipList() const { return m_relationship; }
    QComboBox *kindList() const { return m_kind; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *endButton() const { return m_end; }
    QPushButton *oneDayButton() const { return m_oneDay; }

    // What the date buttons do with a picked day (tests call them directly).
    void setStart(const QDate &day);
    void setEnd(const QDate &day);
    void setOneDay(const QDate &day);

Q_SIGNALS:
    void saveRequested();

private:
    QCoro::Task<> pickDay(int which);
    void refreshDates();

    qint64 m_childId = 0;
    std::optional<qint64> m_recordId;
    parent_self_service::PickupForm m_dates; // the kind and dates
    bool m_saving = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_idNumber = nullptr;
    QComboBox *m_relationship = nullptr;
    QComboBox *m_kind = nullptr;
    QWidget *m_rangeRow = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_oneDay = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nuvela
