// PPM files and the search for a solid's colour.
#include "demo_picture.h"

#include <cstdio>

// The image is assigned only after the whole pixel block has been read, so a false return leaves
// the caller's picture as it was.
bool readPpm(const std::string& path, Image& image) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    int width = 0, height = 0, maximum = 0;
    // The fgetc consumes the one whitespace byte after the maximum; left in place, it would become
    // the first red value and shift every channel by one. A header holding a # comment fails to
    // match here.
    bool ok = std::fscanf(file, "P6 %d %d %d", &width, &height, &maximum) == 3 &&
              std::fgetc(file) != EOF && width > 0 && height > 0 && width <= 16384 &&
              height <= 16384 && maximum == 255;
    std::vector<unsigned char> bytes(ok ? static_cast<size_t>(width) * height * 3 : 0);
    ok = ok && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok) return false;
    image.width = width;
    image.height = height;
    image.pixels.clear();
    for (size_t i = 0; i < bytes.size(); i += 3) {
        image.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return true;
}

bool writePpm(const Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(image.pixels.size() * 3);
    for (const Rgb& p : image.pixels) {
        bytes.push_back(static_cast<unsigned char>(p.r));
        bytes.push_back(static_cast<unsigned char>(p.g));
        bytes.push_back(static_cast<unsigned char>(p.b));
    }
    // Binary mode matters: a text-mode stream on Windows would expand each byte of value 10.
    const bool written = std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height) > 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it happens even after a failed write, and an error while
    // flushing buffered bytes also yields false.
    return std::fclose(file) == 0 && written;
}

std::optional<Point> centreOfShade(const Image& image, const float* material, int minimum) {
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (isShadeOf(image.at(x, y), material)) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    // A minimum of at least 1 also keeps a zero count from reaching the division.
    if (count < minimum) return std::nullopt;
    // Matches at x 10 and 11 average to 10.5.
    return Point{sumX / count, sumY / count};
}
