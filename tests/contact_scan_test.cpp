// The contact scan on its own: built from its two files with Bullet's collision library alone, as
// another program would take it, and driven through manifold lists that each test writes itself.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "contact_scan.h"

namespace {

// A dispatcher whose manifold list the test edits as Bullet does between two scans: new manifolds
// are appended, a released one's place is taken by the last, and contact points come and go in
// place. Asking for a manifold outside the list fails the test.
class ScriptedContacts : public btDispatcher {
public:
    void add(const btCollisionObject* a, const btCollisionObject* b, bool touching = true) {
        owned.push_back(std::make_unique<btPersistentManifold>(a, b, 0, 0.02f, 0.02f));
        list.push_back(owned.back().get());
        if (touching) touch(list.size() - 1);
    }
    void touch(std::size_t index) {
        list[index]->addManifoldPoint(btManifoldPoint({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, -0.01f));
    }
    void part(std::size_t index) {
        list[index]->clearManifold();
    }
    void release(std::size_t index) {
        btPersistentManifold* gone = list[index];
        list[index] = list.back();
        list.pop_back();
        for (auto& manifold : owned) {
            if (manifold.get() == gone) {
                manifold.swap(owned.back());
                owned.pop_back();
                break;
            }
        }
    }
    void releaseAll() {
        while (!list.empty()) release(0);
    }
    // What removing object from a world does: every manifold of its pairs is released, in an
    // order of the broadphase's, not the list's.
    void releaseNaming(const btCollisionObject* object) {
        std::vector<btPersistentManifold*> gone;
        for (btPersistentManifold* manifold : list) {
            if (manifold->getBody0() == object || manifold->getBody1() == object) {
                gone.push_back(manifold);
            }
        }
        std::shuffle(gone.begin(), gone.end(), releaseOrder);
        for (btPersistentManifold* manifold : gone) releaseManifold(manifold);
    }
    std::size_t size() const {
        return list.size();
    }
    btPersistentManifold& operator[](std::size_t index) {
        return *list[index];
    }

    int getNumManifolds() const override {
        return static_cast<int>(list.size());
    }
    btPersistentManifold* getManifoldByIndexInternal(int index) override {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            ADD_FAILURE() << "manifold " << index << " asked for, of " << list.size();
            return &outside;
        }
        return list[static_cast<std::size_t>(index)];
    }
    btPersistentManifold** getInternalManifoldPointer() override {
        return list.data();
    }

    // The scan needs none of the rest.
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper*,
                                        const btCollisionObjectWrapper*, btPersistentManifold*,
                                        ebtDispatcherQueryType) override {
        return unused<btCollisionAlgorithm*>();
    }
    btPersistentManifold* getNewManifold(const btCollisionObject*,
                                         const btCollisionObject*) override {
        return unused<btPersistentManifold*>();
    }
    void releaseManifold(btPersistentManifold* manifold) override {
        const auto at = std::find(list.begin(), list.end(), manifold);
        if (at == list.end()) {
            ADD_FAILURE() << "a manifold released twice";
            return;
        }
        release(static_cast<std::size_t>(at - list.begin()));
    }
    void clearManifold(btPersistentManifold*) override {
        unused<int>();
    }
    bool needsCollision(const btCollisionObject*, const btCollisionObject*) override {
        return unused<bool>();
    }
    bool needsResponse(const btCollisionObject*, const btCollisionObject*) override {
        return unused<bool>();
    }
    void dispatchAllCollisionPairs(btOverlappingPairCache*, const btDispatcherInfo&,
                                   btDispatcher*) override {
        unused<int>();
    }
    btPoolAllocator* getInternalManifoldPool() override {
        return unused<btPoolAllocator*>();
    }
    const btPoolAllocator* getInternalManifoldPool() const override {
        return unused<btPoolAllocator*>();
    }
    void* allocateCollisionAlgorithm(int) override {
        return unused<void*>();
    }
    void freeCollisionAlgorithm(void*) override {
        unused<int>();
    }

private:
    template <typename T>
    static T unused() {
        ADD_FAILURE() << "the scan called a dispatcher function it has no use for";
        return T{};
    }

    std::mt19937 releaseOrder{7};
    std::vector<std::unique_ptr<btPersistentManifold>> owned;
    std::vector<btPersistentManifold*> list;
    btPersistentManifold outside;
};

using Event = std::tuple<std::string, const btCollisionObject*, const btCollisionObject*>;

std::vector<Event> scan(btDispatcher& contacts, BodyPairSet& pairs) {
    std::vector<Event> events;
    pairs.scan(
        contacts,
        [&](btCollisionObject* a, btCollisionObject* b) { events.emplace_back("collision", a, b); },
        [&](btCollisionObject* a, btCollisionObject* b) {
            events.emplace_back("separation", a, b);
        });
    return events;
}

// The plain answer: the set of touching pairs, compared with the previous tick's.
std::vector<Event> expectedEvents(ScriptedContacts& contacts, std::set<BodyPair>& previous) {
    std::vector<Event> events;
    std::set<BodyPair> now;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const btPersistentManifold& m = contacts[i];
        if (m.getNumContacts() == 0) continue;
        const BodyPair pair = makeBodyPair(m.getBody0(), m.getBody1());
        now.insert(pair);
        if (previous.count(pair) == 0) events.emplace_back("collision", m.getBody0(), m.getBody1());
    }
    for (const BodyPair& pair : previous) {
        if (now.count(pair) == 0) events.emplace_back("separation", pair.first, pair.second);
    }
    previous = now;
    return events;
}

// A random script of a manifold list's life: its objects, and each step's edits to the list as
// Bullet makes them: manifolds released (the last one takes the place), touching or parting in
// place, and new ones appended.
class Churn {
public:
    Churn(unsigned seed, std::size_t objectCount) : objects(objectCount), random(seed) {}

    bool chance(unsigned inEvery) {
        return random() % inEvery == 0;
    }
    const btCollisionObject* anyObject() {
        return &objects[random() % objects.size()];
    }

    // One step's edits, with newManifolds new ones, the first hubLinks of them of hub.
    void step(ScriptedContacts& contacts, int newManifolds, const btCollisionObject* hub = nullptr,
              int hubLinks = 0) {
        for (std::size_t i = 0; i < contacts.size();) {
            if (chance(8)) {
                contacts.release(i);
                continue;  // the last manifold now stands here
            }
            if (chance(5)) {
                if (contacts[i].getNumContacts() == 0) {
                    contacts.touch(i);
                } else {
                    contacts.part(i);
                }
            }
            ++i;
        }
        for (int n = 0; n < newManifolds; ++n) {
            const btCollisionObject* a = n < hubLinks ? hub : anyObject();
            const btCollisionObject* b = anyObject();
            if (a != b) contacts.add(a, b, !chance(3));
        }
    }

    // Whether the set holds what the plain set holds: its size, and every pair of objects.
    ::testing::AssertionResult holdsTheSamePairs(const BodyPairSet& pairs,
                                                 const std::set<BodyPair>& plain) const {
        if (pairs.size() != plain.size()) {
            return ::testing::AssertionFailure()
                   << "size " << pairs.size() << ", not " << plain.size();
        }
        for (const btCollisionObject& a : objects) {
            for (const btCollisionObject& b : objects) {
                const BodyPair pair = makeBodyPair(&a, &b);
                if (&a != &b && pairs.count(pair) != plain.count(pair)) {
                    return ::testing::AssertionFailure() << "count " << pairs.count(pair)
                                                         << " of a pair, not " << plain.count(pair);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<btCollisionObject> objects;

private:
    std::mt19937 random;
};

struct ChurnCase {
    unsigned seed;
    std::size_t objects;
    int ticks;
    int newPerTick;
};

void PrintTo(const ChurnCase& c, std::ostream* out) {
    *out << "seed " << c.seed << ", " << c.objects << " objects, " << c.ticks << " ticks, "
         << c.newPerTick << " new manifolds a tick";
}

class ContactScanChurn : public ::testing::TestWithParam<ChurnCase> {};

// Manifolds begin, end, touch, part and move every tick, few objects give many manifolds of one
// pair, and the table fills, grows and is rebuilt again and again. Every tick's events, size and
// count of every pair of objects must stay those of the plain set.
TEST_P(ContactScanChurn, AgreesWithAnOrderedSetTickByTick) {
    const ChurnCase& c = GetParam();
    Churn churn(c.seed, c.objects);
    ScriptedContacts contacts;
    BodyPairSet pairs;
    std::set<BodyPair> previous;
    for (int tick = 0; tick < c.ticks; ++tick) {
        churn.step(contacts, c.newPerTick);
        const std::vector<Event> events = scan(contacts, pairs);
        ASSERT_EQ(events, expectedEvents(contacts, previous)) << "tick " << tick;
        ASSERT_TRUE(churn.holdsTheSamePairs(pairs, previous)) << "tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ContactScanChurn,
                         ::testing::Values(ChurnCase{1, 3, 2000, 1}, ChurnCase{2, 6, 2000, 3},
                                           ChurnCase{3, 16, 2000, 6}, ChurnCase{4, 40, 1500, 12},
                                           ChurnCase{5, 40, 300, 40}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// A touching manifold as the list shows it before a scan.
struct Listed {
    const btPersistentManifold* manifold;
    const btCollisionObject* body0;
    const btCollisionObject* body1;

    BodyPair pair() const {
        return makeBodyPair(body0, body1);
    }
    bool names(const btCollisionObject* object) const {
        return body0 == object || body1 == object;
    }
};

std::vector<Listed> touchingManifolds(ScriptedContacts& contacts) {
    std::vector<Listed> listed;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const btPersistentManifold& m = contacts[i];
        if (m.getNumContacts() > 0) listed.push_back({&m, m.getBody0(), m.getBody1()});
    }
    return listed;
}

bool names(const BodyPair& pair, const btCollisionObject* object) {
    return pair.first == object || pair.second == object;
}

// Which objects a collision handler removes: each group goes when its first object, a projectile
// say, has its first collision of the tick. The scan and its plain answer ask the same script.
class RemovalScript {
public:
    explicit RemovalScript(std::vector<std::vector<const btCollisionObject*>> groups)
        : groups(std::move(groups)), fired(this->groups.size(), false) {}

    std::vector<const btCollisionObject*> removedBy(const btCollisionObject* a,
                                                    const btCollisionObject* b) {
        std::vector<const btCollisionObject*> removing;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (fired[g] || (groups[g].front() != a && groups[g].front() != b)) continue;
            fired[g] = true;
            for (const btCollisionObject* object : groups[g]) {
                if (std::find(gone.begin(), gone.end(), object) == gone.end()) {
                    gone.push_back(object);
                    removing.push_back(object);
                }
            }
        }
        return removing;
    }

private:
    std::vector<std::vector<const btCollisionObject*>> groups;
    std::vector<bool> fired;
    std::vector<const btCollisionObject*> gone;
};

// The plain answer when handlers remove objects. A manifold released before its collision is
// raised is not counted; one released after it is remembered, unless its object was announced,
// whose pairs end at the announcement: those that touched at the previous tick and those whose
// collision has been raised, each once. An announced object raises no more events that tick.
std::vector<Event> expectedWithRemovals(const std::vector<Listed>& listed,
                                        std::set<BodyPair>& previous, RemovalScript script,
                                        bool announce) {
    std::vector<Event> events;
    std::vector<bool> released(listed.size(), false);
    std::vector<bool> reported(listed.size(), false);
    std::vector<const btCollisionObject*> announced;
    auto namesAnnounced = [&](const BodyPair& pair) {
        return std::any_of(announced.begin(), announced.end(),
                           [&](const btCollisionObject* object) { return names(pair, object); });
    };
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const BodyPair pair = listed[i].pair();
        if (released[i] || previous.count(pair) > 0 || namesAnnounced(pair)) continue;
        events.emplace_back("collision", listed[i].body0, listed[i].body1);
        reported[i] = true;
        for (const btCollisionObject* object : script.removedBy(listed[i].body0, listed[i].body1)) {
            for (std::size_t j = 0; j < listed.size(); ++j) {
                if (listed[j].names(object)) released[j] = true;
            }
            if (!announce) continue;
            // A pair that names an object announced before has ended already.
            std::set<BodyPair> ended;
            for (const BodyPair& p : previous) {
                if (names(p, object) && !namesAnnounced(p)) ended.insert(p);
            }
            for (std::size_t j = 0; j < listed.size(); ++j) {
                if (reported[j] && listed[j].names(object) && !namesAnnounced(listed[j].pair())) {
                    ended.insert(listed[j].pair());
                }
            }
            for (const BodyPair& p : ended) events.emplace_back("separation", p.first, p.second);
            announced.push_back(object);
        }
    }
    std::set<BodyPair> now;
    for (std::size_t j = 0; j < listed.size(); ++j) {
        if ((!released[j] || reported[j]) && !namesAnnounced(listed[j].pair())) {
            now.insert(listed[j].pair());
        }
    }
    for (const BodyPair& pair : previous) {
        if (now.count(pair) == 0 && !namesAnnounced(pair)) {
            events.emplace_back("separation", pair.first, pair.second);
        }
    }
    previous = now;
    return events;
}

struct RemovalCase {
    std::string name;
    unsigned seed;
    std::size_t objects;
    int ticks;
    int newPerTick;
    int groupsPerTick;      // of objects that a collision handler removes
    std::size_t groupSize;  // objects removed together
    int hubLinks;           // new manifolds a tick of one object, doomed every tick; 0 for none
    bool announce;          // removeObject() is called for every removal
    bool betweenTicks;      // objects are also removed between scans
};

void PrintTo(const RemovalCase& c, std::ostream* out) {
    *out << c.name;
}

class ContactScanRemovals : public ::testing::TestWithParam<RemovalCase> {};

// Collision handlers remove objects, which releases their manifolds and reorders the list in the
// middle of the scan; the same objects, at the same addresses, come back as new objects on later
// ticks. Every tick's events, size and count of every pair must stay those of the plain answer.
TEST_P(ContactScanRemovals, AgreesWithThePlainAnswerTickByTick) {
    const RemovalCase& c = GetParam();
    Churn churn(c.seed, c.objects);
    const btCollisionObject* hub = &churn.objects[0];

    ScriptedContacts contacts;
    BodyPairSet pairs;
    std::set<BodyPair> previous;
    std::vector<Event> events;
    std::vector<const btCollisionObject*> deferred;
    const ContactEvent recordSeparation = [&](btCollisionObject* a, btCollisionObject* b) {
        events.emplace_back("separation", a, b);
    };
    for (int tick = 0; tick < c.ticks; ++tick) {
        if (c.betweenTicks && churn.chance(4)) {
            const btCollisionObject* object = churn.anyObject();
            contacts.releaseNaming(object);
            events.clear();
            pairs.removeObject(object, recordSeparation);
            std::vector<Event> ended;
            for (auto p = previous.begin(); p != previous.end();) {
                if (names(*p, object)) {
                    ended.emplace_back("separation", p->first, p->second);
                    p = previous.erase(p);
                } else {
                    ++p;
                }
            }
            ASSERT_EQ(events, ended) << "removed between ticks " << tick;
        }
        churn.step(contacts, c.newPerTick + c.hubLinks, hub, c.hubLinks);
        std::vector<std::vector<const btCollisionObject*>> groups;
        if (c.hubLinks > 0) groups.push_back({hub});
        for (int g = 0; g < c.groupsPerTick; ++g) {
            groups.emplace_back();
            for (std::size_t k = 0; k < c.groupSize; ++k) {
                groups.back().push_back(churn.anyObject());
            }
        }

        const RemovalScript script(groups);
        const std::vector<Event> expected =
            expectedWithRemovals(touchingManifolds(contacts), previous, script, c.announce);
        RemovalScript acting = script;
        events.clear();
        pairs.scan(
            contacts,
            [&](btCollisionObject* a, btCollisionObject* b) {
                events.emplace_back("collision", a, b);
                for (const btCollisionObject* object : acting.removedBy(a, b)) {
                    if (!c.announce) {
                        contacts.releaseNaming(object);
                        continue;
                    }
                    // Announced after its manifolds go, before, or with the object taken out
                    // of the world only once the scan is over, as a game that defers
                    // destruction does.
                    switch (tick % 3) {
                        case 0:
                            contacts.releaseNaming(object);
                            pairs.removeObject(object, recordSeparation);
                            break;
                        case 1:
                            pairs.removeObject(object, recordSeparation);
                            contacts.releaseNaming(object);
                            break;
                        default:
                            pairs.removeObject(object, recordSeparation);
                            deferred.push_back(object);
                    }
                }
            },
            recordSeparation);
        for (const btCollisionObject* object : deferred) contacts.releaseNaming(object);
        deferred.clear();
        ASSERT_EQ(events, expected) << "tick " << tick;
        ASSERT_TRUE(churn.holdsTheSamePairs(pairs, previous)) << "tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ContactScanRemovals,
    ::testing::Values(
        RemovalCase{"OneAtATime", 11, 8, 1500, 3, 1, 1, 0, false, false},
        RemovalCase{"OneAtATimeAnnounced", 12, 8, 1500, 3, 1, 1, 0, true, false},
        RemovalCase{"SeveralInOneHandler", 13, 20, 1000, 8, 2, 3, 0, false, false},
        RemovalCase{"SeveralInOneHandlerAnnounced", 14, 20, 1000, 8, 2, 3, 0, true, false},
        RemovalCase{"OneTouchingMany", 15, 30, 800, 4, 0, 1, 12, false, false},
        RemovalCase{"OneTouchingManyAnnounced", 16, 30, 800, 4, 0, 1, 12, true, false},
        RemovalCase{"CrowdedAndBetweenTicks", 17, 40, 300, 40, 4, 2, 6, true, true}),
    [](const auto& info) { return info.param.name; });

// What the header promises, checked from the handlers' side alone: a collision opens a pair that
// was not open, a separation closes one that was, and once removeObject(x) has returned no pair
// of x is open and no event names x again.
class Promises {
public:
    void collision(const btCollisionObject* a, const btCollisionObject* b) {
        check(!gone(a) && !gone(b), "a collision names a removed object");
        check(open.insert(makeBodyPair(a, b)).second, "a collision for an open pair");
    }
    void separation(const btCollisionObject* a, const btCollisionObject* b) {
        check(!gone(a) && !gone(b), "a separation names a removed object");
        check(makeBodyPair(a, b).first == a, "a separation with its objects out of order");
        check(open.erase(makeBodyPair(a, b)) == 1, "a separation for a pair that is not open");
    }
    // removeObject(object) has returned.
    void removed(const btCollisionObject* object) {
        check(std::none_of(open.begin(), open.end(),
                           [&](const BodyPair& pair) { return names(pair, object); }),
              "removeObject returned with a pair of its object open");
        removedObjects.insert(object);
    }
    // Whether the set holds the open pairs, and only those.
    void agree(const BodyPairSet& pairs) {
        check(pairs.size() == open.size(), "the set's size is not the number of open pairs");
        for (const BodyPair& pair : open) {
            check(pairs.count(pair) == 1, "an open pair is not in the set");
        }
    }
    void check(bool kept, const char* promise) {
        if (kept) return;
        std::ostringstream out;
        out << "tick " << tick << ": " << promise;
        broken.push_back(out.str());
    }

    int tick = 0;
    std::set<BodyPair> open;
    std::vector<std::string> broken;

private:
    bool gone(const btCollisionObject* object) const {
        return removedObjects.count(object) > 0;
    }
    std::set<const btCollisionObject*> removedObjects;
};

// What the handlers of a game do, each as a chance of one in so many (0: never).
struct HandlerShape {
    std::string name;
    int removeOneOnCollision;       // the first object, then removeObject() for it
    int removeBothOnCollision;      // both objects of the pair
    int removeTwiceOnCollision;     // one object, with removeObject() called twice
    int removeOnSeparation;         // the first object, whose other pairs may end in the same tick
    int removePartnerOnSeparation;  // the second object
    int removeTwiceBetweenTicks;
    int throwOnCollision;   // then, between ticks, one object of that pair is removed
    int throwOnSeparation;  // likewise
};

void PrintTo(const HandlerShape& shape, std::ostream* out) {
    *out << shape.name;
}

struct Thrown {};

// Spheres crowded in a small box, a few of them moved to random places every tick, so that
// contacts begin and end in numbers and an object often leaves several partners at once. Removed
// objects stay allocated, so no address is ever reused, and a new object takes each one's place.
class Crowd {
public:
    explicit Crowd(unsigned seed) : random(seed) {
        for (int i = 0; i < 24; ++i) spawn();
    }
    ~Crowd() {
        for (btCollisionObject* object : live) world.removeCollisionObject(object);
    }

    bool chance(int inEvery) {
        return inEvery > 0 && random() % static_cast<unsigned>(inEvery) == 0;
    }
    void shuffle(int moves) {
        for (int m = 0; m < moves; ++m) place(*live[random() % live.size()]);
    }
    // Takes object out of the world, if it is still there, and then out of the set.
    void destroy(btCollisionObject* object, BodyPairSet& pairs, const ContactEvent& onSeparation,
                 Promises& promises) {
        const auto at = std::find(live.begin(), live.end(), object);
        if (at != live.end()) {
            world.removeCollisionObject(object);
            live.erase(at);
            ++destroyed;
        }
        pairs.removeObject(object, onSeparation);
        promises.removed(object);
    }
    void replenish() {
        for (; destroyed > 0; --destroyed) spawn();
    }
    std::set<BodyPair> touchingPairs() {
        std::set<BodyPair> touching;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() > 0)
                touching.insert(makeBodyPair(m->getBody0(), m->getBody1()));
        }
        return touching;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

private:
    void spawn() {
        objects.emplace_back();
        btCollisionObject& object = objects.back();
        object.setCollisionShape(&ball);
        place(object);
        world.addCollisionObject(&object);
        live.push_back(&object);
    }
    void place(btCollisionObject& object) {
        std::uniform_real_distribution<float> inTheBox(0, 3);
        object.getWorldTransform().setOrigin(
            {inTheBox(random), inTheBox(random), inTheBox(random)});
    }

    btSphereShape ball{0.5f};
    std::deque<btCollisionObject> objects;
    std::vector<btCollisionObject*> live;
    int destroyed = 0;
    std::mt19937 random;
};

class ContactScanPromises : public ::testing::TestWithParam<HandlerShape> {};

// Handlers remove objects in every way the header allows, and throw. Tick by tick, every event
// must open or close a pair as promised, and the set must hold the open pairs; once the handlers
// are quiet, those are the pairs that touch.
TEST_P(ContactScanPromises, HoldWhateverTheHandlersDo) {
    const HandlerShape& shape = GetParam();
    Crowd crowd(static_cast<unsigned>(std::hash<std::string>()(shape.name)));
    BodyPairSet pairs;
    Promises promises;
    bool acting = true;
    int destroying = 0;  // no throw from a separation that removeObject() raises
    std::vector<btCollisionObject*> afterThrow;

    ContactEvent onSeparation;
    auto destroy = [&](btCollisionObject* object) {
        ++destroying;
        crowd.destroy(object, pairs, onSeparation, promises);
        --destroying;
    };
    onSeparation = [&](btCollisionObject* a, btCollisionObject* b) {
        promises.separation(a, b);
        if (!acting || destroying > 0) return;
        if (crowd.chance(shape.removeOnSeparation)) destroy(a);
        if (crowd.chance(shape.removePartnerOnSeparation)) destroy(b);
        if (crowd.chance(shape.throwOnSeparation)) {
            afterThrow = {a, b};
            throw Thrown{};
        }
    };
    const ContactEvent onCollision = [&](btCollisionObject* a, btCollisionObject* b) {
        promises.collision(a, b);
        if (!acting) return;
        if (crowd.chance(shape.removeOneOnCollision)) destroy(a);
        if (crowd.chance(shape.removeBothOnCollision)) {
            destroy(a);
            destroy(b);
        }
        if (crowd.chance(shape.removeTwiceOnCollision)) {
            destroy(b);
            destroy(b);
        }
        if (crowd.chance(shape.throwOnCollision)) {
            afterThrow = {a, b};
            throw Thrown{};
        }
    };

    for (int tick = 0; tick < 400; ++tick) {
        promises.tick = tick;
        acting = tick < 390;
        crowd.shuffle(acting ? 3 : 0);
        crowd.world.performDiscreteCollisionDetection();
        try {
            pairs.scan(crowd.dispatcher, onCollision, onSeparation);
        } catch (const Thrown&) {
            promises.agree(pairs);
            destroy(afterThrow[crowd.chance(2) ? 0 : 1]);
        }
        if (crowd.chance(shape.removeTwiceBetweenTicks)) {
            const std::set<BodyPair> touching = crowd.touchingPairs();
            if (!touching.empty()) {
                auto* object = const_cast<btCollisionObject*>(touching.begin()->first);
                destroy(object);
                destroy(object);
            }
        }
        promises.agree(pairs);
        crowd.replenish();
        ASSERT_TRUE(promises.broken.empty()) << promises.broken.front();
    }
    EXPECT_EQ(promises.open, crowd.touchingPairs()) << "the quiet ticks end with other pairs";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ContactScanPromises,
    ::testing::Values(
        //           name                           one both twice sep partner between throwC throwS
        HandlerShape{"RemovesOneInItsCollision", 4, 0, 0, 0, 0, 0, 0, 0},
        HandlerShape{"RemovesBothOfThePair", 0, 4, 0, 0, 0, 0, 0, 0},
        HandlerShape{"AnnouncesARemovalTwice", 0, 0, 4, 0, 0, 0, 0, 0},
        HandlerShape{"RemovesTwiceBetweenTicks", 0, 0, 0, 0, 0, 3, 0, 0},
        HandlerShape{"RemovesItselfOnSeparating", 0, 0, 0, 2, 0, 0, 0, 0},
        HandlerShape{"RemovesThePartnerOnSeparating", 0, 0, 0, 0, 3, 0, 0, 0},
        HandlerShape{"ThrowsOnACollision", 0, 0, 0, 0, 0, 0, 5, 0},
        HandlerShape{"ThrowsOnASeparation", 0, 0, 0, 0, 0, 0, 0, 5},
        HandlerShape{"AllOfThem", 12, 12, 12, 8, 8, 6, 20, 20}),
    [](const auto& info) { return info.param.name; });

// One set of pairs touches, then a set of as many new pairs replaces it, again and again: the table
// takes in as many newcomers as it holds pairs each time. A table allowed to fill up has no free
// slot left to end the search for a pair it does not hold, so that search would never return: this
// test then fails on its time limit.
TEST(ContactScanTable, KeepsRoomWhenEveryPairIsReplaced) {
    constexpr std::size_t pairsPerRound = 8;
    constexpr std::size_t rounds = 8;
    std::vector<btCollisionObject> objects(2 * pairsPerRound * rounds + 2);
    const BodyPair neverTouched = makeBodyPair(&objects[objects.size() - 2], &objects.back());
    ScriptedContacts contacts;
    BodyPairSet pairs;

    for (std::size_t round = 0; round < rounds; ++round) {
        contacts.releaseAll();
        for (std::size_t k = 0; k < pairsPerRound; ++k) {
            const std::size_t first = 2 * (round * pairsPerRound + k);
            contacts.add(&objects[first], &objects[first + 1]);
        }
        const std::vector<Event> events = scan(contacts, pairs);
        EXPECT_EQ(events.size(), round == 0 ? pairsPerRound : 2 * pairsPerRound);
        ASSERT_EQ(pairs.size(), pairsPerRound) << "round " << round;
        ASSERT_EQ(pairs.count(neverTouched), 0u) << "round " << round;
        ASSERT_EQ(pairs.count(makeBodyPair(&objects[2 * round * pairsPerRound],
                                           &objects[2 * round * pairsPerRound + 1])),
                  1u);
    }
    pairs.clear();
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(pairs.count(makeBodyPair(&objects[0], &objects[1])), 0u);
}

// The scan as another program uses it: a collision world of its own, its own handlers.
TEST(ContactScanInAWorld, ReportsTouchesAndPartings) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btSphereShape ball(0.5f);
    btCollisionObject a;
    btCollisionObject b;
    a.setCollisionShape(&ball);
    b.setCollisionShape(&ball);
    b.getWorldTransform().setOrigin({0.9f, 0, 0});
    world.addCollisionObject(&a);
    world.addCollisionObject(&b);

    BodyPairSet touching;
    std::vector<Event> events;
    auto tick = [&] {
        world.performDiscreteCollisionDetection();
        events = scan(dispatcher, touching);
    };
    tick();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<0>(events[0]), "collision");
    EXPECT_EQ(makeBodyPair(std::get<1>(events[0]), std::get<2>(events[0])), makeBodyPair(&a, &b));
    EXPECT_EQ(touching.count(makeBodyPair(&b, &a)), 1u);
    tick();
    EXPECT_TRUE(events.empty());

    b.getWorldTransform().setOrigin({3, 0, 0});
    tick();
    const BodyPair pair = makeBodyPair(&a, &b);
    EXPECT_EQ(events, std::vector<Event>({{"separation", pair.first, pair.second}}));
    EXPECT_TRUE(touching.empty());

    world.removeCollisionObject(&b);
    world.removeCollisionObject(&a);
}

// A projectile hits, is destroyed and a new one is spawned in its storage, at the same address,
// touching the same target: the new one's hit is its own collision, and the old one's pair
// ends with a separation while it still exists, whether it goes in its handler or between ticks.
TEST(ContactScanInAWorld, ARespawnAtTheSameAddressBeginsAPairOfItsOwn) {
    for (const bool inHandler : {true, false}) {
        SCOPED_TRACE(inHandler ? "destroyed in its handler" : "destroyed between ticks");
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btCollisionWorld world(&dispatcher, &broadphase, &configuration);
        btSphereShape ball(0.5f);
        btCollisionObject target;
        target.setCollisionShape(&ball);
        world.addCollisionObject(&target);
        std::optional<btCollisionObject> projectile;
        auto spawn = [&] {
            projectile.emplace();
            projectile->setCollisionShape(&ball);
            projectile->getWorldTransform().setOrigin({0.9f, 0, 0});
            world.addCollisionObject(&*projectile);
        };
        spawn();
        const btCollisionObject* const address = &*projectile;

        BodyPairSet touching;
        std::vector<Event> events;
        const ContactEvent separated = [&](btCollisionObject* a, btCollisionObject* b) {
            // Announced separations come while both objects still exist.
            EXPECT_EQ(a->getCollisionShape(), &ball);
            EXPECT_EQ(b->getCollisionShape(), &ball);
            events.emplace_back("separation", a, b);
        };
        auto destroy = [&] {
            world.removeCollisionObject(&*projectile);
            touching.removeObject(&*projectile, separated);
            projectile.reset();
        };
        auto tick = [&] {
            events.clear();
            world.performDiscreteCollisionDetection();
            touching.scan(
                dispatcher,
                [&](btCollisionObject* a, btCollisionObject* b) {
                    events.emplace_back("collision", a, b);
                    if (inHandler) destroy();
                },
                separated);
        };
        const BodyPair pair = makeBodyPair(&target, address);
        const Event ended{"separation", pair.first, pair.second};
        for (int shot = 0; shot < 3; ++shot) {
            SCOPED_TRACE("shot " + std::to_string(shot));
            tick();
            ASSERT_EQ(events.size(), inHandler ? 2u : 1u);
            EXPECT_EQ(std::get<0>(events[0]), "collision");
            EXPECT_EQ(makeBodyPair(std::get<1>(events[0]), std::get<2>(events[0])), pair);
            if (inHandler) {
                EXPECT_EQ(events[1], ended);
            } else {
                events.clear();
                destroy();
                EXPECT_EQ(events, std::vector<Event>({ended}));
            }
            EXPECT_EQ(touching.count(pair), 0u);
            spawn();
            ASSERT_EQ(&*projectile, address) << "the new one has another address";
        }
        world.removeCollisionObject(&*projectile);
        world.removeCollisionObject(&target);
    }
}

}  // namespace
