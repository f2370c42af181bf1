#pragma once

// The owner's screen of the children's coming birthdays ("תזכורת ימי
// הולדת"): those of today, this week and later this month, each with a
// greeting sent to the child's parents at once, under the settings cards
// of the three birthday message tracks the backend sends and their save
// button. The screen keeps a backend client of its own for its life.

#include "models/child.h"
#include "services/children/birthday_reminders_rules.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class BirthdayTrackCard;

// "שליחת ברכה": the age and date of the coming birthday over the message,
// which the owner may edit; closes with the text on "שלח", with nothing on
// "ביטול" or a tap outside.
class BirthdayGreetingDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    BirthdayGreetingDialog(int age, const QDate &date, const QString &message, QWidget *parent = nullptr);

    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
};

class BirthdayRemindersScreen : public QWidget {
    Q_OBJECT
public:
    explicit BirthdayRemindersScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~BirthdayRemindersScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const QList<Child> &children() const { return m_children; }
    // The rows as the list shows them now.
    QList<birthday_reminders::Row> rows() const;
    // The settings as the cards hold them now.
    birthday_reminders::Settings settings() const;

    BirthdayTrackCard *greetingCard() const { return m_greeting; }
    BirthdayTrackCard *celebrationCard() const { return m_celebration; }
    BirthdayTrackCard *staffCard() const { return m_staff; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The "שלח ברכה" button of each row shown, in list order.
    QList<QPushButton *> greetButtons() const;

    QCoro::Task<> load();
    QCoro::Task<> saveSettings();
    QCoro::Task<> greet(birthday_reminders::Row row);

Q_SIGNALS:
    void loadEnded();
    void saveEnded();
    void greetingEnded();

private:
    AuthProvider *auth() const;
    void render();
    void renderRows();
    void refreshPreviews();
    void applySettings(const birthday_reminders::Settings &settings);
    void updateSaveButton();
    QWidget *rowCard(const birthday_reminders::Row &row);

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    bool m_loading = true;
    bool m_saving = false;
    // Saving writes every key: only after the stored values were read.
    bool m_settingsLoaded = false;
    QList<Child> m_children;
    QString m_daycareName;
    QString m_managerName;

    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    BirthdayTrackCard *m_greeting = nullptr;
    BirthdayTrackCard *m_celebration = nullptr;
    BirthdayTrackCard *m_staff = nullptr;
    QPushButton *m_save = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QWidget *m_empty = nullptr;
};

} // namespace nuvela
