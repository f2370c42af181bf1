#pragma once

// One of the backend's automatic notifications as the owner sees it: what
// it is, where it goes, which of its texts she may change, the variables
// they may hold, whether it is on, her wording, the default wording and the
// backend's preview. Never changed in place: copyWith gives a new record.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

struct NotificationTemplate {
    QString key;
    QString label;
    QString description;
    QString channel = QStringLiteral("push"); // "email" or an app notification
    QString target;
    QStringList editable; // "title" and/or "body"
    QList<QPair<QString, QString>> placeholders; // name → description
    bool enabled = false;
    bool defaultEnabled = false;
    QString title; // empty: the default is used
    QString body;
    QString defaultTitle;
    QString defaultBody;
    QString previewTitle;
    QString previewBody;

    // Every text is the text of whatever value stands there; only a missing
    // value or null gives the default. Only the flag true is on.
    static NotificationTemplate fromJson(const QJsonObject &json);

    bool isEmail() const { return channel == QStringLiteral("email"); }
    // An own title or body that is not empty and differs from the default.
    bool isCustomized() const;
    NotificationTemplate copyWith(const QString &newTitle, const QString &newBody, const QString &newPreviewTitle,
                                  const QString &newPreviewBody, std::optional<bool> newEnabled = std::nullopt) const;
};

// What a test send answered: on exactly when the reply's `success` is true.
struct TestSendResult {
    bool success = false;
    QString message;
};

} // namespace nuvela
