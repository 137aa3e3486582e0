// A body's state as exact text, to compare simulations bit for bit: every float written in C's
// printf("%a") notation, hexadecimal, which loses nothing. The same text on every platform, since
// the project writes it itself rather than leaving it to each C library's printf.
#pragma once

#include <cstdint>
#include <string>

class btRigidBody;

// Appends x as glibc's printf("%a", x) writes it: -0x1.8p+1, 0x1p-149, 0x0p+0, inf, nan.
void appendHexFloat(std::string& text, float x);

// Appends the body's origin x y z, rotation x y z w, basis (its three rows of three), linear
// velocity x y z and angular velocity x y z, each after a space. The pose is the motion state's,
// which the picture draws (the world transform for a body without one). The picture draws the
// basis; the quaternion, derived from it, is there for reading, and would hide a change that
// moves its diagonal but keeps its sum.
void appendExactState(std::string& text, const btRigidBody& body);

// A 64-bit FNV-1a digest of text, continuing from digest.
std::uint64_t fnv1a(const std::string& text, std::uint64_t digest = 0xcbf29ce484222325ull);
