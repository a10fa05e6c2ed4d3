#pragma once

#include "link/tftdichip.h"

#include <QObject>
#include <atomic>

namespace hvq
{

// Stands in for the hidden notification window: lives on the user-interface
// thread and receives the event watch's notifications as posted events.
class LinkNotifier final : public QObject
{
public:
    using QObject::QObject;

    // How many notifications have been posted to it so far.
    static int postedCount();

protected:
    void customEvent(QEvent *event) override;
};

// Called once at program start, on the user-interface thread, before any
// link object starts a watch: creates the notifier and the registry. Throws
// hvq::Error when they exist already or there is no application object.
void createLinkNotifier();
// Called at program end: destroys the notifier and the registry; later
// notifications are dropped.
void destroyLinkNotifier();

// Creates the notifier for its lifetime (for main() and tests).
class LinkNotifierScope
{
public:
    LinkNotifierScope() { createLinkNotifier(); }
    ~LinkNotifierScope() { destroyLinkNotifier(); }
    LinkNotifierScope(const LinkNotifierScope &) = delete;
    LinkNotifierScope &operator=(const LinkNotifierScope &) = delete;
};

// The registry operations of a watch starting and stopping; nothing happens
// while the registry does not exist.
void registerWatchedLink(tftdichip &link);
void unregisterWatchedLink(const tftdichip &link);

// From the worker: queue a notification for the user-interface thread.
void postLinkNotification(const tftdichip &link, LinkNotification notification);

} // namespace hvq
