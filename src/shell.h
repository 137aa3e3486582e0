// The application shell's shared state and the simulation clock.
#pragma once

// The window's client size in pixels; written by resize.
extern int winW;
extern int winH;

// Light 0: white diffuse (with a fourth component of 0) from a positional light at (2, 5, 4) in
// eye coordinates.
extern const float light0Diffuse[4];
extern const float light0Direction[4];

extern const char* const windowTitle;

// Every tick offers the world exactly tickTimeStep seconds, which it simulates in fixed substeps.
constexpr float tickTimeStep = 0.016f;
constexpr int tickMaxSubSteps = 8;
constexpr float tickFixedTimeStep = 1.0f / 60.0f;

// One tick's physics: offers the world exactly 0.016 s, in fixed substeps of 1/60 s, then runs the
// contact scan. Returns the number of substeps the world completed.
int advanceSimulation();

// The clock: a freeglut timer callback that advances the simulation, asks for a redraw and re-arms
// itself 16 ms after its own work is done. value is ignored.
void timer(int value);
