// Prints the demo's timeline as the clock runs it: every contact that begins or ends, and when the
// explosion fires. Headless; the same scene, clock step and contact scan as the program.
//   zovore1_timeline [TICKS]          the events of the first TICKS ticks (default 600)
//   zovore1_timeline --exact [TICKS]  the same, and after each tick's events its number and the
//                                     exact state of the ball, then the box (default 3000)
//   zovore1_timeline --pile [TICKS]   a pile of 1,000 bodies instead of the scene: every 30 ticks a
//                                     digest of every body's exact state so far (default 300)
//   zovore1_timeline --math           a digest of each maths function Bullet calls over a million
//                                     arguments of every size, special values included
//   zovore1_timeline --workload NAME  one of Bullet's classic workloads (workloads.h): each tick's
//                                     digest of the world's whole state
// The exact states and digests are what every platform's build must reproduce bit for bit.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bin_world.h"
#include "events/events.h"
#include "maths/portable_math.h"
#include "scene/exact_state.h"
#include "scene/scene.h"
#include "shell.h"
#include "workloads.h"

namespace {

// The scene's objects by name, in the order the timeline names a pair's two: the scan gives a
// separation's objects in the order of their addresses, which differ from one allocator to
// another, and the text must not.
std::vector<std::pair<const btCollisionObject*, std::string>> names;

std::size_t rankOf(const btCollisionObject* object) {
    std::size_t rank = 0;
    while (rank < names.size() && names[rank].first != object) ++rank;
    return rank;
}

const char* nameOf(const btCollisionObject* object) {
    const std::size_t rank = rankOf(object);
    return rank == names.size() ? "?" : names[rank].second.c_str();
}

int tick = 0;

void report(const char* what, const btCollisionObject* a, const btCollisionObject* b) {
    if (rankOf(b) < rankOf(a)) std::swap(a, b);
    std::printf("%5d  %6.3f s  %-10s %s - %s\n", tick, tick * tickTimeStep, what, nameOf(a),
                nameOf(b));
}

// A tick count, written as a plain decimal number within reason.
bool parseTicks(const char* text, int& ticks) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 1000000) return false;
    ticks = static_cast<int>(value);
    return true;
}

void runScene(int ticks, bool exact) {
    initPhysics();
    names = {{sphereRigidBody, "ball"},
             {boxRigidBody, "box"},
             {floorRigidBody, "floor"},
             {firstPlatformRigidBody, "first platform"},
             {secondPlatformRigidBody, "second platform"},
             {explosion, "trigger"}};

    std::printf(" tick    time    event      pair\n");
    // Each event as the program's own tick raises and handles it.
    class Printer : public EventWatcher {
    public:
        void beforeCollision(btCollisionObject* a, btCollisionObject* b) override {
            armed = explosion != nullptr;
            ballBefore = sphereRigidBody->getLinearVelocity();
            boxBefore = boxRigidBody->getLinearVelocity();
            report("begins", a, b);
        }
        void afterCollision(btCollisionObject* a, btCollisionObject* b) override {
            if (!armed || explosion != nullptr) return;
            report("EXPLOSION", a, b);
            // Both bodies have mass 1: the change of velocity is the impulse.
            std::printf(
                "                   pushes: ball %.2f, box %.2f (ball %.2f m from the centre, "
                "box %.2f m)\n",
                (sphereRigidBody->getLinearVelocity() - ballBefore).length(),
                (boxRigidBody->getLinearVelocity() - boxBefore).length(),
                sphereRigidBody->getWorldTransform().getOrigin().length(),
                boxRigidBody->getWorldTransform().getOrigin().length());
        }
        void afterSeparation(btCollisionObject* a, btCollisionObject* b) override {
            report("ends", a, b);
        }

    private:
        bool armed = false;
        btVector3 ballBefore, boxBefore;
    } printer;
    eventWatcher = &printer;
    std::string state;
    for (tick = 1; tick <= ticks; ++tick) {
        advanceSimulation();
        if (exact) {
            state = std::to_string(tick);
            appendExactState(state, *sphereRigidBody);
            appendExactState(state, *boxRigidBody);
            std::puts(state.c_str());
        }
    }
    eventWatcher = nullptr;
    cleanUp();
}

void runPile(int ticks) {
    const int bodies = 1000;
    Bin bin(bodies);
    std::uint64_t digest = fnv1a("");
    std::string state;
    std::printf("pile of %d bodies: digest of every body's exact state up to each tick\n", bodies);
    for (tick = 1; tick <= ticks; ++tick) {
        bin.step();
        const btCollisionObjectArray& objects = bin.world().getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            state.clear();
            appendExactState(state, *btRigidBody::upcast(objects[i]));
            digest = fnv1a(state, digest);
        }
        if (tick % 30 == 0 || tick == ticks) {
            std::printf("%5d  %016" PRIx64 "\n", tick, digest);
        }
    }
}

// Every 4099th float of the 2^32 bit patterns, and a digest of one function's results over them.
void runMath() {
    std::vector<float> arguments;
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
        float x;
        const auto pattern = static_cast<std::uint32_t>(bits);
        std::memcpy(&x, &pattern, sizeof x);
        arguments.push_back(x);
    }
    const std::size_t count = arguments.size();
    auto digestOf = [&](auto function) {
        std::uint64_t digest = fnv1a("");
        for (std::size_t i = 0; i < count; ++i) {
            // The second argument of a pair comes from elsewhere in the list; the index is
            // worked out in 64 bits, which size_t is not everywhere.
            const float second = arguments[std::uint64_t{i} * 7919 % count];
            const float result = function(arguments[i], second);
            std::uint32_t bits;
            std::memcpy(&bits, &result, sizeof bits);
            // A NaN's sign and payload are the processor's, not the function's, and so is the bit
            // that makes it quiet (MIPS's legacy encoding, mips64el's, sets it for a signalling
            // NaN): every NaN counts as the one other processors make.
            if (result != result) bits = 0x7fc00000;
            for (int byte = 0; byte < 4; ++byte) {
                digest = (digest ^ (bits >> (8 * byte) & 0xff)) * 0x100000001b3ull;
            }
        }
        return digest;
    };
    std::printf("maths functions over %zu arguments: digest of their results\n", count);
    const auto print = [](const char* name, std::uint64_t digest) {
        std::printf("%-6s %016" PRIx64 "\n", name, digest);
    };
    print("sinf", digestOf([](float x, float) { return portableSin(x); }));
    print("cosf", digestOf([](float x, float) { return portableCos(x); }));
    print("asinf", digestOf([](float x, float) { return portableAsin(x); }));
    print("acosf", digestOf([](float x, float) { return portableAcos(x); }));
    print("atan2f", digestOf([](float y, float x) { return portableAtan2(y, x); }));
    print("powf", digestOf([](float x, float y) { return portablePow(x, y); }));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--workload") == 0) {
        if (argc == 3 && runWorkload(argv[2])) return 0;
        std::string names;
        for (const std::string& name : workloadNames())
            names += (names.empty() ? "" : " | ") + name;
        std::fprintf(stderr, "usage: %s --workload %s\n", argv[0], names.c_str());
        return 2;
    }
    const char* mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
    const bool exact = std::strcmp(mode, "--exact") == 0;
    const bool pile = std::strcmp(mode, "--pile") == 0;
    const bool math = std::strcmp(mode, "--math") == 0;
    const int first = *mode == '\0' ? 1 : 2;  // where a tick count would be
    int ticks = exact ? 3000 : pile ? 300 : 600;
    if ((*mode != '\0' && !exact && !pile && !math) || argc > (math ? first : first + 1) ||
        (argc == first + 1 && !parseTicks(argv[first], ticks))) {
        std::fprintf(stderr,
                     "usage: %s [--exact | --pile] [TICKS]  (a whole number from 1 to 1000000)\n"
                     "       %s --math\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (math) {
        runMath();
    } else if (pile) {
        runPile(ticks);
    } else {
        runScene(ticks, exact);
    }
    return 0;
}
