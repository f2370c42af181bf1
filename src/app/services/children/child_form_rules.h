#pragma once

// What the child form holds and how it turns into the child's record and
// back: the choices it offers, its values, filling them from a child,
// the request body (with the older father and mother keys), the
// additional contacts, and the allergy chips.

#include "models/child.h"
#include "utils/labels/allergy_catalogue.h"
#include "utils/labels/label_table.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <utility>

namespace nuvela::child_form {

// ---- Choices ----

std::span<const LabelRow> statusOptions();
std::span<const LabelRow> genderOptions();
// The first row ("" "— לא צוין —") stands for no health fund.
std::span<const LabelRow> hmoOptions();
std::span<const LabelRow> parentTypes();
std::span<const LabelRow> relationshipOptions();

struct PaymentChip {
    QStringView choice;
    QStringView label;
    QStringView text; // put into the payment text; empty leaves it
};
std::span<const PaymentChip> paymentChips();

inline constexpr QStringView kNoKnownAllergies = kNoKnownAllergiesSentence;
inline constexpr QStringView kRequired = u"שדה חובה";

// ---- Values ----

// One additional contact (besides the parents).
struct Contact {
    QString name;
    QString phone;
    QString relationship; // a code of relationshipOptions(), or what the record held
    QString relationshipOther; // sent only with "other"
    bool canPickup = true;
    bool appAccess = false;
    bool notifyPush = false;
    bool notifyInApp = false;
    bool receiveSms = false; // no control: kept as read
    bool fullInfo = false;
    bool emergencyOnly = false;

    // Flags are read leniently (true, 1, "1", "true", "yes" on; false, 0,
    // "0", "false", "no" off); an absent or unreadable flag takes its
    // default.
    static Contact fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // "גישה לאפליקציה": on also turns both notification flags on.
    void setAppAccess(bool on);

    bool operator==(const Contact &) const = default;
};

struct Values {
    // The child.
    QString firstName, lastName, personalId, dateOfBirth, address, city, monthlyPayment;
    QString gender = QStringLiteral("male");
    QString status = QStringLiteral("active");
    qint64 classId = 0; // 0: none
    // Registration, health fund and insurance.
    QString hmo;
    QString insuranceCost, plannedEntryDate, registeredAt, paymentMethod, additionalSupport;
    bool entranceQuestionnaireOk = false, contractOk = false, insurancePaid = false, epipenProvided = false;
    QString paymentChoice; // never stored or sent
    // Parents.
    QString parent1Type = QStringLiteral("father");
    QString p1FirstName, p1LastName, p1PersonalId, p1Phone, p1Email, p1WorkPhone, p1Occupation, p1Workplace;
    bool showParent2 = false;
    QString parent2Type = QStringLiteral("mother");
    QString p2FirstName, p2LastName, p2PersonalId, p2Phone, p2Email, p2WorkPhone;
    // Contacts, health and allergies.
    QList<Contact> contacts;
    QString healthIssues, allergies;
    QStringList allergyCodes; // insertion order, no repeats
    bool noKnownAllergies = false;
    bool noKnownMedicalIssues = false;
    // Notifications and notes.
    bool notifyPush = true, notifyInApp = true;
    QString notes;

    bool operator==(const Values &) const = default;
};

// The values filled from `child`, on top of `current` (what filling does
// not touch stays: parent 1's identity number, work phone, occupation and
// workplace, the new photo, the medical-issues box, the payment choice, and
// the checklist when the record has none).
Values populate(const Child &child, Values current = {});

// The request body of a new child (`isEdit` false) or an edit.
QJsonObject collectData(const Values &values, bool isEdit);

// "דוד בן חיים" → ("דוד בן", "חיים"); one word is a first name; blank gives two empty texts.
std::pair<QString, QString> splitFullName(const QString &name);

// A positive id from a reply value: an integer, or a text of one.
std::optional<qint64> parsePositiveInt(const QJsonValue &value);

// ---- Allergies and payment ----

// Selecting or clearing a catalogue chip: the no-known box goes off, the
// code joins or leaves the set, and the allergies text gets the names of
// the chosen codes it does not mention yet.
void toggleAllergy(Values &values, const QString &code, bool selected);
// On: empties the allergies text and clears the codes.
void setNoKnownAllergies(Values &values, bool on);
// On: empties the health issues text.
void setNoKnownMedicalIssues(Values &values, bool on);
// Whether saving must first ask about allergies: nothing ticked, chosen or written.
bool needsAllergyConfirmation(const Values &values);
// A payment chip selected (its text replaces the payment text) or cleared.
void choosePayment(Values &values, const QString &choice, bool selected);

} // namespace nuvela::child_form
