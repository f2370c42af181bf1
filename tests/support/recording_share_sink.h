#pragma once

// Stands in for the share sheet while it lives: records what would have
// been shared, with the file's bytes as they were at that moment.
//
//   RecordingShareSink shares;
//   ... export ...
//   QCOMPARE(shares.payloads.size(), 1);
//   QCOMPARE(shares.bytes.first(), QByteArray("abc"));

#include "widgets/pickers/share_dialog.h"

#include <QFile>
#include <QList>

namespace nuvela::test {

class RecordingShareSink final : public ShareSink {
public:
    RecordingShareSink() { ShareSink::setInstance(this); }
    ~RecordingShareSink() override
    {
        if (ShareSink::instance() == this)
            ShareSink::setInstance(nullptr);
    }
    RecordingShareSink(const RecordingShareSink &) = delete;
    RecordingShareSink &operator=(const RecordingShareSink &) = delete;

    QCoro::Task<bool> share(QWidget *, SharePayload payload) override
    {
        QFile file(payload.filePath);
        bytes.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        payloads.append(std::move(payload));
        co_return answer;
    }
    void clear()
    {
        payloads.clear();
        bytes.clear();
    }

    QList<SharePayload> payloads;
    QList<QByteArray> bytes;
    bool answer = true;
};

} // namespace nuvela::test
