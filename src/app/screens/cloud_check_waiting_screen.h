#pragma once

// The router's waiting screen after sign-in (the cloud-storage check, the
// app-lock offer, the settings wizard check): the start-up page with
// "טוען..." under the spinner.

#include "screens/entry_tone_scaffold.h"

namespace nuvela {

class CloudCheckWaitingScreen : public EntryToneScaffold {
    Q_OBJECT
public:
    explicit CloudCheckWaitingScreen(QWidget *parent = nullptr);
};

} // namespace nuvela
