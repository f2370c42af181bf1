// An Excel 97–2003 file as the spreadsheet import reads it, through FreeXL. Whatever the
// bytes, the reader gives rows within its limits, none blank and none
// ending in a blank cell, or a refusal with a message and no rows.

#include "support/sheet_fuzz.h"

#include <iconv.h>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    nuvela::fuzz::startQt();
    // The reader forks a child per file, a copy of this process. The text
    // converters FreeXL opens for a sheet's texts (loaded modules of the C
    // library) are opened here once and kept, so that a child finds them
    // loaded instead of loading them again; the program is linked to bind
    // its symbols at start for the same reason. What a child reads and
    // answers is the same.
    static const iconv_t converters[] = {iconv_open("UTF-8", "UTF-16LE"), iconv_open("UTF-8", "CP1252"),
                                         iconv_open("UTF-8", "UTF-8")};
    (void)converters;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    nuvela::fuzz::sheet_fuzz::readAndCheck(nuvela::fuzz::bytesOf(data, size), u"children.xls"_s,
                                           nuvela::backend::sheets::Kind::xls);
    return 0;
}
