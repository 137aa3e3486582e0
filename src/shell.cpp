// The application shell's state and the simulation clock.
#include "shell.h"

#include <GL/freeglut.h>

#include "events/events.h"
#include "scene/scene.h"

int winW = 350;
int winH = 350;

const float light0Diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
const float light0Direction[4] = {2.0f, 5.0f, 4.0f, 1.0f};

const char* const windowTitle = "ZovoRE1, FreeGLUT, C++";

int advanceSimulation() {
    // Wall-clock time is not measured: a slow tick does not make the next one catch up.
    const int substeps = world->stepSimulation(tickTimeStep, tickMaxSubSteps, tickFixedTimeStep);
    checkForCollisionEvents();
    return substeps;
}

void timer(int) {
    advanceSimulation();
    glutPostRedisplay();
    glutTimerFunc(16, timer, 0);
}
