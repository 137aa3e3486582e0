// Small vector and matrix helpers for the web build's fixed-function code.
#pragma once

#include <cmath>

#include <GL/gl.h>

struct Vec3 {
    float x, y, z;
};

struct Vec4 {
    float x, y, z, w;
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 normalized(const Vec3& v) {
    const float length = std::sqrt(dot(v, v));
    return length == 0 ? v : Vec3{v.x / length, v.y / length, v.z / length};
}

// A 4 x 4 matrix in OpenGL's column-major order.
struct Matrix {
    float m[16];
};

inline Vec4 operator*(const Matrix& a, const Vec4& v) {
    const float* m = a.m;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

inline Matrix currentMatrix(GLenum which) {
    Matrix matrix;
    glGetFloatv(which, matrix.m);
    return matrix;
}

// Turns object-space normals into eye space: the inverse transpose of the upper-left 3 x 3.
struct NormalMatrix {
    float n[9];  // row-major

    Vec3 operator*(const Vec3& v) const {
        return {n[0] * v.x + n[1] * v.y + n[2] * v.z, n[3] * v.x + n[4] * v.y + n[5] * v.z,
                n[6] * v.x + n[7] * v.y + n[8] * v.z};
    }
};

inline NormalMatrix normalMatrix(const Matrix& matrix) {
    // a[row][column] of the upper-left 3 x 3.
    auto a = [&](int row, int column) { return matrix.m[column * 4 + row]; };
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float c10 = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    const float c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    const float c12 = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    const float c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    const float c21 = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    const float c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    const float determinant = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    const float k = determinant == 0 ? 0 : 1 / determinant;
    // The inverse is the transposed cofactor matrix over the determinant; its transpose is the
    // cofactor matrix itself.
    return {{c00 * k, c01 * k, c02 * k, c10 * k, c11 * k, c12 * k, c20 * k, c21 * k, c22 * k}};
}

// The lit colour of a vertex at eyePosition with normalInEye, under the current lighting state;
// the current colour when lighting is off.
Vec4 litColour(const Vec3& eyePosition, const Vec3& normalInEye);

// Draws the gathered collider lines, if any. Called before any other drawing.
void flushLines();
