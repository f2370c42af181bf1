// A door QR code's text as the camera reads it, and what the staff and
// parent screens make of it: the payload, the mark it asks for against a
// signed-in daycare, and the views of a mark reply and a refusal's child
// list, read from the same bytes as a reply.

#include "services/attendance/qr_attendance_payload.h"
#include "support/fuzz_support.h"
#include "utils/json_readers.h"

#include <QJsonArray>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::qr_attendance;
using nuvela::fuzz::require;

namespace {

void checkMark(const QJsonObject &payload, std::optional<qint64> daycare)
{
    const MarkCheck check = markFor(payload, daycare);
    if (check.mark) {
        require(check.error.isEmpty(), "a mark comes with an error text");
        require(daycare && check.mark->daycareId == *daycare, "a mark for another daycare than the signed-in one");
        require(check.mark->signature == safeString(payload.value(u"s")), "the signature is not passed on unchanged");
    } else {
        require(check.error == kDamaged || check.error == kOtherDaycare, "a refused code without its text",
                check.error);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (const Reader reader : {Reader::staff, Reader::parent}) {
        QString decodeError;
        const std::optional<QJsonObject> payload = readPayload(text, reader, &decodeError);
        if (!payload)
            continue;
        if (reader == Reader::staff)
            require(safeInt(payload->value(u"v")) == 1, "the staff screen took a payload of another version", text);
        // Against the payload's own daycare, another one and none.
        const std::optional<qint64> own = safeInt(payload->value(u"d"));
        checkMark(*payload, own);
        checkMark(*payload,
                  own && *own < std::numeric_limits<qint64>::max() ? std::optional<qint64>(*own + 1)
                                                                   : std::optional<qint64>(1));
        checkMark(*payload, std::nullopt);

        // The same object read as a mark reply and as a refusal's data.
        const MarkOutcome outcome = outcomeOf(*payload, reader);
        require(!outcome.title.isEmpty() && !outcome.message.isEmpty(), "a mark view without a title or message");
        require(outcome.kind == MarkOutcome::Kind::queued || outcome.queuedNote.isEmpty(),
                "a queued note on a mark that was not queued");
        if (const std::optional<QString> reason = unsavedReason(*payload)) {
            require(!reason->isEmpty(), "an unsaved mark without a text");
            require(outcome.kind != MarkOutcome::Kind::queued, "a queued mark counted as unsaved");
        }
        const QList<ChildChoice> choices = childChoices(payload);
        require(choices.size() <= payload->value(u"children").toArray().size(), "more children than the list has");
        for (const ChildChoice &choice : choices)
            require(choice.name == choice.name.trimmed(), "a child's name with spaces at its ends", choice.name);
    }
    return 0;
}
