// The contact scan on its own: built from its two files with Bullet's collision library alone, as
// another program would take it, and driven through manifold lists that each test writes itself.
#include <memory>
#include <random>
#include <set>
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
    void releaseManifold(btPersistentManifold*) override {
        unused<int>();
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

    std::vector<std::unique_ptr<btPersistentManifold>> owned;
    std::vector<btPersistentManifold*> list;
    btPersistentManifold outside;
};

using Event = std::tuple<std::string, const btCollisionObject*, const btCollisionObject*>;

std::vector<Event> scan(btDispatcher& contacts, BodyPairSet& pairs) {
    std::vector<Event> events;
    scanContacts(
        contacts, pairs,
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
    std::mt19937 random(c.seed);
    auto chance = [&](unsigned inEvery) { return random() % inEvery == 0; };
    std::vector<btCollisionObject> objects(c.objects);
    auto anyObject = [&]() -> const btCollisionObject* { return &objects[random() % c.objects]; };

    ScriptedContacts contacts;
    BodyPairSet pairs;
    std::set<BodyPair> previous;
    for (int tick = 0; tick < c.ticks; ++tick) {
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
        for (int n = 0; n < c.newPerTick; ++n) {
            const btCollisionObject* a = anyObject();
            const btCollisionObject* b = anyObject();
            if (a != b) contacts.add(a, b, !chance(3));
        }

        const std::vector<Event> events = scan(contacts, pairs);
        ASSERT_EQ(events, expectedEvents(contacts, previous)) << "tick " << tick;
        ASSERT_EQ(pairs.size(), previous.size()) << "tick " << tick;
        for (const btCollisionObject& a : objects) {
            for (const btCollisionObject& b : objects) {
                if (&a == &b) continue;
                const BodyPair pair = makeBodyPair(&a, &b);
                ASSERT_EQ(pairs.count(pair), previous.count(pair)) << "tick " << tick;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ContactScanChurn,
                         ::testing::Values(ChurnCase{1, 3, 2000, 1}, ChurnCase{2, 6, 2000, 3},
                                           ChurnCase{3, 16, 2000, 6}, ChurnCase{4, 40, 1500, 12},
                                           ChurnCase{5, 40, 300, 40}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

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

}  // namespace
