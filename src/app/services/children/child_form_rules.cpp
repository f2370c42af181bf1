/*
 * Keeps the rules of the child form: its option tables, the filling of the form's values from a
 * child record, and the building of the request body. populate turns a Child into Values, the
 * toggle functions change those Values while the form is edited, and collectData turns them into
 * JSON. Contacts take the same road through Contact::fromJson and Contact::toJson. The functions
 * share no changing state; what they work on comes in as arguments.
 */
#include "services/children/child_form_rules.h"

#include "utils/field_checks.h"
#include "utils/json_readers.h"
#include "utils/labels/allergy_catalogue.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::child_form {

namespace {

constexpr LabelRow kStatuses[] = {
    {u"active", u"פעיל"},
    {u"registered", u"נרשם (טרם כניסה)"},
    {u"inactive", u"לא פעיל"},
    {u"graduated", u"סיים/ה"},
};

constexpr LabelRow kGenders[] = {{u"male", u"בן"}, {u"female", u"בת"}};

// The empty key stands for no choice; insertIfNotEmpty then leaves "hmo" out of the body.
constexpr LabelRow kHmos[] = {
    {u"", u"— לא צוין —"},  {u"clalit", u"כללית"},    {u"maccabi", u"מכבי"},
    {u"leumit", u"לאומית"}, {u"meuhedet", u"מאוחדת"},
};

constexpr LabelRow kParentTypes[] = {{u"father", u"אבא"}, {u"mother", u"אמא"}, {u"guardian", u"אפוטרופוס"}};

constexpr LabelRow kRelationships[] = {
    {u"brother", u"אח"},     {u"sister", u"אחות"},     {u"uncle", u"דוד"},
    {u"aunt", u"דודה"},      {u"grandfather", u"סבא"}, {u"grandmother", u"סבתא"},
    {u"neighbor_m", u"שכן"}, {u"neighbor_f", u"שכנה"}, {u"other", u"אחר"},
};

// The last text of a row is what choosePayment copies into the payment method. It is empty for
// "custom", so choosing that chip keeps what was typed.
constexpr PaymentChip kPaymentChips[] = {
    {u"credit", u"כרטיס אשראי", u"כרטיס אשראי"},
    {u"checks", u"צ'קים", u"צ'קים"},
    {u"standing", u"הוראת קבע", u"הוראת קבע"},
    {u"custom", u"מלל חופשי", u""},
};

bool flagOf(const QJsonObject &json, const QString &key, bool fallback)
{
    return safeBool(json.value(key)).value_or(fallback);
}

// A stored value as text: a text as it is, a number or flag written out,
// nothing for an absent or null value.
QString textOf(const QJsonValue &value)
{
    if (value.isArray() || value.isObject())
        return {};
    return safeString(value).value_or(QString());
}

// A whole number for an amount above 0, else nothing.
QString amountText(const std::optional<double> &amount)
{
    // The negated test also turns away NaN, which `<= 0` would let through. Fractions are rounded,
    // halves upwards: 1250.5 fills the field as "1251".
    if (!amount || !(*amount > 0))
        return {};
    return QString::number(std::llround(*amount));
}

void insertIfNotEmpty(QJsonObject &body, const QString &key, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        body.insert(key, trimmed);
}

// The form refuses a text it cannot read before it builds the body.
double numberOr0(const QString &text)
{
    return field_checks::readNumber(text).value_or(0.0);
}

// The second trim removes the space that is left when one of the two is empty. With both empty the
// result is empty, and writeLegacy then leaves the name key out.
QString legacyFullName(const QString &first, const QString &last)
{
    const QString joined = first.trimmed() + u' ' + last.trimmed();
    return joined.trimmed();
}

// One parent's name, phone and e-mail under the older keys of "father" or "mother".
void writeLegacy(QJsonObject &body, const QString &prefix, const QString &fullName, const QString &phone,
                 const QString &email)
{
    insertIfNotEmpty(body, prefix + u"_name"_s, fullName);
    insertIfNotEmpty(body, prefix + u"_phone"_s, phone);
    insertIfNotEmpty(body, prefix + u"_email"_s, email);
}

// Blank text, broken JSON and JSON that is not an array all give an empty list, so the caller
// needs no error path. Only the broken JSON is logged.
QStringList allergyCodesOf(const std::optional<QString> &codesJson)
{
    QStringList codes;
    if (!codesJson || codesJson->trimmed().isEmpty())
        return codes;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(codesJson->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcOwner).noquote()
            << u"[childForm/loadAllergies] jsonDecode allergiesJson failed — list stays empty: "_s
                + error.errorString();
        return codes;
    }
    if (!doc.isArray())
        return codes;
    for (const QJsonValue &item : doc.array()) {
        if (item.isString() && !item.toString().isEmpty() && !codes.contains(item.toString()))
            codes.append(item.toString());
    }
    return codes;
}

// Call this after allergyCodes has changed. The formatter gets the present line and the codes as
// JSON text, and its answer replaces the line; no answer empties it.
void syncAllergiesLine(Values &values)
{
    const QString codes = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values.allergyCodes)).toJson(QJsonDocument::Compact));
    values.allergies = nuvelaFormatAllergiesLine(values.allergies, codes).value_or(QString());
}

} // namespace

std::span<const LabelRow> statusOptions()
{
    return kStatuses;
}
std::span<const LabelRow> genderOptions()
{
    return kGenders;
}
std::span<const LabelRow> hmoOptions()
{
    return kHmos;
}
std::span<const LabelRow> parentTypes()
{
    return kParentTypes;
}
std::span<const LabelRow> relationshipOptions()
{
    return kRelationships;
}
std::span<const PaymentChip> paymentChips()
{
    return kPaymentChips;
}

// ---- Contacts ----

Contact Contact::fromJson(const QJsonObject &json)
{
    // Pickup is the only flag that is on when its key is missing; the others start off.
    Contact c;
    c.name = textOf(json.value(u"name"_s));
    c.phone = textOf(json.value(u"phone"_s));
    c.relationship = textOf(json.value(u"relationship"_s));
    c.relationshipOther = textOf(json.value(u"relationship_other"_s));
    c.canPickup = flagOf(json, u"can_pickup"_s, true);
    c.appAccess = flagOf(json, u"app_access"_s, false);
    c.notifyPush = flagOf(json, u"notify_push"_s, false);
    c.notifyInApp = flagOf(json, u"notify_in_app"_s, false);
    c.receiveSms = flagOf(json, u"receive_sms"_s, false);
    c.fullInfo = flagOf(json, u"full_info"_s, false);
    c.emergencyOnly = flagOf(json, u"emergency_only"_s, false);
    return c;
}

QJsonObject Contact::toJson() const
{
    QJsonObject json{
        {u"name"_s, name.trimmed()},
        {u"phone"_s, phone.trimmed()},
        {u"relationship"_s, relationship},
        {u"can_pickup"_s, canPickup ? 1 : 0},
        {u"app_access"_s, appAccess ? 1 : 0},
        {u"receive_sms"_s, receiveSms ? 1 : 0},
        {u"notify_push"_s, notifyPush ? 1 : 0},
        {u"notify_in_app"_s, notifyInApp ? 1 : 0},
        {u"full_info"_s, fullInfo ? 1 : 0},
        {u"emergency_only"_s, emergencyOnly ? 1 : 0},
    };
    // The free text goes out only with "other", so a text left from an earlier choice does not
    // reach the body.
    if (relationship == u"other")
        json.insert(u"relationship_other"_s, relationshipOther.trimmed());
    return json;
}

// Turning access on also turns on both kinds of notification; turning it off leaves them as they
// are.
void Contact::setAppAccess(bool on)
{
    appAccess = on;
    if (on) {
        notifyPush = true;
        notifyInApp = true;
    }
}

// ---- Filling ----

std::pair<QString, QString> splitFullName(const QString &name)
{
    // The last word becomes the last name and the rest the first name: "one two three" gives "one
    // two" and "three". A single word counts as a first name. Runs of spaces act as one.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression kSpaces(u"\\s+"_s);
    QStringList words = trimmed.split(kSpaces, Qt::SkipEmptyParts);
    if (words.size() == 1)
        return {words.first(), QString()};
    const QString last = words.takeLast();
    return {words.join(u' '), last};
}

// `v` is a copy that is changed and returned. Fields not set here keep what the caller passed in,
// among them parent one's personal ID, work phone, occupation and workplace.
Values populate(const Child &child, Values v)
{
    // 1. Contacts.
    v.contacts.clear();
    // The contact list wins; the older single emergency contact is used only when the list is
    // absent or empty, and then becomes the one contact.
    if (child.contacts && !child.contacts->isEmpty()) {
        for (const QJsonObject &json : *child.contacts)
            v.contacts.append(Contact::fromJson(json));
    } else if (!child.emergencyContact.value_or(QString()).isEmpty()) {
        Contact contact;
        contact.name = *child.emergencyContact;
        contact.phone = child.emergencyPhone.value_or(QString());
        v.contacts.append(contact);
    }
    // 2–3. The child.
    v.firstName = child.firstName;
    v.lastName = child.lastName;
    v.personalId = child.personalId.value_or(QString());
    v.dateOfBirth = child.dateOfBirth.value_or(QString());
    v.gender = child.gender.value_or(u"male"_s);
    v.status = child.status;
    v.classId = child.classId.value_or(0);
    // 4. Parents, from the father's and mother's keys.
    const QString father = child.fatherName.value_or(QString()).trimmed();
    const QString mother = child.motherName.value_or(QString()).trimmed();
    const QString fatherPhone = child.fatherPhone.value_or(QString()).trimmed();
    const QString motherPhone = child.motherPhone.value_or(QString()).trimmed();
    const auto fillParent1 = [&v](const QString &name, const std::optional<QString> &phone,
                                  const std::optional<QString> &email) {
        std::tie(v.p1FirstName, v.p1LastName) = splitFullName(name);
        v.p1Phone = phone.value_or(QString());
        v.p1Email = email.value_or(QString());
    };
    // Two parents are shown only when both names are filled. Otherwise the father becomes parent
    // one if he has a name or a phone, then the mother by the same test, and a record with neither
    // starts as an empty father.
    if (!father.isEmpty() && !mother.isEmpty()) {
        v.parent1Type = u"father"_s;
        fillParent1(father, child.fatherPhone, child.fatherEmail);
        v.showParent2 = true;
        v.parent2Type = u"mother"_s;
        std::tie(v.p2FirstName, v.p2LastName) = splitFullName(mother);
        v.p2Phone = child.motherPhone.value_or(QString());
        v.p2Email = child.motherEmail.value_or(QString());
    } else {
        if (!father.isEmpty() || !fatherPhone.isEmpty()) {
            v.parent1Type = u"father"_s;
            fillParent1(father, child.fatherPhone, child.fatherEmail);
        } else if (!mother.isEmpty() || !motherPhone.isEmpty()) {
            v.parent1Type = u"mother"_s;
            fillParent1(mother, child.motherPhone, child.motherEmail);
        } else {
            v.parent1Type = u"father"_s;
            fillParent1(QString(), std::nullopt, std::nullopt);
        }
        // The second parent's fields are emptied too, since `v` may come in with old text that
        // would show up again once showParent2 is set.
        v.showParent2 = false;
        v.parent2Type = u"mother"_s;
        v.p2FirstName.clear();
        v.p2LastName.clear();
        v.p2PersonalId.clear();
        v.p2Phone.clear();
        v.p2Email.clear();
        v.p2WorkPhone.clear();
    }
    // 5. Address, health and the allergies text.
    v.address = child.address.value_or(QString());
    v.city = child.city.value_or(QString());
    v.healthIssues = child.healthIssues.value_or(QString());
    v.allergies = child.allergies.value_or(QString());
    // The flag is recovered from the text: it is on only when the whole line, trimmed, equals the
    // fixed wording that collectData sends for it.
    v.noKnownAllergies = v.allergies.trimmed() == kNoKnownAllergies;
    // 6–9.
    v.monthlyPayment = amountText(child.monthlyPayment);
    v.notifyPush = child.notifyPush;
    v.notifyInApp = child.notifyInApp;
    v.notes = child.notes.value_or(QString());
    v.hmo = child.hmo.value_or(QString());
    v.insuranceCost = amountText(child.insuranceCost);
    // 10. The allergy codes.
    v.allergyCodes = allergyCodesOf(child.allergiesJson);
    // 11. Dates.
    v.plannedEntryDate = child.plannedEntryDate.value_or(QString());
    v.registeredAt = child.registeredAt.value_or(QString());
    // 12. The registration checklist; its flags are read leniently (1 and
    // "true" are ticked), so an untouched save writes them back as they were.
    if (const std::optional<QJsonObject> &list = child.registrationChecklistJson) {
        v.entranceQuestionnaireOk = flagOf(*list, u"entrance_questionnaire_ok"_s, false);
        v.contractOk = flagOf(*list, u"contract_ok"_s, false);
        v.insurancePaid = flagOf(*list, u"insurance_paid"_s, false);
        v.epipenProvided = flagOf(*list, u"epipen_provided"_s, false);
        v.paymentMethod = textOf(list->value(u"payment_method"_s));
        v.additionalSupport = textOf(list->value(u"additional_support"_s));
    }
    return v;
}

// ---- The request body ----

QJsonObject collectData(const Values &v, bool isEdit)
{
    // Names, gender and status are always written, even when empty; the fields that go through
    // insertIfNotEmpty are left out when blank.
    QJsonObject body;
    body.insert(u"first_name"_s, v.firstName.trimmed());
    body.insert(u"last_name"_s, v.lastName.trimmed());
    body.insert(u"gender"_s, v.gender);
    body.insert(u"status"_s, v.status);
    insertIfNotEmpty(body, u"personal_id"_s, v.personalId);
    insertIfNotEmpty(body, u"date_of_birth"_s, v.dateOfBirth);
    if (v.classId > 0)
        body.insert(u"class_id"_s, v.classId);
    insertIfNotEmpty(body, u"address"_s, v.address);
    insertIfNotEmpty(body, u"city"_s, v.city);

    body.insert(u"parent1_type"_s, v.parent1Type);
    insertIfNotEmpty(body, u"parent1_first_name"_s, v.p1FirstName);
    insertIfNotEmpty(body, u"parent1_last_name"_s, v.p1LastName);
    insertIfNotEmpty(body, u"parent1_personal_id"_s, v.p1PersonalId);
    insertIfNotEmpty(body, u"parent1_phone"_s, v.p1Phone);
    insertIfNotEmpty(body, u"parent1_email"_s, v.p1Email);
    insertIfNotEmpty(body, u"parent1_work_phone"_s, v.p1WorkPhone);
    insertIfNotEmpty(body, u"parent1_occupation"_s, v.p1Occupation);
    insertIfNotEmpty(body, u"parent1_workplace"_s, v.p1Workplace);
    body.insert(u"send_sms_parent1"_s, 0);
    // The older keys know father and mother only, so a guardian as parent one is written as the
    // father.
    writeLegacy(body, v.parent1Type == u"mother" ? u"mother"_s : u"father"_s,
                legacyFullName(v.p1FirstName, v.p1LastName), v.p1Phone, v.p1Email);

    if (v.showParent2) {
        body.insert(u"parent2_type"_s, v.parent2Type);
        insertIfNotEmpty(body, u"parent2_first_name"_s, v.p2FirstName);
        insertIfNotEmpty(body, u"parent2_last_name"_s, v.p2LastName);
        insertIfNotEmpty(body, u"parent2_personal_id"_s, v.p2PersonalId);
        insertIfNotEmpty(body, u"parent2_phone"_s, v.p2Phone);
        insertIfNotEmpty(body, u"parent2_email"_s, v.p2Email);
        insertIfNotEmpty(body, u"parent2_work_phone"_s, v.p2WorkPhone);
        body.insert(u"send_sms_parent2"_s, 0);
        const QString fullName = legacyFullName(v.p2FirstName, v.p2LastName);
        // A mother or father keeps their own prefix. Another type, such as guardian, takes the one
        // that parent one left free: next to a mother it is written under father_name. Without a
        // name it gets no prefix, and no older keys are written.
        QString prefix;
        if (v.parent2Type == u"mother")
            prefix = u"mother"_s;
        else if (v.parent2Type == u"father")
            prefix = u"father"_s;
        else if (!fullName.isEmpty())
            prefix = v.parent1Type == u"mother" ? u"father"_s : u"mother"_s;
        if (!prefix.isEmpty())
            writeLegacy(body, prefix, fullName, v.p2Phone, v.p2Email);
    }

    QJsonArray contacts;
    for (const Contact &contact : v.contacts)
        contacts.append(contact.toJson());
    // An edit sends the list even when it is empty, because that is how the removal of the last
    // contact gets into the body. A new child sends it only when it has entries, and then repeats
    // the first one under the single emergency keys.
    if (isEdit) {
        body.insert(u"contacts"_s, contacts);
    } else if (!v.contacts.isEmpty()) {
        body.insert(u"contacts"_s, contacts);
        body.insert(u"emergency_contact"_s, v.contacts.first().name.trimmed());
        body.insert(u"emergency_phone"_s, v.contacts.first().phone.trimmed());
    }

    insertIfNotEmpty(body, u"health_issues"_s, v.healthIssues);
    // The flag outranks the text and the codes: while it is on, the fixed wording and an empty
    // array go out, whatever the other two fields hold.
    if (v.noKnownAllergies)
        body.insert(u"allergies"_s, kNoKnownAllergies.toString());
    else
        insertIfNotEmpty(body, u"allergies"_s, v.allergies);
    body.insert(u"allergies_json"_s, v.noKnownAllergies ? QJsonArray() : QJsonArray::fromStringList(v.allergyCodes));

    if (!v.monthlyPayment.isEmpty())
        body.insert(u"monthly_payment"_s, numberOr0(v.monthlyPayment));
    body.insert(u"notification_method"_s, u"none"_s);
    body.insert(u"notify_push"_s, v.notifyPush ? 1 : 0);
    body.insert(u"notify_in_app"_s, v.notifyInApp ? 1 : 0);
    insertIfNotEmpty(body, u"notes"_s, v.notes);
    insertIfNotEmpty(body, u"hmo"_s, v.hmo);
    if (!v.insuranceCost.trimmed().isEmpty())
        body.insert(u"insurance_cost"_s, numberOr0(v.insuranceCost));
    insertIfNotEmpty(body, u"planned_entry_date"_s, v.plannedEntryDate);
    insertIfNotEmpty(body, u"registered_at"_s, v.registeredAt);
    // The whole checklist goes out each time, unticked flags included. Its flags are JSON
    // booleans, not the 1 or 0 used above; flagOf reads either form.
    body.insert(u"registration_checklist_json"_s,
                QJsonObject{
                    {u"entrance_questionnaire_ok"_s, v.entranceQuestionnaireOk},
                    {u"contract_ok"_s, v.contractOk},
                    {u"payment_method"_s, v.paymentMethod.trimmed()},
                    {u"insurance_paid"_s, v.insurancePaid},
                    {u"epipen_provided"_s, v.epipenProvided},
                    {u"additional_support"_s, v.additionalSupport.trimmed()},
                });
    return body;
}

std::optional<qint64> parsePositiveInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A double holds every whole number below 9.0e15 exactly, so the cast loses nothing. 3.0
        // gives 3, while 0, -1 and 2.5 fail here and go on to the text reading, which refuses them
        // too.
        if (number > 0 && number == std::trunc(number) && number < 9.0e15)
            return static_cast<qint64>(number);
    }
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const std::optional<QString> text = safeString(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // The text must be a whole number after trimming: " 12 " gives 12, while "12a", "0" and a
    // number too big for 64 bits give none.
    const qint64 number = text->trimmed().toLongLong(&ok);
    if (ok && number > 0)
        return number;
    return std::nullopt;
}

// ---- Allergies and payment ----

void toggleAllergy(Values &values, const QString &code, bool selected)
{
    // Touching a code in either direction ends the "no known allergies" state; with the flag still
    // on, collectData would send no codes.
    values.noKnownAllergies = false;
    if (selected && !values.allergyCodes.contains(code))
        values.allergyCodes.append(code);
    else if (!selected)
        values.allergyCodes.removeAll(code);
    syncAllergiesLine(values);
}

void setNoKnownAllergies(Values &values, bool on)
{
    // Turning the flag off restores nothing: the text and codes cleared by turning it on stay
    // empty, so needsAllergyConfirmation is then true until something is entered.
    values.noKnownAllergies = on;
    if (on) {
        values.allergies.clear();
        values.allergyCodes.clear();
    }
}

void setNoKnownMedicalIssues(Values &values, bool on)
{
    values.noKnownMedicalIssues = on;
    if (on)
        values.healthIssues.clear();
}

bool needsAllergyConfirmation(const Values &values)
{
    return !values.noKnownAllergies && values.allergyCodes.isEmpty() && values.allergies.trimmed().isEmpty();
}

void choosePayment(Values &values, const QString &choice, bool selected)
{
    // Only the chip that is still the choice may clear it. If "checks" was chosen first and the
    // switching off of "credit" arrives later, "checks" stays. The payment text is kept in both
    // cases.
    if (!selected) {
        if (values.paymentChoice == choice)
            values.paymentChoice.clear();
        return;
    }
    values.paymentChoice = choice;
    for (const PaymentChip &chip : paymentChips()) {
        if (chip.choice == choice && !chip.text.isEmpty())
            values.paymentMethod = chip.text.toString();
    }
}

} // namespace nuvela::child_form
