// The face boxes an owner's device sends with a gallery upload: the input
// is the `faces` part of POST /gallery/upload. Each input goes through the
// upload's reader of the boxes (`owner_gallery::readFaces`): it keeps only
// clean boxes (whole-number edges, a positive size, a confidence from 0 to
// 1, no more than the upload takes) or refuses the part as `invalid_faces`,
// never for another reason. For one input in 64 the whole upload is sent
// as well (a small picture goes with it): every answer passes the
// backend's checks, the upload is refused exactly when the reader refuses
// the boxes, the stored photo holds the boxes the reader kept and counts
// them, and the unmatched list, a manual match and the parent's view of
// the photo read it back without fault (three requests more).

#include "areas/owner/owner_gallery_handlers.h"
#include "core/api_error.h"
#include "support/backend_fuzz.h"

#include <QJsonArray>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::fuzz::require;

namespace {

// A picture of one pixel (PNG), as the backend's gallery tests send.
const QByteArray kPicture = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");

bool isWhole(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == double(value.toInteger());
}

void checkFaces(const QJsonArray &faces)
{
    require(faces.size() <= 100, "more face boxes kept than an upload takes");
    for (const QJsonValue &item : faces) {
        const QJsonObject box = item.toObject();
        require(box.size() == 5, "a stored face box with other members than its edges and confidence",
                [&]() -> QString { return fuzz::jsonText(box); });
        for (const QString &key : {u"x"_s, u"y"_s, u"w"_s, u"h"_s})
            require(isWhole(box.value(key)), "a stored face edge that is no whole number",
                    [&]() -> QString { return fuzz::jsonText(box); });
        require(box.value(u"w"_s).toInteger() > 0 && box.value(u"h"_s).toInteger() > 0,
                "a stored face box without a size", [&]() -> QString { return fuzz::jsonText(box); });
        const double confidence = box.value(u"confidence"_s).toDouble(-1);
        require(confidence >= 0 && confidence <= 1, "a stored face confidence out of range",
                [&]() -> QString { return fuzz::jsonText(box); });
    }
}

constexpr uint kUploadOneIn = 64;

// The boxes the reader keeps, or none when it refuses them (as
// `invalid_faces` only).
std::optional<QJsonArray> facesRead(const QByteArray &faces)
{
    try {
        const QJsonArray kept = backend::owner_gallery::readFaces(faces);
        checkFaces(kept);
        return kept;
    } catch (const backend::ApiError &error) {
        require(error.status() == 400 && error.code() == u"invalid_faces"_s,
                "face boxes refused for another reason than their own",
                [&]() -> QString { return fuzz::jsonText(error.body()); });
        return std::nullopt;
    }
}

// The upload of a good picture, day and title with the faces part. The
// form's fixed parts are written once; only faces holding the boundary
// they are written with make the form anew, with another boundary.
RouteRequest uploadOf(const QByteArray &faces)
{
    static const QList<FormPart> fixedParts{
        {"photo", "photo.png", kPicture}, {"photo_date", {}, "2026-12-01"}, {"title", {}, "fuzz"}};
    static const QByteArray boundary = boundaryFor(fixedParts);
    const FormPart facesPart{"faces", {}, faces};
    if (faces.contains(boundary))
        return formRequestOf(u"POST"_s, u"/gallery/upload"_s, "owner", fixedParts + QList<FormPart>{facesPart});
    static const QByteArray fixedText = formParts(fixedParts, boundary);
    static const QByteArray contentType = "multipart/form-data; boundary=" + boundary;
    return requestOf(u"POST"_s, u"/gallery/upload"_s, "owner",
                     fixedText + formParts({facesPart}, boundary) + formEnd(boundary), contentType);
}

// The upload and what reads it back; what they write (the photo among it)
// is rolled back after the run.
void uploadAndRead(Backend &backend, const QByteArray &faces, const std::optional<QJsonArray> &read)
{
    const RouteReply upload = send(uploadOf(faces));
    // The picture, the day and the title are good: only the boxes may be refused.
    require(upload.status == 201 || upload.body.toObject().value(u"code"_s).toString() == u"invalid_faces"_s,
            "an upload refused for another reason than its faces",
            [&]() -> QString { return fuzz::jsonText(upload.body); });
    require((upload.status == 201) == read.has_value(), "an upload refused otherwise than its boxes' reader",
            [&]() -> QString { return fuzz::jsonText(upload.body); });
    if (upload.status != 201)
        return;
    const qint64 id = upload.body.toObject().value(u"gallery_id"_s).toInteger();
    const std::optional<QJsonObject> stored = backend.store().document(u"gallery"_s, id);
    require(stored.has_value(), "an accepted upload without its stored photo");
    const QJsonArray kept = stored->value(u"faces"_s).toArray();
    checkFaces(kept);
    require(kept == *read, "a stored photo with other boxes than the reader kept",
            [&]() -> QString { return fuzz::jsonText(kept); });
    require(stored->value(u"face_count"_s).toInteger() == kept.size(), "a face count other than the boxes kept");

    send(requestOf(u"GET"_s, u"/owner/gallery/unmatched"_s, "owner"));
    const QByteArray match = "{\"gallery_id\":" + QByteArray::number(id) + ",\"child_id\":2}";
    send(requestOf(u"POST"_s, u"/owner/gallery/match"_s, "owner", match));
    send(requestOf(u"GET"_s, u"/gallery?month=2026-12"_s, "parent"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return startBackend();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray faces = fuzz::bytesOf(data, size);
    const std::optional<QJsonArray> read = facesRead(faces);
    if (!sampled(faces, kUploadOneIn))
        return 0;
    Backend &backend = backendForRun(100'000 / kUploadOneIn);
    undone([&] { uploadAndRead(backend, faces, read); });
    return 0;
}
