// ZovoRE1: a ball, a box, two tilted platforms and a one-shot explosion, simulated with Bullet and
// drawn with freeglut.
#include <GL/freeglut.h>

#include "render/DebugDrawer.h"
#include "render/draw.h"
#include "scene/scene.h"
#include "shell.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    // Set after glutInit, so a -geometry on the command line has no effect.
    glutInitWindowSize(winW, winH);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(windowTitle);

    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    // Given while the model-view matrix is the identity: the light moves with the camera.
    glLightfv(GL_LIGHT0, GL_POSITION, light0Direction);
    glEnable(GL_NORMALIZE);

    glutKeyboardFunc(keyboardCallback);
    glutDisplayFunc(draw);
    initPhysics();
    // The first tick runs before the event loop and arms the timer.
    timer(0);
    glutReshapeFunc(resize);

    // Closing the window ends the process inside the loop; cleanUp runs only if the loop returns.
    glutMainLoop();
    cleanUp();
    return 0;
}
