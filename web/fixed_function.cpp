// Fixed-function lighting and immediate mode over Emscripten's GL emulation: every vertex is lit
// here as the desktop pipeline lights it (per vertex, a positional light, the current normal),
// and the emulation, with its own lighting left off, draws the colours.
#include "fixed_function.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "web_math.h"

namespace {

struct FixedFunction {
    bool lighting = false;
    bool light0 = false;
    bool normalize = false;
    // OpenGL's defaults, until the program sets them.
    Vec4 lightDiffuse{1, 1, 1, 1};
    Vec4 lightPosition{0, 0, 1, 0};  // in eye coordinates
    Vec4 materialDiffuse{0.8f, 0.8f, 0.8f, 1};
    Vec3 normal{0, 0, 1};
    Vec4 colour{1, 1, 1, 1};
};

FixedFunction state;

// The primitive under way between fixedFunctionBegin and fixedFunctionEnd.
GLenum mode = 0;
Matrix modelView;
Vec3 eyeNormal;

// Lit collider lines waiting to be drawn: eye-space position and colour of every vertex, and the
// projection they were given under.
std::vector<float> lines;
Matrix linesProjection;

int ticks = 0;
int frames = 0;

}  // namespace

Vec4 litColour(const Vec3& eyePosition, const Vec3& normalInEye) {
    if (!state.lighting) return state.colour;
    Vec3 n = normalInEye;
    if (state.normalize) n = normalized(n);
    // The scene's ambient light (0.2) on the default ambient material (0.2).
    Vec3 rgb{0.04f, 0.04f, 0.04f};
    if (state.light0) {
        const Vec4& p = state.lightPosition;
        const Vec3 toLight = p.w != 0
                                 ? normalized(Vec3{p.x / p.w, p.y / p.w, p.z / p.w} - eyePosition)
                                 : normalized(Vec3{p.x, p.y, p.z});
        const float lambert = std::max(dot(n, toLight), 0.0f);
        rgb.x += lambert * state.lightDiffuse.x * state.materialDiffuse.x;
        rgb.y += lambert * state.lightDiffuse.y * state.materialDiffuse.y;
        rgb.z += lambert * state.lightDiffuse.z * state.materialDiffuse.z;
    }
    auto clamp = [](float c) { return std::min(std::max(c, 0.0f), 1.0f); };
    return {clamp(rgb.x), clamp(rgb.y), clamp(rgb.z), clamp(state.materialDiffuse.w)};
}

void flushLines() {
    if (lines.empty()) return;
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(linesProjection.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < lines.size(); i += 7) {
        glColor4f(lines[i + 3], lines[i + 4], lines[i + 5], lines[i + 6]);
        glVertex3f(lines[i], lines[i + 1], lines[i + 2]);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
    lines.clear();
}

namespace {

// The switches of the lighting state kept here, or null for a capability the emulation keeps.
bool* lightingSwitch(GLenum capability) {
    switch (capability) {
        case GL_LIGHTING:
            return &state.lighting;
        case GL_LIGHT0:
            return &state.light0;
        case GL_NORMALIZE:
            return &state.normalize;
        default:
            return nullptr;
    }
}

}  // namespace

void fixedFunctionEnable(GLenum capability) {
    if (bool* on = lightingSwitch(capability)) {
        *on = true;
    } else {
        glEnable(capability);
    }
}

void fixedFunctionDisable(GLenum capability) {
    if (bool* on = lightingSwitch(capability)) {
        *on = false;
    } else {
        glDisable(capability);
    }
}

void fixedFunctionLightfv(GLenum light, GLenum name, const GLfloat* v) {
    if (light != GL_LIGHT0) return;
    if (name == GL_DIFFUSE) state.lightDiffuse = {v[0], v[1], v[2], v[3]};
    // A position is fixed in eye coordinates by the model-view matrix of the moment.
    if (name == GL_POSITION) {
        state.lightPosition = currentMatrix(GL_MODELVIEW_MATRIX) * Vec4{v[0], v[1], v[2], v[3]};
    }
}

void fixedFunctionMaterialfv(GLenum face, GLenum name, const GLfloat* v) {
    if ((face == GL_FRONT || face == GL_FRONT_AND_BACK) &&
        (name == GL_DIFFUSE || name == GL_AMBIENT_AND_DIFFUSE)) {
        state.materialDiffuse = {v[0], v[1], v[2], v[3]};
    }
}

void fixedFunctionNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    state.normal = {x, y, z};
    if (mode != 0) eyeNormal = normalMatrix(modelView) * state.normal;
}

void fixedFunctionColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    state.colour = {r, g, b, a};
}

void fixedFunctionBegin(GLenum primitive) {
    mode = primitive;
    modelView = currentMatrix(GL_MODELVIEW_MATRIX);
    eyeNormal = normalMatrix(modelView) * state.normal;
    if (mode != GL_LINES) {
        flushLines();
        glBegin(mode);
        return;
    }
    // Lines given under another projection than those waiting are another batch.
    const Matrix projection = currentMatrix(GL_PROJECTION_MATRIX);
    if (!lines.empty() && !std::equal(projection.m, projection.m + 16, linesProjection.m)) {
        flushLines();
    }
    linesProjection = projection;
}

void fixedFunctionVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    const Vec4 p = modelView * Vec4{x, y, z, 1};
    const Vec3 eye{p.x / p.w, p.y / p.w, p.z / p.w};
    const Vec4 c = litColour(eye, eyeNormal);
    if (mode == GL_LINES) {
        lines.insert(lines.end(), {eye.x, eye.y, eye.z, c.x, c.y, c.z, c.w});
    } else {
        glColor4f(c.x, c.y, c.z, c.w);
        glVertex3f(x, y, z);
    }
}

void fixedFunctionEnd() {
    if (mode != GL_LINES) glEnd();
    mode = 0;
}

void countingSwapBuffers() {
    flushLines();
    ++frames;
    glutSwapBuffers();
}

namespace {

struct Timer {
    void (*callback)(int);
    int value;
    double due;  // on emscripten_get_now's clock, in milliseconds
};

// How late the browser ran the last timer, which the next one is asked for that much earlier.
double lateness = 0;

// The timers' schedule: when it began, and how many timers it has given out since. A clock that
// runs late and makes up for it could run ahead instead where the browser rounds its clock
// coarsely (privacy modes round it to 16.7 or 100 ms), since lateness can then not be measured:
// no timer runs before its place in the schedule, so the clock never makes more ticks than the
// time that has passed allows. A schedule far behind (a tab in the background) starts again from
// the present, so the clock never hurries to catch up either.
double scheduleStart = 0;
long scheduled = -1;
constexpr double farBehind = 250;  // milliseconds, more than any rounding of the clock

void runTimer(void* data) {
    const Timer* timer = static_cast<Timer*>(data);
    const double late = emscripten_get_now() - timer->due;
    lateness = std::min(std::max(lateness + late, 0.0), 8.0);
    const Timer due = *timer;
    delete timer;
    due.callback(due.value);
}

}  // namespace

// A GLUT timer that runs when it is due. The browser runs a timeout a little late, by a
// millisecond or so, which would stretch every 16 ms tick of the clock; GLUT's timer takes whole
// milliseconds only, so the timers run on the browser's own, asked for that much earlier.
void punctualTimerFunc(unsigned int milliseconds, void (*callback)(int), int value) {
    // The clock re-arms itself once per tick.
    ++ticks;
    const double now = emscripten_get_now();
    if (scheduled < 0 || now - (scheduleStart + scheduled * milliseconds) > farBehind) {
        scheduleStart = now;
        scheduled = 0;
    }
    ++scheduled;
    const double place = scheduleStart + scheduled * milliseconds;
    Timer* timer = new Timer{callback, value, now + milliseconds};
    emscripten_set_timeout(runTimer, std::max({milliseconds - lateness, place - now, 0.0}),
                           timer);
}

// Emscripten's gluLookAt passes its arguments on in the wrong order and leaves the matrix as it
// was; this is the desktop's.
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,
               GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    const Vec3 forward =
        normalized(Vec3{static_cast<float>(centreX - eyeX), static_cast<float>(centreY - eyeY),
                        static_cast<float>(centreZ - eyeZ)});
    const Vec3 side = normalized(cross(
        forward, Vec3{static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)}));
    const Vec3 up = cross(side, forward);
    const GLfloat m[16] = {side.x, up.x, -forward.x, 0, side.y, up.y, -forward.y, 0,
                           side.z, up.z, -forward.z, 0, 0,      0,    0,          1};
    glMultMatrixf(m);
    glTranslatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                 static_cast<GLfloat>(-eyeZ));
}

extern "C" {

// For the page's tests and benchmark: the clock's ticks and the frames shown so far.
EMSCRIPTEN_KEEPALIVE int zovore1Ticks() {
    return ticks;
}
EMSCRIPTEN_KEEPALIVE int zovore1Frames() {
    return frames;
}
}
