// What the browser's fixed-function GL lacks, for the web build only. Emscripten's GL emulation
// draws immediate-mode geometry well, but its lighting treats a positional light as directional,
// it keeps no current normal between vertices, and it has no bitmaps, raster position, bitmap
// text or GLUT solids; its gluLookAt leaves the matrix unchanged. This header is included ahead
// of every source of the program (the build adds it with -include), so the program's own code,
// unchanged, reaches the replacements below: lighting is done here, per vertex as the desktop
// pipeline does it, and the emulation draws the lit colours.
//
// Two kinds of names, then: in the program's sources, glBegin and the other names defined at the
// end of this header mean the replacements declared here (fixedFunctionBegin, ...); in this
// folder's own sources, which are compiled without those definitions, a gl name is always the
// emulation's own call.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

// freeglut's bitmap text, which GLUT lacks.
void glutBitmapString(void* font, const unsigned char* string);

// The fixed-function state kept here: GL_LIGHTING is never passed on, so the emulation draws
// the colours this code computes.
void fixedFunctionEnable(GLenum capability);
void fixedFunctionDisable(GLenum capability);
void fixedFunctionLightfv(GLenum light, GLenum name, const GLfloat* values);
void fixedFunctionMaterialfv(GLenum face, GLenum name, const GLfloat* values);
void fixedFunctionNormal3f(GLfloat x, GLfloat y, GLfloat z);
void fixedFunctionColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);

// Immediate mode, lit per vertex. Lines are gathered and drawn in one batch at the next other
// drawing of this code's, a change of projection, or the buffer swap, each under the projection
// it was given with: the collider outlines are hundreds of two-vertex batches otherwise.
void fixedFunctionBegin(GLenum mode);
void fixedFunctionVertex3f(GLfloat x, GLfloat y, GLfloat z);
void fixedFunctionEnd();

// The clock's ticks and the frames shown, which the page's tests and benchmark read.
void countingSwapBuffers();
void punctualTimerFunc(unsigned int milliseconds, void (*callback)(int), int value);

#ifndef ZOVORE1_WEB_SHIM_SOURCE
#define glEnable fixedFunctionEnable
#define glDisable fixedFunctionDisable
#define glLightfv fixedFunctionLightfv
#define glMaterialfv fixedFunctionMaterialfv
#define glNormal3f fixedFunctionNormal3f
#define glColor4f fixedFunctionColor4f
#define glBegin fixedFunctionBegin
#define glVertex3f fixedFunctionVertex3f
#define glEnd fixedFunctionEnd
#define glutSwapBuffers countingSwapBuffers
#define glutTimerFunc punctualTimerFunc
#endif
