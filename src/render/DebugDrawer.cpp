// The collider drawer and its keyboard toggle.
#include "render/DebugDrawer.h"

#include <GL/gl.h>

#include "scene/scene.h"

bool drawColliders = true;

DebugDrawer::~DebugDrawer() = default;

void DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3&) {
    // Every line is green, whatever colour the library asks for.
    glBegin(GL_LINES);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colliderMaterialDiffuse);
    glVertex3f(from.x(), from.y(), from.z());
    glVertex3f(to.x(), to.y(), to.z());
    glEnd();
}

void DebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                   btScalar distance, int, const btVector3& color) {
    drawLine(pointOnB, pointOnB + normalOnB * distance, color);
}

void DebugDrawer::reportErrorWarning(const char*) {}

void DebugDrawer::draw3dText(const btVector3&, const char*) {}

void DebugDrawer::setDebugMode(int debugMode) {
    mode = debugMode;
}

int DebugDrawer::getDebugMode() const {
    return mode;
}

void DebugDrawer::toggleDebugFlag(int flag) {
    if ((mode & flag) != 0) {
        mode &= ~flag;
    } else {
        mode |= flag;
    }
}

void keyboardCallback(unsigned char key, int, int) {
    if (key != 'c') {
        return;
    }
    // No redraw is requested: the next clock tick shows the change.
    if (drawColliders) {
        drawColliders = false;
        debugDrawer->setDebugMode(0);
    } else {
        debugDrawer->setDebugMode(collidersDebugMode);
        drawColliders = true;
    }
}
