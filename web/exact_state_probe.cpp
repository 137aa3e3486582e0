// For the page's tests: the ball's and the box's exact state, as the headless timeline prints it
// for every platform to compare, so that the page can be held to the same committed states.
#include <emscripten/emscripten.h>

#include <string>

#include "scene/exact_state.h"
#include "scene/scene.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* zovore1ExactState() {
    static std::string state;
    state.clear();
    appendExactState(state, *sphereRigidBody);
    appendExactState(state, *boxRigidBody);
    return state.c_str();
}
