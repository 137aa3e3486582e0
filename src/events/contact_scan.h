// A contact scan for any Bullet world: compares the pairs of objects that touch at this tick with
// those that touched at the previous one and raises an event for each pair that began or stopped
// touching. Needs only Bullet's collision library and the standard library; copy this header and
// contact_scan.cpp into another program as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <btBulletCollisionCommon.h>

// Two objects in contact, lower address first, so that (a, b) and (b, a) are the same pair.
// Only the addresses are used: an object may already be destroyed when its pair is compared.
struct BodyPair {
    const btCollisionObject* first;
    const btCollisionObject* second;
};

BodyPair makeBodyPair(const btCollisionObject* a, const btCollisionObject* b);
bool operator<(const BodyPair& a, const BodyPair& b);
bool operator==(const BodyPair& a, const BodyPair& b);

using ContactEvent = std::function<void(btCollisionObject*, btCollisionObject*)>;

class BodyPairSet;

// Compares the pairs that touch now with previousPairs, then replaces them. Every manifold that
// holds contacts when the scan starts counts, except one that a handler's removal of an object
// releases before the manifold's own collision event, if it has one, is raised: such a manifold
// is neither reported nor remembered.
// onCollision gets each new pair once per manifold, in the manifold's own order of objects,
// following the dispatcher's list; then onSeparation gets each vanished pair, in pair order.
void scanContacts(btDispatcher& contacts, BodyPairSet& previousPairs,
                  const ContactEvent& onCollision, const ContactEvent& onSeparation);

// The set of pairs that touched at one tick, as the scan leaves it.
//
// The dispatcher keeps its manifolds in a list that changes little from one tick to the next, so
// the scan walks this tick's touching manifolds beside the previous tick's, in list order, and
// only where the two differ does it consult a hash table of how many touching manifolds each pair
// has. A settled world therefore costs two sequential walks and no allocation.
class BodyPairSet {
public:
    // 1 if the pair is in the set, else 0.
    std::size_t count(const BodyPair& pair) const;
    std::size_t size() const {
        return pairCount;
    }
    bool empty() const {
        return pairCount == 0;
    }
    void clear();

private:
    friend void scanContacts(btDispatcher&, BodyPairSet&, const ContactEvent&, const ContactEvent&);

    // A touching manifold and its pair.
    struct Touch {
        BodyPair pair;
        const btPersistentManifold* manifold;
    };

    struct Slot {
        BodyPair pair{nullptr, nullptr};  // no first object: the slot is free
        int manifolds = 0;                // touching manifolds of the pair, at the set's tick
        int change = 0;                   // in manifolds during the scan under way
        std::uint64_t changedAt = 0;      // the scan for which change holds
    };

    // A manifold whose pair began touching this tick, waiting for its collision event.
    struct Arrival {
        const btPersistentManifold* manifold;  // null once a handler released it
        btCollisionObject* body0;
        btCollisionObject* body1;
    };

    // How far the comparison looks ahead for the two lists to meet again.
    static constexpr std::size_t lookAhead = 8;

    std::uint32_t find(const BodyPair& pair) const;
    void beginScan(int manifoldCount);
    void compare(bool collectArrivals);
    void changeBy(const Touch& touch, int change, bool collectArrivals);
    void forgetReleased(btDispatcher& contacts, std::size_t reported);

    std::vector<Touch> touching;  // the touching manifolds of the set's tick, in list order
    std::size_t pairCount = 0;
    std::vector<Slot> slots;  // open addressing, linear probing; a power of two long, or empty
    int shift = 64;           // a hash's top 64 - shift bits index the slots
    std::size_t used = 0;     // slots taken, also by pairs whose count fell to 0
    std::uint64_t scans = 0;

    // The scan's working storage, kept from tick to tick.
    std::vector<Touch> nextTouching;
    std::vector<std::uint32_t> changed;
    std::vector<Arrival> arrivals;
    std::vector<BodyPair> departures;
    std::vector<Slot> spareSlots;
    std::vector<const btPersistentManifold*> liveManifolds;
};
