// The proof that the one-argument maths functions are correctly rounded: every float argument,
// all 2^32 bit patterns, against MPFR's correctly rounded result, the sign of a zero included.
//
// MPFR decides only where it must. The C library's function of the same name in double precision
// is within an ulp of double, 2^-52 relatively, of the exact value; where its result lies farther
// than 2^-40 (relatively) from every point halfway between two floats, the exact value lies on the
// same side of each, and the float nearest to that result is the float nearest to the exact value.
// Every other argument (about one in four thousand), and every NaN, infinity, zero, result out of
// the normal floats' range and argument out of the domain, goes to MPFR. The filter is checked as
// the proof runs: every 4,099th argument goes to MPFR as well, and a result of the filter that
// differs from MPFR's counts as a failure of the proof.
//
//   zovore1_prove_maths [THREADS [STRIDE]]   (default: as many threads as the machine has, and
//                                            every argument; a STRIDE takes every STRIDE-th, for
//                                            a quick look, which proves nothing)
// prints one line a function: the arguments checked, how many the filter and MPFR decided, how
// many the filter was checked on and disagreed, and how many results were wrong, the first of them
// with their arguments; it ends with status 1 if any was wrong or any check of the filter failed.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "binary32.h"
#include "maths/portable_math.h"

namespace {

struct Function {
    const char* name;
    float (*portable)(float);
    double (*filter)(double);
    MpfrFunction exact;
};

const Function functions[] = {
    {"sin", portableSin, [](double x) { return std::sin(x); }, mpfr_sin},
    {"cos", portableCos, [](double x) { return std::cos(x); }, mpfr_cos},
    {"asin", portableAsin, [](double x) { return std::asin(x); }, mpfr_asin},
    {"acos", portableAcos, [](double x) { return std::acos(x); }, mpfr_acos},
};

// The float nearest to the exact value, from the C library's double result, when that is sure:
// a normal float's value, farther than 2^-40 of itself from both points halfway to its neighbours.
std::optional<float> surelyRounded(double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 0x1p-126 && magnitude < 0x1p127)) return std::nullopt;
    const float nearest = static_cast<float>(value);
    const double above = std::nextafter(nearest, std::numeric_limits<float>::infinity());
    const double below = std::nextafter(nearest, -std::numeric_limits<float>::infinity());
    // Two neighbouring floats' sum and half are exact in double.
    const double halfAbove = (nearest + above) / 2, halfBelow = (nearest + below) / 2;
    const double margin = magnitude * 0x1p-40;
    if (std::fabs(value - halfAbove) <= margin || std::fabs(value - halfBelow) <= margin) {
        return std::nullopt;
    }
    return nearest;
}

bool same(float a, float b) {
    return a != a ? b != b : bitsOf(a) == bitsOf(b);
}

constexpr std::uint64_t everyFloat = std::uint64_t{1} << 32;
constexpr std::uint64_t filterCheckStride = 4099;

struct Tally {
    std::uint64_t checked = 0, byFilter = 0, byMpfr = 0, filterChecked = 0, filterWrong = 0,
                  wrong = 0;
    std::vector<std::uint32_t> firstWrong;

    void add(const Tally& other) {
        checked += other.checked;
        byFilter += other.byFilter;
        byMpfr += other.byMpfr;
        filterChecked += other.filterChecked;
        filterWrong += other.filterWrong;
        wrong += other.wrong;
        firstWrong.insert(firstWrong.end(), other.firstWrong.begin(), other.firstWrong.end());
    }
};

// Checks the arguments whose bit patterns lie in [first, last).
Tally prove(const Function& f, std::uint64_t first, std::uint64_t last, std::uint64_t stride) {
    Binary32 mpfr;
    Tally tally;
    for (std::uint64_t bits = first; bits < last; bits += stride) {
        const float x = floatFrom(static_cast<std::uint32_t>(bits));
        const float seen = f.portable(x);
        const std::optional<float> filtered =
            std::isfinite(x) ? surelyRounded(f.filter(x)) : std::nullopt;
        float exact;
        if (filtered) {
            ++tally.byFilter;
            exact = *filtered;
            if (bits % filterCheckStride == 0) {
                ++tally.filterChecked;
                if (!same(mpfr(f.exact, x), exact)) ++tally.filterWrong;
            }
        } else {
            ++tally.byMpfr;
            exact = mpfr(f.exact, x);
        }
        ++tally.checked;
        if (!same(seen, exact)) {
            ++tally.wrong;
            if (tally.firstWrong.size() < 8)
                tally.firstWrong.push_back(static_cast<std::uint32_t>(bits));
        }
    }
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10))
                                      : std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t stride = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (threads == 0 || stride == 0 || (threads > 1 && !mpfr_buildopt_tls_p())) {
        std::fprintf(stderr,
                     "usage: zovore1_prove_maths [THREADS [STRIDE]]; more than one "
                     "thread needs an MPFR built thread-safe\n");
        return 2;
    }
    bool proven = true;
    for (const Function& f : functions) {
        // Blocks of arguments, taken in turn by the threads.
        const std::uint64_t block = stride << 22;
        std::atomic<std::uint64_t> next{0};
        std::mutex lock;
        Tally total;
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < threads; ++i) {
            workers.emplace_back([&] {
                for (std::uint64_t first; (first = next.fetch_add(block)) < everyFloat;) {
                    const Tally part = prove(f, first, std::min(first + block, everyFloat), stride);
                    const std::lock_guard<std::mutex> hold(lock);
                    total.add(part);
                }
                // MPFR keeps constants it has worked out for each thread, until told.
                mpfr_free_cache();
            });
        }
        for (std::thread& worker : workers) worker.join();
        std::printf("%s: %" PRIu64 " arguments checked, %" PRIu64 " wrong; %" PRIu64
                    " decided by the filter, %" PRIu64
                    " by MPFR; the filter checked against MPFR "
                    "on %" PRIu64 ", %" PRIu64 " disagree",
                    f.name, total.checked, total.wrong, total.byFilter, total.byMpfr,
                    total.filterChecked, total.filterWrong);
        std::sort(total.firstWrong.begin(), total.firstWrong.end());
        for (std::size_t i = 0; i < total.firstWrong.size() && i < 8; ++i) {
            std::printf("%s %a", i == 0 ? "; wrong at" : ",",
                        static_cast<double>(floatFrom(total.firstWrong[i])));
        }
        std::printf("\n");
        std::fflush(stdout);
        proven =
            proven && total.checked == everyFloat && total.wrong == 0 && total.filterWrong == 0;
    }
    return proven ? 0 : 1;
}
