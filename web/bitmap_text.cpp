// GLUT's bitmap text, which the browser's GL cannot draw: the raster position, and freeglut's
// 9 x 15 font (generated from freeglut's own font data at build time) drawn pixel by pixel as
// small quads at the raster position's depth, in the colour it took, as glBitmap draws. Each
// pixel of the font is a square of the canvas's pixels as wide as the page's text scale: on a
// screen with more pixels to the CSS pixel, that many, so the text keeps its size on the page.
#include <emscripten/emscripten.h>

#include <cmath>

#include "fixed_function.h"
#include "font_9x15.h"
#include "web_math.h"

// GLUT_BITMAP_9_BY_15 is this object's address.
void* glutBitmap9By15 = nullptr;

namespace {

struct RasterPosition {
    float x = 0, y = 0, z = 0;  // window coordinates
    bool valid = false;
    Vec4 colour{1, 1, 1, 1};
};

RasterPosition raster;

// The canvas's pixels to one of the font's, which the page sets.
float textScale = 1;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zovore1SetTextScale(float scale) {
    textScale = scale > 0 && std::isfinite(scale) ? scale : 1;
}

void glRasterPos2f(GLfloat x, GLfloat y) {
    const Matrix modelView = currentMatrix(GL_MODELVIEW_MATRIX);
    const Matrix projection = currentMatrix(GL_PROJECTION_MATRIX);
    const Vec4 eye = modelView * Vec4{x, y, 0, 1};
    const Vec4 clip = projection * eye;
    raster.valid = std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w &&
                   std::abs(clip.z) <= clip.w && clip.w > 0;
    if (!raster.valid) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    raster.x = viewport[0] + (clip.x / clip.w + 1) * viewport[2] / 2;
    raster.y = viewport[1] + (clip.y / clip.w + 1) * viewport[3] / 2;
    raster.z = (clip.z / clip.w + 1) / 2;
    // With lighting off the raster position takes the current colour.
    raster.colour = litColour({eye.x / eye.w, eye.y / eye.w, eye.z / eye.w}, {0, 0, 1});
}

void glutBitmapString(void* font, const unsigned char* string) {
    if (font != GLUT_BITMAP_9_BY_15 || string == nullptr || !raster.valid) return;
    flushLines();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[0] + viewport[2], 0, viewport[1] + viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // With this projection a vertex at z lands at window depth (1 - z) / 2.
    const float z = 1 - 2 * raster.z;
    const Vec4& c = raster.colour;
    glBegin(GL_TRIANGLES);
    for (; *string != '\0'; ++string) {
        const unsigned char* glyph = font9x15::characters[*string];
        const int width = glyph[0];
        const int rowBytes = (width + 7) / 8;
        const float k = textScale;
        const float left = std::floor(raster.x - font9x15::xorig * k);
        const float bottom = std::floor(raster.y - font9x15::yorig * k);
        for (int row = 0; row < font9x15::height; ++row) {
            const unsigned char* bits = glyph + 1 + row * rowBytes;
            // Each run of set bits in a row is one quad.
            for (int column = 0; column < width;) {
                auto set = [&](int i) { return (bits[i / 8] >> (7 - i % 8)) & 1; };
                if (!set(column)) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < width && set(column)) ++column;
                const float x0 = left + start * k, x1 = left + column * k;
                const float y0 = bottom + row * k, y1 = y0 + k;
                const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1},
                                             {x0, y0}, {x1, y1}, {x0, y1}};
                for (const auto& corner : corners) {
                    glColor4f(c.x, c.y, c.z, c.w);
                    glVertex3f(corner[0], corner[1], z);
                }
            }
        }
        raster.x += static_cast<float>(width) * k;
    }
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
