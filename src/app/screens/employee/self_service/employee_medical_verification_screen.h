#pragma once

// "אישורים רפואיים לאימות": the medical clearances parents uploaded for a
// child's return after an illness, waiting to be checked. Each card
// approves (the child may come back) or rejects (the parent is told) its
// document at once, without a confirmation; several may be under way
// together, each card following its own. Whether the staff member may do
// this is the backend's decision.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QNetworkReply;

namespace nuvela {

class AuthProvider;
class ProgressRing;

// One pending document: the child's photo, name and class, who uploaded it
// and when, the parent's note, the file, and "דחה" / "אשר".
class MedicalDocCard : public QFrame {
    Q_OBJECT
public:
    MedicalDocCard(const QJsonObject &document, bool busy, std::function<void()> onApprove,
                   std::function<void()> onReject, QWidget *parent = nullptr);
    ~MedicalDocCard() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *rejectButton() const { return m_reject; }
    // "צפיה במסמך"; null when the document has no file address.
    QPushButton *viewButton() const { return m_view; }
    // Whether the child's photo is shown (else the placeholder).
    bool showsPhoto() const { return m_showsPhoto; }

private:
    void showPlaceholder();

    QLabel *m_photo = nullptr;
    QPushButton *m_approve = nullptr;
    QPushButton *m_reject = nullptr;
    QPushButton *m_view = nullptr;
    ProgressRing *m_ring = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_busy = false;
    bool m_showsPhoto = false;
};

class EmployeeMedicalVerificationScreen : public QWidget {
    Q_OBJECT
public:
    // The first load starts after the page is first shown.
    explicit EmployeeMedicalVerificationScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QList<QJsonObject> &documents() const { return m_documents; }
    bool isBusy(qint64 documentId) const { return m_busy.contains(documentId); }
    QToolButton *refreshButton() const { return m_refresh; }
    // The card of a listed document, or null.
    MedicalDocCard *cardOf(qint64 documentId) const { return m_cards.value(documentId); }

    QCoro::Task<> load();
    QCoro::Task<> verify(qint64 documentId, bool approve);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void setCardBusy(qint64 documentId, bool busy);

    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    QString m_error;
    QList<QJsonObject> m_documents;
    QSet<qint64> m_busy;
    QHash<qint64, QPointer<MedicalDocCard>> m_cards;

    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_emptyError = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
