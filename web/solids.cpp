// GLUT's solid sphere and cube, which Emscripten's GLUT lacks: freeglut's own geometry (the same
// vertices, normals, triangles and order), each vertex lit by the fixed-function code here.
#include <cmath>
#include <vector>

#include "fixed_function.h"
#include "web_math.h"

namespace {

// Draws triangles given by vertex indices, each vertex lit with its own normal.
void drawLitTriangles(const std::vector<Vec3>& vertices, const std::vector<Vec3>& normals,
                      const std::vector<int>& triangles) {
    flushLines();
    const Matrix modelView = currentMatrix(GL_MODELVIEW_MATRIX);
    const NormalMatrix toEye = normalMatrix(modelView);
    glBegin(GL_TRIANGLES);
    for (const int i : triangles) {
        const Vec4 p = modelView * Vec4{vertices[i].x, vertices[i].y, vertices[i].z, 1};
        const Vec4 c = litColour({p.x / p.w, p.y / p.w, p.z / p.w}, toEye * normals[i]);
        glColor4f(c.x, c.y, c.z, c.w);
        glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
    }
    glEnd();
}

// Appends a triangle strip's triangles, in the winding GL gives them.
void appendStrip(const std::vector<int>& strip, std::vector<int>& triangles) {
    for (std::size_t k = 2; k < strip.size(); ++k) {
        if (k % 2 == 0) {
            triangles.insert(triangles.end(), {strip[k - 2], strip[k - 1], strip[k]});
        } else {
            triangles.insert(triangles.end(), {strip[k - 1], strip[k - 2], strip[k]});
        }
    }
}

// Sines and cosines around a circle of |n| samples, the direction given by n's sign, or around
// half of one, as freeglut makes them.
void circleTable(std::vector<float>& sines, std::vector<float>& cosines, int n, bool half) {
    const int size = std::abs(n);
    const float angle =
        (half ? 1 : 2) * static_cast<float>(M_PI) / static_cast<float>(n == 0 ? 1 : n);
    sines.assign(size + 1, 0);
    cosines.assign(size + 1, 0);
    cosines[0] = 1;
    for (int i = 1; i < size; ++i) {
        sines[i] = static_cast<float>(std::sin(angle * i));
        cosines[i] = static_cast<float>(std::cos(angle * i));
    }
    if (half) {
        sines[size] = 0;
        cosines[size] = -1;
    } else {
        sines[size] = sines[0];
        cosines[size] = cosines[0];
    }
}

}  // namespace

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    if (slices == 0 || stacks < 2) return;
    const float r = static_cast<float>(radius);
    std::vector<float> sin1, cos1, sin2, cos2;
    circleTable(sin1, cos1, -slices, false);
    circleTable(sin2, cos2, stacks, true);

    // The top, each stack's ring, the bottom; normals point out of the unit sphere.
    std::vector<Vec3> normals{{0, 0, 1}};
    for (int i = 1; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            normals.push_back({cos1[j] * sin2[i], sin1[j] * sin2[i], cos2[i]});
        }
    }
    normals.push_back({0, 0, -1});
    std::vector<Vec3> vertices;
    for (const Vec3& n : normals) vertices.push_back({n.x * r, n.y * r, n.z * r});
    const int last = static_cast<int>(vertices.size()) - 1;

    // One triangle strip per stack.
    std::vector<int> triangles;
    std::vector<int> strip;
    for (int j = 0; j < slices; ++j) strip.insert(strip.end(), {j + 1, 0});
    strip.insert(strip.end(), {1, 0});
    appendStrip(strip, triangles);
    for (int i = 0; i < stacks - 2; ++i) {
        const int offset = 1 + i * slices;
        strip.clear();
        for (int j = 0; j < slices; ++j)
            strip.insert(strip.end(), {offset + j + slices, offset + j});
        strip.insert(strip.end(), {offset + slices, offset});
        appendStrip(strip, triangles);
    }
    const int offset = 1 + (stacks - 2) * slices;
    strip.clear();
    for (int j = 0; j < slices; ++j) strip.insert(strip.end(), {last, offset + j});
    strip.insert(strip.end(), {last, offset});
    appendStrip(strip, triangles);

    drawLitTriangles(vertices, normals, triangles);
}

void glutSolidCube(GLdouble size) {
    static const float corners[8][3] = {{.5f, .5f, .5f},   {-.5f, .5f, .5f},  {-.5f, -.5f, .5f},
                                        {.5f, -.5f, .5f},  {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},
                                        {-.5f, .5f, -.5f}, {-.5f, -.5f, -.5f}};
    static const float faceNormals[6][3] = {{0, 0, 1},  {1, 0, 0},  {0, 1, 0},
                                            {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    static const int faces[6][4] = {{0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6, 1},
                                    {1, 6, 7, 2}, {7, 4, 3, 2}, {4, 7, 6, 5}};
    const float s = static_cast<float>(size);
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<int> triangles;
    for (int f = 0; f < 6; ++f) {
        const int first = static_cast<int>(vertices.size());
        for (const int corner : faces[f]) {
            vertices.push_back(
                {corners[corner][0] * s, corners[corner][1] * s, corners[corner][2] * s});
            normals.push_back({faceNormals[f][0], faceNormals[f][1], faceNormals[f][2]});
        }
        // Each quad as two triangles: 0 1 2 and 0 2 3.
        triangles.insert(triangles.end(),
                         {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    drawLitTriangles(vertices, normals, triangles);
}
