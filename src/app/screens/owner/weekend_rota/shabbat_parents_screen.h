#pragma once

// "אבא ואמא של שבת": the weekly ceremony of a class at which one boy and one
// girl act as the week's parents. Three tabs: the month's ceremonies of the
// chosen class with their actions (done, a swap for an absent child, a
// certificate), the class's rotation of boys and girls, and the module's
// settings, each change of which is saved at once (one save at a time; a
// change made meanwhile goes out, whole, when it ends).

#include "models/daycare_class.h"
#include "models/weekend_rota.h"
#include "services/owner/shabbat_parents_rules.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;

class ShabbatParentsScreen : public QWidget {
    Q_OBJECT
public:
    // The dialogs the screen asks; tests answer them. The defaults show them over the window.
    struct Dialogs {
        std::function<QCoro::Task<std::optional<QTime>>(QWidget *, QTime)> pickTime;
        std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate first, QDate last)> pickSkipDate;
        // The weeks field's text as typed, or none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget *)> askWeeks;
        std::function<QCoro::Task<bool>(QWidget *)> confirmComplete;
        // "male", "female" or none; the sides offered (name shown, gender answered).
        using Sides = QList<std::pair<QString, QString>>;
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, Sides)> askSwap;
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, Sides)> askCertificate;
    };

    explicit ShabbatParentsScreen(AuthProvider *auth, QWidget *parent = nullptr);

    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }
    const Dialogs &dialogs() const { return m_dialogs; }

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const ShabbatParentsSettings &settings() const { return m_settings; }
    const QList<ShabbatSchedule> &schedule() const { return m_schedule; }
    const QList<ShabbatRotationEntry> &boys() const { return m_boys; }
    const QList<ShabbatRotationEntry> &girls() const { return m_girls; }
    const QList<DaycareClass> &classes() const { return m_classes; }
    std::optional<qint64> selectedClass() const { return m_selectedClass; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *generateAction() const { return m_generateAction; }
    // 0 "לוח זמנים", 1 "רוטציה", 2 "הגדרות".
    void selectTab(int index);
    int currentTab() const;
    QWidget *tabPage(int index) const;
    // The filter bars of the schedule tab and the rotation tab.
    QComboBox *classBox(int tab) const;
    QComboBox *monthBox(int tab) const;
    QComboBox *yearBox(int tab) const;
    // The schedule cards shown, in order.
    const QList<QWidget *> &cards() const { return m_cards; }
    int saveCount() const { return m_saves; }

    QCoro::Task<> loadAll();
    QCoro::Task<> loadSchedule();
    QCoro::Task<> loadRotation();
    // Stores the changed record and saves it.
    void changeSettings(const std::function<void(ShabbatParentsSettings &)> &change);
    QCoro::Task<> pickTime();
    QCoro::Task<> addSkipDate();
    void toggleChannel(const QString &channel, bool on);
    void chooseClass(qint64 classId);
    void chooseMonth(int month);
    void chooseYear(int year);
    QCoro::Task<> initRotation();
    QCoro::Task<> generateSchedule();
    QCoro::Task<> completeCeremony(ShabbatSchedule turn);
    QCoro::Task<> showSwapDialog(ShabbatSchedule turn);
    QCoro::Task<> showCertificateDialog(ShabbatSchedule turn);

Q_SIGNALS:
    void loadEnded();
    void scheduleLoaded();
    void rotationLoaded();
    void saveEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> saveSettings();
    void render();
    void renderFilters();
    void renderSchedule();
    void renderRotation();
    void renderSettings();
    QWidget *buildFilterBar(int tab);
    QWidget *buildScheduleCard(const ShabbatSchedule &turn, QWidget *parent);
    QWidget *buildSettingsTab();

    QPointer<AuthProvider> m_auth;
    Dialogs m_dialogs;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<ShabbatSchedule> m_schedule;
    QList<ShabbatRotationEntry> m_boys;
    QList<ShabbatRotationEntry> m_girls;
    ShabbatParentsSettings m_settings;
    QList<DaycareClass> m_classes;
    std::optional<qint64> m_selectedClass;
    int m_month;
    int m_year;
    // One save at a time: a change made while one runs is sent when it ends.
    bool m_saving = false;
    bool m_saveAgain = false;
    int m_saves = 0;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_generateAction = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_tabsPage = nullptr;
    QList<QPushButton *> m_tabButtons;
    QStackedWidget *m_tabs = nullptr;
    QList<QComboBox *> m_classBoxes;
    QList<QComboBox *> m_monthBoxes;
    QList<QComboBox *> m_yearBoxes;
    QLabel *m_offNotice = nullptr;
    QStackedWidget *m_scheduleViews = nullptr;
    QPushButton *m_emptyGenerate = nullptr;
    QVBoxLayout *m_cardList = nullptr;
    QList<QWidget *> m_cards;
    QStackedWidget *m_rotationViews = nullptr;
    QVBoxLayout *m_rotationList = nullptr;
    QWidget *m_settingsTab = nullptr;
    bool m_renderingSettings = false;
};

} // namespace nuvela
