#pragma once

// How the spreadsheet reader gets an Excel 97–2003 file's cells: FreeXL
// reads past its buffers on some malformed files, so it runs in a child
// process that writes the first sheet's cells as records (sheet_reader.cpp
// reads them back). A child that dies, takes longer than `kSeconds` or
// writes more than `kMaxRecords` leaves the file unreadable.
//
// By default each file has a child of its own (`childPerFile`). A program
// that reads very many small files one after another (the fuzz targets)
// may set a child of its own making with `setChild`, one that reads file
// after file through `writeRecords`, as long as it keeps the same limits
// and reports a fault the same way.

#include "documents/sheet_reader.h"

#include <QByteArray>

#include <functional>
#include <string>

namespace nuvela::backend::sheets::xls {

constexpr int kSeconds = 10;
constexpr qsizetype kMaxRecords = 64 * 1024 * 1024;

// What a child wrote, and whether it ended well (read: the file was read
// and every record written).
struct Records {
    QByteArray bytes;
    bool read = false;
};

// In a child: the records of the file at `path`, each handed to `write` as
// it is made. Returns the child's exit status: 0 read, 2 the file cannot be
// read, 3 a record could not be written.
using Write = std::function<bool(const std::string &)>;
int writeRecords(const char *path, const Limits &limits, const Write &write);

// In a child, before it reads: its error output goes nowhere and, in a
// sanitized build, a fault ends it by its exit status alone.
void quietChild();

// The records of the file at `path` from a child made for this file alone.
Records childPerFile(const QByteArray &path, const Limits &limits);

// The child the reader uses from now on (none: `childPerFile` again). Set
// it before any reading starts.
using Child = Records (*)(const QByteArray &path, const Limits &limits);
void setChild(Child child);

} // namespace nuvela::backend::sheets::xls
