// Starting the GUI side of Qt without aborting when it cannot start.
#pragma once

#include <QApplication>

#include <memory>

namespace nuvela::host {

// Constructs the QApplication. When Qt cannot start a platform (no display,
// missing plug-in) it reports a fatal error, which would abort the program;
// instead `onFailure` runs and the program ends with exit code 1.
std::unique_ptr<QApplication> startGuiOrExit(int &argc, char **argv, void (*onFailure)());

} // namespace nuvela::host
