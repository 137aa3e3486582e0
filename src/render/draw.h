// Drawing the scene: the help text, the camera, the lit solids and the collider wireframes.
#pragma once

#include <string>

extern const std::string outputText1;
extern const std::string outputText2;

// Display callback: one whole frame, ending with the buffer swap.
void draw();

// Reshape callback: records the window size and sets a 50 degree perspective for it.
void resize(int width, int height);

// Draws one line of white overlay text; (x, y) lands at (2x, 2y) on a 100 x 100 grid spanning the
// window, y downwards from the top edge.
void drawText(float x, float y, std::string text);

// The projection's aspect ratio. A window with no client height counts as 1 pixel high, so the
// projection stays finite.
float aspectRatio(int width, int height);
