/*
 * Builds the bytes of tiny uploads from constants in the header, so a test needs no fixture files
 * beside its executable. The pictures are kept as base64 and decoded on each call; the PDF is
 * plain text.
 */
#pragma once

// Small files that are what they say they are, for uploads a backend reads
// whole before it keeps them: a 1×1 picture of each kind and a one-page PDF.

#include <QByteArray>

namespace nuvela::test {

inline QByteArray samplePng()
{
    // Each call decodes a fresh array, so a test may cut or alter its copy without touching what
    // the next caller gets.
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABAQMAAAAl21bKAAAAA1BMVEUzqncb3tbvAAAACklEQVQI12NgAAAAAgAB"
        "4iG8MwAAAABJRU5ErkJggg==");
}

inline QByteArray sampleJpeg()
{
    return QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hnPk1xeX"
        "BkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2P/wAARCAAB"
        "AAEDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAH/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAAAAAAAAAAAAAAAgX/xA"
        "AUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCgCiv/2Q==");
}

inline QByteArray sampleGif()
{
    return QByteArray::fromBase64("R0lGODlhAQABAPAAADOqdwAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==");
}

inline QByteArray sampleWebp()
{
    return QByteArray::fromBase64("UklGRh4AAABXRUJQVlA4TBEAAAAvAAAAAAdQ1c70rv+BiOh/AAA=");
}

inline QByteArray samplePdf()
{
    // The xref table holds byte offsets, so a change of length above it needs new numbers: the
    // header line takes 9 bytes and object 1 starts at 9, its 49 bytes put object 2 at 58, and
    // startxref 186 is where "xref" begins.
    return QByteArrayLiteral("%PDF-1.4\n"
                             "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                             "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                             "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
                             "xref\n"
                             "0 4\n"
                             "0000000000 65535 f \n"
                             "0000000009 00000 n \n"
                             "0000000058 00000 n \n"
                             "0000000115 00000 n \n"
                             "trailer << /Size 4 /Root 1 0 R >>\n"
                             "startxref\n"
                             "186\n"
                             "%%EOF\n");
}

} // namespace nuvela::test
