/*
 * Builds a daycare's emergency dossier as a PDF and hands it out through an address that works for
 * a limited time. Creating one reads the daycare's records into a list of styled blocks, renders
 * them, and stores the finished PDF under the hash of a fresh random token, which goes back to the
 * caller inside the URL. Serving hashes the token from the requested path and looks for that hash
 * among the stored dossiers. The two routes share only that collection, so a served dossier shows
 * the records as they stood when it was created.
 */
#include "areas/operations/emergency_dossier_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"
#include "documents/pdf_document.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::emergency_dossier {

namespace {

const QString kDossiers = u"emergency_dossiers"_s;

using pdf::Block;
using Style = pdf::Block::Style;

// Reads a field as display text whether it was stored as a number or a string. A missing or null
// field gives an empty string, which the helpers below treat as nothing to print.
QString text(const QJsonObject &doc, const QString &key)
{
    const QJsonValue value = doc.value(key);
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString().trimmed();
}

// The outer trim matters when one of the names is missing: a record with only a last name would
// otherwise start with a space, which would also upset the sorting by name.
QString personName(const QJsonObject &doc)
{
    return QString(text(doc, u"first_name"_s) + u' ' + text(doc, u"last_name"_s)).trimmed();
}

// "label: value" for a value that is there; empty otherwise.
QString labelled(const QString &label, const QString &value)
{
    return value.isEmpty() ? QString() : label + u": "_s + value;
}

// Blank parts are dropped before joining, so a separator stands only between values that exist:
// "Dana", "" and "050" give "Dana · 050". With nothing left the result is empty, and labelled()
// then drops the label too.
QString joined(const QStringList &parts, const QString &separator = u" · "_s)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    return kept.join(separator);
}

QString dayText(const QString &isoDay)
{
    // Only the first ten characters are parsed, so a full timestamp works as well:
    // "2021-03-05T08:00" becomes "05/03/2021". Text that is no valid date is returned unchanged
    // rather than lost.
    const QDate day = QDate::fromString(isoDay.left(10), u"yyyy-MM-dd"_s);
    return day.isValid() ? day.toString(u"dd/MM/yyyy"_s) : isoDay;
}

// The health fund by its Hebrew name; another value as it is.
QString healthFund(const QString &code)
{
    static const QHash<QString, QString> names{
        {u"clalit"_s, u"כללית"_s}, {u"maccabi"_s, u"מכבי"_s}, {u"meuhedet"_s, u"מאוחדת"_s}, {u"leumit"_s, u"לאומית"_s}};
    return names.value(code.toLower(), code);
}

// Both routes must derive the hash in exactly this way. Changing the algorithm or the encoding
// makes every address already handed out unfindable.
QString linkHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString newToken()
{
    QString out;
    // Each of the 24 random bytes becomes two hex digits, so the token is 48 characters long. The
    // padding keeps that length fixed: 10 is written "0a", not "a".
    for (int i = 0; i < 24; ++i)
        out += QString::number(QRandomGenerator::system()->bounded(256), 16).rightJustified(2, u'0');
    return out;
}

QList<Block> dossierBlocks(Backend &backend, qint64 daycareId)
{
    const QJsonObject daycare = daycareOf(backend, daycareId);
    QList<Block> blocks;
    // Drops blank lines, which is why the code below can pass optional fields without checking
    // them first: a missing value makes labelled() return an empty string and no block is added.
    const auto add = [&blocks](Style style, const QString &line) {
        if (!line.trimmed().isEmpty())
            blocks.append({style, line});
    };
    add(Style::title, u"תיק חירום — "_s + text(daycare, u"name"_s));
    add(Style::note,
        u"הופק ב־"_s + QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"dd/MM/yyyy HH:mm"_s)
            + u". מסמך פנימי של המעון: פרטי ילדים, צוות ואנשי קשר לשעת חירום."_s);

    add(Style::heading, u"המעון ואנשי קשר"_s);
    add(Style::body,
        joined({labelled(u"כתובת"_s, joined({text(daycare, u"address"_s), text(daycare, u"city"_s)}, u", "_s)),
                labelled(u"טלפון"_s, text(daycare, u"phone"_s))}));
    add(Style::body,
        joined({labelled(u"מנהל/ת"_s, text(daycare, u"manager_name"_s)),
                labelled(u"דוא״ל"_s, text(daycare, u"email"_s))}));
    for (const QJsonObject &owner : backend.store().documents(u"owners"_s, daycareId))
        if (isActiveRecord(owner))
            add(Style::body,
                joined({labelled(u"בעלים"_s, personName(owner)), labelled(u"טלפון"_s, text(owner, u"phone"_s))}));
    add(Style::body, labelled(u"רו״ח"_s, text(daycare, u"accountant_email"_s)));
    add(Style::body, u"מוקדי חירום: מד״א 101 · משטרה 100 · כבאות והצלה 102"_s);

    QHash<qint64, QJsonObject> parents;
    for (const QJsonObject &parent : backend.store().documents(u"parents"_s, daycareId))
        parents.insert(parent.value(u"id"_s).toInteger(), parent);
    // Grouped by child once, so the loop over the children needs no further store reads for
    // pickups. A child may have several entries.
    QHash<qint64, QList<QJsonObject>> pickups;
    for (const QJsonObject &pickup : backend.store().documents(u"pickup_authorizations"_s, daycareId))
        pickups[pickup.value(u"child_id"_s).toInteger()].append(pickup);

    QList<QJsonObject> children;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareId))
        if (isActiveRecord(child))
            children.append(child);
    // Ordered by first name, then last name, as the printed text compares. Children with the same
    // name keep the store's order.
    std::stable_sort(children.begin(), children.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return personName(a) < personName(b); });
    add(Style::heading, u"ילדים ("_s + QString::number(children.size()) + u')');
    for (const QJsonObject &child : children) {
        // A child without a class reads as 0 here, and the heading line is then the name alone,
        // with no dash.
        const qint64 classId = child.value(u"class_id"_s).toInteger();
        const QString className = classId > 0 ? classNameOf(backend, classId, daycareId) : QString();
        add(Style::strong, joined({personName(child), className}, u" — "_s));
        add(Style::body,
            joined({labelled(u"תאריך לידה"_s, dayText(birthDateText(child))),
                    labelled(u"קופת חולים"_s, healthFund(text(child, u"hmo"_s)))}));
        add(Style::body, labelled(u"אלרגיות"_s, text(child, u"allergies"_s)));
        add(Style::body, labelled(u"הערות רפואיות"_s, text(child, u"medical_notes"_s)));
        QStringList guardians;
        // An id with no matching parent record in this daycare is skipped.
        for (const QJsonValue &id : child.value(u"parent_ids"_s).toArray())
            if (const auto found = parents.constFind(id.toInteger()); found != parents.constEnd())
                guardians.append(joined({personName(*found), text(*found, u"phone"_s)}, u" "_s));
        // Parents may also be written directly on the child's record. Either a name or a phone is
        // enough for an entry.
        for (const auto &[nameKey, phoneKey] :
             {std::pair{u"father_name"_s, u"father_phone"_s}, std::pair{u"mother_name"_s, u"mother_phone"_s}})
            if (!text(child, nameKey).isEmpty() || !text(child, phoneKey).isEmpty())
                guardians.append(joined({text(child, nameKey), text(child, phoneKey)}, u" "_s));
        // The same parent can come from both sources. Only identical text is merged: "Dana Levi
        // 050" twice prints once, but a differently written phone leaves both entries.
        guardians.removeDuplicates();
        add(Style::body, labelled(u"הורים"_s, guardians.join(u", "_s)));
        add(Style::body,
            labelled(u"איש קשר לחירום"_s,
                     joined({text(child, u"emergency_contact"_s), text(child, u"emergency_phone"_s)}, u" "_s)));
        QStringList collectors;
        for (const QJsonObject &pickup : pickups.value(child.value(u"id"_s).toInteger()))
            collectors.append(
                joined({text(pickup, u"name"_s), text(pickup, u"relationship"_s), text(pickup, u"phone"_s)}, u" "_s));
        add(Style::body, labelled(u"מורשי איסוף"_s, collectors.join(u", "_s)));
    }
    if (children.isEmpty())
        add(Style::body, u"אין ילדים רשומים."_s);

    QList<QJsonObject> staff;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycareId))
        if (isActiveRecord(employee))
            staff.append(employee);
    add(Style::heading, u"צוות ("_s + QString::number(staff.size()) + u')');
    for (const QJsonObject &employee : staff) {
        // The job title is preferred; the role is printed only when no title is filled in.
        const QString role =
            text(employee, u"job_title"_s).isEmpty() ? text(employee, u"role"_s) : text(employee, u"job_title"_s);
        add(Style::body, joined({personName(employee), role, text(employee, u"phone"_s)}));
    }
    if (staff.isEmpty())
        add(Style::body, u"אין אנשי צוות רשומים."_s);
    return blocks;
}

} // namespace

// Nothing is stored until the daycare has been found and the PDF rendered, so a failed request
// leaves no record and no address behind.
RouteReply create(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    if (daycareOf(backend, daycareId).isEmpty())
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    const QByteArray document = pdf::render(u"תיק חירום"_s, dossierBlocks(backend, daycareId));
    if (document.isEmpty())
        throw ApiError(500, u"pdf_failed"_s, u"לא ניתן היה להפיק את תיק החירום."_s);

    // Addresses that have run out are forgotten with each new one.
    const qint64 now = backend.now();
    // An expiry equal to the current time already counts as run out, the same boundary serve()
    // uses. A record without an expiry reads as 0 and is removed too.
    for (const QJsonObject &old : backend.store().documents(kDossiers))
        if (old.value(u"expires_at"_s).toInteger() <= now)
            backend.store().remove(kDossiers, old.value(u"id"_s).toInteger());
    const QString token = newToken();
    const qint64 expires = now + kLinkSeconds;
    // Only the address's hash is kept, as with the session tokens.
    backend.store().insert(kDossiers, daycareId,
                           {{u"link_hash"_s, linkHash(token)},
                            {u"expires_at"_s, expires},
                            {u"pdf_base64"_s, QString::fromLatin1(document.toBase64())}});
    // This reply is the one place the token itself appears. It cannot be recovered from the stored
    // hash, so a lost address means creating a new dossier.
    return RouteReply::ok({{u"success"_s, true},
                           {u"pdf_url"_s, QString(backend.apiBase() + u"/emergency-dossier/"_s + token)},
                           {u"expires_at"_s, Backend::formatTime(expires)}});
}

// The token alone selects the dossier. An empty, unknown or expired token ends in the same 404, so
// the reply does not tell which it was.
RouteReply serve(RouteRequest &request, Backend &backend)
{
    const QString token = request.params.value(u"token"_s);
    if (!token.isEmpty()) {
        const QString hash = linkHash(token);
        for (const QJsonObject &dossier : backend.store().documents(kDossiers)) {
            if (dossier.value(u"link_hash"_s).toString() != hash)
                continue;
            // Needed although create() clears old records: that happens only when another dossier
            // is made, so an expired one may still be stored. With an expiry of 1000, a request at
            // 999 is served and one at 1000 is refused.
            if (dossier.value(u"expires_at"_s).toInteger() <= backend.now())
                break;
            return RouteReply::file(QByteArray::fromBase64(dossier.value(u"pdf_base64"_s).toString().toLatin1()),
                                    "application/pdf");
        }
    }
    throw ApiError(404, u"not_found"_s, u"הקישור לא נמצא או שפג תוקפו."_s);
}

} // namespace nuvela::backend::emergency_dossier
