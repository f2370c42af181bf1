// Every record's fromJson over each object of the input (the object itself,
// or each object of a list), with what is derived from a record. Where a
// record writes itself back, the written form must read back to the same
// written form, its ordered bytes must be the same JSON, and the children
// cache form must give back an equal child.

#include "models/auth_user.h"
#include "models/calendar_event.h"
#include "models/child.h"
#include "models/cloud_connection.h"
#include "models/dashboard_data.h"
#include "models/daycare_class.h"
#include "models/daycare_settings.h"
#include "models/employee.h"
#include "models/expense.h"
#include "models/expense_category.h"
#include "models/gallery_photo.h"
#include "models/journal_entry.h"
#include "models/message.h"
#include "models/missing_item.h"
#include "models/parent.h"
#include "models/payment_request.h"
#include "models/staff_office.h"
#include "models/supplier.h"
#include "models/wallet.h"
#include "models/weekend_rota.h"
#include "support/fuzz_support.h"
#include "utils/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <bit>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::jsonText;
using nuvela::fuzz::require;

namespace {

// The written forms already checked in this process. The checks of a form
// are a function of the form alone, and an input meant for one record gives
// the others the same few forms run after run (nothing of theirs, or the
// same id and name): a form is checked when it is first written, and again
// only after another form took its slot. A form is known by two independent
// 64-bit hashes of its record's name and its members in order (the types,
// the texts, the exact bits of the numbers); the table is made once and
// never grows, so a run allocates nothing for it.
class CheckedForms {
public:
    static bool seen(const char *record, const OrderedJson &form)
    {
        static std::vector<std::array<quint64, 2>> table(std::size_t(1) << 18);
        Hash hash;
        hash.text(QLatin1StringView(record));
        hash.number(quint64(form.size()));
        for (const OrderedJson::Entry &entry : form.entries()) {
            hash.text(entry.first);
            hash.value(entry.second);
        }
        const std::array<quint64, 2> key{hash.a, hash.b};
        std::array<quint64, 2> &slot = table[(hash.a ^ (hash.b >> 17)) & (table.size() - 1)];
        if (slot == key)
            return true;
        slot = key;
        return false;
    }

private:
    struct Hash {
        quint64 a = 0xcbf29ce484222325ULL;
        quint64 b = 0x9e3779b97f4a7c15ULL;

        void byte(unsigned char c)
        {
            a = (a ^ c) * 0x100000001b3ULL;
            b = (std::rotl(b, 5) ^ c) * 0xff51afd7ed558ccdULL;
        }
        void number(quint64 n)
        {
            for (int i = 0; i < 8; ++i)
                byte((unsigned char)(n >> (8 * i)));
        }
        void text(QStringView s)
        {
            number(quint64(s.size()));
            for (const QChar c : s) {
                byte((unsigned char)c.unicode());
                byte((unsigned char)(c.unicode() >> 8));
            }
        }
        void text(QLatin1StringView s)
        {
            number(quint64(s.size()));
            for (const char c : s)
                byte((unsigned char)c);
        }
        void value(const QJsonValue &v)
        {
            byte((unsigned char)v.type());
            switch (v.type()) {
            case QJsonValue::Bool:
                byte(v.toBool() ? 1 : 0);
                break;
            case QJsonValue::Double:
                number(std::bit_cast<quint64>(v.toDouble()));
                number(quint64(v.toInteger(std::numeric_limits<qint64>::min())));
                break;
            case QJsonValue::String:
                text(v.toString());
                break;
            case QJsonValue::Array: {
                const QJsonArray items = v.toArray();
                number(quint64(items.size()));
                for (const QJsonValue &item : items)
                    value(item);
                break;
            }
            case QJsonValue::Object: {
                const QJsonObject members = v.toObject();
                number(quint64(members.size()));
                for (auto it = members.begin(); it != members.end(); ++it) {
                    text(it.key());
                    value(it.value());
                }
                break;
            }
            case QJsonValue::Null:
            case QJsonValue::Undefined:
                break;
            }
        }
    };
};

// The same JSON: the same members, each number the same double. A double
// past 2^53 is written in the shortest digits that read back to it, which Qt
// reads as a whole number that may differ from the double in its last
// digits; QJsonValue compares a whole number with a double as doubles,
// QJsonObject's comparison does not.
bool sameJson(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.size() != y.size())
            return false;
        for (auto it = x.begin(), other = y.begin(); it != x.end(); ++it, ++other) {
            if (it.key() != other.key() || !sameJson(it.value(), other.value()))
                return false;
        }
        return true;
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameJson(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    return a == b;
}

// The ordered form's bytes are the JSON of its object; gives the object.
QJsonObject orderedBytesAreTheObject(const char *record, const OrderedJson &ordered)
{
    const QJsonObject object = ordered.toObject();
    const QJsonDocument doc = QJsonDocument::fromJson(ordered.toBytes());
    require(doc.isObject() && sameJson(doc.object(), object), record, [&]() -> QString {
        return u"ordered bytes differ from the object: "_s + QString::fromUtf8(ordered.toBytes());
    });
    return object;
}

// The written form of a record read back writes the same.
template <typename Record>
void writtenFormIsStable(const char *record, const Record &read)
{
    const OrderedJson form = read.toOrderedJson();
    if (CheckedForms::seen(record, form))
        return;
    const QJsonObject once = orderedBytesAreTheObject(record, form);
    const QJsonObject twice = Record::fromJson(once).toOrderedJson().toObject();
    require(twice == once, record, [&]() -> QString {
        return u"written form changes when read back: "_s + jsonText(once) + u" → "_s + jsonText(twice);
    });
}

void child(const QJsonObject &json)
{
    const Child read = Child::fromJson(json);
    writtenFormIsStable("Child", read);
    const QJsonObject cached = read.toCacheJson();
    const Child restored = Child::fromJson(cached);
    require(restored == read, "Child: the cache form does not give back an equal child",
            [&]() -> QString { return jsonText(cached); });
    (void)read.allergiesNoticeForCaregivers();
    (void)read.toString();
    (void)read.withDayAttendance(u"present"_s, u"arrived"_s);
}

void dashboard(const QJsonObject &json)
{
    const DashboardData read = DashboardData::fromJson(json);
    const OrderedJson form = read.toOrderedJson();
    if (CheckedForms::seen("DashboardData", form))
        return;
    const QJsonObject written = orderedBytesAreTheObject("DashboardData", form);
    const DashboardData again = DashboardData::fromJson(written);
    require(again.storeName == read.storeName && again.totalChildren == read.totalChildren
                && again.totalEmployees == read.totalEmployees && again.totalClasses == read.totalClasses
                && again.presentToday == read.presentToday && again.absentToday == read.absentToday
                && again.unreadMessages == read.unreadMessages && again.monthlyRevenue == read.monthlyRevenue
                && again.monthlyExpenses == read.monthlyExpenses && again.additionalStats == read.additionalStats,
            "DashboardData: the flat form does not give the same figures",
            [&]() -> QString { return jsonText(written); });
}

void planning(const QJsonObject &json)
{
    const CalendarEvent item = CalendarEvent::fromJson(json);
    (void)item.typeLabel();
    (void)item.typeIcon();
    (void)item.dotColor();
    (void)item.isClosureDay();
    (void)item.isDaycareManagedEvent();
    writtenFormIsStable("Event", Event::fromJson(json));
    writtenFormIsStable("MenuEntry", MenuEntry::fromJson(json));
    const ShabbatSchedule schedule = ShabbatSchedule::fromJson(json);
    (void)schedule;
    (void)ShabbatRotationEntry::fromJson(json);
}

void people(const QJsonObject &json)
{
    const Employee employee = Employee::fromJson(json);
    writtenFormIsStable("Employee", employee);
    (void)employee.allergiesNoticeForCaregivers();
    (void)employee.isAtWorkToday();
    (void)employee.toString();
    (void)employee.withDayAttendance(u"clocked_in"_s, {u"08:00"_s, std::nullopt, false, true});
    const Parent parent = Parent::fromJson(json);
    (void)parent.fullName();
    (void)parent.copyWith(3, u"x"_s);

    const DaycareClass cls = DaycareClass::fromJson(json);
    writtenFormIsStable("DaycareClass", cls);
    (void)cls.toString();
    (void)RegisteredPipelineChild::fromJson(json);

    const DaycareSettings settings = DaycareSettings::fromJson(json);
    if (const OrderedJson form = settings.toOrderedJson(); !CheckedForms::seen("DaycareSettings", form))
        orderedBytesAreTheObject("DaycareSettings", form);
    (void)settings.insuranceFormsDorvanEnabled();

    const Invitation invitation = Invitation::fromJson(json);
    (void)invitation.statusLabel();
    (void)invitation.isPending();
    writtenFormIsStable("Contract", Contract::fromJson(json));
    const LeaveRequest leave = LeaveRequest::fromJson(json);
    writtenFormIsStable("LeaveRequest", leave);
    (void)leave.label();

    for (const QString &role : {u"owner"_s, u"employee"_s, u"parent"_s})
        (void)auth_user::signedInUserId(json, role);
    const std::optional<QJsonObject> user = json;
    (void)auth_user::userName(user);
    (void)auth_user::employeeRecordId(user);
    (void)auth_user::employeeProfilePhotoUrl(user);
    (void)auth_user::parentProfilePhotoUrl(user);
    (void)auth_user::ownerProfilePhotoUrl(user);
    (void)auth_user::daycareLogoUrl(user);
    (void)auth_user::employeeAppProminentStaffClock(user);
}

void money(const QJsonObject &json)
{
    const Expense expense = Expense::fromJson(json);
    writtenFormIsStable("Expense", expense);
    (void)expense.expenseDateWire();
    (void)ExpenseCategory::fromJson(json).displayName();
    writtenFormIsStable("Wallet", Wallet::fromJson(json));
    writtenFormIsStable("PaymentRequest", PaymentRequest::fromJson(json));
    (void)CloudConnection::fromJson(json);

    const Supplier supplier = Supplier::fromJson(json);
    (void)supplier.displayName();
    (void)supplier.fullAddress();
    for (const SupplierContact &contact : supplier.contacts)
        writtenFormIsStable("SupplierContact", contact);
    for (const SupplierDocument &document : supplier.documents) {
        (void)document.isExpired();
        (void)document.isExpiringSoon();
    }
    writtenFormIsStable("SupplierContact", SupplierContact::fromJson(json));
    (void)SupplierDocument::fromJson(json).isExpiringSoon();
    (void)SupplierClassBudget::fromJson(json);
    (void)SupplierCategory::fromJson(json);
    (void)SupplierOrderTemplate::fromJson(json);
}

void daily(const QJsonObject &json)
{
    const GalleryPhoto photo = GalleryPhoto::fromJson(json);
    (void)photo;
    const JournalEntry entry = JournalEntry::fromJson(json);
    (void)entry.entryTypeLabel();
    (void)entry.entryTypeIcon();
    (void)entry.isUrgent();

    const Message message = Message::fromJson(json);
    writtenFormIsStable("Message", message);
    (void)message.isPendingParentEventRequest();
    (void)message.toString();
    (void)OutboxItem::fromJson(json);
    (void)InboxItem::fromJson(json);
    try {
        (void)Conversation::fromJson(json);
    } catch (const ReplyShapeError &) {
        // A conversation of another shape is refused with the reply readers' own error.
    }

    for (const MissingItemEntry &item : MissingItemEntry::listFromJson(json.value(u"items"_s))) {
        writtenFormIsStable("MissingItemEntry", item);
        (void)item.displayLabel();
    }
    writtenFormIsStable("MissingItemEntry", MissingItemEntry::fromJson(json));
    const MissingItemReport report = MissingItemReport::fromJson(json);
    (void)report.isOpen();
    (void)MissingItemTemplate::fromJson(json);
    (void)MissingItemRecurring::fromJson(json);
}

void record(const QJsonObject &json)
{
    child(json);
    dashboard(json);
    planning(json);
    people(json);
    money(json);
    daily(json);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonValue> value = fuzz::jsonValueOf(fuzz::bytesOf(data, size));
    if (!value)
        return 0;
    if (value->isObject()) {
        record(value->toObject());
    } else if (value->isArray()) {
        // A list's first object goes through every record (each object of
        // the seed files is a seed of its own); its first four are sorted as
        // classes.
        QList<DaycareClass> classes;
        const QJsonArray items = value->toArray();
        for (const QJsonValue &item : items) {
            if (!item.isObject())
                continue;
            if (classes.size() == 4)
                break;
            if (classes.isEmpty())
                record(item.toObject());
            classes.append(DaycareClass::fromJson(item.toObject()));
        }
        DaycareClass::sortListLikeWp(classes);
    }
    return 0;
}
