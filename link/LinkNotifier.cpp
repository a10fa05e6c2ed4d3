/*
 * Carries notifications from a link's watch to the user-interface thread. postLinkNotification
 * posts an event, keyed by the link's address, to the single notifier. The notifier's customEvent
 * looks that key up in the registry and calls the link. One process-wide WatchSupport holds both
 * objects under one mutex, so creating, destroying, registering and posting cannot interleave.
 * createLinkNotifier must run before watches start. After destroyLinkNotifier, posts are ignored
 * and registry calls do nothing.
 */
#include "link/LinkNotifier.h"

#include "link/NotificationRegistry.h"
#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <mutex>

namespace hvq
{

namespace
{

// The notifier and the registry; the worker reaches them from its thread.
struct WatchSupport {
    std::mutex mutex;
    std::unique_ptr<LinkNotifier> notifier;
    std::unique_ptr<NotificationRegistry> registry;
    // Atomic, so postedCount can read it without taking the mutex.
    std::atomic<int> posted = 0;
};

WatchSupport &support()
{
    // A function-local static is initialised once, even when threads race for it.
    static WatchSupport s;
    return s;
}

QEvent::Type notificationEventType()
{
    // Registered only once, so every NotificationEvent shares this one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The message: which notification, for the link at which address.
class NotificationEvent final : public QEvent
{
public:
    NotificationEvent(LinkNotification notification, QByteArray key)
        : QEvent(notificationEventType()), notification(notification), key(std::move(key))
    {
    }
    const LinkNotification notification;
    const QByteArray key;
};

} // namespace

int LinkNotifier::postedCount()
{
    return support().posted;
}

void LinkNotifier::customEvent(QEvent *event)
{
    if (event->type() != notificationEventType())
        return;
    // This cast is valid because only NotificationEvent is created with this type.
    const auto *notification = static_cast<NotificationEvent *>(event);
    tftdichip *link = nullptr;
    {
        WatchSupport &s = support();
        const std::lock_guard lock(s.mutex);
        if (!s.registry)
            return;
        // The lookup is done under the lock, but the call is made after releasing it.
        // deliverNotification runs user callbacks that may stop the watch, and
        // unregisterWatchedLink takes this same non-recursive mutex, so holding it here would
        // deadlock.
        link = s.registry->find(notification->key);
    }
    // A link whose watch has stopped is no longer registered: dropped.
    if (link)
        link->deliverNotification(notification->notification);
}

void createLinkNotifier()
{
    // postEvent needs an application object to deliver to the notifier.
    if (!QCoreApplication::instance())
        throw Error(messageText(msg::kNotifierNeedsApplication));
    WatchSupport &s = support();
    const std::lock_guard lock(s.mutex);
    if (s.notifier)
        throw Error(messageText(msg::kNotifierExists));
    s.notifier = std::make_unique<LinkNotifier>();
    s.registry = std::make_unique<NotificationRegistry>();
}

void destroyLinkNotifier()
{
    WatchSupport &s = support();
    const std::lock_guard lock(s.mutex);
    s.notifier.reset(); // also discards its pending notifications
    s.registry.reset();
}

void registerWatchedLink(tftdichip &link)
{
    WatchSupport &s = support();
    const std::lock_guard lock(s.mutex);
    if (s.registry)
        s.registry->add(&link);
}

void unregisterWatchedLink(const tftdichip &link)
{
    WatchSupport &s = support();
    const std::lock_guard lock(s.mutex);
    if (s.registry)
        s.registry->remove(&link);
}

void postLinkNotification(const tftdichip &link, LinkNotification notification)
{
    WatchSupport &s = support();
    const std::lock_guard lock(s.mutex);
    if (!s.notifier)
        return;
    // Counted only when an event is actually posted, not when notifications are dropped.
    ++s.posted;
    // Qt takes the event and deletes it once delivered.
    QCoreApplication::postEvent(
        s.notifier.get(), new NotificationEvent(notification, NotificationRegistry::keyOf(&link)));
}

} // namespace hvq
