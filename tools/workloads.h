// Bullet's classic workloads, beyond the demo's scene, each in a world of its own at the program's
// step (1/60 s), to show that they too simulate alike on every platform:
//   pyramid    204 boxes in a pyramid settling on the floor, then struck by a fast sphere
//   ragdolls   a pile of ragdolls, capsules joined by cone-twist and hinge constraints with limits,
//              the knees driven by motors, dropped on the floor
//   mesh       spheres, boxes, capsules, cylinders, cones, convex hulls and compound shapes falling
//              on a triangle-mesh terrain, some fast, with continuous collision detection
//   machines   a chain of point-to-point links, a slider with limits under a motor, a 6-DoF
//              spring, and two wheels coupled by a gear, one driven by a hinge motor
#pragma once

#include <string>
#include <vector>

// The workloads' names, in the order above.
std::vector<std::string> workloadNames();

// Runs the named workload for its ticks, printing a line that says what it holds, then each tick's
// number and a digest of the world's whole state after it: every body's exact state (its origin,
// rotation, basis and velocities) and every constraint's applied impulse. False for an unknown
// name, having printed nothing.
bool runWorkload(const std::string& name);

// The same run without the digests, for the benchmarks: the workload built, then all its ticks.
// Returns the number of ticks, 0 for an unknown name.
int tickWorkload(const std::string& name);
