#pragma once

// "סדר יום": the fixed routine of the classes, for every role. One day
// (today or a picked date) or a week overview, for all classes or one. Only
// the owner changes it: segments are added and edited in their editor,
// moved, nested, deleted, replaced by a template or extracted from a file
// the backend reads. Everyone else reads it.

#include "models/daycare_class.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;

class DailyScheduleScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { today, date, week };

    // `auth` null: the signed-in identity of the window's scope.
    explicit DailyScheduleScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *refreshAction() const { return m_refresh; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *templatesButton() const { return m_templatesButton; }
    QPushButton *extractButton() const { return m_extractButton; }

    bool isLoading() const { return m_loading; }
    const QString &errorText() const { return m_error; }
    const QJsonArray &entries() const { return m_entries; }
    const QJsonArray &days() const { return m_days; }
    const QJsonArray &templates() const { return m_templates; }
    bool templatesShown() const { return m_templatesShown; }
    bool isClosed() const { return m_closed; }
    bool isOwner() const { return m_isOwner; }
    Mode mode() const { return m_mode; }
    QDateTime selectedDate() const { return m_selectedDate; }
    std::optional<qint64> selectedClassId() const { return m_classId; }
    const QList<DaycareClass> &classes() const { return m_classes; }

    // Reloads the current view; only the latest request's reply is shown.
    QCoro::Task<> loadData();
    QCoro::Task<> loadClasses();
    // The class strip's chip (none: "כל הכיתות").
    void chooseClass(std::optional<qint64> classId);
    // The tool row's chips; "יום ספציפי" asks for the date.
    QCoro::Task<> chooseMode(Mode mode);

    // The owner's controls of the entry at `index` of entries().
    QCoro::Task<> moveEntry(int index, bool up);
    QCoro::Task<> indentEntry(int index);
    QCoro::Task<> outdentEntry(int index);
    QCoro::Task<> deleteEntry(int index);
    // The editor on the entry at `index`, or on a new segment.
    QCoro::Task<> editEntry(std::optional<int> index);

    // Templates and the extraction from a file.
    QCoro::Task<> toggleTemplates();
    QCoro::Task<> applyTemplate(int index);
    QCoro::Task<> extractFromFile();

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString token() const;
    QCoro::Task<bool> confirm(QString text);
    QCoro::Task<bool> confirmExtracted(QList<QJsonObject> segments);
    QCoro::Task<> persistOrder();
    QCoro::Task<> sendParent(qint64 entryId, qint64 parentId);
    void render();
    void renderClassStrip();
    void renderTools();
    QWidget *dayList(QWidget *parent);
    QWidget *closedNotice(QWidget *parent);
    QWidget *entryCard(int index, int depth, QWidget *parent);
    QWidget *weekOverview(QWidget *parent);
    QWidget *templatesList(QWidget *parent);
    void placeAdd();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    QString m_error;
    QJsonArray m_entries;
    bool m_closed = false;
    QString m_closedReason;
    QString m_closedReasonType;
    QDateTime m_selectedDate;
    Mode m_mode = Mode::today;
    QJsonArray m_days;
    QJsonArray m_templates;
    bool m_templatesShown = false;
    bool m_isOwner = false;
    QList<DaycareClass> m_classes;
    std::optional<qint64> m_classId;
    quint64 m_loadSeq = 0; // the latest load's number
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    QScrollArea *m_classStrip = nullptr;
    QHBoxLayout *m_classRow = nullptr;
    QHBoxLayout *m_toolRow = nullptr;
    QWidget *m_toolHost = nullptr;
    QPushButton *m_templatesButton = nullptr;
    QPushButton *m_extractButton = nullptr;
    QVBoxLayout *m_bodyHost = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace nuvela
