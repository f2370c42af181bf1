#pragma once

// App links: the link the program was started with and every link that
// arrives while it runs. Each link becomes a DeepLinkResult (a kind and its
// text parameters) through the route table below; a one-time sign-in code
// is published to whoever listens (the login screen), every other kind goes
// to the window's handler, which opens the screen it names.
//
// Links of the scheme "nuvela" carry their route in the host and path
// (nuvela://payment/12); web links carry it in the path alone, after an
// optional leading "/app" segment (https://…/app/payment/12).
//
// One-time codes and invitation tokens are secrets: log lines and texts
// built here show them as "***", for links of any route, recognised or not.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace nuvela {

class AppLinkSource;

struct DeepLinkResult {
    QString kind;
    // In the order the route gives them.
    QList<QPair<QString, QString>> parameters;

    bool has(const QString &key) const;
    QString value(const QString &key) const;
    // "{key: value, key: value}", with secret values as "***".
    QString parametersText() const;
    // "DeepLinkResult(kind, {…})", secrets as in parametersText().
    QString toString() const;

    bool operator==(const DeepLinkResult &other) const = default;
};

struct OtpDeepLinkEvent {
    QString otpCode; // six digits
    std::optional<QString> userType; // as the link gave it
};

class DeepLinkService : public QObject {
    Q_OBJECT
public:
    // Opens what a recognised link names; false when there is no window to
    // open it in yet (the link is then dropped).
    using Navigate = std::function<bool(const DeepLinkResult &result)>;

    // The one process-wide instance.
    static DeepLinkService &instance();

    // Listens to `source` (replacing an earlier one), hands its start-up
    // link to handle() on the next event-loop pass and every later link as
    // it arrives. `source` stays the caller's.
    void init(AppLinkSource *source, Navigate navigate);

    // The route of `link` through the route table, or none when it is not
    // recognised.
    static std::optional<DeepLinkResult> parse(const QUrl &link);
    static std::optional<DeepLinkResult> parse(const QString &link);
    // `link` fit for a log line: the segment after any segment that names a
    // code or an invitation ("otp", "appinvitation", …) and the values of
    // every query item but the harmless ones are "***".
    static QString redactedLink(const QString &link);

    // One incoming link: parse it, publish a sign-in code, hand the rest to
    // the window's handler.
    void handle(const QString &link);

Q_SIGNALS:
    // A one-time code that arrived by link; lost when nobody listens.
    void otpEvent(const nuvela::OtpDeepLinkEvent &event);

private:
    DeepLinkService() = default;

    QPointer<AppLinkSource> m_source;
    QMetaObject::Connection m_linkConnection;
    QMetaObject::Connection m_errorConnection;
    Navigate m_navigate;
};

} // namespace nuvela

Q_DECLARE_METATYPE(nuvela::OtpDeepLinkEvent)
