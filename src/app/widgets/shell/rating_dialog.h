#pragma once

// The rating prompt: one to five stars, for 1 to 3 an optional note of what
// could be better, then a thank-you. The answer goes to the backend with
// the session token; without a session nothing is sent and the thank-you
// follows at once. A failed send keeps the form with the error in red. A
// tap outside closes the dialog.

#include "providers/auth_provider.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace nuvela {

class CustomButton;

class RatingDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    static constexpr int kMaxFeedback = 600;

    explicit RatingDialog(AuthProvider *auth, QWidget *parent = nullptr);

    // Opens the dialog over `context`'s navigator; completes when it closes.
    static QCoro::Task<> show(QWidget *context);
    // Makes RatingService show this dialog (once per process is enough).
    static void install();

    int rating() const { return m_rating; }
    bool sending() const { return m_sending; }
    bool sent() const { return m_sent; }
    std::optional<QString> error() const { return m_error; }

    // Star n is stars().at(n - 1).
    QList<QToolButton *> stars() const { return m_stars; }
    QWidget *feedbackBox() const { return m_feedbackBox; }
    QPlainTextEdit *feedbackField() const { return m_feedback; }
    QLabel *storeNote() const { return m_storeNote; }
    QLabel *errorLabel() const { return m_errorLabel; }
    CustomButton *sendButton() const { return m_send; }
    QPushButton *laterButton() const { return m_later; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *thanksText() const { return m_thanksText; }

    void setRating(int rating);
    QCoro::Task<> send();

private:
    QWidget *buildForm();
    QWidget *buildThanks();
    void refresh();

    QPointer<AuthProvider> m_auth;
    int m_rating = 0;
    bool m_sending = false;
    bool m_sent = false;
    std::optional<QString> m_error;

    QStackedLayout *m_views = nullptr;
    QList<QToolButton *> m_stars;
    QWidget *m_feedbackBox = nullptr;
    QPlainTextEdit *m_feedback = nullptr;
    QLabel *m_storeNote = nullptr;
    QLabel *m_errorLabel = nullptr;
    CustomButton *m_send = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_thanksText = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace nuvela
