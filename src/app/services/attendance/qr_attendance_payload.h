#pragma once

// The daycare's door QR codes and what a scan of one makes of them. The
// backend prints and signs the codes (one for arrival, one for departure);
// the client only reads them, checks them against the signed-in daycare
// and passes the signature on. A code's text is a JSON object:
//
//   v  format version (1)        d  daycare id
//   a  "out" on the departure code, anything else reads as an arrival
//   s  the backend's signature
//
// Pure functions, no screen: the QR screens and the parser's fuzz target
// call them alike.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace nuvela::qr_attendance {

// Texts of a failed scan.
inline const QString kNotAPayload = QStringLiteral("קוד QR לא חוקי — נסה/י קוד אחר");
inline const QString kSignInAgain = QStringLiteral("יש להתחבר מחדש");
inline const QString kDamaged = QStringLiteral("קוד QR פגום");
inline const QString kOtherDaycare = QStringLiteral("קוד QR שייך למעון אחר");

// Who reads the code: the staff screen accepts only version 1, the
// parent's does not look at the version.
enum class Reader { staff, parent };

// The object a code's text carries, or none when the text is no payload:
// not JSON, not an object, or (staff) a version other than 1. When
// decoding fails and `decodeError` is given, it receives the reason.
std::optional<QJsonObject> readPayload(QStringView text, Reader reader, QString *decodeError = nullptr);

// The mark a payload asks for: sent as `daycare_id`, `direction` and
// `signature`, unchanged.
struct DoorMark {
    qint64 daycareId = 0;
    QString direction;
    QString signature;
};

// A mark, or the scan text that refuses the payload.
struct MarkCheck {
    std::optional<DoorMark> mark;
    QString error;
};

// "קוד QR פגום" when `d`, `a` or `s` is missing (or `d` is no number);
// "קוד QR שייך למעון אחר" when `d` is not the signed-in daycare (also when
// none is held); else the mark.
MarkCheck markFor(const QJsonObject &payload, std::optional<qint64> signedInDaycare);

// What the success view of a mark reply shows.
struct MarkOutcome {
    enum class Kind {
        queued, // not sent: kept on the device for later
        pending, // recorded, waiting for a manager's approval
        recorded,
    };
    Kind kind = Kind::recorded;
    QString title;
    QString message;
    // The boxes under the message, in this order (each empty when not shown).
    QString pendingNote;
    QString queuedNote;
};

// The view of a reply that saved the mark (queued, pending or recorded).
MarkOutcome outcomeOf(const QJsonObject &reply, Reader reader);

// A reply that saved nothing (not queued, and `success` present and not
// true, as for a mark made offline that nothing kept): the text to show.
// None for a reply that saved the mark.
std::optional<QString> unsavedReason(const QJsonObject &reply);

// One row of the parent's "which child" picker.
struct ChildChoice {
    QString name; // first and last name, joined and trimmed
    std::optional<qint64> id; // none when the row's id does not read as a number
};

// The rows for the `children` of a "multiple_children" refusal's data, in
// their order; elements that are not objects are skipped, and a missing
// list gives none.
QList<ChildChoice> childChoices(const std::optional<QJsonObject> &refusalData);

} // namespace nuvela::qr_attendance
