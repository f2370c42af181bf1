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

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::jsonText;
using nuvela::fuzz::require;

namespace {

void orderedBytesAreTheObject(const char *record, const OrderedJson &ordered)
{
    const QJsonDocument doc = QJsonDocument::fromJson(ordered.toBytes());
    require(doc.isObject() && doc.object() == ordered.toObject(), record, [&]() -> QString {
        return u"ordered bytes differ from the object: "_s + QString::fromUtf8(ordered.toBytes());
    });
}

// The written form of a record read back writes the same.
template <typename Record>
void writtenFormIsStable(const char *record, const Record &read)
{
    const OrderedJson once = read.toOrderedJson();
    orderedBytesAreTheObject(record, once);
    const QJsonObject twice = Record::fromJson(once.toObject()).toOrderedJson().toObject();
    require(twice == once.toObject(), record, [&]() -> QString {
        return u"written form changes when read back: "_s + jsonText(once.toObject()) + u" → "_s + jsonText(twice);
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
    const OrderedJson written = read.toOrderedJson();
    orderedBytesAreTheObject("DashboardData", written);
    const DashboardData again = DashboardData::fromJson(written.toObject());
    require(again.storeName == read.storeName && again.totalChildren == read.totalChildren
                && again.totalEmployees == read.totalEmployees && again.totalClasses == read.totalClasses
                && again.presentToday == read.presentToday && again.absentToday == read.absentToday
                && again.unreadMessages == read.unreadMessages && again.monthlyRevenue == read.monthlyRevenue
                && again.monthlyExpenses == read.monthlyExpenses && again.additionalStats == read.additionalStats,
            "DashboardData: the flat form does not give the same figures",
            [&]() -> QString { return jsonText(written.toObject()); });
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
    orderedBytesAreTheObject("DaycareSettings", settings.toOrderedJson());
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
    (void)Conversation::fromJson(json);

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
    fuzz::startQt();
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
        // A few objects of a list: the seed files hold many of one kind.
        QList<DaycareClass> classes;
        const QJsonArray items = value->toArray();
        for (const QJsonValue &item : items) {
            if (!item.isObject())
                continue;
            if (classes.size() == 4)
                break;
            record(item.toObject());
            classes.append(DaycareClass::fromJson(item.toObject()));
        }
        DaycareClass::sortListLikeWp(classes);
    }
    return 0;
}
