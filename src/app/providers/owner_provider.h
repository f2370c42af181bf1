#pragma once

// The owner's shared data: dashboard figures, settings, staff with the
// employment filter and counts, children, classes with the registration
// pipeline, events, messages, leave requests, agreements, work log, manager
// notes, finance summary and the home layout. Loads never fail towards their
// caller; screens read `error()` and `isLoading()` after them.
//
// A reply that arrives after a reset or after a different token was set is
// dropped: it belongs to an identity the holder no longer serves.

#include "models/calendar_event.h"
#include "models/child.h"
#include "models/dashboard_data.h"
#include "models/daycare_class.h"
#include "models/daycare_settings.h"
#include "models/employee.h"
#include "models/journal_entry.h"
#include "models/message.h"
#include "models/staff_office.h"
#include "services/api/work_hours_endpoints.h"
#include "utils/ordered_json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class OwnerProvider : public QObject {
    Q_OBJECT
public:
    explicit OwnerProvider(QObject *parent = nullptr);
    ~OwnerProvider() override;

    // State (read-only for screens).
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<DashboardData> &dashboard() const { return m_dashboard; }
    const std::optional<DaycareSettings> &settings() const { return m_settings; }
    const std::optional<QJsonObject> &settingsRaw() const { return m_settingsRaw; }
    // Counts the settings replies kept so far: a caller tells by it whether
    // the record was read again after a moment of its own.
    quint64 settingsReads() const { return m_settingsReads; }
    const QList<Employee> &employees() const { return m_employees; }
    const QList<Child> &children() const { return m_children; }
    const QList<DaycareClass> &classes() const { return m_classes; }
    const QList<RegisteredPipelineChild> &registeredPipelineChildren() const { return m_pipeline; }
    const std::optional<qint64> &registeredUnassignedCount() const { return m_unassignedCount; }
    const QList<Event> &events() const { return m_events; }
    const QList<Message> &messages() const { return m_messages; }
    const QList<LeaveRequest> &leaveRequests() const { return m_leaveRequests; }
    const QList<Contract> &contracts() const { return m_contracts; }
    const QList<Contract> &libraryContractTemplates() const { return m_libraryTemplates; }
    const QList<QJsonObject> &workLogEntries() const { return m_workLog; }
    const QList<QJsonObject> &employeeManagerNotes() const { return m_managerNotes; }
    const std::optional<QJsonObject> &financeSummary() const { return m_financeSummary; }
    const std::optional<QJsonObject> &ownerUiLayoutEffective() const { return m_layout; }
    const std::optional<QJsonObject> &ownerUiModuleCatalog() const { return m_moduleCatalog; }
    const QString &employmentStatusFilter() const { return m_employmentFilter; }
    const QMap<QString, qint64> &employmentStatusCounts() const { return m_employmentCounts; }
    bool isLoading() const { return m_isLoading; }
    // True while `loadAllData` still waits for one of its loads: the lists
    // built from the holder wait for the whole load rather than each reply.
    bool isLoadingAll() const { return m_loadAllRunning > 0; }
    // A preload has ended well a moment ago and its data wait for the next
    // loadAllData.
    bool preloadEnded() const { return m_loadAllRunning == 0 && preloadFresh(); }
    const std::optional<QString> &error() const { return m_error; }

    // Whether editing the home layout starts with a long press.
    bool ownerUiLayoutEditRequiresLongPress() const;

    // Frame.
    void setToken(const QString &token);
    void clearData();
    void resetForRoleSwap() { clearData(); }
    void _setError(const std::optional<QString> &text);
    void _setLoading(bool loading);

    // Loads.
    // What the owner home shows first: the dashboard, staff, children,
    // classes, settings and the home layout, asked for at once. A call while
    // a preload for the same identity still runs waits for that one, and the
    // first call shortly after a preload ended without a failure takes its
    // data; only what is missing (the settings) is asked for then.
    QCoro::Task<> loadAllData();
    // Starts those loads ahead of the home, settings aside (the sign-in's
    // check reads them and hands them over), without waiting for them.
    void preloadAllData();
    QCoro::Task<> loadDashboard();
    QCoro::Task<> loadEmployees(std::optional<QString> employmentStatus = std::nullopt, bool showGlobalLoading = true);
    QCoro::Task<> loadChildren(std::optional<qint64> classId = std::nullopt, bool showGlobalLoading = true,
                               std::optional<QString> status = std::nullopt);
    QCoro::Task<> loadClasses(bool includeRegisteredPipeline = true, bool showGlobalLoading = true);
    QCoro::Task<> loadSettings(bool silent = false);
    // Keeps a settings reply that another caller fetched with the holder's
    // token (the router's check at sign-in), so the loads that follow do not
    // fetch it again; a reply for another token is ignored.
    void adoptSettingsReply(const QString &token, const QJsonObject &reply);
    QCoro::Task<> loadMessages();
    QCoro::Task<> loadEvents();
    QCoro::Task<> loadLeaveRequests();
    QCoro::Task<> loadContracts(std::optional<QString> status = std::nullopt);
    QCoro::Task<> loadWorkLog(std::optional<qint64> employeeId, QString startDate, QString endDate);
    QCoro::Task<> loadEmployeeManagerNotes(qint64 employeeId, std::optional<QString> search = std::nullopt);
    QCoro::Task<> loadFinanceSummary(std::optional<int> month = std::nullopt, std::optional<int> year = std::nullopt);
    QCoro::Task<> loadOwnerUiLayout();
    // Absent on success, else a text to show.
    QCoro::Task<std::optional<QString>> saveOwnerUiLayout(QJsonObject layout);
    QCoro::Task<std::optional<QString>> resetOwnerUiLayoutOwner();

    // Local patches before an attendance change is sent.
    void applyEmployeeAttendancePreview(qint64 employeeId, const Employee &record);
    void applyChildAttendancePreview(qint64 childId, const Child &record);

    // The integer a backend value reads as when written as text: 7 and "7"
    // give 7; 7.5, 7.0, texts that are not integers, null and flags give none.
    static std::optional<qint64> integerFromText(const QJsonValue &value);
    // The objects of a reply's list member; none when the member is not an
    // array. An element that is not an object fails the whole read.
    static QList<QJsonObject> listMember(const QJsonObject &reply, const QString &key);

    // ---- Operations: one backend call each, never failing towards the
    // caller. "Reply" results are absent without a token and after a
    // failure (whose text then stands in error()); flags are false then.
    using Reply = std::optional<QJsonObject>;
    using TextResult = std::optional<QString>;
    // How one pass-through operation treats the holder (the words of the operations' side effects).
    struct Rule {
        bool quiet = false; // a failure is not kept
        bool clearFirst = false; // the error text is cleared before the call
        bool busy = false; // the busy flag is on during the call
        std::function<QCoro::Task<>()> reload; // run after a successful call
        const char *debugName = nullptr; // prints "<name>: <failure>" on a failure
        // A reply whose `success` is there and not true fails the operation
        // with the reply's message.
        bool declinedIsFailure = true;
    };

    // Children.
    QCoro::Task<Reply> getChild(qint64 childId);
    QCoro::Task<Reply> addChild(QJsonObject body);
    QCoro::Task<Reply> updateChild(qint64 childId, QJsonObject body);
    QCoro::Task<bool> deleteChild(qint64 childId);
    QCoro::Task<Reply> ownerUpdateChildAttendance(qint64 childId, QJsonObject attendance);
    QCoro::Task<bool> uploadChildProfilePhoto(qint64 childId, QString photoPath);
    QCoro::Task<Reply> fetchChildDocuments(qint64 childId);
    QCoro::Task<Reply> uploadChildDocument(qint64 childId, QString filePath, QString documentType);
    QCoro::Task<Reply> fetchChildHealthDeclarations(qint64 childId);
    QCoro::Task<Reply> addChildHealthDeclaration(qint64 childId, QJsonObject body);
    QCoro::Task<Reply> getChildDevelopment(qint64 childId);
    QCoro::Task<Reply> updateChildDevelopment(qint64 childId, QJsonObject body);
    QCoro::Task<Reply> previewChildrenExcel(QString filePath, bool flexible,
                                            std::optional<QJsonObject> columnMapping = std::nullopt);
    QCoro::Task<Reply> importChildrenExcel(QString filePath, QJsonObject columnMapping, bool flexible);

    // Staff.
    QCoro::Task<Reply> getEmployee(qint64 employeeId);
    QCoro::Task<Reply> addEmployee(QJsonObject body);
    QCoro::Task<Reply> updateEmployee(qint64 employeeId, QJsonObject body);
    QCoro::Task<bool> deleteEmployee(qint64 employeeId);
    QCoro::Task<Reply> updateEmployeeAttendance(qint64 employeeId, QJsonObject attendance);
    // Also replaces the cached record of that staff member with the new photo.
    QCoro::Task<bool> uploadEmployeeProfilePhoto(qint64 employeeId, QString photoPath);
    QCoro::Task<Reply> getEmployeeDocuments(qint64 employeeId);
    QCoro::Task<Reply> uploadEmployeeDocument(qint64 employeeId, QString filePath, QString documentType,
                                              std::optional<QString> expiryDate);
    QCoro::Task<Reply> getEmployeeHolidayProfile(qint64 employeeId);
    QCoro::Task<TextResult> updateEmployeeHolidayProfile(qint64 employeeId, QJsonObject body);
    QCoro::Task<Reply> computeTravelDistance(QString fullAddress, QString houseNumber, QString street, QString city,
                                             std::optional<qint64> employeeId = std::nullopt);
    QCoro::Task<QStringList> searchStreets(QString city, QString typed);
    QCoro::Task<std::optional<QString>> suggestNextEmpNumber();
    QCoro::Task<Reply> importEmployeesExcel(QString filePath, bool flexible);
    QCoro::Task<Reply> updateLeaveRequest(qint64 requestId, QJsonObject decision);
    QCoro::Task<Reply> fetchEmployeeWorkLog(qint64 employeeId, QString startDate, QString endDate);
    QCoro::Task<Reply> addWorkLogEntry(QJsonObject entry, std::optional<qint64> employeeId, QString startDate,
                                       QString endDate);
    QCoro::Task<Reply> createEmployeeManagerNote(qint64 employeeId, QString text);
    QCoro::Task<Reply> patchEmployeeManagerNote(qint64 employeeId, qint64 noteId);

    // Bulk records.
    QCoro::Task<QList<QJsonObject>> fetchEmployeesRawForBulk();
    QCoro::Task<QList<QJsonObject>> fetchChildrenRawForBulk();
    QCoro::Task<Reply> updateEmployeeSilent(qint64 employeeId, QJsonObject body);
    QCoro::Task<Reply> updateChildSilent(qint64 childId, QJsonObject body);

    // Classes.
    QCoro::Task<Reply> fetchOwnerClass(qint64 classId);
    QCoro::Task<Reply> addClass(QJsonObject body);
    QCoro::Task<Reply> updateClass(qint64 classId, QJsonObject body);
    QCoro::Task<bool> deleteClass(qint64 classId);
    QCoro::Task<Reply> assignStaffToClassWithPercent(qint64 classId, QList<QJsonObject> assignments);
    QCoro::Task<Reply> assignChildrenToClass(qint64 classId, QList<qint64> childIds);
    QCoro::Task<Reply> classGeneratorAnalyze(bool allowMixed, QString calcMethod, QString daycareType, double roomSize);
    QCoro::Task<Reply> classGeneratorGenerate(QString daycareType, QList<QJsonObject> recommendations);

    // Planning.
    QCoro::Task<Reply> getStaffingStatus(QString week);
    QCoro::Task<Reply> getSchedule(QString weekStart);
    QCoro::Task<Reply> generateSchedule(QJsonObject preferences, QString weekStart);
    QCoro::Task<Reply> copyScheduleFromWeek(QString sourceWeekStart, QString targetWeekStart);
    QCoro::Task<Reply> saveSchedule(QJsonArray schedule, QString weekStart);
    QCoro::Task<bool> deleteEvent(qint64 eventId);
    QCoro::Task<Reply> getMenus(QString startDate);
    QCoro::Task<Reply> addMenu(QJsonObject body);

    // Annual work plan.
    QCoro::Task<Reply> listAnnualWorkPlans();
    QCoro::Task<Reply> getAnnualWorkPlan(qint64 planId);
    QCoro::Task<Reply> createAnnualWorkPlan(QJsonObject body);
    QCoro::Task<Reply> putAnnualWorkPlan(qint64 planId, QJsonObject body);
    QCoro::Task<std::optional<bool>> deleteAnnualWorkPlan(qint64 planId);
    QCoro::Task<Reply> importAnnualWorkPlan(qint64 planId, QJsonObject rows);
    QCoro::Task<Reply> importAnnualWorkPlanDocx(qint64 planId, QString docxBase64);
    QCoro::Task<Reply> exportAnnualWorkPlan(qint64 planId, QString format);
    QCoro::Task<Reply> getAnnualWorkPlanTemplates();

    // Agreements and templates.
    QCoro::Task<Reply> getContractDetail(qint64 contractId);
    QCoro::Task<Reply> addContract(QJsonObject body);
    QCoro::Task<Reply> updateContract(qint64 contractId, QJsonObject body);
    QCoro::Task<Reply> sendContract(qint64 contractId, QJsonObject body);
    QCoro::Task<std::optional<qint64>> createContractDraftFromLibraryTemplate(qint64 templateId);
    QCoro::Task<Reply> importContractFromFile(QString filePath, bool smartReading);
    QCoro::Task<Reply> previewTemplate(qint64 templateId);
    QCoro::Task<Reply> uploadTemplateLogo(qint64 templateId, QString fileName, QString imageBase64);
    QCoro::Task<Reply> deleteTemplateLogo(qint64 templateId);
    QCoro::Task<Reply> getTemplateSchema(qint64 templateId);
    QCoro::Task<Reply> updateTemplateSchema(qint64 templateId, QList<QJsonObject> fields);
    QCoro::Task<Reply> suggestSchemaFromLegacy(qint64 templateId);
    QCoro::Task<Reply> formBuilderCatalog();

    // Invitations.
    QCoro::Task<Reply> getInvitations(std::optional<QString> entityType = std::nullopt,
                                      std::optional<QString> status = std::nullopt);
    // The body goes out in its own key order.
    QCoro::Task<Reply> sendInvitation(OrderedJson body);
    QCoro::Task<Reply> resolveInvitation(qint64 invitationId, QString resolution);
    QCoro::Task<Reply> cancelInvitation(qint64 invitationId);
    QCoro::Task<Reply> resendInvitation(qint64 invitationId);

    // Finance.
    QCoro::Task<Reply> getCashflow(int month, int year);
    QCoro::Task<Reply> getCashflowForecast(int startMonth, int startYear, int yearsAhead);
    QCoro::Task<Reply> getFinanceCategories();
    QCoro::Task<Reply> exportCashflowPdf(int endMonth, int endYear, int startMonth, int startYear);
    QCoro::Task<Reply> exportCashflowExcel(int endMonth, int endYear, int startMonth, int startYear);
    QCoro::Task<Reply> addExpense(QJsonObject body);
    QCoro::Task<Reply> addIncome(QJsonObject body);
    QCoro::Task<bool> deleteFinanceEntry(qint64 entryId);

    // Payments.
    QCoro::Task<Reply> getPayments(int month, std::optional<QString> status, int year);
    QCoro::Task<Reply> requestPayment(QJsonObject body);
    QCoro::Task<Reply> recordManualPayment(QJsonObject body);
    QCoro::Task<Reply> listPaymentProviders();
    QCoro::Task<Reply> createDocument(QJsonObject body);

    // Reports.
    QCoro::Task<Reply> getAttendanceReport(std::optional<qint64> classId, QString startDate,
                                           std::optional<QString> personType, QString endDate);
    QCoro::Task<Reply> exportReport(QString reportType, ReportExportOptions options = {});
    QCoro::Task<Reply> getEmployeesReport(int month, int year);
    QCoro::Task<Reply> exportEmployeesReport(int month, int year);
    QCoro::Task<Reply> exportChildrenReport(int month, int year, std::optional<qint64> classId = std::nullopt,
                                            std::optional<QString> status = std::nullopt);
    QCoro::Task<Reply> getFinancialReport(int month, int year);
    QCoro::Task<Reply> exportFinancialReport(int month, int year);
    QCoro::Task<Reply> getManagementReport(QString fromDate, QString reportKey, QString toDate);
    QCoro::Task<Reply> exportManagementReport(QString fromDate, QString reportKey, QString toDate);
    // "sick_days" goes as "sick" and "performance" as "comparison".
    static QString managementReportKey(const QString &key);

    // Gallery.
    // A page of 30 photos; none without a token or after a failure. No
    // month: every month.
    QCoro::Task<std::optional<QList<QJsonObject>>> getGallery(std::optional<QString> month, qint64 offset);
    QCoro::Task<std::optional<QList<QJsonObject>>> getChildPhotos(qint64 childId, int offset);
    QCoro::Task<Reply> uploadGalleryPhoto(QString photoPath, std::optional<QString> faces, QString photoDate,
                                          std::optional<QString> title);
    QCoro::Task<bool> deleteGalleryPhoto(qint64 photoId);
    QCoro::Task<Reply> shareGalleryWithParents(QList<qint64> childIds, std::optional<QString> photoDate,
                                               QString sendMethod);
    QCoro::Task<Reply> getUnmatchedFaces();
    QCoro::Task<bool> matchFaceManually(qint64 galleryPhotoId, qint64 childId);
    QCoro::Task<Reply> triggerCloudMigration();

    // Association billing.
    QCoro::Task<Reply> quorvelAssociationDocuments(QString fromDate, qint64 storeId, QString toDate);
    QCoro::Task<Reply> quorvelAssociationDocumentUrl(qint64 documentNumber, QString documentType, qint64 storeId);
    QCoro::Task<std::optional<QByteArray>> quorvelAssociationDocumentFile(qint64 documentNumber, QString documentType,
                                                                          qint64 storeId);
    QCoro::Task<Reply> quorvelAssociationSendDocumentsEmail(QList<QJsonObject> documents, QString email,
                                                            qint64 storeId);
    QCoro::Task<Reply> quorvelAssociationRecurringInfo(qint64 storeId);
    QCoro::Task<Reply> quorvelAssociationStartCardUpdate(qint64 storeId);

    // Journal and daily operations.
    QCoro::Task<QList<JournalEntry>> getJournalEntries(qint64 childId, QString fromDate);
    QCoro::Task<std::optional<qint64>> addJournalEntry(QJsonObject extraFields, qint64 childId,
                                                       std::optional<QString> content, QString entryType,
                                                       std::optional<QString> photoPath = std::nullopt);
    QCoro::Task<Reply> getShoppingList();
    QCoro::Task<std::optional<bool>> putShoppingList(QJsonObject list);

    // Settings, integrations.
    QCoro::Task<Reply> updateSettings(QJsonObject settings, bool quiet = false);
    // The same with the document's members sent in its own order.
    QCoro::Task<Reply> updateSettings(OrderedJson settings, bool quiet = false);
    QCoro::Task<Reply> getHolidayPaySettings();
    QCoro::Task<TextResult> updateHolidayPaySettings(QJsonObject body);
    QCoro::Task<Reply> getNotificationsHistory();
    QCoro::Task<Reply> fetchGmailStatus();
    QCoro::Task<std::optional<QString>> getGmailAuthUrl();

Q_SIGNALS:
    void changed();
    // A run of the first loads has ended, well or not.
    void allDataLoadEnded();

private:
    // One running load: the token it sends and the identity it serves.
    struct Ticket {
        QString token;
        quint64 generation = 0;
        bool busy = false;
    };
    std::optional<Ticket> beginLoad(bool busy);
    bool isCurrent(const Ticket &ticket) const { return ticket.generation == m_generation; }
    void endLoad(const Ticket &ticket, const std::exception_ptr &failure);
    void failWith(const std::exception_ptr &failure);

    // The common frame of the simple loads: fetch the reply, store it.
    template <typename Fetch, typename Store, typename After = void (*)(const QString &)>
    QCoro::Task<> runLoad(
        bool busy, Fetch fetch, Store store, After afterStored = [](const QString &) {});
    // The error text of a declined reply that carries no message: "שגיאה".
    static const QString &declinedText();
    // Absent when the reply succeeded, else its `message` as text or "שגיאה".
    static std::optional<QString> replyFailureText(const QJsonObject &reply);
    // saveOwnerUiLayout and resetOwnerUiLayoutOwner.
    QCoro::Task<std::optional<QString>> storeLayoutReply(QCoro::Task<QJsonObject> call);
    void storeSettings(const QJsonObject &reply);
    // The settings were read for this identity a moment ago.
    bool settingsFresh() const;
    // A preload ended for this identity a moment ago, without a failure,
    // and no load has taken its data yet.
    bool preloadFresh() const;
    QCoro::Task<> runAllLoads(bool withSettings, bool preload);

    template <typename T>
    QCoro::Task<std::optional<T>> pass(Rule rule, std::function<QCoro::Task<T>(QString)> call);
    template <typename T>
    QCoro::Task<bool> passFlag(Rule rule, std::function<QCoro::Task<T>(QString)> call);
    QCoro::Task<TextResult> passText(std::function<QCoro::Task<QJsonObject>(QString)> call);
    QCoro::Task<std::optional<bool>> passSuccess(std::function<QCoro::Task<QJsonObject>(QString)> call);
    // The objects under `key` of what `call` gives; none after a failure.
    QCoro::Task<QList<QJsonObject>> rawForBulk(QString key, std::function<QCoro::Task<QJsonObject>(QString)> call);
    // A manager note sent by `call`; the employee's notes are read again when the reply succeeded.
    QCoro::Task<Reply> passNoteChange(qint64 employeeId, std::function<QCoro::Task<QJsonObject>(QString)> call);
    // A settings save: the error cleared first, busy unless `quietSave`, the settings read again after it.
    QCoro::Task<Reply> passSettingsSave(bool quietSave, std::function<QCoro::Task<QJsonObject>(QString)> call);
    template <typename Read>
    auto readReply(const QJsonObject &reply, Read read) -> std::optional<decltype(read(reply))>;

    std::unique_ptr<ApiService> m_api;
    std::optional<QString> m_token;
    std::optional<DashboardData> m_dashboard;
    std::optional<DaycareSettings> m_settings;
    std::optional<QJsonObject> m_settingsRaw;
    std::optional<qint64> m_settingsReadMs; // when, for m_settingsGeneration
    quint64 m_settingsGeneration = 0;
    quint64 m_settingsReads = 0;
    QList<Employee> m_employees;
    QList<Child> m_children;
    QList<DaycareClass> m_classes;
    QList<RegisteredPipelineChild> m_pipeline;
    std::optional<qint64> m_unassignedCount;
    QList<Event> m_events;
    QList<Message> m_messages;
    QList<LeaveRequest> m_leaveRequests;
    QList<Contract> m_contracts;
    QList<Contract> m_libraryTemplates;
    QList<QJsonObject> m_workLog;
    QList<QJsonObject> m_managerNotes;
    std::optional<QJsonObject> m_financeSummary;
    std::optional<QJsonObject> m_layout;
    std::optional<QJsonObject> m_moduleCatalog;
    QString m_employmentFilter;
    QMap<QString, qint64> m_employmentCounts;
    bool m_isLoading = false;
    int m_loadAllRunning = 0;
    // The identity of the preload that still runs.
    std::optional<quint64> m_preloadGeneration;
    // When the last preload ended well, and for which identity.
    std::optional<qint64> m_preloadedMs;
    quint64 m_preloadedGeneration = 0;
    // The token of a tile sync that waits for the running first loads.
    std::optional<QString> m_tileSyncAfterLoads;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
};

} // namespace nuvela
