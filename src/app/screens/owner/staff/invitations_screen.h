#pragma once

// "הזמנות למעון": the invitations the daycare sent, filtered by status and
// kind with a count per status; a new invitation (with the parents already
// recorded on the children as suggestions), resending or cancelling a
// waiting one and resolving a conflict with another daycare.

#include "models/child.h"
#include "models/staff_office.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ModalCard;
class NuvelaAppBar;
class OwnerProvider;

namespace invitations_ui {

struct StatusMeta {
    QString label; // the summary chip's
    QRgb color;
    QString icon;
};
StatusMeta statusMeta(const QString &status);
QRgb statusColor(const QString &status);
// "עובד/ת", "הורה", "ילד/ה", "איש/ת קשר", or the type itself.
QString entityLabel(const QString &entityType);
// The status filter's entries after "כל הסטטוסים": value and label.
const QList<QPair<QString, QString>> &statusFilters();
// The type filter's entries after "כל הסוגים".
const QList<QPair<QString, QString>> &typeFilters();

struct ParentSuggestion {
    QString name;
    QString phone;
    QString relation; // "אבא" or "אמא"
    QString childName;
    QString className;
    // "<name> (<relation> של <child>[ • <class>]) — <phone>"
    QString line() const;
};
// One per father and per mother with a name and a phone (the first child
// met gives the child and class), sorted by the parent's name.
QList<ParentSuggestion> parentSuggestions(const QList<Child> &children);

// The resolution sent for a choice of the conflict dialog: "approve_transfer"
// is "child_transfer" for a child and "employee_leaving" otherwise; the
// others are "mistake".
QString inviterResolution(const QString &choice, const QString &entityType);
// Invitations whose status and kind match the filters (empty is any).
QList<Invitation> filtered(const QList<Invitation> &invitations, const QString &status, const QString &entityType);
// Status and count, in the order each status first occurs.
QList<QPair<QString, int>> statusCounts(const QList<Invitation> &invitations);

} // namespace invitations_ui

// "שלח הזמנה": closes with the body to send, or nothing.
class SendInvitationDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    explicit SendInvitationDialog(QList<invitations_ui::ParentSuggestion> suggestions, QWidget *parent = nullptr);

    QComboBox *typeBox() const { return m_type; }
    QWidget *modeBox() const { return m_modeBox; }
    QPushButton *existingButton() const { return m_existing; }
    QPushButton *manualButton() const { return m_manual; }
    QComboBox *parentPicker() const { return m_picker; }
    QLineEdit *nameInput() const { return m_name; }
    QLineEdit *phoneInput() const { return m_phone; }
    QLineEdit *emailInput() const { return m_email; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString entityType() const { return m_entityType; }
    QString mode() const { return m_mode; }
    bool isPicking() const;

    void setEntityType(const QString &type);
    void setMode(const QString &mode);
    void send();

private:
    void refresh();

    QList<invitations_ui::ParentSuggestion> m_suggestions;
    QString m_entityType = QStringLiteral("parent");
    QString m_mode = QStringLiteral("existing");
    QComboBox *m_type = nullptr;
    QWidget *m_modeBox = nullptr;
    QPushButton *m_existing = nullptr;
    QPushButton *m_manual = nullptr;
    QLabel *m_found = nullptr;
    QComboBox *m_picker = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
};

class InvitationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvitationsScreen(bool embedded = false, OwnerProvider *owner = nullptr, QWidget *parent = nullptr);

    bool isEmbedded() const { return m_embedded; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *addAction() const { return m_addAction; }
    QPushButton *addButton() const { return m_fab; }
    QComboBox *statusFilterBox() const { return m_statusBox; }
    QComboBox *typeFilterBox() const { return m_typeBox; }
    const QList<Invitation> &invitations() const { return m_invitations; }
    bool isLoading() const { return m_loading; }
    const QString &statusFilter() const { return m_statusFilter; }
    const QString &typeFilter() const { return m_typeFilter; }
    // "loading", "empty" or "list".
    QString state() const;

    QCoro::Task<> load();
    void setStatusFilter(const QString &status);
    void setTypeFilter(const QString &entityType);
    QCoro::Task<> showSendDialog();
    QCoro::Task<> resend(Invitation invitation);
    QCoro::Task<> cancel(Invitation invitation);
    QCoro::Task<> showResolveDialog(Invitation invitation);

Q_SIGNALS:
    void loadEnded();
    void actionEnded();
    void dialogOpened(ModalCard *dialog);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeFab();
    QWidget *card(const Invitation &invitation, QWidget *parent);
    QWidget *summary(QWidget *parent);
    QCoro::Task<> resolve(Invitation invitation, QString resolution);
    // The end of an action's call: `doneText` and the list loaded again when
    // it went through, else `failureText` (the holder's error when empty).
    QCoro::Task<> endAction(bool done, QString doneText, QString failureText = QString());

    QPointer<OwnerProvider> m_owner;
    bool m_embedded = false;
    bool m_started = false;
    bool m_loading = false;
    QList<Invitation> m_invitations;
    QString m_statusFilter;
    QString m_typeFilter;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_addAction = nullptr;
    QPushButton *m_fab = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_listView = nullptr;
    QComboBox *m_statusBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QScrollArea *m_summaryScroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QScrollArea *m_listScroll = nullptr;
};

} // namespace nuvela
