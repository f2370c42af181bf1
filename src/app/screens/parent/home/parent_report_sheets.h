/*
 * Declares two bottom sheets of the same shape: accessors for state and widgets, setters that
 * store a choice and redraw, and a submit coroutine that sends what is stored. show() creates a
 * sheet and opens it. The constructor fills in the widget pointers and ends with the first
 * render(), so they can be used as soon as the object exists.
 */
#pragma once

// The parent's two reports from the home's quick actions: an absence
// ahead of time (which child, why, from which day and until which) and
// the health declaration before a child comes in (which child and three
// confirmations). Each sends once per tap, closes on success with a snack
// bar and stays open with what was entered when the send fails.

#include "models/child.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
class CustomButton;
class FlowLayout;

// The state lives in m_child, m_reason, m_start, m_end and m_sending, and the widgets mirror it.
// The exception is m_reasonText, whose text is read when the report is sent.
class ParentAbsenceSheet : public BottomSheet {
    Q_OBJECT
public:
    ParentAbsenceSheet(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth, ChildrenProvider *children);

    std::optional<qint64> chosenChild() const { return m_child; }
    QString reason() const { return m_reason; }
    QDate startDate() const { return m_start; }
    std::optional<QDate> endDate() const { return m_end; }
    bool isSending() const { return m_sending; }

    QList<QAbstractButton *> childChips() const;
    QComboBox *reasonBox() const { return m_reasonBox; }
    QPlainTextEdit *reasonText() const { return m_reasonText; }
    QPushButton *startBox() const { return m_startBox; }
    QPushButton *endBox() const { return m_endBox; }
    QAbstractButton *clearEndButton() const { return m_clearEnd; }
    QLabel *totalLabel() const { return m_total; }
    CustomButton *sendButton() const { return m_send; }

    void chooseChild(qint64 id, bool chosen);
    void setReason(const QString &reason);
    void setStartDate(const QDate &day);
    void setEndDate(const std::optional<QDate> &day);
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    QCoro::Task<> submitAbsence();

Q_SIGNALS:
    // Emitted after a send attempt, successful or not, if the sheet still exists. A call that
    // returns at the first checks does not emit it.
    void sendEnded();

private:
    void render();

    // Turns null if the provider is destroyed first; a null auth counts as not logged in.
    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QString m_reason = QStringLiteral("sick");
    std::optional<qint64> m_child;
    QDate m_start;
    // Unset means a single day, the one in m_start.
    std::optional<QDate> m_end;
    bool m_sending = false;

    FlowLayout *m_chips = nullptr;
    QComboBox *m_reasonBox = nullptr;
    QWidget *m_reasonField = nullptr;
    QPlainTextEdit *m_reasonText = nullptr;
    QPushButton *m_startBox = nullptr;
    QPushButton *m_endBox = nullptr;
    QAbstractButton *m_clearEnd = nullptr;
    QLabel *m_total = nullptr;
    CustomButton *m_send = nullptr;
};

// Keeps only the chosen child as a value of its own; the ticks are held by the check boxes.
class ParentHealthDeclarationSheet : public BottomSheet {
    Q_OBJECT
public:
    ParentHealthDeclarationSheet(AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth, ChildrenProvider *children);

    std::optional<qint64> chosenChild() const { return m_child; }
    QList<QAbstractButton *> childChips() const;
    QList<QCheckBox *> confirmations() const { return m_boxes; }
    CustomButton *sendButton() const { return m_send; }

    void chooseChild(qint64 id, bool chosen);
    QCoro::Task<> submitDeclaration();

Q_SIGNALS:
    void sendEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    std::optional<qint64> m_child;
    FlowLayout *m_chips = nullptr;
    // Filled in the order healthy, no symptoms, no contact, which the send relies on.
    QList<QCheckBox *> m_boxes;
    CustomButton *m_send = nullptr;
};

} // namespace nuvela
