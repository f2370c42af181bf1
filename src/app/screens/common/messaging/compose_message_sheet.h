#pragma once

// "הודעה חדשה": one message to many at once, shared by the owner, staff
// members and parents. The backend says whom the signed-in user may address
// (quick groups, the parents of a class, single managers, staff members and
// parents) and over which channels; the sheet offers exactly that, with a
// subject, a quick template, the message, an image or a send time, and a
// summary line. Embedded in another screen's tab it empties itself after a
// send and runs `onSent`; as a page of its own it closes with true.

#include "services/messaging/compose_rules.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ExpandableSection;
class NuvelaAppBar;
class ProgressRing;

// The floating "שליחה" button: grey with a spinner while sending (and then
// deaf to presses); otherwise it shrinks a little while pressed.
class ComposeSendButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    explicit ComposeSendButton(QWidget *parent = nullptr);

    void setSending(bool sending);
    bool isSending() const { return m_sending; }
    bool isPressedDown() const { return m_pressed; }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // Where the button stands at full size.
    void setBaseGeometry(const QRect &rect);

Q_SIGNALS:
    void send();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void press(bool down);
    void restyle();

    bool m_sending = false;
    bool m_pressed = false;
    qreal m_scale = 1.0;
    QRect m_base;
    QPropertyAnimation *m_animation = nullptr;
    ProgressRing *m_ring = nullptr;
};

class ComposeMessageSheet : public QWidget {
    Q_OBJECT
public:
    ComposeMessageSheet(AuthProvider *auth, bool embedded = false, std::function<void()> onSent = {},
                        const QString &initialSearch = QString(), QWidget *parent = nullptr);

    // The page's title, "הודעה חדשה" unless a caller names the page (a
    // child's card: "שלח הודעה להורי …").
    void setTitle(const QString &title);

    bool isEmbedded() const { return m_embedded; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_error; }
    const compose::ComposeOptions &options() const { return m_options; }
    const compose::Selection &selection() const { return m_selection; }
    const QList<compose::MessageTemplate> &templates() const { return m_templates; }
    int recipientCount() const;
    const std::optional<QDateTime> &scheduledAt() const { return m_scheduledAt; }
    const std::optional<QString> &imagePath() const { return m_image; }
    bool isSending() const { return m_sending; }
    QString searchText() const { return m_searchText; }

    NuvelaAppBar *appBar() const { return m_bar; }
    QLineEdit *searchField() const { return m_search; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *messageField() const { return m_message; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *errorLabel() const { return m_errorText; }
    QToolButton *templateButton() const { return m_templateButton; }
    QPushButton *imageButton() const { return m_imageButton; }
    QPushButton *scheduleButton() const { return m_scheduleButton; }
    QWidget *sendNowButton() const { return m_sendNow; }
    ComposeSendButton *sendButton() const { return m_sendButton; }
    // The parents' section, while it is shown.
    ExpandableSection *parentsSection() const { return m_parentsSection; }

    // The choices, as a tap on their chips and rows makes them.
    void selectGroup(const std::optional<QString> &key, std::optional<qint64> classId = std::nullopt);
    void toggleRecipient(const QString &type, qint64 id);
    void toggleChannel(const QString &channel);
    void insertTemplate(const QString &body);
    void clearSchedule();
    void clearImage();

    QCoro::Task<> load();
    QCoro::Task<> pickImage();
    QCoro::Task<> pickScheduledAt();
    QCoro::Task<> send();

Q_SIGNALS:
    void loadEnded();
    void sendEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildContent();
    void renderRecipients();
    void renderChannels();
    void renderImage();
    void renderSchedule();
    void updateSummary();
    void placeSendButton();
    void showReady();
    void resetAfterSend();
    QWidget *personRow(const QString &type, const compose::Person &person, QWidget *parent);
    void addIndividualSection(QVBoxLayout *into, const QString &title, const QString &type,
                              const QList<compose::Person> &people);

    QPointer<AuthProvider> m_auth;
    bool m_embedded = false;
    std::function<void()> m_onSent;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    compose::ComposeOptions m_options;
    compose::Selection m_selection;
    QList<compose::MessageTemplate> m_templates;
    QString m_searchText;
    bool m_parentsOpen = false;
    std::optional<QDateTime> m_scheduledAt;
    std::optional<QString> m_image;
    bool m_sending = false;
    bool m_messageTouched = false;

    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_states = nullptr;
    QLabel *m_errorText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_groupsBox = nullptr;
    QWidget *m_peopleBox = nullptr;
    QWidget *m_channelsBox = nullptr;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_subject = nullptr;
    QWidget *m_templateRow = nullptr;
    QToolButton *m_templateButton = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QWidget *m_imageBox = nullptr;
    QPushButton *m_imageButton = nullptr;
    QPushButton *m_scheduleButton = nullptr;
    QWidget *m_sendNow = nullptr;
    QLabel *m_summary = nullptr;
    ExpandableSection *m_parentsSection = nullptr;
    ComposeSendButton *m_sendButton = nullptr;
};

} // namespace nuvela
