// The web build's freeglut header: Emscripten's GLUT is freeglut's standard API without the
// extensions, and ships no GL/freeglut.h. The one extension the program uses, glutBitmapString,
// is declared, and provided, by fixed_function.h.
#pragma once

#include <GL/glut.h>

#include "../../fixed_function.h"
