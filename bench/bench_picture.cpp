// Making a 32 x 32 picture of a large one: the resampling alone on a 4000 x 3000 picture
// (decoding not counted), and one live update of the fit window while the user drags the
// square: the new result from the working picture, and the window repainted.

#include <random>
#include <vector>

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app/AdjustmentControls.h"
#include "app/FitWindow.h"
#include "app/PictureSelector.h"
#include "bench/BenchSupport.h"
#include "picture/Resample.h"
#include "picture/qt/PictureFit.h"

namespace {

using namespace tessarine;

constexpr int PhotoWidth = 4000;
constexpr int PhotoHeight = 3000;

std::vector<picture::PackedColor> noisePhoto() {
    std::vector<picture::PackedColor> pixels(static_cast<std::size_t>(PhotoWidth) * PhotoHeight);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> channel(0, 255);
    for (auto& pixel : pixels) {
        pixel = picture::PackColor(channel(random), channel(random), channel(random));
    }
    return pixels;
}

void Reduce4000x3000(benchmark::State& state) {
    const auto mode = static_cast<picture::FitMode>(state.range(0));
    const std::vector<picture::PackedColor> pixels = noisePhoto();
    const picture::PixelView view{pixels.data(), PhotoWidth, PhotoHeight, PhotoWidth};
    for (auto _ : state) {
        picture::PixelGrid grid =
            picture::FitToSquare(view, mode, picture::PackColor(255, 255, 255));
        benchmark::DoNotOptimize(grid.pixels.data());
    }
}
BENCHMARK(Reduce4000x3000)
    ->Arg(static_cast<int>(picture::FitMode::Fill))
    ->Arg(static_cast<int>(picture::FitMode::Fit))
    ->Unit(benchmark::kMillisecond);

// A 4000 x 3000 photo decoded for the fit as the window gets it.
SourcePicture decodedPhoto() {
    QImage photo(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            line[x] = qRgb(x * 255 / PhotoWidth, y * 255 / PhotoHeight, (x ^ y) & 0xFF);
        }
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    photo.save(path, "JPEG", 90);
    return picture::LoadForFit(path);
}

void FitWindowLiveUpdate(benchmark::State& state) {
    const SourcePicture decoded = decodedPhoto();
    if (!decoded.loaded()) {
        state.SkipWithError("the photo did not decode");
        return;
    }
    FitWindow window(decoded.picture, decoded.size, QStringLiteral("photo.jpg"), 0xFFFFFFFF);
    window.show();
    PictureSelector* selector = window.Selector();
    QRectF square = selector->Selection();
    double step = 1.0;
    for (auto _ : state) {
        // One mouse move of the drag: a new square, a new result, the window painted.
        square.translate(step, 0);
        if (square.right() >= decoded.picture.width() || square.left() <= 0) {
            step = -step;
        }
        selector->SetSelection(square);
        window.repaint();
    }
    state.counters["working_width"] = decoded.picture.width();
}
BENCHMARK(FitWindowLiveUpdate)->Unit(benchmark::kMillisecond);

// The same photo with all four adjustments set: one step of a slider makes the result
// again and paints the window; then one mouse move of a drag does.
void FitWindowLiveUpdateWithAdjustments(benchmark::State& state) {
    const SourcePicture decoded = decodedPhoto();
    if (!decoded.loaded()) {
        state.SkipWithError("the photo did not decode");
        return;
    }
    FitWindow window(decoded.picture, decoded.size, QStringLiteral("photo.jpg"), 0xFFFFFFFF);
    window.SetAdjustments({.brightness = 0.5, .contrast = 0.3, .saturation = 0.2, .gamma = 1.2});
    window.show();
    QSlider* brightness = window.AdjustmentSliders()->Slider(0);
    PictureSelector* selector = window.Selector();
    QRectF square = selector->Selection();
    double step = 1.0;
    bool slide = true;
    for (auto _ : state) {
        if (slide) {
            brightness->setValue(brightness->value() == 50 ? 55 : 50);
        } else {
            square.translate(step, 0);
            if (square.right() >= decoded.picture.width() || square.left() <= 0) {
                step = -step;
            }
            selector->SetSelection(square);
        }
        slide = !slide;
        window.repaint();
    }
}
BENCHMARK(FitWindowLiveUpdateWithAdjustments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
