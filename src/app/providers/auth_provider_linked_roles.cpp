// AuthProvider: the person's linked roles, the swap to one of them and the
// return to the primary identity, and a parent's switch of daycare.
//
// A swap keeps the primary identity aside (the first swap saves it, later
// ones keep it) and writes nothing to the secure storage: the stored
// session stays the primary identity's, so a restart restores it.

#include "providers/auth_provider.h"
#include "utils/log_categories.h"

#include "services/platform/secure_storage.h"
#include "services/shell/app_log_service.h"
#include "services/shell/push_services.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// What a swap needs of the chosen identity.
struct LinkedTarget {
    QString token;
    std::optional<QString> refreshToken;
    qint64 userId = 0;
    qint64 daycareId = 0;
    QJsonObject roleObject;
};

std::optional<LinkedTarget> targetOf(const LinkedRoles &roles, UserType type)
{
    LinkedTarget t;
    switch (type) {
    case UserType::owner:
        if (!roles.alsoOwner)
            return std::nullopt;
        t = {roles.alsoOwner->token, roles.alsoOwner->refreshToken, roles.alsoOwner->wpUserId, roles.alsoOwner->storeId,
             roles.alsoOwner->roleObject()};
        break;
    case UserType::employee:
        if (!roles.alsoEmployee)
            return std::nullopt;
        t = {roles.alsoEmployee->token, roles.alsoEmployee->refreshToken, roles.alsoEmployee->id,
             roles.alsoEmployee->daycareId, roles.alsoEmployee->roleObject()};
        break;
    case UserType::parent:
        if (!roles.alsoParent)
            return std::nullopt;
        t = {roles.alsoParent->token, roles.alsoParent->refreshToken, roles.alsoParent->id, roles.alsoParent->daycareId,
             roles.alsoParent->roleObject()};
        break;
    default:
        return std::nullopt;
    }
    if (t.token.isEmpty())
        return std::nullopt;
    return t;
}

// Whether a session of `type` may have roles elsewhere: a tablet (a manager
// tablet shows the owner's home) has none, and the backend refuses it the
// list.
bool hasLinkedRolesList(std::optional<UserType> type)
{
    return type != UserType::tablet;
}

} // namespace

QCoro::Task<> AuthProvider::loadLinkedRoles()
{
    if (!m_id.token || m_isLoadingLinkedRoles || m_linkedRoles || !hasLinkedRolesList(m_id.userType))
        co_return;
    const QPointer<AuthProvider> self(this);
    const quint64 generation = m_generation;
    m_isLoadingLinkedRoles = true;
    try {
        std::optional<LinkedRoles> roles = co_await m_api->getLinkedRoles(*m_id.token);
        if (!self)
            co_return;
        if (generation != m_generation) {
            // The session ended meanwhile: the list was someone else's.
            co_return;
        }
        if (roles) {
            m_linkedRoles = std::move(roles);
            notifyListeners();
        }
    } catch (...) {
        if (!self)
            co_return;
        qCInfo(lcAuth).noquote() << QString(u"loadLinkedRoles error: "_s + errorText(std::current_exception()));
    }
    if (generation == m_generation)
        m_isLoadingLinkedRoles = false;
}

QCoro::Task<bool> AuthProvider::reloadLinkedRoles()
{
    if (!m_id.token || !hasLinkedRolesList(m_id.userType))
        co_return false;
    const QPointer<AuthProvider> self(this);
    const quint64 generation = m_generation;
    std::optional<LinkedRoles> roles = co_await m_api->getLinkedRoles(*m_id.token);
    if (!self || generation != m_generation || !roles)
        co_return false;
    m_linkedRoles = std::move(roles);
    notifyListeners();
    co_return true;
}

bool AuthProvider::hasAlsoOwner() const
{
    if (!m_linkedRoles || !m_linkedRoles->alsoOwner)
        return false;
    return !(m_id.userType == UserType::owner && m_id.userId == m_linkedRoles->alsoOwner->wpUserId);
}

bool AuthProvider::hasAlsoEmployee() const
{
    if (!m_linkedRoles || !m_linkedRoles->alsoEmployee)
        return false;
    return !(m_id.userType == UserType::employee && m_id.userId == m_linkedRoles->alsoEmployee->id);
}

bool AuthProvider::hasAlsoParent() const
{
    if (!m_linkedRoles || !m_linkedRoles->hasAlsoParent())
        return false;
    if (m_id.userType != UserType::parent)
        return true;
    return m_id.userId != m_linkedRoles->alsoParent->id;
}

QCoro::Task<bool> AuthProvider::swapToLinkedRole(UserType target)
{
    if (!m_linkedRoles)
        co_return false;
    const std::optional<LinkedTarget> chosen = targetOf(*m_linkedRoles, target);
    if (!chosen)
        co_return false;

    if (!m_primarySnapshot)
        m_primarySnapshot = m_id;
    // Replies still on their way belong to the identity before.
    beginNewIdentity();

    Identity id = m_id;
    id.token = chosen->token;
    id.refreshToken = chosen->refreshToken;
    id.userType = target;
    id.userId = chosen->userId;
    id.daycareId = chosen->daycareId;
    const QString storeName = chosen->roleObject.value(u"daycare_name"_s).toString();
    if (!storeName.isEmpty())
        id.daycareName = storeName;
    id.user = chosen->roleObject;
    m_id = id;

    const QString token = chosen->token;
    m_api->setAuthToken(token);
    AppLogService::instance().setAuthToken(token);
    LiveActivityService::instance().setSessionToken(token);
    startDesktopPush(token);

    notifyRoleSwap();
    if (supportsPush())
        registerPushTokenWhenReady(token);
    notifyListeners();
    co_return true;
}

QCoro::Task<> AuthProvider::restorePrimaryRole()
{
    if (!m_primarySnapshot)
        co_return;
    beginNewIdentity();
    m_id = *m_primarySnapshot;
    const QString token = m_id.token.value_or(QString());
    if (!token.isEmpty()) {
        m_api->setAuthToken(token);
        AppLogService::instance().setAuthToken(token);
        // The desktop notification poll follows the identity the user acts as.
        startDesktopPush(token);
    }
    m_primarySnapshot.reset();
    notifyRoleSwap();
    if (!token.isEmpty() && supportsPush())
        registerPushTokenWhenReady(token);
    notifyListeners();
    co_return;
}

QString AuthProvider::primaryRoleLabel() const
{
    if (!m_primarySnapshot || !m_primarySnapshot->userType)
        return {};
    switch (*m_primarySnapshot->userType) {
    case UserType::owner:
        return u"חזרה למסך מנהל מעון"_s;
    case UserType::employee:
        return u"חזרה למסך עובד/ת"_s;
    case UserType::parent:
        return u"חזרה למסך הורה"_s;
    case UserType::tablet:
        return u"חזרה למסך טאבלט"_s;
    case UserType::supportAdmin:
        return u"חזרה למסך תמיכה"_s;
    }
    return {};
}

QCoro::Task<> AuthProvider::applyDaycareSwitch(qint64 daycareId, QString daycareName,
                                               std::optional<qint64> parentUserId)
{
    if (m_id.userType != UserType::parent)
        co_return;
    const QPointer<AuthProvider> self(this);
    m_id.daycareId = daycareId;
    if (!daycareName.isEmpty())
        m_id.daycareName = daycareName;
    const bool withUserId = parentUserId && *parentUserId > 0;
    if (withUserId)
        m_id.userId = *parentUserId;

    // A linked parent's switch stays in memory: the stored session is the
    // primary identity's.
    if (!m_primarySnapshot) {
        const quint64 generation = m_generation;
        try {
            co_await writeSecure(kDaycareIdKey, QString::number(daycareId));
            if (!daycareName.isEmpty() && self && generation == m_generation)
                co_await writeSecure(kDaycareNameKey, daycareName);
            if (withUserId && self && generation == m_generation)
                co_await writeSecure(kUserIdKey, QString::number(*parentUserId));
        } catch (...) {
            qCWarning(lcAuth).noquote() << QString(u"[AuthProvider] applyDaycareSwitch storage write failed: "_s
                                                   + errorText(std::current_exception()));
        }
        if (!self || generation != m_generation)
            co_return; // signed out meanwhile
    }
    notifyRoleSwap();
    notifyListeners();
}

} // namespace nuvela
