// A contact scan for any Bullet world: compares the pairs of objects that touch at this tick with
// those that touched at the previous one and raises an event for each pair that began or stopped
// touching. Needs only Bullet's collision library and the standard library; copy this header and
// contact_scan.cpp into another program as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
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

// The pairs that touched at the last scan, and the scan that brings them up to date. Keep one
// between ticks and call scan() after every step.
//
// The events open and close pairs, and the set keeps to that whatever the handlers do:
// - onCollision(a, b) opens the pair of a and b, which was not open. Both objects exist. Raised
//   in the dispatcher's list order, with the manifold's own order of objects. A new pair with
//   two touching manifolds (compound shapes) raises one for each in the same scan; the first
//   opens it.
// - onSeparation(a, b) closes the pair, which was open; a has the lower address. Raised after
//   the scan's collisions, in pair order. One of the two may no longer exist. An object taken
//   out of the world without removeObject() separates from its partners once a scan finds its
//   manifolds gone: if a collision handler takes it out, that same scan closes its pairs that
//   touched at the previous tick, and the next scan closes the rest; otherwise the next scan
//   closes them all. It may have been destroyed by then: compare such an object by address;
//   never read or write through it.
// - removeObject(x) closes every open pair of x, raising their separations before it returns,
//   and from then on no event names x: not this scan's, nor a later scan's once x is out of the
//   world. Calling it again for x does nothing.
//
// What a handler may do: remove and destroy objects, and call removeObject() for any object,
// more than once too. A manifold released before its collision is raised is then neither
// reported nor remembered. A handler must not start another scan, nor step the world.
//
// A handler may throw. The exception passes to the caller of scan() or removeObject(), and the
// set keeps what the handlers were told: a pair whose collision was raised is open, one whose
// separation was raised is closed, and every other pair is as it was before the scan, so the next
// scan raises what is still due. An object given to removeObject() is out of the set even when a
// separation it raised threw; its pairs not yet raised then close without an event.
//
// Destroying an object: call removeObject() when you take it out of the world, before you delete
// it. Otherwise its pairs stay in the set until a scan closes them, and a new object that the
// allocator places at the same address, touching the same partner, would continue the old pair:
// its collision and the old pair's separation would both be lost.
class BodyPairSet {
public:
    // Compares the pairs that touch now, as the dispatcher's manifolds with contact points show,
    // with the set, raises the events, and makes this tick's pairs the set.
    void scan(btDispatcher& contacts, const ContactEvent& onCollision,
              const ContactEvent& onSeparation);

    // Closes every open pair of object at once: onSeparation is raised for each, in pair order,
    // before this returns, while object still exists. From a handler, these are the pairs that
    // touched at the last scan and have not separated yet, and those whose collision the scan
    // under way has raised; the scan raises nothing more that names object. Takes time in
    // proportion to the number of touching manifolds.
    void removeObject(const btCollisionObject* object, const ContactEvent& onSeparation);

    // 1 if the pair is in the set, else 0. During a scan, the set is the previous tick's.
    std::size_t count(const BodyPair& pair) const;
    std::size_t size() const {
        return pairCount;
    }
    bool empty() const {
        return pairCount == 0;
    }
    void clear();

private:
    // The dispatcher keeps its manifolds in a list that changes little from one tick to the next,
    // so the scan walks this tick's touching manifolds beside the previous tick's, in list order,
    // and only where the two differ does it consult a hash table of how many touching manifolds
    // each pair has. A settled world therefore costs two sequential walks and no allocation.

    // An allocator whose resize() leaves new elements of a trivial type unwritten, for lists the
    // scan fills right after it makes room in them. In the scale benchmark's world of 1,000
    // bodies the scan runs a quarter fewer instructions with it than with std::allocator, which
    // writes every new element twice.
    template <typename T>
    struct Unwritten : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = Unwritten<U>;
        };
        template <typename U>
        void construct(U* place) noexcept {
            ::new (static_cast<void*>(place)) U;
        }
        template <typename U, typename... Arguments>
        void construct(U* place, Arguments&&... arguments) {
            ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
        }
    };
    // The pairs of touching manifolds, one entry a manifold, in the dispatcher's list order. Only
    // the pairs are compared, so only they are kept from tick to tick.
    using PairList = std::vector<BodyPair, Unwritten<BodyPair>>;

    struct Slot {
        BodyPair pair{nullptr, nullptr};  // no first object: the slot is free
        int manifolds = 0;                // touching manifolds of the pair, at the set's tick
        int change = 0;                   // in manifolds during the scan under way
        std::uint64_t changedAt = 0;      // the scan for which change holds
    };

    // A touching manifold that the comparison found on one list only: +1 at index of this
    // tick's, -1 at index of the previous tick's.
    struct Edit {
        std::size_t index;
        int change;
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
    void beginScan();
    void makeRoom(std::size_t newcomers);
    void compare();
    void edit(std::size_t index, int change);
    void applyEdits(bool collectArrivals);
    void changeBy(const BodyPair& pair, const btPersistentManifold* manifold, int change,
                  bool collectArrivals);
    void forgetReleased(btDispatcher& contacts, std::size_t handled);
    bool namesRemoved(const BodyPair& pair) const;
    bool separatedAlready(const BodyPair& pair) const;
    void dropTouches(const btCollisionObject* object, std::vector<BodyPair>* ended);
    void raise(btDispatcher& contacts, const ContactEvent& onCollision,
               const ContactEvent& onSeparation);
    void keepWhatWasRaised();

    PairList touching;  // the touching manifolds' pairs at the set's tick
    std::size_t pairCount = 0;
    std::vector<Slot> slots;  // open addressing, linear probing; a power of two long, or empty
    int shift = 64;           // a hash's top 64 - shift bits index the slots
    std::size_t used = 0;     // slots taken, also by pairs whose count fell to 0
    std::uint64_t scans = 0;

    // The scan's working storage, kept from tick to tick.
    bool scanning = false;
    std::size_t reported = 0;   // arrivals whose collision has been raised, or is being raised
    std::size_t separated = 0;  // departures whose separation has been raised, or is being raised
    PairList nextTouching;      // this tick's
    std::vector<const btPersistentManifold*, Unwritten<const btPersistentManifold*>>
        nextManifolds;  // the manifolds of nextTouching, index for index
    std::vector<Edit> edits;
    std::vector<std::uint32_t> changed;
    std::vector<Arrival> arrivals;
    std::vector<BodyPair> departures;
    std::vector<Slot> spareSlots;
    std::vector<const btPersistentManifold*> liveManifolds;
    std::vector<const btCollisionObject*> removed;  // by removeObject() during the scan
};
