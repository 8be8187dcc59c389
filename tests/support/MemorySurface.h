#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ColorValue.h"
#include "platform/PixelSurface.h"

namespace tessarine::testing {

// A pixel surface in memory: the cheapest stand-in for a picture box, 32 x 32 unless told.
// A read outside gives FailedPixelRead and a write outside is dropped, as on a picture box.
class MemorySurface : public platform::PixelSurface {
public:
    explicit MemorySurface(int width = 32, int height = 32, RGBValue fill = 0)
        : width_(width), height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    RGBValue GetPixel(int x, int y) const override {
        return inside(x, y) ? pixels_[offset(x, y)] : FailedPixelRead;
    }
    void SetPixel(int x, int y, RGBValue colour) override {
        if (inside(x, y)) {
            pixels_[offset(x, y)] = colour;
        }
    }
    void Refresh() override {}

    // Sets a pixel without counting it as a write of the code under test.
    void Put(int x, int y, RGBValue colour) { pixels_[offset(x, y)] = colour; }
    RGBValue At(int x, int y) const { return pixels_[offset(x, y)]; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<RGBValue> pixels_;
};

// One clock shared by several surfaces, so that a test can tell which call came first.
struct CallClock {
    std::int64_t now = 0;
    std::int64_t tick() { return ++now; }
};

// A surface in memory that counts its reads, writes and refreshes and remembers when its
// first and last write and its refreshes happened on a shared clock.
class RecordingSurface final : public MemorySurface {
public:
    RecordingSurface(int width, int height, RGBValue fill = 0,
                     std::shared_ptr<CallClock> clock = std::make_shared<CallClock>())
        : MemorySurface(width, height, fill), clock_(std::move(clock)) {}

    RGBValue GetPixel(int x, int y) const override {
        ++reads;
        return MemorySurface::GetPixel(x, y);
    }
    void SetPixel(int x, int y, RGBValue colour) override {
        ++writes;
        const std::int64_t time = clock_->tick();
        if (firstWrite == 0) {
            firstWrite = time;
        }
        lastWrite = time;
        MemorySurface::SetPixel(x, y, colour);
    }
    void Refresh() override { refreshTimes.push_back(clock_->tick()); }

    mutable std::int64_t reads = 0;
    std::int64_t writes = 0;
    std::int64_t firstWrite = 0;
    std::int64_t lastWrite = 0;
    std::vector<std::int64_t> refreshTimes;

private:
    std::shared_ptr<CallClock> clock_;
};

} // namespace tessarine::testing
