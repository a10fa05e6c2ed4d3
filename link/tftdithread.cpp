/*
 * Runs the event watch's loop on its own thread. It makes one event object for any driver event,
 * waits on it in 10 ms slices until interruption is requested, and posts received-data, error and
 * drained-send-queue notifications for the user-interface thread. The event object is closed on
 * both ways out.
 */
#include "link/tftdithread.h"

#include "link/LinkNotifier.h"
#include "platform/d2xx/Event.h"

namespace hvq
{

tftdithread::tftdithread(tftdichip &link) : ftdiclass(link) {}

void tftdithread::run()
{
    std::unique_ptr<d2xx::Event> event;
    ftdiclass.createEventObject(fEvent::fEventAny, event);
    while (!isInterruptionRequested()) {
        switch (ftdiclass.waitForEventObject(event.get(), 10)) {
        case fEvent::fEventRXChar:
            if (e_onReceiveData)
                postLinkNotification(ftdiclass, LinkNotification::ReceiveData);
            break;
        // A timeout doubles as the transmit-empty check. The notification goes out only when the
        // send queue is empty and the sent flag was set, so one burst of writes gives one
        // notification.
        case fEvent::fEventTimedOut: {
            std::int32_t waiting = 0;
            // A failed status query ends the worker for good, with the event object closed before
            // it returns.
            if (!ftdiclass.getSendQueueStatus(waiting)) {
                ftdiclass.closeEventObject(event);
                return;
            }
            // One step, so a write that lands between the look and the
            // clearing keeps its flag.
            if (waiting != 0 || !ftdiclass.dataHasBeenSent.exchange(false))
                break;
            if (e_onSendQueueEmpty)
                postLinkNotification(ftdiclass, LinkNotification::SendQueueEmpty);
            break;
        }
        case fEvent::fEventError:
            if (e_onError)
                postLinkNotification(ftdiclass, LinkNotification::Error);
            break;
        default:
            break;
        }
    }
    ftdiclass.closeEventObject(event);
}

} // namespace hvq
