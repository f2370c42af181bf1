/*
 * Fills the route table with the backend's endpoints, each with its verb, pattern, permitted user
 * types and handler. Plain rows name a handler directly, while records that are listed, created
 * and edited alike go through addCollectionRoutes with a CollectionSpec. The specs hold each
 * collection's field kinds and the prepare and shown functions, which shape a record before it is
 * stored and before it is answered. registerRoutes adds the shared rows first and then calls each
 * area's own function. Because the table takes the first match, that order is also the order of
 * precedence.
 */
#include "core/routes.h"

#include "areas/finance/finance_handlers.h"
#include "areas/owner/expense_handlers.h"
#include "areas/owner/owner_data_handlers.h"
#include "areas/session/account_handlers.h"
#include "areas/session/attendance_handlers.h"
#include "areas/session/client_log_handlers.h"
#include "areas/session/identity_handlers.h"
#include "areas/session/recovery_handlers.h"
#include "areas/session/session_handlers.h"
#include "core/api_error.h"
#include "core/auth/stored_secrets.h"
#include "core/auth/support_acting.h"
#include "core/backend.h"
#include "core/collection_handlers.h"
#include "core/files/file_handlers.h"
#include "core/route_table.h"

#include <QDate>
#include <QJsonArray>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

// The table compares verbs exactly, so these must stay in upper case.
const QString GET = u"GET"_s;
const QString POST = u"POST"_s;

// A new activation code: twelve characters that cannot be mistaken for each other.
QString newDeviceKey(Backend &backend)
{
    // I, O, 0 and 1 are left out, which leaves 24 letters and 8 digits.
    static constexpr char16_t kAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // Read once for all attempts, and without naming a daycare, unlike the class lookup in
    // prepareTablet.
    const QList<QJsonObject> tablets = backend.store().documents(backend.settings().collectionFor(UserType::Tablet));
    for (;;) {
        QString key;
        // The array counts its closing null character, so its size is 33 and the bound 32, which
        // gives indexes 0 to 31. Twelve picks from 32 characters make 2^60 possible codes, so a
        // second attempt is very rare.
        for (int i = 0; i < 12; ++i)
            key.append(QChar(kAlphabet[QRandomGenerator::system()->bounded(int(std::size(kAlphabet)) - 1)]));
        // Stored tablets keep only the hash of their code, so a new code can be compared with them
        // only by its hash.
        const QString hash = deviceKeyHash(key);
        const bool taken = std::any_of(tablets.begin(), tablets.end(), [&hash](const QJsonObject &tablet) {
            return tablet.value(u"device_key_hash"_s).toString() == hash;
        });
        if (!taken)
            return key;
    }
}

// Settles a tablet's type and class on every save, and adds the code and the starting values when
// `previous` is null, which marks a creation.
void prepareTablet(QJsonObject &doc, const QJsonObject *previous, RouteRequest &request, Backend &backend)
{
    static const QStringList kTypes{u"manager"_s, u"all_classes"_s, u"class"_s};
    // A missing or null type becomes "all_classes". An empty text is a value of its own and is
    // refused below.
    const QString type = doc.value(u"tablet_type"_s).toString(u"all_classes"_s);
    if (!kTypes.contains(type)) {
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג טאבלט לא תקין."_s,
                       {{u"params"_s, QJsonArray{u"tablet_type"_s}}});
    }
    // Written back so that a default type is stored too, and readers such as isManagerTablet find
    // it in the record.
    doc.insert(u"tablet_type"_s, type);
    const QJsonValue classId = doc.value(u"class_id"_s);
    // `class_id` is declared as an Id, so by checkedValue's rules it is a positive number when a
    // class was chosen and null otherwise.
    if (classId.isDouble()) {
        // The caller's daycare is part of the lookup, so a class of another daycare is answered as
        // not found.
        const auto cls = backend.store().document(u"classes"_s, classId.toInteger(), request.who().daycareId);
        if (!cls)
            throw ApiError(400, u"invalid_class"_s, u"הכיתה לא נמצאה במעון."_s);
        // The name comes from the class record, never from the request, so the two cannot disagree
        // when the tablet is saved.
        doc.insert(u"class_name"_s, cls->value(u"name"_s).toString());
    } else {
        // The id and the name are cleared together, so a tablet taken off its class does not keep
        // showing the old name.
        doc.insert(u"class_id"_s, QJsonValue::Null);
        doc.insert(u"class_name"_s, QString());
        // Only the "class" type needs a class; "manager" and "all_classes" tablets are stored
        // without one.
        if (type == u"class"_s)
            throw ApiError(400, u"rest_missing_callback_param"_s, u"יש לבחור כיתה לטאבלט כיתה."_s,
                           {{u"params"_s, QJsonArray{u"class_id"_s}}});
    }
    if (!previous) {
        // The code is answered once, at creation; the data keep its hash
        // and the last four characters the owner's list shows.
        const QString key = newDeviceKey(backend);
        // The plain code is in the document only for the answer to the creation, which is why
        // kTablets names it under onceFields.
        doc.insert(u"device_key"_s, key);
        // The hash must come from the same function newDeviceKey compares with, or a repeated code
        // would go unnoticed.
        doc.insert(u"device_key_hash"_s, deviceKeyHash(key));
        doc.insert(u"device_key_hint"_s, deviceKeyHint(key));
        // Stored as the number 1, which isActiveRecord reads like true. kTablets names the same
        // field as its soft-delete field.
        doc.insert(u"is_active"_s, 1);
        doc.insert(u"last_seen"_s, QString());
        // Made by an acting administrator: disconnected when the acting ends.
        if (const std::optional<QString> stamp = actingStamp(backend, request.who()))
            doc.insert(kMadeWhileActing, *stamp);
        // A null passes the Object kind, so it gets the defaults as well. An object that was sent
        // is kept whole, without filling in members it lacks.
        if (!doc.value(u"permissions"_s).isObject())
            doc.insert(u"permissions"_s,
                       QJsonObject{{u"can_mark_children"_s, true},
                                   {u"can_mark_employees"_s, true},
                                   {u"can_access_settings"_s, false}});
    }
}

// The owner's list shows the code's last characters only.
QJsonObject shownTablet(QJsonObject tablet)
{
    // `tablet` is a copy, so removing fields here changes the answer and not the stored record.
    tablet.remove(u"device_key_hash"_s);
    tablet.remove(kMadeWhileActing);
    // The hint takes the code's place under the name the list reads: a code ending in "7KQM" is
    // shown as `device_key` "7KQM". take also removes the hint's own field.
    tablet.insert(u"device_key"_s, tablet.take(u"device_key_hint"_s).toString());
    return tablet;
}

// The earlier record is ignored, so the name is required when a class is edited just as when it is
// made.
void prepareClass(QJsonObject &doc, const QJsonObject *, RouteRequest &, Backend &)
{
    // A null or a text of spaces counts as missing, since both come out empty here.
    if (doc.value(u"name"_s).toString().trimmed().isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר שם כיתה."_s,
                       {{u"params"_s, QJsonArray{u"name"_s}}});
    }
}

using K = FieldKind;

// The lists have to be named here, because checkedFields refuses a list or an object under a field
// without a kind. The numeric fields may also arrive as texts such as "2,5" and are then kept as
// texts, so code that calculates with them must read both forms.
const CollectionSpec kClasses{.collection = u"classes"_s,
                              .itemKey = u"class"_s,
                              .listKey = u"classes"_s,
                              .prepare = prepareClass,
                              .fields = {{u"name"_s, K::Text},
                                         {u"age_group_type"_s, K::Text},
                                         {u"regulation_type"_s, K::Text},
                                         {u"notes"_s, K::Text},
                                         {u"min_age"_s, K::Number},
                                         {u"max_age"_s, K::Number},
                                         {u"capacity"_s, K::Number},
                                         {u"room_size_sqm"_s, K::Number},
                                         {u"licensed_staff"_s, K::Number},
                                         {u"min_staff"_s, K::Number},
                                         {u"sort_order"_s, K::Number},
                                         {u"children_per_staff"_s, K::Number},
                                         {u"mixed_count_0_15"_s, K::Number},
                                         {u"mixed_count_15_24"_s, K::Number},
                                         {u"mixed_count_24_plus"_s, K::Number},
                                         {u"override_compliance"_s, K::Flag},
                                         {u"staff_ids"_s, K::IdList},
                                         {u"child_ids"_s, K::IdList},
                                         {u"staff_assignments"_s, K::ObjectList}}};

// The protected fields hold values the server sets, most of them in prepareTablet, so a request
// must not supply its own. `prepare` and `shown` belong together: the first writes the hash and
// the hint, and the second hides the hash and turns the hint into the code the list shows. A new
// internal field needs a place in both protectedFields and shownTablet.
const CollectionSpec kTablets{
    .collection = u"tablets"_s,
    .itemKey = u"tablet"_s,
    .listKey = u"tablets"_s,
    .protectedFields = {u"device_key"_s, u"device_key_hash"_s, u"device_key_hint"_s, u"is_active"_s, u"last_seen"_s,
                        u"class_name"_s, u"made_while_acting"_s},
    .softDeleteField = u"is_active"_s,
    .prepare = prepareTablet,
    .fields = {{u"device_name"_s, K::Text},
               {u"tablet_type"_s, K::Text},
               {u"class_id"_s, K::Id},
               {u"permissions"_s, K::Object}},
    .onceFields = {u"device_key"_s},
    .shown = shownTablet,
};

// The event editor writes `date`, `type`, `start_time` and
// `reminder_enabled`; they are kept under the keys the event list reports
// (`event_date`, `event_type`, `event_time` with `start_time`, `send_reminder`).
void prepareDaycareEvent(QJsonObject &doc, const QJsonObject *, RouteRequest &, Backend &)
{
    // take removes the editor's name as it reads it, so the record holds the date once. When both
    // names are sent, `date` wins over `event_date`; `type` below works the same way.
    if (doc.contains(u"date"_s))
        doc.insert(u"event_date"_s, doc.take(u"date"_s));
    if (doc.contains(u"type"_s))
        doc.insert(u"event_type"_s, doc.take(u"type"_s));
    if (doc.contains(u"reminder_enabled"_s)) {
        const QJsonValue flag = doc.take(u"reminder_enabled"_s);
        // The reminder is always stored as 1 or 0: true gives 1, false gives 0, and a number gives
        // 1 unless it is 0.
        doc.insert(u"send_reminder"_s, flag.isBool() ? int(flag.toBool()) : flag.toVariant().toInt() != 0 ? 1 : 0);
    }
    // This step has to come before the next one. With only `event_time` "09:00", both fields end
    // as "09:00"; with `start_time` "10:00" as well, the start time wins and both end as "10:00".
    if (doc.contains(u"event_time"_s) && !doc.contains(u"start_time"_s))
        doc.insert(u"start_time"_s, doc.value(u"event_time"_s));
    if (doc.contains(u"start_time"_s))
        doc.insert(u"event_time"_s, doc.value(u"start_time"_s));
    // Read after the renaming, so a date sent under either name is checked. An event without a
    // date is accepted, but "2024-02-30" or "2024-3-5" is refused.
    const QString date = doc.value(u"event_date"_s).toString();
    if (!date.isEmpty() && !QDate::fromString(date, u"yyyy-MM-dd"_s).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך האירוע אינו תקין (YYYY-MM-DD)."_s,
                       {{u"params"_s, QJsonArray{u"date"_s}}});
    // Checked on the whole document for new and edited events alike; a title of spaces counts as
    // missing.
    if (doc.value(u"title"_s).toString().trimmed().isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסרה כותרת לאירוע."_s,
                       {{u"params"_s, QJsonArray{u"title"_s}}});
}

// Events stored before the editor kept `event_time` show their start time under it.
QJsonObject shownDaycareEvent(QJsonObject doc)
{
    // Only a text is copied, so a null start time does not appear as an `event_time`. The stored
    // event stays as it is.
    if (!doc.contains(u"event_time"_s) && doc.value(u"start_time"_s).isString())
        doc.insert(u"event_time"_s, doc.value(u"start_time"_s));
    return doc;
}

// Both the editor's names and the stored names are listed, because prepareDaycareEvent accepts
// either, and whichever arrives needs its kind checked. `date` and `type` end up in the record
// only under their `event_` names.
const CollectionSpec kEvents{.collection = u"events"_s,
                             .itemKey = u"event"_s,
                             .listKey = u"events"_s,
                             .prepare = prepareDaycareEvent,
                             .fields = {{u"title"_s, K::Text},
                                        {u"description"_s, K::Text},
                                        {u"event_date"_s, K::Text},
                                        {u"date"_s, K::Text},
                                        {u"start_time"_s, K::Text},
                                        {u"event_time"_s, K::Text},
                                        {u"end_time"_s, K::Text},
                                        {u"event_type"_s, K::Text},
                                        {u"type"_s, K::Text},
                                        {u"reminder_enabled"_s, K::Flag},
                                        {u"send_reminder"_s, K::Flag},
                                        {u"class_id"_s, K::Id},
                                        {u"class_ids"_s, K::IdList}},
                             .shown = shownDaycareEvent};
// No field kinds or prepare step, since the rows below use this spec only to list and read
// messages; sending has a handler of its own.
const CollectionSpec kMessages{.collection = u"messages"_s, .itemKey = u"message"_s, .listKey = u"messages"_s};
// The employee's id and name are protected, so an owner who answers a request by changing its
// status or note cannot move it to another person.
const CollectionSpec kLeaveRequests{.collection = u"leave_requests"_s,
                                    .itemKey = u"leave_request"_s,
                                    .listKey = u"leave_requests"_s,
                                    .protectedFields = {u"employee_id"_s, u"employee_name"_s},
                                    .fields = {{u"leave_type"_s, K::Text},
                                               {u"start_date"_s, K::Text},
                                               {u"end_date"_s, K::Text},
                                               {u"reason"_s, K::Text},
                                               {u"status"_s, K::Text},
                                               {u"manager_note"_s, K::Text}}};

} // namespace

// Must run to its end before the table is used, since matches point into its storage and adding a
// route can move it.
void registerRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;

    // Sign-in and session upkeep.
    t.add(POST, u"/auth/request-otp"_s, kPublic, session::requestOtp);
    // The sign-in, recovery and refresh rows are public because their callers may not hold a valid
    // token yet. Logging out, by contrast, needs one.
    t.add(POST, u"/auth/verify-otp"_s, kPublic, session::verifyOtp);
    t.add(POST, u"/auth/recovery/request"_s, kPublic, recovery::request);
    t.add(POST, u"/auth/recovery/verify"_s, kPublic, recovery::verify);
    t.add(POST, u"/auth/refresh"_s, kPublic, session::refreshToken);
    t.add(POST, u"/auth/logout"_s, kAnyUser, session::logout);
    t.add(GET, u"/app/session-refresh"_s, kAnyUser, session::sessionRefresh);
    t.add(GET, u"/app/version"_s, kPublic, session::appVersion);
    t.add(GET, u"/daycare"_s, UserType::Owner | UserType::Employee | UserType::Parent | UserType::Tablet,
          session::daycareInfo);

    // Whom the session acts as: a parent's daycares, one person's linked roles.
    const UserTypes daycarePeople = UserType::Owner | UserType::Employee | UserType::Parent;
    // The two parent rows need no kOwnPersonOnly: a support administrator acting for a daycare
    // passes only where an owner may, and owners are not allowed here.
    t.add(GET, u"/auth/parent-daycares"_s, UserType::Parent, identity::parentDaycares);
    t.add(POST, u"/auth/switch-daycare"_s, UserType::Parent, identity::switchParentDaycare);
    // Linked roles belong to the phone of the person signed in, so an acting administrator must
    // not get through in the owner's place.
    t.add(GET, u"/auth/linked-roles"_s, daycarePeople, identity::linkedRoles, kOwnPersonOnly);

    // The person's own account, devices and invitations.
    t.add(POST, u"/consent"_s, kPeople, account::recordConsent);
    // The deletion rows are all limited to the person themselves: acting for a daycare must not
    // let an administrator ask for, confirm or cancel the removal of an account.
    t.add(GET, u"/account/deletion/status"_s, daycarePeople, account::deletionStatus, kOwnPersonOnly);
    t.add(GET, u"/account/deletion/info"_s, daycarePeople, account::deletionInfo, kOwnPersonOnly);
    t.add(POST, u"/account/deletion/request"_s, daycarePeople, account::deletionRequest, kOwnPersonOnly);
    t.add(POST, u"/account/deletion/confirm"_s, daycarePeople, account::deletionConfirm, kOwnPersonOnly);
    t.add(POST, u"/account/deletion/cancel"_s, daycarePeople, account::deletionCancel, kOwnPersonOnly);
    t.add(POST, u"/feedback/app-rating"_s, kPeople, account::appRating);
    t.add(POST, u"/push/register"_s, kPeople, account::pushRegister);
    t.add(POST, u"/push/preferences"_s, kPeople, account::pushPreferences);
    t.add(POST, u"/push/sound-prefs"_s, kPeople, account::pushSoundPrefs);
    t.add(POST, u"/client-diagnostic"_s, kAnyUser, account::clientDiagnostic);
    // The client log: every signed-in program uploads its entries and reads
    // back its own.
    t.add(POST, u"/app/logs"_s, kAnyUser, client_log::upload, kOwnPersonOnly);
    t.add(GET, u"/app/logs"_s, kAnyUser, client_log::list, kOwnPersonOnly);
    t.add(GET, u"/invitations/pending"_s, kPeople, account::pendingInvitations);
    // The placeholder is an integer named `invitationId`, so a handler has to pass that name to
    // idParam, whose default is `id`.
    t.add(POST, u"/invitations/{invitationId}/respond"_s, kPeople, account::respondToInvitation);

    // Uploaded files, served to the people of their daycare who may see them.
    t.add(GET, u"/files/{id}/{name:text}"_s, UserType::Owner | UserType::Employee | UserType::Parent | UserType::Tablet,
          files::serve);

    // The kiosk tablet.
    t.add(POST, u"/tablet/connect"_s, kPublic, session::connectTablet);
    t.add(GET, u"/tablet/info"_s, UserType::Tablet, session::tabletInfo);

    // Support administration: acting for a daycare (the owner's routes of that
    // daycare then accept the administrator's token).
    t.add(GET, u"/admin/support/assume-state"_s, UserType::SupportAdmin, identity::supportAssumeState);
    // Open to administrators alone; the owner's rows need no change for acting, because
    // Route::forActingSupport is true unless a row says otherwise.
    t.add(POST, u"/admin/support/assume-daycare"_s, UserType::SupportAdmin, identity::supportAssumeDaycare);
    t.add(POST, u"/admin/support/release-assume"_s, UserType::SupportAdmin, identity::supportReleaseAssume);

    // The day's children, classes and attendance marks.
    const UserTypes staffSide = UserType::Owner | UserType::Employee | UserType::Tablet;
    // Parents share these reading rows with the staff, so what a parent may see has to be narrowed
    // by the handler, not by the table.
    t.add(GET, u"/children"_s, staffSide | UserType::Parent, attendance::listChildren);
    t.add(GET, u"/classes"_s, staffSide | UserType::Parent, attendance::listClasses);
    t.add(GET, u"/attendance"_s, staffSide | UserType::Parent, attendance::dayAttendance);
    t.add(POST, u"/attendance"_s, staffSide | UserType::Parent, attendance::mark);
    // The same handler as the row above under a second path, which parents may not use.
    t.add(POST, u"/attendance/mark"_s, staffSide, attendance::mark);
    // Tablets are left out here, although they may mark attendance through the two rows above.
    t.add(POST, u"/attendance/qr-mark"_s, UserType::Employee | UserType::Parent, attendance::qrMark);

    // The owner's records.
    const QString PUT = u"PUT"_s;
    // What the owner home reads when it opens; a manager tablet shows that
    // home, so it reads them too (its daycare's only, the pay fields left out).
    const UserTypes ownerHome = UserType::Owner | kManagerTablets;
    // Only GET rows use `ownerHome`. Changes below are given to `owner`, so a manager tablet can
    // show the home but not edit it.
    t.add(GET, u"/owner/dashboard"_s, ownerHome, owner_data::dashboard);
    t.add(GET, u"/owner/employees"_s, ownerHome, owner_data::employees);
    t.add(GET, u"/owner/children"_s, ownerHome, owner_data::children);
    t.add(GET, u"/owner/classes"_s, ownerHome, owner_data::classes);
    t.add(GET, u"/owner/registered-children"_s, ownerHome, owner_data::registeredChildren);
    t.add(GET, u"/owner/ui-layout"_s, ownerHome, owner_data::uiLayout);
    t.add(PUT, u"/owner/ui-layout"_s, owner, owner_data::saveUiLayout);
    t.add(POST, u"/owner/ui-layout/reset"_s, owner, owner_data::resetUiLayout);
    t.add(GET, u"/owner/contracts"_s, owner, owner_data::contracts);
    // Events are registered in two calls because the list is open to more callers than the rest.
    // The verbs of the two calls do not overlap, so each request still has a single row.
    addCollectionRoutes(t, u"/owner/events"_s, ownerHome, kEvents, CollectionVerb::List);
    addCollectionRoutes(t, u"/owner/events"_s, owner, kEvents,
                        CollectionVerb::Create | CollectionVerb::Get | CollectionVerb::Update | CollectionVerb::Delete);
    addCollectionRoutes(t, u"/owner/messages"_s, owner, kMessages, CollectionVerb::List | CollectionVerb::Get);
    // Takes the place of the Create verb left out above, so a message is sent by its own handler
    // and not stored as a plain record.
    t.add(u"POST"_s, u"/owner/messages"_s, owner, owner_data::sendToChildParents);
    // Without Create and Delete, an owner can read and answer leave requests here but not make or
    // remove them.
    addCollectionRoutes(t, u"/owner/leave-requests"_s, owner, kLeaveRequests,
                        CollectionVerb::List | CollectionVerb::Get | CollectionVerb::Update);
    // Listing classes is served by the home row above and deleting by the row below, so only the
    // remaining writing verbs come from the collection. Adding List here would have no effect, as
    // the earlier row matches first.
    addCollectionRoutes(t, u"/owner/classes"_s, owner, kClasses, CollectionVerb::Create | CollectionVerb::Update);
    t.add(u"DELETE"_s, u"/owner/classes/{id}"_s, owner, owner_data::deleteClass);
    // No verbs are named, so the default set of addCollectionRoutes applies.
    addCollectionRoutes(t, u"/owner/tablets"_s, owner, kTablets);

    // Quick expenses, their figures and receipts (the owner and staff members
    // with the manager flag).
    const UserTypes expenseStaff = UserType::Owner | kManagers;
    t.add(GET, u"/expense/stats"_s, expenseStaff, expenses::stats);
    t.add(GET, u"/expense/wallets"_s, expenseStaff, expenses::wallets);
    // The path begins with /owner, yet managers may call it too: access follows the user types of
    // the row, never the path.
    t.add(GET, u"/owner/finance/categories"_s, expenseStaff, finance::categories);
    // fixtureReply is called here, once, and what it returns is the handler; the name picks the
    // reply to give.
    t.add(POST, u"/expense/ocr"_s, expenseStaff, fixtureReply(u"expense_ocr"_s));

    // The areas add their rows after the shared ones, so a row here with the same verb and pattern
    // as one above is never reached. The same holds between two areas, where the earlier call
    // wins.
    registerStaffHomeRoutes(t);
    registerStaffClockRoutes(t);
    registerOwnerHomeRoutes(t);
    registerLinkedRoleRoutes(t);
    registerEmergencyRoutes(t);
    registerWorkHoursRoutes(t);
    registerWorkHoursReportRoutes(t);
    registerParentHomeRoutes(t);
    registerStaffChildrenRoutes(t);
    registerStaffMessageRoutes(t);
    registerStaffPersonalRoutes(t);
    registerHardenedAttendanceRoutes(t);
    registerOwnerPeopleRoutes(t);
    registerOwnerChildrenRoutes(t);
    registerTabletKioskRoutes(t);
    registerOwnerStaffRoutes(t);
    registerGalleryRoutes(t);
    registerOwnerGalleryRoutes(t);
    registerParentServicesRoutes(t);
    registerBiometricRoutes(t);
    registerOwnerContractRoutes(t);
    registerOwnerStaffRecordRoutes(t);
    registerChildRecordRoutes(t);
    registerClassStaffingRoutes(t);
    registerSettingsRoutes(t);
    registerVacationCalendarRoutes(t);
    registerRoleCalendarRoutes(t);
    registerScheduleWeekRoutes(t);
    registerMessagingRoutes(t);
    registerOperationsRoutes(t);
    registerShoppingListRoutes(t);
    registerSupplierRoutes(t);
    registerFinanceRoutes(t);
    registerPaymentRoutes(t);
    registerQuickExpenseRoutes(t);
    registerDailyScheduleRoutes(t);
    registerAnnualWorkPlanRoutes(t);
    registerSupportRoutes(t);
    registerPushRoutes(t);
    registerAssistantRoutes(t);
    registerFinanceDocumentRoutes(t);
    registerLedgerRoutes(t);
    registerNotificationTemplateRoutes(t);
    registerOwnerInsightsRoutes(t);
    registerCloudRoutes(t);
    // A new area needs its own call in this list, or its paths stay unknown to the table. Added at
    // the end, it cannot take requests away from the areas before it.
    registerAssociationRoutes(t);
}

} // namespace nuvela::backend
