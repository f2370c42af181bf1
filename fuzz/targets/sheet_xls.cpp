// An Excel 97–2003 file as the spreadsheet import reads it, through FreeXL. Whatever the
// bytes, the reader gives rows within its limits, none blank and none
// ending in a blank cell, or a refusal with a message and no rows.

#include "support/sheet_fuzz.h"
#include "support/xls_child.h"

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    nuvela::fuzz::startQt();
    // One reading child for all the runs (support/xls_child.h); the reader
    // makes the same sheet of what it writes as of its own child's records.
    nuvela::fuzz::xls_child::use();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    nuvela::fuzz::sheet_fuzz::readAndCheck(nuvela::fuzz::bytesOf(data, size), u"children.xls"_s,
                                           nuvela::backend::sheets::Kind::xls);
    return 0;
}
