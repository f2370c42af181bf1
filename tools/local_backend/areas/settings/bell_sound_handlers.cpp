/*
 * Lets a daycare choose the sound of its bell and supplies a few built-in samples, which are
 * computed as WAV data on request and not read from disk. bellSamples is the one table behind it
 * all: get lists it with addresses, sample turns an entry into audio, and its first entry is the
 * default. The choice itself is two text fields on the daycare's record, written by update and
 * read by get, where an empty address means the default.
 */
#include "areas/settings/bell_sound_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/store.h"

#include <QJsonArray>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::bell_sound {

namespace {

const QString kDaycares = u"daycares"_s;
// Used both to build a sample's address and to recognise one in a stored address, so changing it
// leaves earlier choices unrecognised.
const QString kSamplesPath = u"/bell-sounds/"_s;

// One sample: its file name, its name and line, and the notes it rings.
struct BellSample {
    QString file;
    QString name;
    QString desc;
    QList<QPair<double, int>> notes; // frequency (Hz), length (ms)
};

// The order matters: the first entry is the system default, so a new sample belongs after it. The
// list must not become empty, as get takes its first element unchecked.
const QList<BellSample> &bellSamples()
{
    static const QList<BellSample> samples{
        {u"classic.wav"_s, u"פעמון קלאסי"_s, u"צלצול כפול ברור, נשמע היטב גם ברעש"_s, {{880, 260}, {660, 420}}},
        {u"soft.wav"_s, u"צליל רך"_s, u"צליל עדין לחדרי שינה ותינוקות"_s, {{523, 500}}},
        {u"ding_dong.wav"_s, u"דינג-דונג"_s, u"פעמון דלת מוכר בשלושה צלילים"_s, {{784, 220}, {659, 220}, {523, 480}}},
    };
    return samples;
}

// Writes the lowest byte first, as WAV requires, whatever the machine's own byte order. The rate
// 22050 is 0x5622, so in four bytes it becomes 22 56 00 00.
void appendLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The notes as 16-bit mono PCM at 22050 Hz, each fading out.
QByteArray wavOf(const BellSample &sample)
{
    constexpr int kRate = 22050;
    QByteArray pcm;
    for (const auto &[frequency, ms] : sample.notes) {
        // Whole samples, rounded down: 260 ms gives 22050 * 260 / 1000 = 5733.
        const int count = kRate * ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / kRate;
            // Falls from 1 to about 0.02 (e to the power -4) over each note, whatever its length,
            // so a note ends almost silent and the next starts without a loud click.
            const double fade = std::exp(-4.0 * double(i) / count);
            // The factor 0.6 keeps the peak near 19660, well inside the 16-bit limit of 32767.
            const double value = std::sin(2.0 * std::numbers::pi * frequency * t) * fade * 0.6;
            // The step through quint16 keeps a negative sample's two's complement bits: -2 is
            // written as FE FF.
            appendLe(pcm, quint32(quint16(qint16(std::lround(value * 32767)))), 2);
        }
    }
    QByteArray wav("RIFF");
    // The size leaves out the 8 bytes up to and including this field, hence 36 for the rest of the
    // 44-byte header. The classic bell has 5733 + 9261 samples, 29988 bytes of sound, so 30024 is
    // written.
    appendLe(wav, quint32(36 + pcm.size()), 4);
    wav.append("WAVEfmt ");
    appendLe(wav, 16, 4);
    appendLe(wav, 1, 2); // PCM
    appendLe(wav, 1, 2); // mono
    appendLe(wav, kRate, 4);
    // Bytes per second, followed by 2 bytes per sample frame and 16 bits per sample. All three
    // follow from the rate and the mono 16-bit format and must change with them.
    appendLe(wav, kRate * 2, 4);
    appendLe(wav, 2, 2);
    appendLe(wav, 16, 2);
    wav.append("data");
    appendLe(wav, quint32(pcm.size()), 4);
    return wav + pcm;
}

QString sampleUrl(Backend &backend, const BellSample &sample)
{
    return backend.apiBase() + kSamplesPath + sample.file;
}

// A stored sample address under this run's address (the port may change).
QString currentAddress(Backend &backend, const QString &stored)
{
    // Everything before the samples path is replaced by the present base. An address without that
    // path, empty text included, is returned as it was stored.
    const qsizetype at = stored.indexOf(kSamplesPath);
    if (at < 0)
        return stored;
    return backend.apiBase() + stored.mid(at);
}

QJsonObject daycareDocument(Backend &backend, qint64 daycareId)
{
    // An id of 0 or less stands for a caller without a daycare and is answered like a missing
    // record, without asking the store.
    const std::optional<QJsonObject> doc =
        daycareId > 0 ? backend.store().document(kDaycares, daycareId) : std::nullopt;
    if (!doc)
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    return *doc;
}

} // namespace

RouteReply get(RouteRequest &request, Backend &backend)
{
    const QJsonObject daycare = daycareDocument(backend, request.who().daycareId);
    QJsonArray samples;
    for (const BellSample &sample : bellSamples())
        samples.append(
            QJsonObject{{u"url"_s, sampleUrl(backend, sample)}, {u"name"_s, sample.name}, {u"desc"_s, sample.desc}});
    const BellSample &fallback = bellSamples().constFirst();
    const QString currentUrl = currentAddress(backend, daycare.value(u"bell_sound_url"_s).toString());
    const QString currentName = daycare.value(u"bell_sound_name"_s).toString();
    // The address alone decides. With none stored, the effective name is the default's too, even
    // if a name was saved.
    const bool chosen = !currentUrl.isEmpty();
    return RouteReply::ok({
        {u"samples"_s, samples},
        {u"current_url"_s, currentUrl},
        {u"current_name"_s, currentName},
        {u"effective_url"_s, chosen ? currentUrl : sampleUrl(backend, fallback)},
        {u"effective_name"_s, chosen ? currentName : fallback.name},
        {u"system_default_url"_s, sampleUrl(backend, fallback)},
        {u"system_default_name"_s, fallback.name},
        {u"recommendations"_s,
         QJsonArray{u"צליל קצר (1–3 שניות) נשמע טוב יותר מצליל ארוך."_s,
                    u"מומלץ לבדוק את הצליל במכשיר של הצוות לפני השמירה."_s}},
        {u"volume_note"_s, u"עוצמת הצליל נקבעת לפי עוצמת ההתראות במכשיר של הצוות."_s},
    });
}

// Replaces the whole choice, both address and name. Every refused field is collected first, so one
// reply names them all and nothing is stored unless all pass.
RouteReply update(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    QJsonObject daycare = daycareDocument(backend, daycareId);
    const QJsonObject body = request.bodyObject();
    QJsonArray refused;
    const QJsonValue url = body.value(u"bell_sound_url"_s);
    const QJsonValue name = body.value(u"bell_sound_name"_s);
    const QString address = url.toString().trimmed();
    const bool webAddress = address.startsWith(u"https://"_s) || address.startsWith(u"http://"_s);
    // Null or absent is allowed and clears the choice. Empty text is refused, since it does not
    // begin with a web scheme.
    if (!url.isNull() && !url.isUndefined() && (!url.isString() || address.size() > 500 || !webAddress))
        refused.append(u"bell_sound_url"_s);
    if (!name.isNull() && !name.isUndefined() && (!name.isString() || name.toString().size() > 120))
        refused.append(u"bell_sound_name"_s);
    // Unknown keys are refused too, so a misspelt field is reported instead of being ignored.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != u"bell_sound_url" && it.key() != u"bell_sound_name")
            refused.append(it.key());
    if (!refused.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"הצליל שנבחר אינו תקין."_s, {{u"params"_s, refused}});
    // Both fields are written each time, and one not sent becomes empty text. Sending a name alone
    // therefore returns the bell to the default sound.
    daycare.insert(u"bell_sound_url"_s, url.isString() ? address : QString());
    daycare.insert(u"bell_sound_name"_s, name.isString() ? name.toString().trimmed() : QString());
    backend.store().update(kDaycares, daycareId, daycare);
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply sample(RouteRequest &request, Backend &)
{
    const QString file = request.params.value(u"file"_s);
    // The name is compared with the table and never used as a path. The sound is computed anew for
    // each request.
    for (const BellSample &sample : bellSamples())
        if (sample.file == file)
            return RouteReply::file(wavOf(sample), "audio/wav");
    throw ApiError(404, u"not_found"_s, u"הצליל לא נמצא."_s);
}

} // namespace nuvela::backend::bell_sound
