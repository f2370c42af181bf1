// A CSV file as the spreadsheet import reads it: UTF-8, any of the three
// separators, quoted cells across lines. Whatever the
// bytes, the reader gives rows within its limits, none blank and none
// ending in a blank cell, or a refusal with a message and no rows.

#include "support/sheet_fuzz.h"
#include "support/xls_child.h"

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    nuvela::fuzz::startQt();
    // A file whose first bytes are those of an .xls is read as one, by one
    // reading child for all the runs (support/xls_child.h), not by a child
    // forked per file.
    nuvela::fuzz::xls_child::use();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    nuvela::fuzz::sheet_fuzz::readAndCheck(nuvela::fuzz::bytesOf(data, size), u"children.csv"_s,
                                           nuvela::backend::sheets::Kind::csv);
    return 0;
}
