// The owner holder's pass-through operations. Each one is a rule (quiet,
// cleared, busy, reload) and one backend call; pass() applies the rule.

#include "providers/owner_provider.h"
#include "utils/log_categories.h"

#include "providers/holder_error.h"
#include "services/api_service.h"
#include "utils/errors.h"
#include "utils/reply_members.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariant>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A value's text form read as an integer (an empty text when absent).
std::optional<qint64> integerOfText(const QJsonValue &value)
{
    // Stays empty for an absent or null value. An empty text does not parse, so both give nullopt
    // instead of a false 0.
    QString text;
    if (value.isString())
        text = value.toString();
    else if (!value.isUndefined() && !value.isNull())
        text = value.toVariant().toString();
    // The parse must consume the whole text: " 42 " is trimmed and gives 42, while "12.5", "true"
    // or "4a" leave ok false and give nullopt. Nothing is thrown, so a caller cannot tell a
    // missing value from an unreadable one.
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Turns a call without a result into one that yields true, because pass() keeps its result in an
// optional and needs a value type. An exception from the call passes through the co_await, so true
// is reached only when the call finished. The task is taken by value and lives in this coroutine's
// frame while it is awaited.
QCoro::Task<bool> trueWhenDone(QCoro::Task<> call)
{
    co_await std::move(call);
    co_return true;
}

// What a photo upload reply says about the new photo. An empty member means that the reply gave no
// usable value for it.
struct PhotoPatch {
    std::optional<qint64> photoId;
    std::optional<QString> photoUrl;
};

// Reads the two photo members. The id is lenient and ends up empty when it cannot be read, while
// an address of the wrong type throws. Call it through readReply(), which turns that throw into a
// reported failure.
PhotoPatch photoPatch(const QJsonObject &reply)
{
    PhotoPatch patch;
    const QJsonValue id = reply.value(u"photo_id");
    // isDouble() is true for whole and fractional numbers alike, so the variant's type is asked as
    // well. Only a number held as an integer is taken directly. The rest goes through its text:
    // "57" gives 57, 57.5 gives nothing.
    if (id.isDouble() && id.toVariant().typeId() == QMetaType::LongLong)
        patch.photoId = id.toInteger();
    else
        patch.photoId = integerOfText(id);
    const QJsonValue url = reply.value(u"profile_photo_url");
    // Absent and null both leave photoUrl empty and are not errors. A number, list or object here
    // throws, and the id read above is then lost with the patch.
    if (url.isString())
        patch.photoUrl = url.toString();
    else if (!url.isUndefined() && !url.isNull())
        throw AppException(u"profile_photo_url is not a text"_s);
    return patch;
}

} // namespace

// An empty result means success, and a text means failure. A reply that did not succeed and brings
// no message of its own falls back to declinedText(), so a failure is not mistaken for success.
std::optional<QString> OwnerProvider::replyFailureText(const QJsonObject &reply)
{
    if (replySucceeded(reply))
        return std::nullopt;
    return replyMessageOr(reply, declinedText());
}

// ---- the rule ----

// Reads a successful reply; a reply that cannot be read is a failure whose
// text is kept.
template <typename Read>
auto OwnerProvider::readReply(const QJsonObject &reply, Read read) -> std::optional<decltype(read(reply))>
{
    // The reader runs synchronously inside this try, so anything it throws goes to failWith() and
    // the caller sees nullopt. The return type follows the reader: one that gives a PhotoPatch
    // makes this an optional PhotoPatch.
    try {
        return read(reply);
    } catch (...) {
        failWith(std::current_exception());
        return std::nullopt;
    }
}

// Runs one backend call under a rule and returns its value, or nullopt when signed out, failed or
// declined. The order is: loading up, error cleared, call, error reported, reload, loading down.
// The rule and the call are taken by value because both are used after this coroutine has been
// suspended.
template <typename T>
QCoro::Task<std::optional<T>> OwnerProvider::pass(Rule rule, std::function<QCoro::Task<T>(QString)> call)
{
    // Without a token nothing is touched: no loading flag, no error text, no call and no reload.
    // The caller gets the same nullopt as for a failure, so the error text does not tell these two
    // cases apart here.
    if (!m_token)
        co_return std::nullopt;
    // The holder can be destroyed while the call is awaited. The QPointer becomes null then, which
    // is what the checks after each suspension rely on.
    const QPointer<OwnerProvider> self(this);
    // A copy taken before the call. If m_generation has changed when the answer arrives, the
    // answer belongs to an earlier state: its error is not shown and no reload starts, though the
    // caller still receives the result.
    const quint64 generation = m_generation;
    if (rule.busy)
        _setLoading(true);
    if (rule.clearFirst)
        _setError(std::nullopt);
    std::optional<T> result;
    // The exception is stored and dealt with after the handler, because C++ does not allow
    // co_await inside a catch block and because the holder must be checked before its members are
    // used.
    std::exception_ptr failure;
    try {
        // The token is copied into the call's QString parameter, so a later change of m_token does
        // not reach a request already started.
        result.emplace(co_await call(*m_token));
        // A reply that declines the request is a failure whatever its status.
        if constexpr (std::is_same_v<T, QJsonObject>) {
            // Only compiled for JSON object replies. Lists, bytes, ids and flags have no such
            // check, so for them an exception is the only sign of failure. Rules that turn
            // declinedIsFailure off get the declining reply back as an ordinary result.
            if (rule.declinedIsFailure && replyDeclined(*result)) {
                // Copied before the reset, since reset() destroys the object held in result. The
                // result has to be emptied so that the caller does not receive a declined reply as
                // if it were a success.
                const QJsonObject declined = *result;
                result.reset();
                refuseDeclinedReply(declined, declinedText());
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on members are used, so this check must stay ahead of them. The result is still
    // handed over, but nothing is reported or reloaded for a holder that no longer exists.
    if (!self)
        co_return result;
    const bool current = generation == m_generation;
    // Logged even when the rule is quiet or the generation has moved on, because the log does not
    // alter what the screens show.
    if (failure && rule.debugName)
        qCDebug(lcOwner).noquote() << QString::fromLatin1(rule.debugName) + u": "_s + errorText(failure);
    // Reported before loading goes down, so whoever reacts to the end of loading already finds the
    // error text in place.
    if (failure && current && !rule.quiet)
        failWith(failure);
    // Tests that a result is present, not what it contains: a failed call has none and skips the
    // reload. The loading flag is still up at this point, so for a busy rule it covers the call
    // and the reload as one stretch.
    if (result && current && rule.reload)
        co_await rule.reload();
    // Checked again because the reload suspended this coroutine a second time and the holder may
    // have gone meanwhile.
    if (self && rule.busy)
        _setLoading(false);
    co_return result;
}

// Reduces pass() to whether a value arrived. For JSON replies a declined one counts as false. With
// T = bool the value itself is not looked at, only its presence. False also covers being signed
// out, in which case no error text is set.
template <typename T>
QCoro::Task<bool> OwnerProvider::passFlag(Rule rule, std::function<QCoro::Task<T>(QString)> call)
{
    const std::optional<T> result = co_await pass<T>(std::move(rule), std::move(call));
    co_return result.has_value();
}

// Goes round pass() on purpose of its result: the failure text is returned to the caller, and the
// shared error text, the loading flag and the reloads are left alone. An empty result means
// success; being signed out, declined or failed each give a text.
QCoro::Task<OwnerProvider::TextResult> OwnerProvider::passText(std::function<QCoro::Task<QJsonObject>(QString)> call)
{
    if (!m_token)
        co_return notSignedInText();
    try {
        co_return replyFailureText(co_await call(*m_token));
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}

// Has three outcomes: nullopt when signed out, true when the reply reports success, false when the
// call failed or the reply does not report success. A failed call also sets the shared error text
// through pass(), while a declining reply gives only the false.
QCoro::Task<std::optional<bool>> OwnerProvider::passSuccess(std::function<QCoro::Task<QJsonObject>(QString)> call)
{
    // Tested here as well as in pass(), because pass() answers nullopt both for a missing token
    // and for a failed call, and those two must come out differently.
    if (!m_token)
        co_return std::nullopt;
    Rule rule;
    rule.declinedIsFailure = false; // the result says it
    const Reply reply = co_await pass<QJsonObject>(std::move(rule), std::move(call));
    // The order matters: the reply is dereferenced only when there is one. A failed call stops at
    // the first operand and gives a present false, not nullopt.
    co_return reply &&replySucceeded(*reply);
}

namespace {
// A failure shows only as an empty result, so the caller has to check it. The shared error text
// keeps whatever it held before.
OwnerProvider::Rule quiet()
{
    OwnerProvider::Rule rule;
    rule.quiet = true;
    return rule;
}
// Removes an older error text before the call, so any text found afterwards comes from this call
// or something later. The loading flag is not used.
OwnerProvider::Rule cleared()
{
    OwnerProvider::Rule rule;
    rule.clearFirst = true;
    return rule;
}
// Both raises loading and drops the old error text. There is no reload, so a caller that needs
// fresh lists must load them itself.
OwnerProvider::Rule busy()
{
    OwnerProvider::Rule rule;
    rule.busy = true;
    rule.clearFirst = true;
    return rule;
}
// Busy during the call, then the reload (the error text is not cleared first).
OwnerProvider::Rule busyReload(std::function<QCoro::Task<>()> reload)
{
    OwnerProvider::Rule rule;
    rule.busy = true;
    rule.reload = std::move(reload);
    return rule;
}
// Refreshes after a successful call without raising the loading flag for the call itself.
OwnerProvider::Rule reloading(std::function<QCoro::Task<>()> reload)
{
    OwnerProvider::Rule rule;
    rule.reload = std::move(reload);
    return rule;
}
} // namespace

// The rows below bind their arguments into the call; `a` is the client.
#define OWNER_CALL(...) [ a = m_api.get(), __VA_ARGS__ ](const QString &t)
// Separate from OWNER_CALL because an empty argument list there would leave a dangling comma in
// the capture list. Both capture by value, so the closure keeps its own copies of the arguments
// after the wrapper has returned. The client pointer is borrowed from m_api and does not keep the
// client alive.
#define OWNER_CALL0 [a = m_api.get()](const QString &t)

// ---- children ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getChild(qint64 childId)
{
    // An empty rule means that a failure is written to the shared error text, with no loading flag
    // and no reload. The wrapper is not a coroutine itself; it passes on the task made by pass(),
    // which owns the closure. The rows below with `{}` work the same way.
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId) { return a->ownerGetChild(t, childId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addChild(QJsonObject body)
{
    // The reload lambda runs only after the add succeeded, and the reply reaches the caller once
    // that reload is over. A refused add therefore leaves the child list unfetched.
    return pass<QJsonObject>(
        busyReload([this] { return loadChildren(); }), OWNER_CALL(body) { return a->ownerAddChild(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateChild(qint64 childId, QJsonObject body)
{
    // The visible form of the update: loading flag, error text and list reload.
    // updateChildSilent() sends the same request without these three.
    return pass<QJsonObject>(
        busyReload([this] { return loadChildren(); }),
        OWNER_CALL(childId, body) { return a->ownerUpdateChild(t, childId, body); });
}

QCoro::Task<bool> OwnerProvider::deleteChild(qint64 childId)
{
    // The reply body is dropped and only success is kept. After a failed or refused deletion the
    // list is not reloaded.
    return passFlag<QJsonObject>(
        busyReload([this] { return loadChildren(); }), OWNER_CALL(childId) { return a->ownerDeleteChild(t, childId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::ownerUpdateChildAttendance(qint64 childId, QJsonObject attendance)
{
    // Does not reload the children, so a caller that shows attendance has to use the reply or load
    // again itself.
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId, attendance) { return a->ownerUpdateChildAttendance(t, childId, attendance); });
}

QCoro::Task<bool> OwnerProvider::uploadChildProfilePhoto(qint64 childId, QString photoPath)
{
    // The new photo reaches the child list through a full reload, unlike the employee photo, which
    // is patched into the held entry from the reply. No loading flag is raised for the upload.
    return passFlag<QJsonObject>(
        reloading([this] { return loadChildren(); }),
        OWNER_CALL(childId, photoPath) { return a->uploadChildPhoto(t, childId, photoPath); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::fetchChildDocuments(qint64 childId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId) { return a->ownerGetChildDocuments(t, childId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::uploadChildDocument(qint64 childId, QString filePath,
                                                                     QString documentType)
{
    // The document list is not held or refreshed here. Call fetchChildDocuments() afterwards to
    // see the new entry. filePath and documentType are both texts, so swapping them would still
    // compile.
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId, filePath, documentType) {
            return a->ownerUploadChildDocument(t, childId, filePath, documentType);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::fetchChildHealthDeclarations(qint64 childId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId) { return a->ownerGetChildHealthDeclarations(t, childId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addChildHealthDeclaration(qint64 childId, QJsonObject body)
{
    // Returns only the reply to this addition; the declarations have to be fetched again for the
    // full list.
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId, body) { return a->ownerAddChildHealthDeclaration(t, childId, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getChildDevelopment(qint64 childId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId) { return a->ownerGetChildDevelopment(t, childId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateChildDevelopment(qint64 childId, QJsonObject body)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(childId, body) { return a->ownerUpdateChildDevelopment(t, childId, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::previewChildrenExcel(QString filePath, bool flexible,
                                                                      std::optional<QJsonObject> columnMapping)
{
    // A preview the server declines comes back as the reply itself: the
    // import screen reports it in its own words.
    Rule rule = busy();
    // Only refusals change their route. A call that throws still ends as nullopt with the error
    // text set, so the caller must handle an empty result as well as a declining reply.
    rule.declinedIsFailure = false;
    return pass<QJsonObject>(
        std::move(rule), OWNER_CALL(filePath, flexible, columnMapping) {
            // The client takes the mapping first and the path second, the reverse of this method's
            // parameters. An empty mapping is passed on as it is.
            return a->ownerImportChildrenExcelPreview(t, columnMapping, filePath, flexible);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::importChildrenExcel(QString filePath, QJsonObject columnMapping,
                                                                     bool flexible)
{
    // Unlike the preview, a declined import is a failure and gives nullopt with an error text. The
    // child list is not reloaded, so the caller has to call loadChildren() to see the imported
    // rows.
    return pass<QJsonObject>(
        busy(), OWNER_CALL(filePath, columnMapping, flexible) {
            return a->ownerImportChildrenExcel(t, columnMapping, filePath, flexible);
        });
}

// ---- staff ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getEmployee(qint64 employeeId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(employeeId) { return a->ownerGetEmployee(t, employeeId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addEmployee(QJsonObject body)
{
    // Same course as addChild(), with the employee list as the one reloaded after success.
    return pass<QJsonObject>(
        busyReload([this] { return loadEmployees(); }), OWNER_CALL(body) { return a->ownerAddEmployee(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateEmployee(qint64 employeeId, QJsonObject body)
{
    // Reloads the whole employee list instead of merging the reply. For many updates in a row use
    // updateEmployeeSilent(), which avoids one reload per row.
    return pass<QJsonObject>(
        busyReload([this] { return loadEmployees(); }),
        OWNER_CALL(employeeId, body) { return a->ownerUpdateEmployee(t, employeeId, body); });
}

QCoro::Task<bool> OwnerProvider::deleteEmployee(qint64 employeeId)
{
    // False stands for signed out, failed and refused alike. Only the last two leave an error
    // text.
    return passFlag<QJsonObject>(
        busyReload([this] { return loadEmployees(); }),
        OWNER_CALL(employeeId) { return a->ownerDeleteEmployee(t, employeeId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateEmployeeAttendance(qint64 employeeId, QJsonObject attendance)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(employeeId, attendance) { return a->ownerUpdateEmployeeAttendance(t, employeeId, attendance); });
}

QCoro::Task<bool> OwnerProvider::uploadEmployeeProfilePhoto(qint64 employeeId, QString photoPath)
{
    std::function<QCoro::Task<QJsonObject>(QString)> call = OWNER_CALL(employeeId, photoPath)
    {
        return a->uploadEmployeePhoto(t, employeeId, photoPath);
    };
    // No reload rule is given, because the reply carries what is needed to update the one employee
    // below.
    const Reply reply = co_await pass<QJsonObject>({}, std::move(call));
    if (!reply)
        co_return false;
    // A reply that cannot be read has been reported by readReply() when this comes back empty.
    // False then says that the reply was unusable, not that the upload was turned down.
    const std::optional<PhotoPatch> patch = readReply(*reply, photoPatch);
    if (!patch)
        co_return false;
    // Only the first entry with this id is replaced. If the id is not in the list, nothing changes
    // and changed() is not emitted, yet the method still answers true because the upload itself
    // went through.
    for (Employee &employee : m_employees) {
        if (employee.id == employeeId) {
            employee = employee.withPhoto(patch->photoId, patch->photoUrl);
            // Emitted after the entry has been replaced, so listeners read the new photo. The
            // break that follows also matters: a listener might alter m_employees, and the loop
            // must not go on over it.
            Q_EMIT changed();
            break;
        }
    }
    co_return true;
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getEmployeeDocuments(qint64 employeeId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(employeeId) { return a->ownerGetEmployeeDocuments(t, employeeId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::uploadEmployeeDocument(qint64 employeeId, QString filePath,
                                                                        QString documentType,
                                                                        std::optional<QString> expiryDate)
{
    // An absent expiry date is forwarded as an empty optional and not replaced by a text.
    return pass<QJsonObject>(
        {}, OWNER_CALL(employeeId, filePath, documentType, expiryDate) {
            return a->ownerUploadEmployeeDocument(t, employeeId, filePath, documentType, expiryDate);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getEmployeeHolidayProfile(qint64 employeeId)
{
    // Quiet, so a profile that cannot be fetched leaves no error text. The caller sees nullopt and
    // has to decide what to show.
    return pass<QJsonObject>(
        quiet(), OWNER_CALL(employeeId) { return a->ownerGetEmployeeHolidayProfile(t, employeeId); });
}

QCoro::Task<OwnerProvider::TextResult> OwnerProvider::updateEmployeeHolidayProfile(qint64 employeeId, QJsonObject body)
{
    // The outcome is the returned text alone: empty for success, otherwise the message to show.
    // The shared error text is not changed, so a screen that watches only that would miss a
    // failure.
    return passText(OWNER_CALL(employeeId, body) { return a->ownerUpdateEmployeeHolidayProfile(t, employeeId, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::computeTravelDistance(QString fullAddress, QString houseNumber,
                                                                       QString street, QString city,
                                                                       std::optional<qint64> employeeId)
{
    // An address the backend cannot place comes back as the reply itself
    // (`success` false): the form says so in its own words.
    Rule rule;
    // Covers only the declining reply. When the call throws, the result is nullopt and the shared
    // error text is set as usual.
    rule.declinedIsFailure = false;
    return pass<QJsonObject>(
        std::move(rule), OWNER_CALL(fullAddress, houseNumber, street, city, employeeId) {
            return a->ownerComputeTravelDistance(t, fullAddress, houseNumber, street, city, employeeId);
        });
}

QCoro::Task<QStringList> OwnerProvider::searchStreets(QString city, QString typed)
{
    std::function<QCoro::Task<QStringList>(QString)> call = OWNER_CALL(city, typed)
    {
        return a->ownerSearchStreets(t, city, typed);
    };
    // Quiet, so a failed lookup does not replace an error text that belongs to something else.
    const std::optional<QStringList> streets = co_await pass<QStringList>(quiet(), std::move(call));
    // No match, a failed call and being signed out all come back as an empty list, and the caller
    // cannot tell them apart.
    co_return streets.value_or(QStringList());
}

QCoro::Task<std::optional<QString>> OwnerProvider::suggestNextEmpNumber()
{
    std::function<QCoro::Task<QJsonObject>(QString)> call = OWNER_CALL0
    {
        return a->ownerSuggestEmpNumber(t);
    };
    // A failed suggestion is not reported; the caller just gets no number.
    const Reply reply = co_await pass<QJsonObject>(quiet(), std::move(call));
    if (!reply)
        co_return std::nullopt;
    // The number may arrive as a JSON number or as a text, and both end as text: 17 gives "17",
    // and "0017" keeps its zeros. Absent and null give nullopt. An empty text is returned as it
    // is, so callers should check for that too.
    const QJsonValue next = reply->value(u"next_number");
    if (next.isUndefined() || next.isNull())
        co_return std::nullopt;
    co_return next.isString() ? next.toString() : next.toVariant().toString();
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::importEmployeesExcel(QString filePath, bool flexible)
{
    // Raises loading and clears the old error text, but does not reload the employees. The caller
    // has to do that after a successful import.
    return pass<QJsonObject>(
        busy(), OWNER_CALL(filePath, flexible) { return a->ownerImportEmployeesExcel(t, filePath, flexible); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateLeaveRequest(qint64 requestId, QJsonObject decision)
{
    // The reload brings the decided request back in its new state. Loading is not raised for the
    // decision itself.
    return pass<QJsonObject>(
        reloading([this] { return loadLeaveRequests(); }),
        OWNER_CALL(requestId, decision) { return a->ownerUpdateLeaveRequest(t, requestId, decision); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::fetchEmployeeWorkLog(qint64 employeeId, QString startDate,
                                                                      QString endDate)
{
    // The client wants the dates first and the employee last. Start and end are both texts, so
    // exchanging them would compile and ask for a reversed range.
    return pass<QJsonObject>(
        {},
        OWNER_CALL(employeeId, startDate, endDate) { return a->ownerGetWorkLog(t, startDate, endDate, employeeId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addWorkLogEntry(QJsonObject entry, std::optional<qint64> employeeId,
                                                                 QString startDate, QString endDate)
{
    // The reload lambda copies the employee and the dates because it runs after this method has
    // returned. It fetches the range the caller named, whatever date the new entry carries.
    return pass<QJsonObject>(
        reloading([this, employeeId, startDate, endDate] { return loadWorkLog(employeeId, startDate, endDate); }),
        OWNER_CALL(entry) { return a->ownerAddWorkLog(t, entry); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::createEmployeeManagerNote(qint64 employeeId, QString text)
{
    // The employee id serves twice: in the request, and to reload that employee's notes
    // afterwards. The client takes the text before the id.
    return passNoteChange(
        employeeId, OWNER_CALL(employeeId, text) { return a->ownerPostEmployeeManagerNote(t, text, employeeId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::patchEmployeeManagerNote(qint64 employeeId, qint64 noteId)
{
    // The request needs only the note id. The employee id is used solely for the reload, so a
    // wrong one would patch the right note and refresh the wrong list.
    return passNoteChange(
        employeeId, OWNER_CALL(noteId) { return a->ownerPatchEmployeeManagerNote(t, noteId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::passNoteChange(qint64 employeeId,
                                                                std::function<QCoro::Task<QJsonObject>(QString)> call)
{
    // The notes are not reloaded through the rule, because a rule reloads after every reply that
    // was not declined, while here replySucceeded() has to hold as well.
    const Reply reply = co_await pass<QJsonObject>({}, std::move(call));
    if (reply && replySucceeded(*reply))
        co_await loadEmployeeManagerNotes(employeeId);
    // Returned after the notes have been loaded, so the caller can read the refreshed list as soon
    // as it resumes.
    co_return reply;
}

// ---- bulk records ----

QCoro::Task<QList<QJsonObject>> OwnerProvider::fetchEmployeesRawForBulk()
{
    // Hands out the plain JSON objects and leaves the held employee list as it is. The key must
    // match the member name in the reply.
    return rawForBulk(
        u"employees"_s, OWNER_CALL0 { return a->ownerGetEmployees(t, u"all"_s); });
}

QCoro::Task<QList<QJsonObject>> OwnerProvider::fetchChildrenRawForBulk()
{
    // Same path as for the employees, with the list taken from the `children` member.
    return rawForBulk(
        u"children"_s, OWNER_CALL0 { return a->ownerGetChildren(t, std::nullopt, u"all"_s); });
}

QCoro::Task<QList<QJsonObject>> OwnerProvider::rawForBulk(QString key,
                                                          std::function<QCoro::Task<QJsonObject>(QString)> call)
{
    // A failed call and an unreadable reply both end as an empty list. Neither is quiet, so the
    // shared error text separates them from a reply that really holds no records.
    const Reply reply = co_await pass<QJsonObject>({}, std::move(call));
    if (!reply)
        co_return QList<QJsonObject>();
    // Capturing the key by reference works because readReply() calls the reader before it returns,
    // while key still lives in this coroutine's frame.
    co_return readReply(*reply, [&key](const QJsonObject &r) {
        return listMember(r, key);
    }).value_or(QList<QJsonObject>());
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateEmployeeSilent(qint64 employeeId, QJsonObject body)
{
    // Meant to be called row by row: no loading flag, no error text, no reload. The caller must
    // count the empty results itself and call loadEmployees() once at the end.
    return pass<QJsonObject>(
        quiet(), OWNER_CALL(employeeId, body) { return a->ownerUpdateEmployee(t, employeeId, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateChildSilent(qint64 childId, QJsonObject body)
{
    // The child counterpart, with the same duties for the caller: check each reply and reload the
    // list after the last one.
    return pass<QJsonObject>(
        quiet(), OWNER_CALL(childId, body) { return a->ownerUpdateChild(t, childId, body); });
}

// ---- classes ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::fetchOwnerClass(qint64 classId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(classId) { return a->ownerGetClass(t, classId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addClass(QJsonObject body)
{
    // The class list is fetched again after a successful add, and loading stays up until that has
    // ended.
    return pass<QJsonObject>(
        busyReload([this] { return loadClasses(); }), OWNER_CALL(body) { return a->ownerAddClass(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateClass(qint64 classId, QJsonObject body)
{
    return pass<QJsonObject>(
        busyReload([this] { return loadClasses(); }),
        OWNER_CALL(classId, body) { return a->ownerUpdateClass(t, classId, body); });
}

QCoro::Task<bool> OwnerProvider::deleteClass(qint64 classId)
{
    // Only the class list is reloaded. Held children or employees are not refreshed by this.
    return passFlag<QJsonObject>(
        busyReload([this] { return loadClasses(); }), OWNER_CALL(classId) { return a->ownerDeleteClass(t, classId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::assignStaffToClassWithPercent(qint64 classId,
                                                                               QList<QJsonObject> assignments)
{
    // The class list is not reloaded, so assignments shown from it remain as they were until
    // loadClasses() runs.
    return pass<QJsonObject>(
        {},
        OWNER_CALL(classId, assignments) { return a->ownerAssignStaffToClassWithPercent(t, classId, assignments); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::assignChildrenToClass(qint64 classId, QList<qint64> childIds)
{
    // Reloads neither the classes nor the children; a caller that shows the new placement has to
    // load them.
    return pass<QJsonObject>(
        {}, OWNER_CALL(classId, childIds) { return a->ownerAssignChildrenToClass(t, classId, childIds); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::classGeneratorAnalyze(bool allowMixed, QString calcMethod,
                                                                       QString daycareType, double roomSize)
{
    // Only returns the analysis and changes nothing held here. classGeneratorGenerate() is the
    // step that reloads the classes.
    return pass<QJsonObject>(
        {}, OWNER_CALL(allowMixed, calcMethod, daycareType, roomSize) {
            return a->ownerClassGeneratorAnalyze(t, allowMixed, calcMethod, daycareType, roomSize);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::classGeneratorGenerate(QString daycareType,
                                                                        QList<QJsonObject> recommendations)
{
    // Takes the recommendations from the caller; nothing is remembered from an earlier analysis.
    return pass<QJsonObject>(
        busyReload([this] { return loadClasses(); }), OWNER_CALL(daycareType, recommendations) {
            return a->ownerClassGeneratorGenerate(t, daycareType, recommendations);
        });
}

// ---- planning ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getStaffingStatus(QString week)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(week) { return a->ownerGetStaffingStatus(t, week); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getSchedule(QString weekStart)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(weekStart) { return a->ownerGetSchedule(t, weekStart); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::generateSchedule(QJsonObject preferences, QString weekStart)
{
    // The generated schedule exists for the caller only in the reply, since this holder stores
    // none of it.
    return pass<QJsonObject>(
        {}, OWNER_CALL(preferences, weekStart) { return a->ownerGenerateSchedule(t, preferences, weekStart); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::copyScheduleFromWeek(QString sourceWeekStart, QString targetWeekStart)
{
    // Source comes first and target second, here and in the client. Both are texts, so an exchange
    // would compile and copy in the wrong direction.
    return pass<QJsonObject>(
        {}, OWNER_CALL(sourceWeekStart, targetWeekStart) {
            return a->ownerCopyScheduleFromWeek(t, sourceWeekStart, targetWeekStart);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::saveSchedule(QJsonArray schedule, QString weekStart)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(schedule, weekStart) { return a->ownerSaveSchedule(t, schedule, weekStart); });
}

QCoro::Task<bool> OwnerProvider::deleteEvent(qint64 eventId)
{
    // The events are loaded again only after the deletion succeeded, without raising loading for
    // the deletion.
    return passFlag<QJsonObject>(
        reloading([this] { return loadEvents(); }), OWNER_CALL(eventId) { return a->ownerDeleteEvent(t, eventId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getMenus(QString startDate)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(startDate) { return a->ownerGetMenus(t, startDate); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addMenu(QJsonObject body)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(body) { return a->ownerAddMenu(t, body); });
}

// ---- annual work plan ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::listAnnualWorkPlans()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerListAnnualWorkPlans(t); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getAnnualWorkPlan(qint64 planId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(planId) { return a->ownerGetAnnualWorkPlan(t, planId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::createAnnualWorkPlan(QJsonObject body)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(body) { return a->ownerCreateAnnualWorkPlan(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::putAnnualWorkPlan(qint64 planId, QJsonObject body)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(planId, body) { return a->ownerPutAnnualWorkPlan(t, planId, body); });
}

QCoro::Task<std::optional<bool>> OwnerProvider::deleteAnnualWorkPlan(qint64 planId)
{
    // Gives nullopt only when signed out. Compare the value and not just its presence: a failed
    // deletion is a present false.
    return passSuccess(OWNER_CALL(planId) { return a->ownerDeleteAnnualWorkPlan(t, planId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::importAnnualWorkPlan(qint64 planId, QJsonObject rows)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(planId, rows) { return a->ownerImportAnnualWorkPlan(t, planId, rows); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::importAnnualWorkPlanDocx(qint64 planId, QString docxBase64)
{
    // The document travels as base64 text inside the call, so the caller must have read and
    // encoded the file beforehand.
    return pass<QJsonObject>(
        {}, OWNER_CALL(planId, docxBase64) { return a->ownerImportAnnualWorkPlanDocx(t, planId, docxBase64); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportAnnualWorkPlan(qint64 planId, QString format)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(planId, format) { return a->ownerExportAnnualWorkPlan(t, planId, format); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getAnnualWorkPlanTemplates()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerGetAnnualWorkPlanTemplates(t); });
}

// ---- agreements and templates ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getContractDetail(qint64 contractId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(contractId) { return a->ownerGetContract(t, contractId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addContract(QJsonObject body)
{
    // The agreement list is reloaded after success. Loading is not raised for the add, so the
    // screen has to show its own progress.
    return pass<QJsonObject>(
        reloading([this] { return loadContracts(); }), OWNER_CALL(body) { return a->ownerAddContract(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateContract(qint64 contractId, QJsonObject body)
{
    return pass<QJsonObject>(
        reloading([this] { return loadContracts(); }),
        OWNER_CALL(contractId, body) { return a->ownerUpdateContract(t, contractId, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::sendContract(qint64 contractId, QJsonObject body)
{
    // Unlike adding and updating, sending does not reload the agreements. A status shown from the
    // held list remains old until loadContracts() runs.
    return pass<QJsonObject>(
        {}, OWNER_CALL(contractId, body) { return a->ownerSendContract(t, contractId, body); });
}

QCoro::Task<std::optional<qint64>> OwnerProvider::createContractDraftFromLibraryTemplate(qint64 templateId)
{
    std::function<QCoro::Task<QJsonObject>(QString)> call = OWNER_CALL(templateId)
    {
        return a->ownerCreateContractFromTemplate(t, templateId);
    };
    // The old error text is cleared first, so a text present after a nullopt describes this
    // attempt or something later.
    const Reply reply = co_await pass<QJsonObject>(cleared(), std::move(call));
    if (!reply)
        co_return std::nullopt;
    // A number is cut towards zero, so 57.9 gives 57. A text has to be a whole number: "57" gives
    // 57 and "57.9" gives nullopt. A missing or unreadable id also gives nullopt, but sets no
    // error text, so the caller needs a message of its own for that case.
    const QJsonValue id = reply->value(u"contract_id");
    if (id.isDouble())
        co_return static_cast<qint64>(std::trunc(id.toDouble()));
    co_return integerOfText(id);
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::importContractFromFile(QString filePath, bool smartReading)
{
    // The agreement list is not reloaded after the import; the caller works from the reply.
    return pass<QJsonObject>(
        cleared(),
        OWNER_CALL(filePath, smartReading) { return a->ownerImportContractFile(t, filePath, smartReading); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::previewTemplate(qint64 templateId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(templateId) { return a->ownerPreviewTemplate(t, templateId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::uploadTemplateLogo(qint64 templateId, QString fileName,
                                                                    QString imageBase64)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(templateId, fileName, imageBase64) {
            return a->ownerUploadTemplateLogo(t, templateId, fileName, imageBase64);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::deleteTemplateLogo(qint64 templateId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(templateId) { return a->ownerDeleteTemplateLogo(t, templateId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getTemplateSchema(qint64 templateId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(templateId) { return a->ownerGetTemplateSchema(t, templateId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateTemplateSchema(qint64 templateId, QList<QJsonObject> fields)
{
    // The fields are sent as the full list the caller holds; there is no merging with a schema
    // fetched earlier.
    return pass<QJsonObject>(
        {}, OWNER_CALL(templateId, fields) { return a->ownerUpdateTemplateSchema(t, templateId, fields); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::suggestSchemaFromLegacy(qint64 templateId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(templateId) { return a->ownerSuggestSchemaFromLegacy(t, templateId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::formBuilderCatalog()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerFormBuilderCatalog(t); });
}

// ---- invitations ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getInvitations(std::optional<QString> entityType,
                                                                std::optional<QString> status)
{
    // Both filters are optional and are forwarded even when empty, so leaving one out is not the
    // same as passing an empty text.
    return pass<QJsonObject>(
        {}, OWNER_CALL(entityType, status) { return a->ownerGetInvitations(t, entityType, status); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::sendInvitation(OrderedJson body)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(body) { return a->ownerSendInvitation(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::resolveInvitation(qint64 invitationId, QString resolution)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(invitationId, resolution) { return a->ownerResolveInvitation(t, invitationId, resolution); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::cancelInvitation(qint64 invitationId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(invitationId) { return a->ownerCancelInvitation(t, invitationId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::resendInvitation(qint64 invitationId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(invitationId) { return a->ownerResendInvitation(t, invitationId); });
}

// ---- finance ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getCashflow(int month, int year)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, year) { return a->ownerGetCashflow(t, month, year); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getCashflowForecast(int startMonth, int startYear, int yearsAhead)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(startMonth, startYear, yearsAhead) {
            return a->ownerGetCashflowForecast(t, startMonth, startYear, yearsAhead);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getFinanceCategories()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerGetFinanceCategories(t); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportCashflowPdf(int endMonth, int endYear, int startMonth,
                                                                   int startYear)
{
    // This method takes the end before the start and the month before the year; the client takes
    // the start first and the year before the month. All four are ints, so a slip would compile.
    // exportCashflowPdf(12, 2024, 1, 2024) reaches the client as 2024, 1, 2024, 12.
    return pass<QJsonObject>(
        {}, OWNER_CALL(endMonth, endYear, startMonth, startYear) {
            return a->ownerExportCashflowPdf(t, startYear, startMonth, endYear, endMonth);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportCashflowExcel(int endMonth, int endYear, int startMonth,
                                                                     int startYear)
{
    // Reorders the four numbers in the same way as the PDF export; keep the two in step.
    return pass<QJsonObject>(
        {}, OWNER_CALL(endMonth, endYear, startMonth, startYear) {
            return a->ownerExportCashflowExcel(t, startYear, startMonth, endYear, endMonth);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addExpense(QJsonObject body)
{
    // The summary is fetched again after the expense was accepted, because its totals come from
    // the backend and are not adjusted here.
    return pass<QJsonObject>(
        reloading([this] { return loadFinanceSummary(); }), OWNER_CALL(body) { return a->ownerAddExpense(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::addIncome(QJsonObject body)
{
    return pass<QJsonObject>(
        reloading([this] { return loadFinanceSummary(); }), OWNER_CALL(body) { return a->ownerAddIncome(t, body); });
}

QCoro::Task<bool> OwnerProvider::deleteFinanceEntry(qint64 entryId)
{
    std::function<QCoro::Task<QJsonObject>(QString)> call = OWNER_CALL(entryId)
    {
        return a->ownerDeleteFinanceEntry(t, entryId);
    };
    // No reload is asked for, unlike when an expense or income is added, so the caller has to call
    // loadFinanceSummary() to see the new totals.
    const bool ok = co_await passFlag<QJsonObject>({}, std::move(call));
    // An older error text is removed only once the deletion has succeeded. A cleared() rule would
    // already drop it before the call.
    if (ok)
        _setError(std::nullopt);
    co_return ok;
}

// ---- payments ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getPayments(int month, std::optional<QString> status, int year)
{
    // The status sits between month and year in both signatures, which keeps the two ints from
    // standing next to each other.
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, status, year) { return a->ownerGetPayments(t, month, status, year); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::requestPayment(QJsonObject body)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(body) { return a->ownerRequestPayment(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::recordManualPayment(QJsonObject body)
{
    // Raises loading and clears the error text, but reloads no payments; fetch them again with
    // getPayments().
    return pass<QJsonObject>(
        busy(), OWNER_CALL(body) { return a->ownerRecordManualPayment(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::listPaymentProviders()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerListPaymentProviders(t); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::createDocument(QJsonObject body)
{
    return pass<QJsonObject>(
        busy(), OWNER_CALL(body) { return a->ownerCreateDocument(t, body); });
}

// ---- reports ----

QString OwnerProvider::managementReportKey(const QString &key)
{
    // Two report keys have another name on the backend: "sick_days" becomes "sick" and
    // "performance" becomes "comparison". Every other key passes unchanged. Viewing and exporting
    // both use this mapping, so the two ask for the same report.
    if (key == u"sick_days")
        return u"sick"_s;
    if (key == u"performance")
        return u"comparison"_s;
    return key;
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getAttendanceReport(std::optional<qint64> classId, QString startDate,
                                                                     std::optional<QString> personType, QString endDate)
{
    // The client groups the two dates first and the filters after them, while this method mixes
    // them. The dates are both texts, so check their order when changing the call.
    return pass<QJsonObject>(
        {}, OWNER_CALL(classId, startDate, personType, endDate) {
            return a->ownerGetAttendanceReport(t, startDate, endDate, classId, personType);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportReport(QString reportType, ReportExportOptions options)
{
    return pass<QJsonObject>(
        cleared(), OWNER_CALL(reportType, options) { return a->exportReport(t, reportType, options); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getEmployeesReport(int month, int year)
{
    // Here the client takes the year first, whereas the matching export takes the month first.
    // March 2025 is sent as 2025, 3 here and as 3, 2025 there. Both are ints, so the compiler will
    // not notice an exchange.
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, year) { return a->ownerGetEmployeesReport(t, year, month); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportEmployeesReport(int month, int year)
{
    // Month before year, the opposite of getEmployeesReport() above.
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, year) { return a->ownerExportEmployeesReport(t, month, year); });
}

QCoro::Task<OwnerProvider::Reply>
OwnerProvider::exportChildrenReport(int month, int year, std::optional<qint64> classId, std::optional<QString> status)
{
    // The client expects the class, month, status and year in that order. An empty class or status
    // is forwarded as it is.
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, year, classId, status) {
            return a->ownerExportChildrenReport(t, classId, month, status, year);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getFinancialReport(int month, int year)
{
    // Year before month in the client call, for this report and for its export.
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, year) { return a->ownerGetFinancialReport(t, year, month); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportFinancialReport(int month, int year)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(month, year) { return a->ownerExportFinancialReport(t, year, month); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getManagementReport(QString fromDate, QString reportKey,
                                                                     QString toDate)
{
    // The key is translated while the closure is built, so the request holds the backend's name
    // and not the caller's.
    return pass<QJsonObject>(
        cleared(), OWNER_CALL(fromDate, key = managementReportKey(reportKey), toDate) {
            return a->getManagementReport(t, fromDate, key, toDate);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::exportManagementReport(QString fromDate, QString reportKey,
                                                                        QString toDate)
{
    // Has to use the same key translation as getManagementReport(), or the exported file could
    // differ from the report on screen.
    return pass<QJsonObject>(
        cleared(), OWNER_CALL(fromDate, key = managementReportKey(reportKey), toDate) {
            return a->exportManagementReport(t, fromDate, key, toDate);
        });
}

// ---- gallery ----

QCoro::Task<std::optional<QList<QJsonObject>>> OwnerProvider::getGallery(std::optional<QString> month, qint64 offset)
{
    std::function<QCoro::Task<QList<QJsonObject>>(QString)> call = OWNER_CALL(month, offset)
    {
        // The 30 is fixed here; callers can vary only the month and the offset.
        return a->getGallery(t, month, qint64(30), offset);
    };
    // Nullopt means failed or signed out, while a present empty list means that there are no
    // photos. Keep the two apart when deciding whether to show an error.
    return pass<QList<QJsonObject>>({}, std::move(call));
}

QCoro::Task<std::optional<QList<QJsonObject>>> OwnerProvider::getChildPhotos(qint64 childId, int offset)
{
    std::function<QCoro::Task<QList<QJsonObject>>(QString)> call = OWNER_CALL(childId, offset)
    {
        // Passes no count, only the offset. As with the gallery, an empty list is a valid answer
        // and differs from nullopt.
        return a->getChildPhotos(t, childId, offset);
    };
    return pass<QList<QJsonObject>>({}, std::move(call));
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::uploadGalleryPhoto(QString photoPath, std::optional<QString> faces,
                                                                    QString photoDate, std::optional<QString> title)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(photoPath, faces, photoDate, title) {
            return a->uploadGalleryPhoto(t, photoPath, faces, photoDate, title);
        });
}

QCoro::Task<bool> OwnerProvider::deleteGalleryPhoto(qint64 photoId)
{
    // The client call gives no reply, so there is nothing in it to check for a refusal. Only an
    // exception makes this false.
    return passFlag<bool>(
        {}, OWNER_CALL(photoId) { return trueWhenDone(a->deleteGalleryPhoto(t, photoId)); });
}

QCoro::Task<OwnerProvider::Reply>
OwnerProvider::shareGalleryWithParents(QList<qint64> childIds, std::optional<QString> photoDate, QString sendMethod)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(childIds, photoDate, sendMethod) {
            return a->shareGalleryWithParents(t, childIds, photoDate, sendMethod);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getUnmatchedFaces()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->getUnmatchedFaces(t); });
}

QCoro::Task<bool> OwnerProvider::matchFaceManually(qint64 galleryPhotoId, qint64 childId)
{
    // Photo first, child second; both are qint64, so exchanged ids would compile.
    return passFlag<bool>(
        {},
        OWNER_CALL(galleryPhotoId, childId) { return trueWhenDone(a->matchFaceManually(t, galleryPhotoId, childId)); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::triggerCloudMigration()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->triggerCloudMigration(t); });
}

// ---- association billing ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::quorvelAssociationDocuments(QString fromDate, qint64 storeId,
                                                                             QString toDate)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(fromDate, storeId, toDate) {
            return a->ownerQuorvelAssociationDocuments(t, fromDate, storeId, toDate);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::quorvelAssociationDocumentUrl(qint64 documentNumber,
                                                                               QString documentType, qint64 storeId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(documentNumber, documentType, storeId) {
            return a->ownerQuorvelAssociationDocumentUrl(t, documentNumber, documentType, storeId);
        });
}

QCoro::Task<std::optional<QByteArray>>
OwnerProvider::quorvelAssociationDocumentFile(qint64 documentNumber, QString documentType, qint64 storeId)
{
    // The result is raw bytes, so the check for a declining reply does not apply. An empty array
    // is still a present result, and a caller that writes it to a file should check its size.
    return pass<QByteArray>(
        {}, OWNER_CALL(documentNumber, documentType, storeId) {
            return a->ownerQuorvelAssociationDocumentFile(t, documentNumber, documentType, storeId);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::quorvelAssociationSendDocumentsEmail(QList<QJsonObject> documents,
                                                                                      QString email, qint64 storeId)
{
    // Clears the old error text first, so the sending form does not show a message left from an
    // earlier attempt.
    return pass<QJsonObject>(
        cleared(), OWNER_CALL(documents, email, storeId) {
            return a->ownerQuorvelAssociationSendDocumentsEmail(t, documents, email, storeId);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::quorvelAssociationRecurringInfo(qint64 storeId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(storeId) { return a->ownerQuorvelAssociationRecurringInfo(t, storeId); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::quorvelAssociationStartCardUpdate(qint64 storeId)
{
    return pass<QJsonObject>(
        {}, OWNER_CALL(storeId) { return a->ownerQuorvelAssociationStartCardUpdate(t, storeId); });
}

// ---- journal and daily operations ----

QCoro::Task<QList<JournalEntry>> OwnerProvider::getJournalEntries(qint64 childId, QString fromDate)
{
    std::function<QCoro::Task<QList<JournalEntry>>(QString)> call = OWNER_CALL(childId, fromDate)
    {
        return a->getChildJournal(t, childId, fromDate);
    };
    // The list comes back empty on failure too. The rule is not quiet, so the shared error text
    // tells a failed fetch from a journal without entries.
    const auto entries = co_await pass<QList<JournalEntry>>({}, std::move(call));
    co_return entries.value_or(QList<JournalEntry>());
}

QCoro::Task<std::optional<qint64>> OwnerProvider::addJournalEntry(QJsonObject extraFields, qint64 childId,
                                                                  std::optional<QString> content, QString entryType,
                                                                  std::optional<QString> photoPath)
{
    // The result is the number the client returns, wrapped in an optional. Test for presence and
    // not for a nonzero value. The journal is not fetched again.
    return pass<qint64>(
        {}, OWNER_CALL(extraFields, childId, content, entryType, photoPath) {
            return a->createJournalEntry(t, extraFields, childId, content, entryType, photoPath);
        });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getShoppingList()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerGetShoppingList(t); });
}

QCoro::Task<std::optional<bool>> OwnerProvider::putShoppingList(QJsonObject list)
{
    // Three outcomes as for the plan deletion: nullopt for signed out, otherwise whether the list
    // was saved. A refusal gives false without an error text.
    return passSuccess(OWNER_CALL(list) { return a->ownerPutShoppingList(t, list); });
}

// ---- settings and integrations ----

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateSettings(QJsonObject settings, bool quietSave)
{
    // Shares its rule with the overload below; only the type of the settings object differs, and
    // it selects the client's matching call.
    return passSettingsSave(
        quietSave, OWNER_CALL(settings) { return a->ownerUpdateSettings(t, settings); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::updateSettings(OrderedJson settings, bool quietSave)
{
    return passSettingsSave(
        quietSave, OWNER_CALL(settings) { return a->ownerUpdateSettings(t, settings); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::passSettingsSave(bool quietSave,
                                                                  std::function<QCoro::Task<QJsonObject>(QString)> call)
{
    // Either kind of save clears the old error text and reloads the settings after success.
    // quietSave only keeps the loading flag down. It does not set the rule's own quiet, so a
    // failed quiet save still sets the error text.
    Rule rule = cleared();
    rule.busy = !quietSave;
    // Runs while loading is still up for a save that is not quiet, so the flag falls only after
    // the reloaded settings are in.
    rule.reload = [this] { return loadSettings(true); };
    return pass<QJsonObject>(std::move(rule), std::move(call));
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getHolidayPaySettings()
{
    return pass<QJsonObject>(
        quiet(), OWNER_CALL0 { return a->ownerGetHolidayPaySettings(t); });
}

QCoro::Task<OwnerProvider::TextResult> OwnerProvider::updateHolidayPaySettings(QJsonObject body)
{
    // Reports through the returned text, like the holiday profile update, and reloads nothing.
    return passText(OWNER_CALL(body) { return a->ownerUpdateHolidayPaySettings(t, body); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::getNotificationsHistory()
{
    return pass<QJsonObject>(
        {}, OWNER_CALL0 { return a->ownerGetNotificationsHistory(t); });
}

QCoro::Task<OwnerProvider::Reply> OwnerProvider::fetchGmailStatus()
{
    Rule rule = quiet();
    // Since the rule is quiet, this log line is the only trace of a failed status check apart from
    // the empty result. The pointer refers to a string literal, so it stays valid while the call
    // is awaited.
    rule.debugName = "fetchGmailStatus";
    return pass<QJsonObject>(
        rule, OWNER_CALL0 { return a->ownerGetGmailStatus(t); });
}

QCoro::Task<std::optional<QString>> OwnerProvider::getGmailAuthUrl()
{
    std::function<QCoro::Task<QJsonObject>(QString)> call = OWNER_CALL0
    {
        return a->ownerGetGmailAuthUrl(t);
    };
    const Reply reply = co_await pass<QJsonObject>(cleared(), std::move(call));
    if (!reply)
        co_return std::nullopt;
    // A missing, null or empty address all become nullopt, so a present result can be opened
    // without a further check for emptiness. In these cases the call itself succeeded and no error
    // text is set, so the caller must supply its own message.
    const QJsonValue url = reply->value(u"auth_url");
    if (url.isUndefined() || url.isNull())
        co_return std::nullopt;
    const QString text = url.isString() ? url.toString() : url.toVariant().toString();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

#undef OWNER_CALL
#undef OWNER_CALL0

} // namespace nuvela
