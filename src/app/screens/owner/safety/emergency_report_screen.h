#pragma once

// "דיווחי חירום ובטיחות": the owner writes an emergency, evacuation,
// accident or unusual-event report into the staff work log, with the
// children and staff involved, its severity and whom the backend notifies
// once it is stored; above the form the quick dial to the emergency
// services and the daycare's emergency dossier (a PDF the backend makes),
// below it the reports of the last two years.
//
// Other screens open it as a page without arguments:
//   navigator->push(new EmergencyReportScreen, RouteSettings(u"EmergencyReportScreen"_s));

#include "services/safety/emergency_report_draft.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

class EmergencyReportScreen : public QWidget {
    Q_OBJECT
public:
    // Without holders the window's own are used.
    explicit EmergencyReportScreen(OwnerProvider *owner = nullptr, AuthProvider *auth = nullptr,
                                   QWidget *parent = nullptr);
    ~EmergencyReportScreen() override;

    const safety::EmergencyReportDraft &draft() const { return m_draft; }
    int currentTab() const;
    void selectTab(int tab);

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabBar() const { return m_tabs; }
    QScrollArea *bodyScroll() const { return m_scroll; }
    QScrollArea *formBox() const { return m_formBox; }
    QComboBox *subtypeBox() const { return m_subtype; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPushButton *titleExtraToggle() const { return m_titleExtraToggle; }
    QPlainTextEdit *titleExtraField() const { return m_titleExtra; }
    QLineEdit *staffField() const { return m_staff; }
    QPlainTextEdit *actionsField() const { return m_actions; }
    QComboBox *severityBox() const { return m_severity; }
    QComboBox *employeeBox() const { return m_employee; }
    QLabel *noEmployeesNote() const { return m_noEmployees; }
    QLabel *dateLabel() const { return m_dateValue; }
    // The chips of the loaded children, of the recipients and of the channels.
    QList<QPushButton *> childChips() const;
    QPushButton *targetChip(const QString &key) const;
    QPushButton *channelChip(const QString &key) const;
    // Shown on the accident and unusual-event tabs: the agency's buttons
    // while the daycare's preset is on, else the notice.
    QWidget *insuranceBlock() const { return m_insurance; }
    QWidget *insuranceNotice() const { return m_insuranceNotice; }
    QList<QPushButton *> insuranceButtons() const;
    QPushButton *distressButton() const { return m_distress; }
    QPushButton *dossierButton() const { return m_dossier; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *sendButton() const { return m_send; }
    QList<QWidget *> pastReportCards() const;

    // Loads the settings when missing, the children, the staff and the past reports.
    QCoro::Task<> loadData();
    // Checks and sends the report of the current tab.
    QCoro::Task<> submit();
    QCoro::Task<> openEmergencyDossierPdf();
    // Asks for a day and then a time of the event.
    QCoro::Task<> pickDateTime();

Q_SIGNALS:
    void loadEnded();
    void submitEnded();
    void dossierEnded();
    void pickEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildQuickDial(QWidget *parent);
    QWidget *buildStorageBanner(QWidget *parent);
    QWidget *buildRecipientsPanel(QWidget *parent);
    QWidget *buildForm(QWidget *parent);
    QWidget *buildInsuranceBlock(QWidget *parent);
    QWidget *buildPastList(QWidget *parent);
    void onTabChanged(int tab);
    void refresh();
    void rebuildChildren();
    void rebuildPastList();
    void fitFormBox();
    std::optional<QString> token() const;

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    safety::EmergencyReportDraft m_draft;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QTabBar *m_tabs = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_distress = nullptr;
    QPushButton *m_dossier = nullptr;
    ProgressRing *m_dossierRing = nullptr;
    QList<QPushButton *> m_targetChips;
    QList<QPushButton *> m_channelChips;
    QScrollArea *m_formBox = nullptr;
    QLabel *m_dateValue = nullptr;
    QComboBox *m_subtype = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_titleExtraToggle = nullptr;
    QWidget *m_titleExtraBox = nullptr;
    QPlainTextEdit *m_titleExtra = nullptr;
    QWidget *m_insurance = nullptr;
    QWidget *m_insuranceForms = nullptr;
    QWidget *m_insuranceNotice = nullptr;
    QWidget *m_childrenLoading = nullptr;
    QLabel *m_noChildren = nullptr;
    QWidget *m_childChipsBox = nullptr;
    QLineEdit *m_staff = nullptr;
    QPlainTextEdit *m_actions = nullptr;
    QComboBox *m_severity = nullptr;
    QComboBox *m_employee = nullptr;
    QLabel *m_noEmployees = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_pastPage = nullptr;
    QVBoxLayout *m_pastList = nullptr;
    QPushButton *m_send = nullptr;
    ProgressRing *m_sendRing = nullptr;
};

} // namespace nuvela
