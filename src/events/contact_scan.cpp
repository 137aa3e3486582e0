// The contact scan: a list comparison of this tick's touching manifolds with the previous tick's,
// and a hash table of the pairs where the two differ.
#include "contact_scan.h"

#include <algorithm>
#include <cstdint>
#include <functional>

BodyPair makeBodyPair(const btCollisionObject* a, const btCollisionObject* b) {
    // std::less gives a total order on pointers where the built-in < need not. Which of two
    // objects comes first is as good as random, so the pair is made by selection, not a branch.
    const bool swapped = std::less<const btCollisionObject*>()(b, a);
    return {swapped ? b : a, swapped ? a : b};
}

bool operator<(const BodyPair& a, const BodyPair& b) {
    const std::less<const btCollisionObject*> less;
    if (a.first != b.first) {
        return less(a.first, b.first);
    }
    return less(a.second, b.second);
}

bool operator==(const BodyPair& a, const BodyPair& b) {
    return a.first == b.first && a.second == b.second;
}

namespace {

std::uint64_t hashOf(const BodyPair& pair) {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pair.first));
    const auto b = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pair.second));
    // Multiplicative hashing: the top bits of the product depend on every bit of both addresses.
    return (a ^ (b * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
}

// Manifolds lie far apart in memory, and right after a step few of them are still in the cache.
// Asking for them a little ahead of the walk overlaps the waits. The fields the scan reads, the two
// objects and the number of contacts, sit within the last 64 bytes of a manifold, after its
// contact points.
constexpr int prefetchDistance = 16;

// A hint only: compilers without it lose a little speed, nothing else.
void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Zero if and only if the two pairs are the same.
std::uintptr_t difference(const BodyPair& a, const BodyPair& b) {
    return (reinterpret_cast<std::uintptr_t>(a.first) ^ reinterpret_cast<std::uintptr_t>(b.first)) |
           (reinterpret_cast<std::uintptr_t>(a.second) ^
            reinterpret_cast<std::uintptr_t>(b.second));
}

void prefetchTail(const btPersistentManifold* manifold) {
    const char* end = reinterpret_cast<const char*>(manifold + 1);
    prefetch(end - 1);
    prefetch(end - 64);
}

}  // namespace

std::size_t BodyPairSet::count(const BodyPair& pair) const {
    if (slots.empty()) {
        return 0;
    }
    const Slot& slot = slots[find(pair)];
    return slot.pair.first != nullptr && slot.manifolds > 0 ? 1 : 0;
}

void BodyPairSet::clear() {
    touching.clear();
    removed.clear();
    pairCount = 0;
    std::fill(slots.begin(), slots.end(), Slot{});
    used = 0;
}

// The slot that holds pair, or the free slot where it belongs.
std::uint32_t BodyPairSet::find(const BodyPair& pair) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hashOf(pair) >> shift;
    while (slots[i].pair.first != nullptr && !(slots[i].pair == pair)) {
        i = (i + 1) & mask;
    }
    return static_cast<std::uint32_t>(i);
}

void BodyPairSet::beginScan() {
    ++scans;
    nextTouching.clear();
    nextManifolds.clear();
    changed.clear();
    arrivals.clear();
    departures.clear();
    removed.clear();
    reported = 0;
    separated = 0;
}

// Makes room for newcomers more pairs. The table stays at most three-quarters full, which keeps
// searches short and always leaves a free slot to end one. When it must be rebuilt, it drops the
// pairs that no longer touch and takes the size the touching pairs need, larger or smaller: a
// small table is reached at fewer places in memory. Called only while no slot is held by index.
void BodyPairSet::makeRoom(std::size_t newcomers) {
    if ((used + newcomers) * 4 <= slots.size() * 3) {
        return;
    }
    std::size_t size = 16;
    while (size < 2 * (pairCount + newcomers)) {
        size *= 2;
    }
    // Both tables are kept as large as either has been, so that once the world has been at its
    // largest, no rebuild allocates.
    spareSlots.reserve(std::max(size, slots.capacity()));
    spareSlots.assign(size, Slot{});
    slots.swap(spareSlots);
    shift = 64;
    for (std::size_t s = size; s > 1; s /= 2) {
        --shift;
    }
    used = 0;
    for (const Slot& old : spareSlots) {
        if (old.manifolds > 0) {
            slots[find(old.pair)] = old;
            ++used;
        }
    }
}

// Walks this tick's touching manifolds beside the previous tick's. Where the two lists name the
// same pair, nothing changed; elsewhere the pair's count of manifolds goes up or down. A list
// changes by a manifold starting or ending contact in place, or by the last one moving into a
// released one's place, so a short look-ahead brings the walks back in step. How well they keep
// in step decides only the speed: every manifold left unmatched is counted, so the counts are
// exact.
void BodyPairSet::compare() {
    const std::size_t before = touching.size();
    const std::size_t now = nextTouching.size();
    auto same = [&](std::size_t i, std::size_t j) {
        return i < before && j < now && touching[i] == nextTouching[j];
    };
    edits.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before && j < now) {
        // The common case first, in a loop of its own: both lists name the same pairs.
        const std::size_t run = std::min(before - i, now - j);
        const BodyPair* const a = touching.data() + i;
        const BodyPair* const b = nextTouching.data() + j;
        std::size_t k = 0;
        // Four at a time, with one branch for the four.
        auto differ = [&](std::size_t n) {
            return difference(a[n], b[n]) | difference(a[n + 1], b[n + 1]) |
                   difference(a[n + 2], b[n + 2]) | difference(a[n + 3], b[n + 3]);
        };
        while (k + 4 <= run && differ(k) == 0) k += 4;
        while (k < run && a[k] == b[k]) ++k;
        i += k;
        j += k;
        if (k == run) continue;
        // Where do the lists meet again? The nearest meeting point wins: a manifold that ended
        // or began contact, or one put in another's place; then runs of those.
        std::size_t ended = 0;
        std::size_t began = 0;
        if (same(i + 1, j)) {
            ended = 1;
        } else if (same(i, j + 1)) {
            began = 1;
        } else if (same(i + 1, j + 1)) {
            ended = began = 1;
        } else {
            for (std::size_t d = 2; d <= lookAhead; ++d) {
                if (same(i + d, j)) {
                    ended = d;
                    break;
                }
                if (same(i, j + d)) {
                    began = d;
                    break;
                }
            }
            if (ended == 0 && began == 0) {
                ended = began = 1;
            }
        }
        for (; ended > 0; --ended) {
            edit(i++, -1);
        }
        for (; began > 0; --began) {
            edit(j++, +1);
        }
    }
    for (; i < before; ++i) {
        edit(i, -1);
    }
    for (; j < now; ++j) {
        edit(j, +1);
    }
}

// Notes a change for applyEdits(), which makes them all once the comparison is done. The table is
// reached at random, so the change asks for its pair's slot now, while the comparison goes on.
void BodyPairSet::edit(std::size_t index, int change) {
    edits.push_back({index, change});
    const BodyPair& pair = change < 0 ? touching[index] : nextTouching[index];
    if (!slots.empty()) prefetch(&slots[hashOf(pair) >> shift]);
}

// Makes the changes the comparison found, in its order.
void BodyPairSet::applyEdits(bool collectArrivals) {
    makeRoom(edits.size());
    for (const Edit& e : edits) {
        if (e.change < 0) {
            changeBy(touching[e.index], nullptr, e.change, collectArrivals);
        } else {
            changeBy(nextTouching[e.index], nextManifolds[e.index], e.change, collectArrivals);
        }
    }
}

// Counts one touching manifold more or less for its pair. A manifold counted in whose pair had
// none at the previous tick is an arrival, whatever this tick has counted so far.
void BodyPairSet::changeBy(const BodyPair& pair, const btPersistentManifold* manifold, int change,
                           bool collectArrivals) {
    const std::uint32_t i = find(pair);
    Slot& slot = slots[i];
    if (slot.pair.first == nullptr) {
        slot.pair = pair;
        ++used;
    }
    if (slot.changedAt != scans) {
        slot.changedAt = scans;
        slot.change = 0;
        changed.push_back(i);
    }
    slot.change += change;
    if (change > 0 && slot.manifolds == 0 && collectArrivals) {
        // The manifold's own order of objects.
        arrivals.push_back({manifold, const_cast<btCollisionObject*>(manifold->getBody0()),
                            const_cast<btCollisionObject*>(manifold->getBody1())});
    }
}

// The collision handler of arrivals[handled] changed the dispatcher's list: removing an object
// releases its manifolds, and the list moves others into the freed places. A released manifold is
// dropped from this tick unless it has had its collision event, and the comparison is made again.
// A handler creates no manifold; collision detection alone does, during a step.
void BodyPairSet::forgetReleased(btDispatcher& contacts, std::size_t handled) {
    const std::less<const btPersistentManifold*> less;
    liveManifolds.clear();
    for (int i = 0; i < contacts.getNumManifolds(); ++i) {
        liveManifolds.push_back(contacts.getManifoldByIndexInternal(i));
    }
    std::sort(liveManifolds.begin(), liveManifolds.end(), less);
    auto released = [&](const btPersistentManifold* manifold) {
        return !std::binary_search(liveManifolds.begin(), liveManifolds.end(), manifold, less);
    };
    auto reportedAlready = [&](const btPersistentManifold* manifold) {
        for (std::size_t k = 0; k <= handled; ++k) {
            if (arrivals[k].manifold == manifold) return true;
        }
        return false;
    };

    for (std::size_t k = handled + 1; k < arrivals.size(); ++k) {
        if (arrivals[k].manifold != nullptr && released(arrivals[k].manifold)) {
            arrivals[k].manifold = nullptr;
        }
    }
    // Both lists lose the same entries, so that they stay index for index.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < nextTouching.size(); ++k) {
        if (released(nextManifolds[k]) && !reportedAlready(nextManifolds[k])) continue;
        nextTouching[kept] = nextTouching[k];
        nextManifolds[kept] = nextManifolds[k];
        ++kept;
    }
    nextTouching.resize(kept);
    nextManifolds.resize(kept);

    for (const std::uint32_t i : changed) {
        slots[i].changedAt = 0;
    }
    changed.clear();
    compare();
    applyEdits(false);
}

bool BodyPairSet::namesRemoved(const BodyPair& pair) const {
    for (const btCollisionObject* object : removed) {
        if (pair.first == object || pair.second == object) return true;
    }
    return false;
}

bool BodyPairSet::separatedAlready(const BodyPair& pair) const {
    const auto raised = departures.begin() + static_cast<std::ptrdiff_t>(separated);
    return std::binary_search(departures.begin(), raised, pair);
}

// Takes object's manifolds out of the set's tick; adds each pair left with none to ended, if given.
void BodyPairSet::dropTouches(const btCollisionObject* object, std::vector<BodyPair>* ended) {
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [&](const BodyPair& pair) {
                                      if (pair.first != object && pair.second != object) {
                                          return false;
                                      }
                                      Slot& slot = slots[find(pair)];
                                      if (--slot.manifolds == 0) {
                                          --pairCount;
                                          if (ended != nullptr) ended->push_back(pair);
                                      }
                                      return true;
                                  }),
                   touching.end());
}

void BodyPairSet::removeObject(const btCollisionObject* object, const ContactEvent& onSeparation) {
    // Removal is rare, and a handler called below may remove another object: storage of its own.
    std::vector<BodyPair> endedNow;
    if (!scanning) {
        dropTouches(object, &endedNow);
    } else {
        if (std::find(removed.begin(), removed.end(), object) != removed.end()) return;
        // The set keeps the previous tick until the scan ends, which drops object's pairs then.
        // Open now: the previous tick's pairs that have not separated and the pairs whose
        // collision has been raised, except those a removal has closed already.
        auto open = [&](const BodyPair& pair) {
            return (pair.first == object || pair.second == object) && !namesRemoved(pair) &&
                   !separatedAlready(pair);
        };
        for (const BodyPair& pair : touching) {
            if (open(pair)) endedNow.push_back(pair);
        }
        for (std::size_t k = 0; k < reported; ++k) {
            const Arrival& arrival = arrivals[k];
            const BodyPair pair = makeBodyPair(arrival.body0, arrival.body1);
            if (arrival.manifold != nullptr && open(pair)) endedNow.push_back(pair);
        }
        removed.push_back(object);
    }
    std::sort(endedNow.begin(), endedNow.end());
    endedNow.erase(std::unique(endedNow.begin(), endedNow.end()), endedNow.end());
    for (const BodyPair& pair : endedNow) {
        onSeparation(const_cast<btCollisionObject*>(pair.first),
                     const_cast<btCollisionObject*>(pair.second));
    }
}

// Raises the scan's collisions, then its separations. Each event counts as raised from the moment
// its handler is called, so that what the handler does, or a throw, finds it so.
void BodyPairSet::raise(btDispatcher& contacts, const ContactEvent& onCollision,
                        const ContactEvent& onSeparation) {
    for (std::size_t k = 0; k < arrivals.size(); ++k) {
        Arrival& arrival = arrivals[k];
        if (arrival.manifold == nullptr) continue;
        if (!removed.empty() && namesRemoved(makeBodyPair(arrival.body0, arrival.body1))) {
            arrival.manifold = nullptr;
            continue;
        }
        reported = k + 1;
        btCollisionObject* const body0 = arrival.body0;
        btCollisionObject* const body1 = arrival.body1;
        const int listed = contacts.getNumManifolds();
        onCollision(body0, body1);
        if (contacts.getNumManifolds() != listed) forgetReleased(contacts, k);
    }
    reported = arrivals.size();

    // A pair that touched and whose every manifold has gone has separated.
    for (const std::uint32_t i : changed) {
        const Slot& slot = slots[i];
        if (slot.manifolds > 0 && slot.manifolds + slot.change == 0) {
            departures.push_back(slot.pair);
        }
    }
    std::sort(departures.begin(), departures.end());
    while (separated < departures.size()) {
        const BodyPair pair = departures[separated++];
        // removeObject() has closed the pairs of the objects it was given.
        if (!removed.empty() && namesRemoved(pair)) continue;
        onSeparation(const_cast<btCollisionObject*>(pair.first),
                     const_cast<btCollisionObject*>(pair.second));
    }
}

// A handler threw: the set becomes the pairs open at that moment. Those are the previous tick's
// less the ones whose separation was raised, with the ones whose collision was raised, less the
// removed objects' pairs; the counts are made again from them. Rare, so simple.
void BodyPairSet::keepWhatWasRaised() {
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [&](const BodyPair& pair) { return separatedAlready(pair); }),
                   touching.end());
    for (std::size_t k = 0; k < reported; ++k) {
        const Arrival& arrival = arrivals[k];
        if (arrival.manifold != nullptr) {
            touching.push_back(makeBodyPair(arrival.body0, arrival.body1));
        }
    }
    std::fill(slots.begin(), slots.end(), Slot{});
    used = 0;
    pairCount = 0;
    for (const BodyPair& pair : touching) {
        Slot& slot = slots[find(pair)];
        if (slot.pair.first == nullptr) {
            slot.pair = pair;
            ++used;
        }
        if (slot.manifolds++ == 0) ++pairCount;
    }
    for (const btCollisionObject* object : removed) {
        dropTouches(object, nullptr);
    }
}

// The set holds the previous tick's pairs until the scan ends, so handlers can still ask it.
void BodyPairSet::scan(btDispatcher& contacts, const ContactEvent& onCollision,
                       const ContactEvent& onSeparation) {
    const int manifoldCount = contacts.getNumManifolds();
    beginScan();

    // Collect first, then act: a handler may remove an object, which releases its manifolds and
    // reorders the dispatcher's list under the scan. Whether a manifold touches is as good as
    // random, so every one is written and only the touching ones are kept, without a branch:
    // the lists have room for all of them, grown as push_back() would grow it, so that a settled
    // world allocates nothing.
    btPersistentManifold* const* const manifolds = contacts.getInternalManifoldPointer();
    const auto room = static_cast<std::size_t>(manifoldCount);
    auto makeRoomIn = [room](auto& list) {
        if (list.capacity() < room) list.reserve(std::max(room, 2 * list.capacity()));
        list.resize(room);
    };
    makeRoomIn(nextTouching);
    makeRoomIn(nextManifolds);
    BodyPair* const pairsOut = nextTouching.data();
    const btPersistentManifold** const manifoldsOut = nextManifolds.data();
    std::size_t n = 0;
    for (int i = 0; i < manifoldCount; ++i) {
        if (i + prefetchDistance < manifoldCount) {
            prefetchTail(manifolds[i + prefetchDistance]);
        }
        const btPersistentManifold* manifold = manifolds[i];
        pairsOut[n] = makeBodyPair(manifold->getBody0(), manifold->getBody1());
        manifoldsOut[n] = manifold;
        n += manifold->getNumContacts() > 0 ? 1 : 0;
    }
    nextTouching.resize(n);
    nextManifolds.resize(n);
    compare();
    applyEdits(true);

    scanning = true;
    try {
        raise(contacts, onCollision, onSeparation);
    } catch (...) {
        keepWhatWasRaised();
        scanning = false;
        throw;
    }

    // The pairs of this tick replace the previous ones.
    for (const std::uint32_t i : changed) {
        Slot& slot = slots[i];
        const bool touchedBefore = slot.manifolds > 0;
        slot.manifolds += slot.change;
        if (touchedBefore && slot.manifolds == 0) {
            --pairCount;
        } else if (!touchedBefore && slot.manifolds > 0) {
            ++pairCount;
        }
    }
    touching.swap(nextTouching);
    // Pairs that removeObject() closed during the scan, whose separations it has raised.
    for (const btCollisionObject* object : removed) {
        dropTouches(object, nullptr);
    }
    scanning = false;
}
