#pragma once

// The platform's way to one file of given kinds: a file dialog over the
// window on this desktop. Tests install a replacement.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace nuvela {

class FilePicker {
public:
    virtual ~FilePicker() = default;

    // The local path of the chosen file with one of `extensions` (without
    // the dot), or none when the user closed the dialog.
    virtual QCoro::Task<std::optional<QString>> pick(QWidget *context, QString title, QStringList extensions) = 0;

    // The desktop picker unless a replacement is installed.
    static FilePicker &instance();
    // nullptr restores the desktop one; the caller keeps ownership.
    static void setInstance(FilePicker *picker);
};

} // namespace nuvela
