#pragma once

namespace nuvela {

// Makes PdfPrinter::instance() show Qt's print dialog and print the
// document's pages as Qt PDF renders them. Called once by the application
// at start.
void installDesktopPdfPrinter();

} // namespace nuvela
