#pragma once

#include "models/daycare_class.h"
#include "models/journal_entry.h"
#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// Attendance, children, classes, gallery, journal and schedules: the day's
// data that every role reads.
class AttendanceEndpoints : public virtual ApiCore {
public:
    // Attendance.
    QCoro::Task<QJsonObject> getAttendance(QString token, QString date, std::optional<qint64> childId = std::nullopt,
                                           std::optional<QString> personType = std::nullopt);
    QCoro::Task<QJsonObject> markAttendance(QString token, QString action, qint64 personId, QString personType,
                                            std::optional<double> gpsLat = std::nullopt,
                                            std::optional<double> gpsLng = std::nullopt,
                                            std::optional<double> gpsAccuracy = std::nullopt,
                                            std::optional<QString> date = std::nullopt,
                                            std::optional<QString> flowSource = std::nullopt);
    // Failures other than transport failures reach the caller unchanged, so
    // that a refusal by the backend can be told from anything else.
    QCoro::Task<QJsonObject> qrMarkAttendance(QString token, qint64 daycareId, QString direction, QString signature,
                                              std::optional<QString> date = std::nullopt,
                                              std::optional<qint64> personId = std::nullopt,
                                              std::optional<QString> personType = std::nullopt);
    QCoro::Task<> reportAbsence(QString token, qint64 childId, QString status,
                                std::optional<QString> date = std::nullopt,
                                std::optional<QString> notes = std::nullopt);

    // Children and classes. getChildren keeps the reply's daycare
    // preferences as lastDaycarePreferences() and answers the rows as sent:
    // the lists that show them read the members they need, and
    // ChildrenProvider makes Child records of them.
    QCoro::Task<QList<QJsonObject>> getChildren(QString token, std::optional<qint64> classId = std::nullopt);
    QCoro::Task<QList<DaycareClass>> getClasses(QString token);

    // Gallery and journal.
    QCoro::Task<QList<QJsonObject>> getGallery(QString token, std::optional<QString> month = std::nullopt,
                                               std::optional<qint64> limit = std::nullopt,
                                               std::optional<qint64> offset = std::nullopt);
    QCoro::Task<QList<QJsonObject>> getJournal(QString token, std::optional<qint64> childId, QString date);
    QCoro::Task<QList<JournalEntry>> getChildJournal(QString token, qint64 childId, QString from);

    // Schedules. A class id of 0 or less is not sent.
    QCoro::Task<QJsonObject> getScheduleDaily(QString token, QString date,
                                              std::optional<qint64> classId = std::nullopt);
    QCoro::Task<QJsonObject> getScheduleWeek(QString token, std::optional<qint64> classId, QString start);
    QCoro::Task<QJsonObject> getScheduleTemplates(QString token);

    // The `daycare_preferences` object of the last children-list reply that
    // carried one; shared by the whole process and never cleared.
    static std::optional<QJsonObject> lastDaycarePreferences();

    // The attendance rows of a reply: the `attendance` array (its object
    // elements) or single object, else the `records` array.
    static QList<QJsonObject> parseAttendanceRows(const QJsonObject &reply);
    // The status the screens show for a server status text.
    static QString childAttendanceStatusForUi(const std::optional<QString> &serverStatus);
};

} // namespace nuvela
