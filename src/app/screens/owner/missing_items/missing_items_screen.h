/*
 * Holds the owner's missing-items screen: the fetched lists, the report draft and the widgets that
 * show them. The public coroutines cover work that has to wait, such as loading, sending and
 * deleting, while the private build and rebuild methods deal with the widgets. Const getters hand
 * out the state and the widgets so that a caller can inspect the screen. Signals without arguments
 * mark the end of a load, a submission or another action.
 */
#pragma once

// "דיווח חוסרים": the owner tells parents what a child, or a whole class,
// is short of at the daycare. Four tabs: the open reports with what the
// parents did with them ("דיווחים"), the report form ("דיווח חדש"), the
// reminders the backend sends again on a schedule ("תזכורות חוזרות") and
// the item catalogue ("תבניות"). A child's detail card opens it on the
// form with that child and class chosen:
//
//   navigator->push(new MissingItemsScreen(child.id, child.classId, 1), RouteSettings(u"MissingItemsScreen"_s));

#include "services/missing_items/missing_items_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

// No more than pointers to these classes is needed below, so naming them is enough. Records held
// by value, such as MissingItemReport and ReportDraft, need their full definition, which has to
// come in with the rules header.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;

// A member coroutine keeps using `this` after a co_await, and the screen may be destroyed while it
// waits. Code added after a wait has to make sure the widget still exists before it touches a
// field.
class MissingItemsScreen : public QWidget {
    Q_OBJECT
public:
    // Tabs count from zero, so the 1 in the usage example selects the report form and the default
    // 0 the list of reports. Either id may be left empty. The providers come before the parent, so
    // a caller that passes only a parent has to write out the two nulls.
    MissingItemsScreen(std::optional<qint64> childId, std::optional<qint64> classId, int initialTab = 0,
                       OwnerProvider *owner = nullptr, AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~MissingItemsScreen() override;

    // The three lists, asked for together; one failure fails the load.
    QCoro::Task<> loadAll();
    QCoro::Task<> refreshReports();
    QCoro::Task<> refreshTemplates();
    QCoro::Task<> refreshRecurring();
    // Checks the form and sends the report (and its photo and reminder).
    QCoro::Task<> submitReport();
    QCoro::Task<> pickPhoto();
    // The reports tab.
    QCoro::Task<> closeReport(MissingItemReport report);
    // Taken by value because a coroutine copies such parameters into its own frame. A reference
    // into m_reports could dangle if the list were replaced during a wait.
    QCoro::Task<> resendReport(MissingItemReport report);
    QCoro::Task<> deleteReport(MissingItemReport report);
    // An ordinary function that returns before the caller's string can go away, so a reference is
    // enough here.
    void openLightbox(const QString &address);
    // The reminders and templates tabs.
    QCoro::Task<> deleteRecurring(MissingItemRecurring reminder);
    QCoro::Task<> deleteTemplate(MissingItemTemplate item);
    QCoro::Task<> addTemplate();
    QCoro::Task<> pickRecurringTime();
    // The yes-or-no question ("ביטול", "אישור").
    QCoro::Task<bool> confirm(QString question);

    bool loading() const { return m_loading; }
    // The getters that return references expose the live fields. Copy a value that must survive a
    // later refresh.
    const std::optional<QString> &error() const { return m_error; }
    const QList<MissingItemReport> &reports() const { return m_reports; }
    const QList<MissingItemTemplate> &templates() const { return m_templates; }
    const QList<MissingItemRecurring> &recurring() const { return m_recurring; }
    const missing_items::ReportDraft &draft() const { return m_draft; }
    const std::optional<QString> &photoPath() const { return m_photoPath; }
    const QList<Child> &classChildren() const { return m_classChildren; }
    int currentTab() const;
    void selectTab(int tab);

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabBar() const { return m_tabs; }
    QLabel *errorLabel() const { return m_errorText; }
    QPushButton *retryButton() const { return m_retry; }
    // The form.
    QComboBox *classBox() const { return m_classBox; }
    QComboBox *childBox() const { return m_childBox; }
    QCheckBox *wholeClassBox() const { return m_wholeClass; }
    // No field holds these buttons, so the list has to be gathered at the call, unlike the channel
    // chips, which m_channelChips keeps.
    QList<QPushButton *> templateChips() const;
    QLineEdit *customField() const { return m_custom; }
    QPushButton *customAddButton() const { return m_customAdd; }
    QList<QPushButton *> selectedChips() const;
    QLabel *noItemsLabel() const { return m_noItems; }
    QPushButton *channelChip(const QString &channel) const;
    QPlainTextEdit *notesField() const { return m_notes; }
    QPushButton *photoButton() const { return m_photoButton; }
    QPushButton *photoRemoveButton() const { return m_photoRemove; }
    QCheckBox *nextChildBox() const { return m_nextChild; }
    QPushButton *recurringToggle() const { return m_recurringToggle; }
    QCheckBox *saveAsRecurringBox() const { return m_saveRecurring; }
    QComboBox *recurringDayBox() const { return m_recurringDay; }
    QPushButton *recurringTimeButton() const { return m_recurringTime; }
    QPushButton *sendButton() const { return m_send; }
    // The other tabs.
    QList<QWidget *> reportCards() const;
    QLabel *reportsEmpty() const { return m_reportsEmpty; }
    QList<QWidget *> recurringCards() const;
    QLabel *recurringEmpty() const { return m_recurringEmpty; }
    QList<QWidget *> templateTiles() const;
    QLabel *ownTemplatesHeader() const { return m_ownHeader; }
    QLineEdit *templateNameField() const { return m_templateName; }
    QLineEdit *templateIconField() const { return m_templateIcon; }
    QLineEdit *templateCategoryField() const { return m_templateCategory; }
    QPushButton *templateAddButton() const { return m_templateAdd; }

Q_SIGNALS:
    // The signals carry no result, so a listener has to read the state afterwards from getters
    // such as error() and reports().
    void loadEnded();
    void submitEnded();
    void actionEnded();

protected:
    // Qt delivers a show event each time the widget is shown again, so one-time work here needs a
    // guard.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildReportsTab(QWidget *parent);
    QWidget *buildFormTab(QWidget *parent);
    QWidget *buildRecurringTab(QWidget *parent);
    QWidget *buildTemplatesTab(QWidget *parent);
    QWidget *reportCard(const MissingItemReport &report, QWidget *parent);
    QWidget *templateTile(const MissingItemTemplate &item, bool deletable, QWidget *parent);
    void rebuildAll();
    void rebuildFrame();
    void rebuildReports();
    void rebuildRecurring();
    void rebuildTemplates();
    void rebuildPickers();
    void rebuildCatalogue();
    void rebuildForm();
    void loadClassChildren();
    void addCustomItem();
    void resetForm();
    void advanceToNextChild();
    void showError(const QString &text);
    // The optional lets a caller tell an absent token from an empty string.
    std::optional<QString> token() const;

    // A QPointer does not own the provider and turns null when it is destroyed. Check it at each
    // use, above all after a wait.
    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    // Shared ownership lets a copy held by running work keep the client alive even if the screen
    // goes first.
    std::shared_ptr<ApiService> m_api;
    // True from the start, so loading() already answers true before any load has begun.
    bool m_loading = true;
    bool m_started = false;
    // No value means no error, which stays distinct from an error with an empty text.
    std::optional<QString> m_error;
    QList<MissingItemReport> m_reports;
    QList<MissingItemTemplate> m_templates;
    QList<MissingItemRecurring> m_recurring;
    missing_items::ReportDraft m_draft;
    std::optional<QString> m_photoPath;
    QList<Child> m_classChildren;
    bool m_templateBusy = false;

    // The widget pointers start null and delete nothing themselves; ownership of a widget lies
    // with its Qt parent.
    NuvelaAppBar *m_bar = nullptr;
    // A QTabBar has no pages of its own, unlike a QTabWidget, so the chosen index has to be
    // carried over to a stacked widget in code.
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_frame = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QStackedWidget *m_pages = nullptr;

    // Taking an item out of a layout does not delete its widget. Code that refills such a list has
    // to delete the old cards too, or they remain children of the parent widget.
    QVBoxLayout *m_reportList = nullptr;
    QLabel *m_reportsEmpty = nullptr;
    QWidget *m_reportsEmptyBox = nullptr;
    QWidget *m_reportsListBox = nullptr;

    QComboBox *m_classBox = nullptr;
    QComboBox *m_childBox = nullptr;
    QCheckBox *m_wholeClass = nullptr;
    QVBoxLayout *m_catalogue = nullptr;
    QLineEdit *m_custom = nullptr;
    QPushButton *m_customAdd = nullptr;
    QWidget *m_selectedBox = nullptr;
    QLabel *m_noItems = nullptr;
    QList<QPushButton *> m_channelChips;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_photoButton = nullptr;
    QPushButton *m_photoRemove = nullptr;
    QCheckBox *m_nextChild = nullptr;
    QPushButton *m_recurringToggle = nullptr;
    QWidget *m_recurringBody = nullptr;
    QCheckBox *m_saveRecurring = nullptr;
    QWidget *m_recurringRow = nullptr;
    QComboBox *m_recurringDay = nullptr;
    QPushButton *m_recurringTime = nullptr;
    QPushButton *m_send = nullptr;

    QVBoxLayout *m_recurringList = nullptr;
    QLabel *m_recurringEmpty = nullptr;

    QVBoxLayout *m_ownTemplates = nullptr;
    QVBoxLayout *m_globalTemplates = nullptr;
    QLabel *m_ownHeader = nullptr;
    QLineEdit *m_templateName = nullptr;
    QLineEdit *m_templateIcon = nullptr;
    QLineEdit *m_templateCategory = nullptr;
    QPushButton *m_templateAdd = nullptr;
};

} // namespace nuvela
