/*
 * Hashes a link's decimal address key into one of 16384 buckets and keeps the link in that
 * bucket's list, so add, find and remove each touch only one short list.
 */
#include "link/NotificationRegistry.h"

#include <cstdint>

namespace hvq
{

NotificationRegistry::NotificationRegistry() : m_buckets(bucketCount) {}

int NotificationRegistry::bucketOf(QByteArrayView key)
{
    std::uint32_t h = 0;
    for (const char c : key)
        h = (h << 6) ^ (static_cast<std::uint32_t>(c) & 0xFF);
    // The mask keeps 14 bits, giving 0..16383, which matches bucketCount. Characters more than six
    // from the end are shifted out of the 32 bits. Example: key "12" gives h = (0x31 << 6) ^ 0x32
    // = 0xC72, which is bucket 3186.
    return static_cast<int>((h ^ (h >> 16)) & 0x3FFF);
}

QByteArray NotificationRegistry::keyOf(const tftdichip *link)
{
    return QByteArray::number(reinterpret_cast<quintptr>(link));
}

void NotificationRegistry::add(tftdichip *link)
{
    QByteArray key = keyOf(link);
    const int hash = bucketOf(key);
    // Newest first. Adding the same link twice leaves two entries, and remove drops only one of
    // them.
    m_buckets[hash].push_front({hash, std::move(key), link});
}

bool NotificationRegistry::remove(const tftdichip *link)
{
    const QByteArray key = keyOf(link);
    auto &bucket = m_buckets[bucketOf(key)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->s == key) {
            bucket.erase(it);
            return true;
        }
    }
    return false;
}

tftdichip *NotificationRegistry::find(QByteArrayView key) const
{
    for (const thashitem &item : m_buckets[bucketOf(key)])
        if (item.s == key)
            return item.p;
    return nullptr;
}

} // namespace hvq
