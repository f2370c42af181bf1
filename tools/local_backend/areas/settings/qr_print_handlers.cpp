/*
 * Builds the page from which a daycare prints its entry and exit codes. The route is public, so
 * page() itself checks the session, its role and its daycare, in that order, before it reads the
 * codes. codeCell() then has qrPicture() draw each code's text as a one-bit BMP and embeds the
 * picture in the HTML, so the browser needs no second request with a token.
 */
#include "areas/settings/qr_print_handlers.h"

#include "areas/session/attendance_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/store.h"

#include <QDateTime>

#include <qrencode.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::qr_print {

namespace {

// BMP header fields are little-endian: 62 in four bytes becomes 3E 00 00 00.
void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The code of `text` as a black-and-white BMP picture: `scale` pixels a
// module and a quiet zone of four modules; empty when it cannot be encoded.
QByteArray qrPicture(const QString &text, int scale)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    constexpr int kQuiet = 4;
    const int modules = code->width + 2 * kQuiet;
    const int side = modules * scale;
    // BMP rows are padded to 4 bytes. A code 21 modules wide gives 29 with the quiet zone, 174
    // pixels at scale 6, and (174 + 31) / 32 * 4 = 24 bytes a row.
    const int rowBytes = ((side + 31) / 32) * 4;
    QByteArray pixels;
    pixels.reserve(rowBytes * side);
    // BMP rows run bottom to top; a set bit is palette entry 1 (white).
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < side; ++x) {
            // At scale 6 the pixels 0 to 23 give -4 to -1, the quiet zone, and pixel 24 gives
            // module 0.
            const int mx = x / scale - kQuiet;
            const int my = y / scale - kQuiet;
            // The bounds come first, so `data` is not read outside the code; its lowest bit marks
            // a black module.
            const bool dark =
                mx >= 0 && my >= 0 && mx < code->width && my < code->width && (code->data[my * code->width + mx] & 1);
            // The row starts black and gets its white bits here, the leftmost pixel in the highest
            // bit: x = 9 is bit 0x40 of byte 1.
            if (!dark)
                row[x / 8] = char(uchar(row.at(x / 8)) | (0x80 >> (x % 8)));
        }
        pixels += row;
    }
    QByteArray bmp("BM");
    // File header, info header and two palette entries of 4 bytes: the pixels start at byte 62.
    const quint32 offset = 14 + 40 + 8;
    appendLittleEndian(bmp, offset + quint32(pixels.size()), 4);
    appendLittleEndian(bmp, 0, 4);
    appendLittleEndian(bmp, offset, 4);
    appendLittleEndian(bmp, 40, 4);
    appendLittleEndian(bmp, quint32(side), 4);
    appendLittleEndian(bmp, quint32(side), 4);
    appendLittleEndian(bmp, 1, 2);
    appendLittleEndian(bmp, 1, 2);
    appendLittleEndian(bmp, 0, 4);
    appendLittleEndian(bmp, quint32(pixels.size()), 4);
    appendLittleEndian(bmp, 2835, 4);
    appendLittleEndian(bmp, 2835, 4);
    appendLittleEndian(bmp, 2, 4);
    appendLittleEndian(bmp, 2, 4);
    appendLittleEndian(bmp, 0x00000000, 4); // black
    appendLittleEndian(bmp, 0x00FFFFFF, 4); // white
    return bmp + pixels;
}

// `title` and `hint` go into the HTML as they are, so they have to be valid HTML already; page()
// passes fixed texts.
QString codeCell(const QString &title, const QString &hint, const QString &text)
{
    const QByteArray picture = qrPicture(text, 6);
    return u"<td align=\"center\" style=\"padding: 16px;\"><h2>"_s + title
        + u"</h2><img width=\"200\" height=\"200\" "
          u"src=\"data:image/bmp;base64,"_s
        + QString::fromLatin1(picture.toBase64()) + u"\"/><p>"_s + hint + u"</p></td>"_s;
}

} // namespace

RouteReply page(RouteRequest &request, Backend &backend)
{
    // The token of the address, else the one a client sent as its bearer.
    QString token = request.query.queryItemValue(u"token"_s, QUrl::FullyDecoded);
    const QByteArray bearer = request.authorization.trimmed();
    if (token.isEmpty() && bearer.startsWith("Bearer "))
        token = QString::fromLatin1(bearer.mid(7).trimmed());
    if (token.isEmpty())
        throw ApiError(401, u"no_token"_s, u"לא נשלח אסימון התחברות."_s);
    const std::optional<Caller> caller = backend.callerOfToken(token, UserType::Owner | kManagers);
    if (!caller) {
        // A second look with the wider set of roles tells a session of the wrong role (403) from
        // no session (401).
        if (backend.callerOfToken(token, kAnyUser))
            throw roleRefusal(u"אין הרשאה להדפיס את קודי הכניסה."_s);
        throw ApiError(401, u"invalid_token"_s, u"הקישור להדפסה אינו תקף. פתחו אותו שוב מההגדרות."_s);
    }
    bool ok = false;
    const qint64 daycareId = request.query.queryItemValue(u"daycare_id"_s).toLongLong(&ok);
    // A missing or unreadable `daycare_id` fails like a foreign one: the address can only confirm
    // the session's daycare, not choose another.
    if (!ok || daycareId != caller->daycareId)
        throw ApiError(403, u"wrong_daycare"_s, u"אין הרשאה להדפיס את הקודים של מעון זה."_s);
    const QString entry = attendance::doorCodeText(backend, daycareId, u"in"_s);
    const QString exit = attendance::doorCodeText(backend, daycareId, u"out"_s);
    if (entry.isEmpty() || exit.isEmpty())
        throw ApiError(404, u"qr_not_configured"_s, u"רישום בקוד QR לא הופעל במעון."_s);
    const QJsonObject daycare = backend.store().document(u"daycares"_s, daycareId).value_or(QJsonObject());
    // Escaped because a < or & in the name would be read as markup.
    const QString name = daycare.value(u"name"_s).toString().toHtmlEscaped();
    const QString printed = QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"dd/MM/yyyy HH:mm"_s);
    const QString html = u"<!DOCTYPE html><html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\"/>"
                         u"<title>קודי QR לכניסה ויציאה</title></head><body style=\"font-family: sans-serif;\">"
                         u"<h1 align=\"center\">קודי QR לכניסה ויציאה</h1><p align=\"center\">"_s
        + name + u"</p><table align=\"center\" width=\"100%\"><tr>"_s
        + codeCell(u"כניסה"_s, u"סרקו בהגעה למעון"_s, entry) + codeCell(u"יציאה"_s, u"סרקו ביציאה מהמעון"_s, exit)
        + u"</tr></table><p align=\"center\" style=\"color: #666666; font-size: small;\">"
          u"הדביקו ליד דלת הכניסה והיציאה. הודפס: "_s
        + printed + u"</p></body></html>"_s;
    return RouteReply::file(html.toUtf8(), "text/html; charset=utf-8");
}

} // namespace nuvela::backend::qr_print
