#pragma once

// "לוגי אפליקציה": the program's own log, either the entries held in memory
// by this run or those already uploaded to the backend (filtered there by
// level and text), with copying, export to a JSON file in the Documents
// folder, sharing, and a full text report for support that also carries the
// device's error log.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class BottomSheet;
class NuvelaAppBar;

namespace app_logs {

// "[created_at] level/source — message | ctx=…"; an absent level reads
// "info", absent pieces add nothing, the context only when its text is not
// empty.
QString formatLogLine(const QVariantMap &entry);
// The context's plain text form: a text as it is, a map as "{k: v, …}", a
// list as "[a, b]".
QString plainText(const QVariant &value);
// `created_at` as "dd/MM HH:mm:ss" in local time; a value that does not
// read as a date-time comes back unchanged.
QString formatDate(const QString &createdAt);
// The badge colour of a level (any case).
QColor levelColor(const QString &level);
// "nuvela-log-yyyyMMdd-HHmmss.json" at `when`.
QString exportFileName(const QDateTime &when);
// The export's JSON: exported_at, source, count and logs, in that order.
QByteArray exportBytes(const QList<QVariantMap> &logs, bool localRing, const QDateTime &when);
// The support report over the in-memory ring and the device's error log.
QString buildFullReport(const QList<QVariantMap> &ring, const QList<QVariantMap> &localErrors, const QDateTime &when);

} // namespace app_logs

class AppLogsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppLogsScreen(QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    bool isBusy() const { return m_busy; }
    bool showsLocal() const { return m_local; }
    void setShowsLocal(bool local);
    const QList<QVariantMap> &serverEntries() const { return m_serverEntries; }
    // The list on show: the in-memory ring or the fetched entries.
    QList<QVariantMap> shownEntries() const;

    QCoro::Task<> refresh();
    // The filters as the user sets them: the search on submitting, the
    // level on choosing ("" for every level); each starts a refresh.
    void submitSearch(const QString &text);
    void chooseLevel(const QString &level);

    void copyAll();
    QCoro::Task<> exportToFile();
    QCoro::Task<> shareLogs();
    QCoro::Task<> copyFullReport();
    QCoro::Task<> shareFullReport();
    void clearLocal();
    QCoro::Task<> showDetails(QVariantMap entry);

    // The folder that export and reports write to (the user's Documents
    // folder unless set; tests point it elsewhere).
    static void setOutputFolderForTesting(const QString &folder);

Q_SIGNALS:
    void refreshEnded();
    void detailsOpened(BottomSheet *sheet);

private:
    // The written export file's path; empty when nothing was written.
    QString writeExportFile();
    QCoro::Task<QString> fullReport();
    void rebuild();
    QWidget *row(const QVariantMap &entry, QWidget *parent);

    bool m_busy = false;
    bool m_local = true;
    std::optional<QString> m_level;
    QString m_search;
    QList<QVariantMap> m_serverEntries;
    // Only the reply of the latest refresh is applied.
    quint64 m_refreshSerial = 0;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_shareButton = nullptr;
    QLineEdit *m_searchField = nullptr;
    QComboBox *m_levelBox = nullptr;
    QPushButton *m_localChip = nullptr;
    QPushButton *m_serverChip = nullptr;
    QWidget *m_spinner = nullptr;
    QStackedWidget *m_states = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
