// An Excel 97–2003 file as the spreadsheet import reads it, through FreeXL. Whatever the
// bytes, the reader gives rows within its limits, none blank and none
// ending in a blank cell, or a refusal with a message and no rows.

#include "support/sheet_fuzz.h"

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    nuvela::fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    nuvela::fuzz::sheet_fuzz::readAndCheck(nuvela::fuzz::bytesOf(data, size), u"children.xls"_s,
                                           nuvela::backend::sheets::Kind::xls);
    return 0;
}
