// Bullet's own compiled code, a shared library on Linux, calls the portable maths functions, not
// the C library's, which are there in the same process and round some arguments differently.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "scene/portable_math.h"

namespace {

std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

using FloatFunction = float (*)(float);

// The C library's own function of that name, whatever the program defines.
FloatFunction fromCLibrary(const char* name) {
    static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<FloatFunction>(dlsym(library, name)) : nullptr;
}

// A body spinning about z at w rad/s, integrated for 2 s by Bullet's compiled code, turns by the
// quaternion (0, 0, sin w, cos w), normalized. Its last component is the cosine Bullet computed.
float bulletsCosine(float w) {
    btSphereShape shape(1);
    btRigidBody body(1, nullptr, &shape);
    body.setAngularVelocity(btVector3(0, 0, w));
    btTransform predicted;
    body.predictIntegratedTransform(2, predicted);
    return predicted.getRotation().w();
}

TEST(PortableMath, BulletsCompiledCodeCallsThePortableFunctions) {
    const FloatFunction cLibraryCos = fromCLibrary("cosf");
    if (cLibraryCos == nullptr) GTEST_SKIP() << "no libm.so.6 to compare with";
    // The first speed, from 0.25 rad/s up, at which the C library's cosine and the portable one
    // differ in the last bit and Bullet's normalization keeps the cosine as it is.
    float w = 0.25f;
    int tried = 0;
    for (; tried < 100000; ++tried, w = std::nextafter(w, 1.0f)) {
        const float length = btVector3(0, 0, w).length();  // the angle Bullet takes, per second
        if (cLibraryCos(length) != portableCos(length) && bulletsCosine(w) == portableCos(length)) {
            break;
        }
    }
    ASSERT_LT(tried, 100000) << "found no argument that tells the two cosines apart";
    const float length = btVector3(0, 0, w).length();
    EXPECT_EQ(bitsOf(bulletsCosine(w)), bitsOf(portableCos(length)));
    EXPECT_NE(bitsOf(bulletsCosine(w)), bitsOf(cLibraryCos(length)));
}

}  // namespace
