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
    namespace sheets = nuvela::backend::sheets;
    const QByteArray bytes = nuvela::fuzz::bytesOf(data, size);
    const sheets::Sheet sheet = nuvela::fuzz::sheet_fuzz::readAndCheck(bytes, u"children.xls"_s, sheets::Kind::xls);
    // The first .xls files are read by the reader's own child as well (a
    // child per file, tens a second): the two give the same sheet. Other
    // inputs do not count, so that a corpus whose smallest inputs (run
    // first) are no .xls still has its first .xls files compared.
    static int compared = 0;
    if (compared < 20 && sheet.kind == sheets::Kind::xls) {
        ++compared;
        sheets::xls::setChild(nullptr);
        const sheets::Sheet own = sheets::read(bytes, u"children.xls"_s, nuvela::fuzz::sheet_fuzz::limits());
        nuvela::fuzz::xls_child::use();
        nuvela::fuzz::require(own.error == sheet.error && own.rows == sheet.rows && own.rowNumbers == sheet.rowNumbers
                                  && own.numberColumns == sheet.numberColumns && own.rowsLeftOut == sheet.rowsLeftOut,
                              "the reading child and the reader's own child give other sheets");
    }
    return 0;
}
