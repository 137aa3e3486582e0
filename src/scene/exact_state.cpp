// A body's state as exact text.
#include "scene/exact_state.h"

#include <cstring>

#include <btBulletDynamicsCommon.h>

// Builds the text from the float's own bits with integer arithmetic, so neither locale nor printf
// has a say. appendExactState passes its values through here one by one, and fnv1a can then
// condense the finished text. Text is only ever appended to, so a caller can gather several bodies
// in one string.
void appendHexFloat(std::string& text, float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Testing the bit rather than x < 0 keeps the sign of negative zero, written -0x0p+0, and of a
    // NaN.
    if (bits >> 31) text += '-';
    int exponent = static_cast<int>(bits >> 23 & 0xff);
    std::uint32_t fraction = bits & 0x7fffff;
    if (exponent == 0xff) {
        text += fraction == 0 ? "inf" : "nan";
        return;
    }
    if (exponent == 0 && fraction == 0) {
        text += "0x0p+0";
        return;
    }
    if (exponent == 0) {
        // A subnormal float is a normal double, which is what printf is given.
        exponent = 1;
        // Moves the leading one up to bit 23, where a normal float's implicit one sits. The
        // smallest subnormal, fraction 1, takes 23 shifts, leaving exponent -22 and so 0x1p-149.
        while ((fraction & 0x800000) == 0) {
            fraction <<= 1;
            --exponent;
        }
        fraction &= 0x7fffff;
    }
    text += "0x1";
    // The 23 bits of the fraction as the first 24 of a double's 52: six hexadecimal digits.
    fraction <<= 1;
    if (fraction != 0) {
        text += '.';
        // Stops once the remaining digits are all zero: 3.0 has the shifted fraction 0x800000,
        // giving just 8, hence 0x1.8p+1.
        for (int shift = 20; shift >= 0 && (fraction & ((1u << (shift + 4)) - 1)) != 0;
             shift -= 4) {
            text += "0123456789abcdef"[fraction >> shift & 0xf];
        }
    }
    const int power = exponent - 127;
    text += power < 0 ? "p-" : "p+";
    text += std::to_string(power < 0 ? -power : power);
}

void appendExactState(std::string& text, const btRigidBody& body) {
    btTransform pose = body.getWorldTransform();
    if (const btMotionState* motionState = body.getMotionState()) {
        motionState->getWorldTransform(pose);
    }
    const btQuaternion rotation = pose.getRotation();
    const btMatrix3x3& basis = pose.getBasis();
    // The order is part of the format: moving a value changes the text and any digest of it.
    const float values[] = {pose.getOrigin().x(),
                            pose.getOrigin().y(),
                            pose.getOrigin().z(),
                            rotation.x(),
                            rotation.y(),
                            rotation.z(),
                            rotation.w(),
                            basis[0].x(),
                            basis[0].y(),
                            basis[0].z(),
                            basis[1].x(),
                            basis[1].y(),
                            basis[1].z(),
                            basis[2].x(),
                            basis[2].y(),
                            basis[2].z(),
                            body.getLinearVelocity().x(),
                            body.getLinearVelocity().y(),
                            body.getLinearVelocity().z(),
                            body.getAngularVelocity().x(),
                            body.getAngularVelocity().y(),
                            body.getAngularVelocity().z()};
    for (const float value : values) {
        text += ' ';
        appendHexFloat(text, value);
    }
}

// Chaining works bytewise: fnv1a(b, fnv1a(a)) equals fnv1a(a + b), and empty text returns digest
// unchanged.
std::uint64_t fnv1a(const std::string& text, std::uint64_t digest) {
    for (const char c : text) {
        // Where char is signed, a byte above 0x7f would otherwise sign-extend and flip the
        // digest's upper bits.
        digest ^= static_cast<unsigned char>(c);
        digest *= 0x100000001b3ull;
    }
    return digest;
}
