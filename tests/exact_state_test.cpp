// The exact text of floats and body states.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "scene/exact_state.h"

namespace {

float floatFrom(std::uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::string hexFloat(float x) {
    std::string text;
    appendHexFloat(text, x);
    return text;
}

// The project writes the text itself so that every platform writes the same; here, where the C
// library is glibc, it must be what printf("%a") writes, over bit patterns of every kind.
TEST(ExactState, FloatsAreWrittenAsGlibcsPrintfWritesThem) {
    char expected[64];
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65521) {
        for (const std::uint32_t low : {0u, 1u}) {  // the last bit of the fraction too
            const float x = floatFrom(static_cast<std::uint32_t>(bits) | low);
            if (x != x) continue;  // a NaN's sign is the processor's
            std::snprintf(expected, sizeof expected, "%a", static_cast<double>(x));
            ASSERT_EQ(hexFloat(x), expected) << "bits " << std::hex << (bits | low);
        }
    }
    EXPECT_EQ(hexFloat(floatFrom(1)), "0x1p-149");
    EXPECT_EQ(hexFloat(-0.0f), "-0x0p+0");
    EXPECT_EQ(hexFloat(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(hexFloat(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(ExactState, ABodysStateIsItsPoseVelocityAndSpinInThatOrder) {
    btSphereShape shape(1);
    btTransform start(btQuaternion(0, 0, 0, 1), btVector3(1, 2, 3));
    btDefaultMotionState motionState(start);
    btRigidBody body(1, &motionState, &shape);
    body.setLinearVelocity(btVector3(4, 5, 6));
    body.setAngularVelocity(btVector3(7, 8, 0.5f));
    // The picture draws what the motion state holds, which can lag the body's own transform: a
    // quarter turn about z, whose basis has rows (0 -1 0), (1 0 0) and (0 0 1).
    motionState.setWorldTransform(
        btTransform(btMatrix3x3(0, -1, 0, 1, 0, 0, 0, 0, 1), btVector3(-1, 0, 0.25f)));

    std::string text;
    appendExactState(text, body);
    EXPECT_EQ(text,
              " -0x1p+0 0x0p+0 0x1p-2"
              " 0x0p+0 0x0p+0 0x1.6a09e6p-1 0x1.6a09e6p-1"
              " 0x0p+0 -0x1p+0 0x0p+0 0x1p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x1p+0"
              " 0x1p+2 0x1.4p+2 0x1.8p+2 0x1.cp+2 0x1p+3 0x1p-1");
}

// Two poses whose bases differ only in how their diagonal shares out its sum have the same
// quaternion, but are drawn differently: the state tells them apart.
TEST(ExactState, TellsApartBasesThatHaveTheSameQuaternion) {
    btSphereShape shape(1);
    auto stateWithBasis = [&](const btMatrix3x3& basis) {
        btRigidBody body(1, nullptr, &shape);
        body.setWorldTransform(btTransform(basis, btVector3(0, 0, 0)));
        std::string text;
        appendExactState(text, body);
        return std::make_pair(body.getWorldTransform().getRotation(), text);
    };
    const auto [identity, identityText] = stateWithBasis(btMatrix3x3::getIdentity());
    const auto [sheared, shearedText] =
        stateWithBasis(btMatrix3x3(1.25f, 0, 0, 0, 0.75f, 0, 0, 0, 1));
    ASSERT_EQ(identity, sheared) << "the quaternions alike";
    EXPECT_NE(identityText, shearedText);
}

}  // namespace
