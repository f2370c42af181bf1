#pragma once

// The sheet that sends a staff member's monthly hours report for
// signature: the four channel chips (all on until the daycare's channel
// preferences arrive and set them), an optional copy to another mail
// address or phone, "ביטול" and "שלח לעובד". It closes with the choice
// (see choiceOf) or with nothing; it sends nothing itself.

#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace nuvela {

class ExpansionCard;

class WorkHoursSendSheet : public BottomSheet {
    Q_OBJECT
public:
    // Loads the daycare's channel preferences; fails by throwing. Null: the
    // chips stay as they are.
    using PreferencesLoader = std::function<QCoro::Task<QJsonObject>()>;

    explicit WorkHoursSendSheet(PreferencesLoader loader, QWidget *parent = nullptr);

    struct Choice {
        QStringList channels; // wire keys in the chips' order
        QString email; // trimmed, may be empty
        QString phone;
    };
    static std::optional<Choice> choiceOf(const QVariant &answer);

    QPushButton *chip(const QString &key) const { return m_chips.value(key); }
    bool isOn(const QString &key) const { return m_flags.value(key); }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    ExpansionCard *copyPanel() const { return m_copyPanel; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    // Whether the preferences were asked for (once, at the first showing).
    bool preferencesRequested() const { return m_requested; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadPreferences();
    void paintChip(const QString &key);
    void submit();
    void replace();

    PreferencesLoader m_loader;
    QHash<QString, bool> m_flags;
    QHash<QString, QPushButton *> m_chips;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    ExpansionCard *m_copyPanel = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    bool m_requested = false;
};

} // namespace nuvela
