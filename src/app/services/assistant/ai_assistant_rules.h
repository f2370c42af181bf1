#pragma once

// What the writing assistant's pages show and send, without any widget:
// reading the home's three replies, the usage line, the prompt hints, the
// output languages and result actions, the chat context and the texts of a
// refused draft.

#include "models/ai_assistant.h"
#include "models/daycare_class.h"

#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

// The writing assistant, its tool pages and its floating button.
Q_DECLARE_LOGGING_CATEGORY(lcAssistant)

namespace nuvela::ai_assistant {

// ---- The home ----

// `tools` of the reply as tools, in order (elements that are not objects
// skipped); missing or null gives none. Any other value that is no list
// throws a ReplyShapeError.
QList<AiTool> toolsOf(const QJsonObject &reply);
// `quota` of the reply, when it is an object.
std::optional<AiQuota> quotaOf(const QJsonObject &reply);
// `sessions` of the reply, read like the tools.
QList<AiSession> sessionsOf(const QJsonObject &reply);

// "—" without a quota; else "השתמשת N פעמים החודש" and, with a monthly
// call cap, " (נותרו R)" (0 when no remaining calls are given).
QString quotaLine(const std::optional<AiQuota> &quota);

// ---- The tool page ----

struct OutputLanguage {
    QString code;
    QString label;
};
// The nine languages of the result, Hebrew first.
const QList<OutputLanguage> &outputLanguages();

// The prompt field's hint for a tool's slug.
QString promptHint(const QString &slug);

struct ResultAction {
    QString emoji;
    QString label;
    QString key;
};
// The six actions of a draft, in the order of their buttons.
const QList<ResultAction> &resultActions();

// The chat context: `class_id` and `class_name` of the first class of
// `classes` with the chosen id (none when it is not there), and always
// `output_lang`.
QJsonObject chatContext(const QList<DaycareClass> &classes, std::optional<qint64> classId,
                        const QString &outputLanguage);

// The red snack bar's text for a draft that came back without `ok`.
QString refusalText(const AiChatResult &result);

// The draft after a translation: the new text, the first draft's session
// id and model, not blocked, nothing else.
AiChatResult translated(const AiChatResult &first, const QString &text);

// The snack bar asking for another language before translating.
QString chooseAnotherLanguageText();

} // namespace nuvela::ai_assistant
