// The collider drawer: turns the physics library's debug lines into green OpenGL lines, and the
// "c" key that switches it between drawing every collider and drawing nothing.
#pragma once

#include <LinearMath/btIDebugDraw.h>

// Every collider's wireframe plus its local axes.
constexpr int collidersDebugMode = btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawFrames;

class DebugDrawer : public btIDebugDraw {
public:
    ~DebugDrawer() override;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override;
    int getDebugMode() const override;

    // Clears every bit of flag if any of them is set, else sets them all.
    void toggleDebugFlag(int flag);

    // The two-colour drawLine keeps the library's version, which calls the one above.
    using btIDebugDraw::drawLine;

private:
    int mode = 0;
};

// True while collider drawing is on, that is while the drawer's mode is collidersDebugMode.
extern bool drawColliders;

// Keyboard callback: lower-case "c" switches collider drawing; every other key is ignored.
void keyboardCallback(unsigned char key, int x, int y);
