#pragma once

// The QR library: reading QR codes (zxing-cpp) and drawing their symbols
// (libqrencode) live in a library of their own (libnuvela_qr.so, next to the
// application file) that is loaded the first time a code is read or drawn,
// so that a start of the program loads neither. What crosses between the
// two is only Qt and standard types, and no exception.

#include <QByteArray>
#include <QString>

#include <optional>

namespace nuvela::qr_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 1;
// The one function the library exports: `Engine *nuvela_qr_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_qr_engine";

// A picture's pixels as the library reads them: grey bytes, or 0xffRRGGBB
// words in the machine's byte order.
struct PictureView {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    bool grey = true;
    const char *pixels = nullptr;
};

// The modules of a QR symbol: `width` rows of `width` bytes, 1 for a dark
// module and 0 for a light one.
struct Symbol {
    int width = 0;
    QByteArray modules;
    bool dark(int x, int y) const { return modules.at(y * width + x) != 0; }
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    // The text of the first QR code in `picture`, or none when it shows none.
    virtual std::optional<QString> read(const PictureView &picture) const = 0;
    // The symbol of `utf8` at error-correction level L, in the smallest
    // version that holds it; none when it cannot be encoded.
    virtual std::optional<Symbol> encode(const QByteArray &utf8) const = 0;
};

// The library's engine, loaded on the first call and kept for the run; null
// (the reason logged once) when no library of this version can be loaded.
Engine *engine();

} // namespace nuvela::qr_engine
