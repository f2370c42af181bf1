#pragma once

// A file picker that answers from a script instead of opening a dialog,
// installed for its lifetime; it keeps the file kinds it was last asked for.
//
//   FakeFilePicker files;
//   files.answer = u"/tmp/a.pdf"_s;   // or std::nullopt (the default): cancelled
//   ... files.asked == QStringList{u"pdf"_s}

#include "widgets/platform/file_picker.h"

#include <QStringList>

#include <optional>

namespace nuvela::test {

class FakeFilePicker final : public FilePicker {
public:
    FakeFilePicker() { FilePicker::setInstance(this); }
    ~FakeFilePicker() override { FilePicker::setInstance(nullptr); }
    FakeFilePicker(const FakeFilePicker &) = delete;
    FakeFilePicker &operator=(const FakeFilePicker &) = delete;

    QCoro::Task<std::optional<QString>> pick(QWidget *, QString, QStringList kinds) override
    {
        asked = kinds;
        co_return std::optional<QString>(answer); // a copy: the promise moves what it is given
    }

    std::optional<QString> answer;
    QStringList asked;
};

} // namespace nuvela::test
