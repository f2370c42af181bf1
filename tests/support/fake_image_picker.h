#pragma once

// An image picker that answers from a script instead of opening a dialog,
// installed for its lifetime; it records every request.
//
//   FakeImagePicker picker;
//   picker.answer = PickedImage{u"/tmp/a.png"_s, false};   // or std::nullopt: cancelled
//   picker.failure = u"no camera"_s;                        // a failing picker

#include "utils/errors.h"
#include "widgets/platform/image_picker.h"

#include <QList>

namespace nuvela::test {

class FakeImagePicker final : public ImagePicker {
public:
    FakeImagePicker() { ImagePicker::setInstance(this); }
    ~FakeImagePicker() override { ImagePicker::setInstance(nullptr); }
    FakeImagePicker(const FakeImagePicker &) = delete;
    FakeImagePicker &operator=(const FakeImagePicker &) = delete;

    struct Request {
        ImageSource source;
        ImagePickLimits limits;
    };

    QCoro::Task<std::optional<PickedImage>> pick(QWidget *, ImageSource source, ImagePickLimits limits) override
    {
        requests.append({source, limits});
        if (!failure.isEmpty())
            throw AppException(failure);
        co_return answer;
    }

    std::optional<PickedImage> answer;
    QString failure; // not empty: the request fails with this message
    QList<Request> requests;
};

} // namespace nuvela::test
