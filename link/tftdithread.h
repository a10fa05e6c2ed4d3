#pragma once

#include "link/tftdichip.h"

#include <QThread>

namespace hvq
{

// The event watch's worker: waits on the driver's event notification every
// 10 ms and hands receive, transmit-empty and error notifications to the
// user-interface thread through the link notifier.
class tftdithread final : public QThread
{
public:
    explicit tftdithread(tftdichip &link);

    tftdievent_onReceiveData e_onReceiveData;
    tftdievent_onSendQueueEmpty e_onSendQueueEmpty;
    tftdievent_onError e_onError;

protected:
    void run() override;

private:
    tftdichip &ftdiclass;
};

} // namespace hvq
