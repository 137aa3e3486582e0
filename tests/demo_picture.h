// Pictures of the demo as the tests and tools see them: images, PPM files, and what the program's
// text, outlines and lit solids look like. The colours come from the program itself, and so does
// the window title (windowTitle, from shell.h) by which the harness finds its window.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "shell.h"

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top

    const Rgb& at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") outside a " + std::to_string(width) + "x" +
                                    std::to_string(height) + " image");
        }
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

// Reads and writes binary PPM pictures (P6, 8 bits a channel); false on any failure.
bool readPpm(const std::string& path, Image& image);
bool writePpm(const Image& image, const std::string& path);

// The help text is the only pure white the program draws.
inline bool isWhite(const Rgb& p) {
    return p.r >= 240 && p.g >= 240 && p.b >= 240;
}

// True for a frame the program has drawn: its help text shows.
inline bool showsText(const Image& frame) {
    for (const Rgb& p : frame.pixels) {
        if (isWhite(p)) return true;
    }
    return false;
}

// How a picture is judged, from tests/data/picture-limits.json, which the web tests read too: a
// pixel is unlike another when a channel differs by more than pictureTolerance, and a picture
// matches a reference when at most mostPixelsUnlike pixels are unlike.
constexpr int pictureTolerance = ZOVORE1_PICTURE_TOLERANCE;
constexpr int mostPixelsUnlike = ZOVORE1_PICTURE_MOSTUNLIKE;
// More outline pixels than this: the outlines are on.
constexpr int outlinePixelsWhenOn = ZOVORE1_PICTURE_OUTLINEPIXELSWHENON;

// A collider line (colliderMaterialDiffuse): lit green with no red or blue beyond the ambient term.
// No solid's shading comes this close to pure green.
inline bool isOutlineGreen(const Rgb& p) {
    return p.g > ZOVORE1_PICTURE_OUTLINEGREENABOVE && p.r < ZOVORE1_PICTURE_OUTLINEREDBLUEBELOW &&
           p.b < ZOVORE1_PICTURE_OUTLINEREDBLUEBELOW;
}

// A pixel of a lit solid of this diffuse colour (the first three of its RGBA): the scene's ambient
// term (0.2 * 0.2 of full scale) plus the colour scaled by the light's strength on that face.
inline bool isShadeOf(const Rgb& p, const float* material) {
    const float ambient = 0.04f * 255;
    const int brightest = static_cast<int>(std::max_element(material, material + 3) - material);
    const int channels[3] = {p.r, p.g, p.b};
    const float k = (channels[brightest] - ambient) / (255 * material[brightest]);
    if (k < 0.2f) return false;
    for (int c = 0; c < 3; ++c) {
        if (std::abs(channels[c] - (ambient + k * 255 * material[c])) > 10) return false;
    }
    return true;
}

// The middle of the pixels of a lit solid of this diffuse colour, or nothing if fewer than
// minimum pixels show it.
struct Point {
    double x, y;
};
std::optional<Point> centreOfShade(const Image& image, const float* material, int minimum = 20);
