// A staff member's face template as the owner's enrolment sends it: the
// first input byte says whether the rest is the template's bytes (sent as
// their base64) or the `embedding_base64` text itself; an enrolment token
// of the member is asked for with the manager's PIN first. The enrolment is
// taken exactly when the template is 128 finite little-endian floats; the
// template itself is never stored, only its SHA-256. What an enrolment
// writes is undone after the run.

#include "support/backend_fuzz.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::fuzz::require;

namespace {

const QString kMember = u"/owner/employees/2/biometric/face/"_s;

bool isTemplate(const QByteArray &bytes)
{
    if (bytes.size() != 128 * 4)
        return false;
    for (int i = 0; i < 128; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + 4 * i);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            return false;
    }
    return true;
}

// The member's enrolment token, asked for with the manager's PIN (a slow
// salted hash by design) when the backend is new and again well before it
// ends; each run's enrolment, which uses it up, is undone after the run.
constexpr int kFreshEvery = 100'000;
constexpr qint64 kTokenSeconds = 60;

QString enrolmentToken(Backend &backend, bool fresh)
{
    static QString token;
    static qint64 askedAt = 0;
    if (fresh || token.isEmpty() || backend.now() - askedAt > kTokenSeconds) {
        const RouteReply asked = send(requestOf(u"POST"_s, kMember + u"enroll-request"_s, "owner",
                                                QJsonDocument(QJsonObject{{u"manager_pin"_s, u"2468"_s}}).toJson()));
        require(asked.status == 200, "the enrolment token is refused for the right PIN",
                [&]() -> QString { return fuzz::jsonText(asked.body); });
        token = asked.body.toObject().value(u"enroll_token"_s).toString();
        askedAt = backend.now();
    }
    return token;
}

// The text as a JSON string: the quote, the backslash and the control
// characters escaped, the rest as UTF-8.
void appendJsonString(QByteArray &out, const QString &text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The enrolment's JSON body with the template's text. What stays the same
// from run to run (the token, the consent, the device) is written once per
// token; a run writes only the text into it.
QByteArray enrolmentBody(const QString &token, const QString &text)
{
    static QString writtenFor;
    static QByteArray head;
    if (head.isEmpty() || token != writtenFor) {
        const QJsonObject fixed{{u"enroll_token"_s, token},
                                {u"consent_signature_base64"_s, u"iVBORw0KGgo="_s},
                                {u"device_id"_s, u"fuzz-device"_s}};
        head = QJsonDocument(fixed).toJson(QJsonDocument::Compact);
        head.chop(1); // the closing brace
        head += ",\"embedding_base64\":";
        writtenFor = token;
    }
    QByteArray body;
    body.reserve(head.size() + 2 * text.size() + 3);
    body += head;
    appendJsonString(body, text);
    body += '}';
    return body;
}

void enrol(Backend &backend, const QString &token, const QByteArray &rest, bool asBytes)
{
    const QString text = asBytes ? QString::fromLatin1(rest.toBase64()) : QString::fromUtf8(rest);
    const RouteReply enrolled = send(requestOf(u"POST"_s, kMember + u"enroll"_s, "owner", enrolmentBody(token, text)));
    if (asBytes)
        require((enrolled.status == 200) == isTemplate(rest), "a template taken or refused against its form",
                [&]() -> QString { return QString::number(enrolled.status) + u' ' + QString::number(rest.size()); });
    if (enrolled.status != 200) {
        require(enrolled.status == 400, "a refused template not answered 400",
                [&]() -> QString { return fuzz::jsonText(enrolled.body); });
        return;
    }

    const QString fingerprint =
        QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha256).toHex());
    bool found = false;
    for (const QJsonObject &doc : backend.store().documents(u"biometric_enrollments"_s, 1)) {
        const QString stored = QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
        require(text.size() < 16 || !stored.contains(text), "a face template stored in the clear", stored);
        if (doc.value(u"employee_id"_s).toInteger() == 2)
            found = found || doc.value(u"face_template_sha256"_s).toString() == fingerprint;
    }
    require(found, "the enrolment does not keep the template's fingerprint");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return startBackend();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Backend &backend = backendForRun(kFreshEvery);
    const QString token = enrolmentToken(backend, service().runs % kFreshEvery == 0);
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    undone([&] { enrol(backend, token, rest, (data[0] & 1) != 0); });
    return 0;
}
