#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <list>
#include <vector>

namespace hvq
{

class tftdichip;

// The link objects whose event watch runs, keyed by their address written
// as a decimal number, in 16384 buckets of newest-first lists.
class NotificationRegistry
{
public:
    static constexpr int bucketCount = 16384;

    NotificationRegistry();

    static int bucketOf(QByteArrayView key);
    static QByteArray keyOf(const tftdichip *link);

    void add(tftdichip *link);
    // Removes the first entry with the link's key; false when there is none.
    bool remove(const tftdichip *link);
    tftdichip *find(QByteArrayView key) const;

private:
    // One entry: its bucket, its key and its link. std::list supplies the
    // links between entries.
    struct thashitem {
        int hash;
        QByteArray s;
        tftdichip *p;
    };
    std::vector<std::list<thashitem>> m_buckets;
};

} // namespace hvq
