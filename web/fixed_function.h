// What the browser's fixed-function GL lacks, for the web build only. Emscripten's GL emulation
// draws immediate-mode geometry well, but its lighting treats a positional light as directional,
// it keeps no current normal between vertices, and it has no bitmaps, raster position, bitmap
// text or GLUT solids; its gluLookAt leaves the matrix unchanged. This header is included ahead
// of every source of the program (the build adds it with -include), so the program's own code,
// unchanged, reaches the replacements below: lighting is done here, per vertex as the desktop
// pipeline does it, and the emulation draws the lit colours.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

// freeglut's bitmap text, which GLUT lacks.
void glutBitmapString(void* font, const unsigned char* string);

// The fixed-function state kept here: GL_LIGHTING is never passed on, so the emulation draws
// the colours this code computes.
void zovore1Enable(GLenum capability);
void zovore1Disable(GLenum capability);
void zovore1Lightfv(GLenum light, GLenum name, const GLfloat* values);
void zovore1Materialfv(GLenum face, GLenum name, const GLfloat* values);
void zovore1Normal3f(GLfloat x, GLfloat y, GLfloat z);
void zovore1Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);

// Immediate mode, lit per vertex. Lines are gathered and drawn in one batch at the next other
// drawing or buffer swap: the collider outlines are hundreds of two-vertex batches otherwise.
void zovore1Begin(GLenum mode);
void zovore1Vertex3f(GLfloat x, GLfloat y, GLfloat z);
void zovore1End();

// The clock's ticks and the frames shown, which the page's tests and benchmark read.
void zovore1SwapBuffers();
void zovore1TimerFunc(unsigned int milliseconds, void (*callback)(int), int value);

#ifndef ZOVORE1_WEB_SHIM_SOURCE
#define glEnable zovore1Enable
#define glDisable zovore1Disable
#define glLightfv zovore1Lightfv
#define glMaterialfv zovore1Materialfv
#define glNormal3f zovore1Normal3f
#define glColor4f zovore1Color4f
#define glBegin zovore1Begin
#define glVertex3f zovore1Vertex3f
#define glEnd zovore1End
#define glutSwapBuffers zovore1SwapBuffers
#define glutTimerFunc zovore1TimerFunc
#endif
