#pragma once

// One enrolled child as the backend describes it.

#include "utils/iso_date_time.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// An immutable value: a change of today's status makes a copy
// (withDayAttendance) that replaces the old record in its list.
//
// Where a field is fed by two keys the first key wins whenever it holds a
// text, also an empty one; the second is read only when the first is
// absent. toJson() writes the value back under the first key.
struct Child {
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<qint64> classId;
    std::optional<QString> className;
    std::optional<qint64> photoId;
    QString firstName;
    QString lastName;
    std::optional<QString> personalId;
    std::optional<QString> dateOfBirth; // date_of_birth, then birth_date
    std::optional<QString> gender;
    std::optional<QString> profilePhotoUrl; // profile_photo_url, then photo
    std::optional<QString> fatherName; // father_name, then parent_name
    std::optional<QString> fatherPhone; // father_phone, then parent_phone
    std::optional<QString> fatherEmail; // father_email, then parent_email
    std::optional<QString> motherName; // mother_name, then second_parent_name
    std::optional<QString> motherPhone; // mother_phone, then second_parent_phone
    std::optional<QString> motherEmail; // mother_email, then second_parent_email
    std::optional<QString> emergencyContact;
    std::optional<QString> emergencyPhone;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> healthIssues; // health_issues, then medical_notes
    std::optional<QString> allergies;
    // Allergy codes of the allergy catalogue, as JSON text of a list.
    std::optional<QString> allergiesJson;
    std::optional<QString> specialNeeds;
    bool isAllergic = false;
    std::optional<double> monthlyPayment;
    std::optional<QString> hmo;
    std::optional<double> insuranceCost;
    std::optional<QString> plannedEntryDate;
    std::optional<QString> registeredAt;
    std::optional<QJsonObject> registrationChecklistJson;
    std::optional<QString> notificationMethod;
    bool notifyPush = true;
    bool notifyInApp = true;
    std::optional<QList<QJsonObject>> contacts;
    std::optional<QString> vacationStart;
    std::optional<QString> vacationUntil;
    std::optional<QString> vacationNotes;
    std::optional<QString> sickStart;
    std::optional<QString> sickUntil;
    std::optional<QString> sickNotes;
    std::optional<QString> notes;
    QString status = QStringLiteral("active");
    QString attendanceStatus = QStringLiteral("not_marked");
    std::optional<QString> todayAttendanceFullStatus;
    std::optional<QString> todayAcknowledgedAt;
    std::optional<QString> todayReceivedAt;
    bool canMarkAttendance = true;
    std::optional<RecordTime> createdAt;
    std::optional<RecordTime> updatedAt;

    // Never fails on ordinary JSON: every field falls back to its default.
    static Child fromJson(const QJsonObject &json);

    // The form sent back to the backend: "first_name", "last_name",
    // "status", then the editable fields that are present, "notify_push" and
    // "notify_in_app" as 1 or 0, and "notes". The id, today's status, the
    // allergy codes and the other server-kept fields are not written.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // Every field, under its first key, so that fromJson gives back an equal
    // record (the id, allergy codes and today's status included). For the
    // local children cache only; never sent to the backend.
    QJsonObject toCacheJson() const;

    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
    bool isActive() const { return status == QLatin1String("active"); }
    // Absent when the child is not marked allergic; else the allergy line,
    // or a fixed reminder to check with the office when nothing is filled in.
    std::optional<QString> allergiesNoticeForCaregivers() const;

    // A copy with today's status replaced, and today's detailed status too
    // when `fullStatus` is given.
    Child withDayAttendance(const QString &attendanceStatus,
                            const std::optional<QString> &fullStatus = std::nullopt) const;

    // "Child(id: 3, name: ..., status: active)"
    QString toString() const;

    bool operator==(const Child &) const = default;
};

} // namespace nuvela
