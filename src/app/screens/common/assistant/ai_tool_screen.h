#pragma once

// One tool of the writing assistant: the user describes in a sentence what
// is wanted (typed or dictated), may choose a class as context and the
// result's language, and asks for a draft. The draft can be rated, written
// again, copied, translated, handed to the parents' messaging, added to the
// day's schedule, kept in the journal or sent on to Publer; the backend
// does all of it, the page gathers the input and reports the outcome.

#include "models/ai_assistant.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

class AiToolScreen : public QWidget {
    Q_OBJECT
public:
    // Without `auth` and `owner` the page reads the application's holders;
    // the class choices are the owner holder's class list as it stands.
    explicit AiToolScreen(AiTool tool, AuthProvider *auth = nullptr, OwnerProvider *owner = nullptr,
                          QWidget *parent = nullptr);
    ~AiToolScreen() override;

    const AiTool &tool() const { return m_tool; }
    const std::optional<AiChatResult> &result() const { return m_result; }
    bool isBusy() const { return m_busy; }
    bool isSpeechAvailable() const { return m_speechAvailable; }
    bool isListening() const { return m_listening; }
    std::optional<qint64> chosenClass() const { return m_classId; }
    QString outputLanguage() const { return m_language; }

    NuvelaAppBar *appBar() const { return m_bar; }
    QComboBox *classChoice() const { return m_classChoice; }
    QComboBox *languageChoice() const { return m_languageChoice; }
    QPlainTextEdit *promptField() const { return m_prompt; }
    QPushButton *generateButton() const { return m_generate; }
    QToolButton *microphoneButton() const { return m_mic; }
    // The draft card, while there is a draft.
    QWidget *draftCard() const { return m_card; }

    // Asks for a draft from the trimmed prompt.
    QCoro::Task<> generate();
    // One of the draft's actions: "copy", "translate", "send-parents",
    // "add-to-schedule", "save-to-journal", "publer".
    QCoro::Task<> runAction(QString key);
    // Rates the draft: 1 or −1.
    QCoro::Task<> feedback(int rating);
    void toggleListen();

Q_SIGNALS:
    void generationEnded();
    void actionEnded(const QString &key);
    void feedbackEnded();

private:
    AuthProvider *auth() const;
    OwnerProvider *owner() const;
    std::optional<QString> token() const;
    QCoro::Task<> initSpeech();
    void fillClassChoices();
    void refreshGenerateButton();
    void refreshMicrophone();
    void rebuildDraftCard();
    QWidget *buildDraftCard(const AiChatResult &result);
    // The schedule entry's title, start and end, or none when dismissed.
    QCoro::Task<std::optional<QStringList>> promptScheduleParams();

    AiTool m_tool;
    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    std::shared_ptr<ApiService> m_api;
    std::optional<AiChatResult> m_result;
    std::optional<qint64> m_classId;
    QString m_language = QStringLiteral("he");
    bool m_busy = false;
    bool m_speechAvailable = false;
    bool m_listening = false;

    NuvelaAppBar *m_bar = nullptr;
    QComboBox *m_classChoice = nullptr;
    QComboBox *m_languageChoice = nullptr;
    QPlainTextEdit *m_prompt = nullptr;
    QToolButton *m_mic = nullptr;
    QPushButton *m_generate = nullptr;
    ProgressRing *m_busyRing = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPointer<QWidget> m_card;
};

} // namespace nuvela
