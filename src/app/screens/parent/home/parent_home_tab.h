#pragma once

// The first tab of the parent's home: a greeting, each child's state of
// the day as a live tile, the one attendance action that fits the moment
// (report arrival, ring the gate bell, report departure), quick actions, a
// status card per child and today's menu, with the home cards in the order
// and visibility the parent chose. It watches the shared children
// load and, when that load hangs, shows a slow-connection notice with a
// retry in place of the tiles.

#include "models/child.h"
#include "services/parent/parent_home_card_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QHash>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
class ClockTimer;
class FirstScreenful;
class ParentMenuCard;
class PendingInvitationsBanner;
class TodayScheduleCard;

class ParentHomeTab : public QWidget {
    Q_OBJECT
public:
    using SwitchTab = std::function<void(int)>;
    using OpenScreen = std::function<void(const QString &screenId, const QVariantMap &arguments)>;

    // `frameHeight`: what the home's frame around the tab (its bars, and
    // what stands above the home in the window) takes of the window's
    // height. `holdBelow`: what lies below the first screenful (see below)
    // waits for releaseBelowFirstScreenful() too, the home's own first data
    // frame.
    ParentHomeTab(AuthProvider *auth, ChildrenProvider *children, SwitchTab onSwitchTab, OpenScreen openScreen,
                  QWidget *parent = nullptr, int frameHeight = 0, bool holdBelow = false);
    ~ParentHomeTab() override;

    bool showsSlowNotice() const { return m_slowNotice; }
    // The call to action's button (null while the strip or nothing shows).
    QPushButton *callToAction() const;
    // The strip's text, or the button's.
    QString callToActionText() const;
    QList<QPushButton *> quickActions() const;
    QPushButton *quickAction(const QString &label) const;
    QPushButton *retryButton() const;
    QString childrenNoticeText() const;
    ParentMenuCard *menuCard() const;
    // The first loads of the page (the children's, the cards', today's
    // schedule, the menu and the invitations) have all ended, the cards
    // that wait for the children included.
    bool startLoadsDone() const { return m_startLoadsDone; }

    // The home cards: the layout in use, the ids of the cards placed (in
    // order) and the card of an id (null when it is not placed). Made in a
    // window on screen, the tab makes the cards below the first screenful
    // once it has been painted with its first data, and with them what
    // stands below the cards (the customise button, the children's tiles,
    // the call to action, the quick actions, the status cards and the
    // menu); these and the accessors above ask for them now.
    const ParentHomeLayout &homeLayout() const { return m_layout; }
    QStringList placedCardIds() const;
    QWidget *card(const QString &id) const;
    QPushButton *customizeButton() const;
    // The scope the layout is stored under, from the token of this moment.
    QString layoutScope() const;
    // Once the first loads have ended, what lies below the first
    // screenful is made after the next paint of the page (now, when they
    // have ended already).
    void releaseBelowFirstScreenful();
    // Opens the customise sheet; a layout it answers becomes the one in use.
    QCoro::Task<> openCustomizeSheet();

    // The launchers of the tab's sheets.
    QCoro::Task<> showAttendanceDialog(QString action);
    QCoro::Task<> showAbsenceDialog();
    QCoro::Task<> showHealthDeclarationDialog();
    QCoro::Task<> showGateBellDialog(QList<Child> children);
    QCoro::Task<> triggerGateBell(qint64 childId);
    // The watchdog check, the retry and the pull-to-refresh.
    void checkIfStuck();
    QCoro::Task<> retryLoad();
    QCoro::Task<> refresh();

Q_SIGNALS:
    void gateBellEnded();
    void retryEnded();
    void customizeEnded();
    void startLoadsEnded();

private:
    void armWatchdog(std::chrono::milliseconds limit);
    void onProvidersChanged();
    void rebuildChildren();
    QWidget *buildQuickActions();
    void rebuildCards(bool deferBelowFirstScreenful = false);
    int heightAboveCards() const;
    void checkStartLoads();
    // What stands below the cards, made once (see above).
    void makeRest();
    void makeBelowAfterPaint();
    ParentHomeTab &rest() const;
    QWidget *makeCard(const QString &id, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    SwitchTab m_switchTab;
    OpenScreen m_openScreen;
    int m_frameHeight = 0;
    bool m_holdBelow = false;

    ClockTimer *m_watchdog = nullptr;
    bool m_slowNotice = false;
    std::optional<QDateTime> m_watchStart;
    std::optional<QString> m_lastToken;

    QLabel *m_daycareName = nullptr;
    QVBoxLayout *m_childrenBlock = nullptr;
    QVBoxLayout *m_cta = nullptr;
    QVBoxLayout *m_status = nullptr;
    QList<QPushButton *> m_quickActions;
    ParentMenuCard *m_menu = nullptr;
    PendingInvitationsBanner *m_invitations = nullptr;
    TodayScheduleCard *m_schedule = nullptr;
    bool m_startLoadsDone = false;

    ParentHomeLayout m_layout = ParentHomeLayout::defaults();
    QVBoxLayout *m_column = nullptr;
    bool m_rest = false;
    QVBoxLayout *m_cards = nullptr;
    FirstScreenful *m_cardRows = nullptr;
    QHash<QString, QPointer<QWidget>> m_cardWidgets;
    QPushButton *m_customize = nullptr;
};

} // namespace nuvela
