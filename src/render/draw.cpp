// Scene rendering with the fixed-function pipeline: overlay text, camera and lit solids.
#include "render/draw.h"

#include <algorithm>
#include <utility>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "scene/scene.h"
#include "shell.h"

const std::string outputText1 = "Press the C button to enable/disable";
const std::string outputText2 = "the drawing of colliders.";

float aspectRatio(int width, int height) {
    return static_cast<float>(width) / static_cast<float>(std::max(height, 1));
}

void resize(int width, int height) {
    winW = width;
    winH = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50, aspectRatio(width, height), 0.1, 100);
}

void drawText(float x, float y, std::string text) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 100, 100, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    glScalef(2, 2, 2);
    glRasterPos2f(x, y);
    glutBitmapString(GLUT_BITMAP_9_BY_15, reinterpret_cast<const unsigned char*>(text.c_str()));
}

namespace {

// Draws a body's solid at the pose its motion state last reported.
template <typename DrawSolid>
void drawBody(const btRigidBody& body, const float* materialDiffuse, DrawSolid&& drawSolid) {
    glPushMatrix();
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    btTransform pose;
    body.getMotionState()->getWorldTransform(pose);
    btScalar matrix[16];
    pose.getOpenGLMatrix(matrix);
    glMultMatrixf(matrix);
    std::forward<DrawSolid>(drawSolid)();
    glPopMatrix();
}

void drawBox(const btRigidBody& body, const float* materialDiffuse, float width, float height,
             float depth) {
    drawBody(body, materialDiffuse, [&] {
        glScalef(width, height, depth);
        glutSolidCube(1);
    });
}

}  // namespace

void draw() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Lighting is off while the raster position is set, so the text takes the current colour,
    // white. It is drawn first and sits nearer than the scene in depth, so it stays on top.
    glDisable(GL_LIGHTING);
    drawText(3, 5, outputText1);
    drawText(3, 7, outputText2);
    glEnable(GL_LIGHTING);

    resize(winW, winH);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(-3, 6, 7, 0, 3, 0, 0, 1, 0);

    drawBody(*sphereRigidBody, sphereMaterialDiffuse,
             [] { glutSolidSphere(sphereRadius, 32, 16); });
    drawBox(*boxRigidBody, boxMaterialDiffuse, boxSize, boxSize, boxSize);
    drawBox(*floorRigidBody, floorMaterialDiffuse, floorWidth, floorHeight, floorDepth);
    drawBox(*firstPlatformRigidBody, platformMaterialDiffuse, firstPlatformWidth,
            firstPlatformHeight, firstPlatformDepth);
    drawBox(*secondPlatformRigidBody, platformMaterialDiffuse, secondPlatformWidth,
            secondPlatformHeight, secondPlatformDepth);

    world->debugDrawWorld();
    glutSwapBuffers();
}
