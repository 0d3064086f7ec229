// SPDX-License-Identifier: MIT
// The cost of repainting the three glyph buttons: the first paint after a strip
// is loaded (state pictures made) against later repaints (pictures reused), with
// the frames alone, no strip, as the floor. Runs offscreen; for steadier figures
//   build/bench/glyph/bench_glyph --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "glyph/tspeedbutton.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// The three buttons as the main window sets them up.
struct Group {
    std::unique_ptr<QWidget> box;
    std::array<TSpeedButton*, 3> buttons{};
    QImage surface{170, 73, QImage::Format_ARGB32_Premultiplied};

    Group()
    {
        box = std::make_unique<QWidget>();
        box->resize(170, 73);
        const QPoint places[] = {{15, 25}, {67, 25}, {119, 25}};
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new TSpeedButton(box.get());
            buttons[i]->setGeometry(QRect(places[i], QSize(35, 35)));
            buttons[i]->setNumGlyphs(2);
        }
        buttons[1]->setEnabled(false);
        buttons[2]->setAllowAllUp(true);
        buttons[2]->setGroupIndex(1);
        buttons[2]->setDown(true);
    }
    void load(const QImage& strip)
    {
        for (TSpeedButton* button : buttons) {
            button->Glyph().setImage(strip, 24);
        }
    }
    void repaint() { box->render(&surface); }
};

// A strip with white, gray and a transparent colour, so the disabled picture
// has real recolouring to do.
QImage strip(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int kind = (x * 7 + y * 3) % 5;
            image.setPixel(x, y,
                           kind == 0   ? qRgb(255, 255, 255)
                           : kind == 1 ? qRgb(128, 128, 128)
                           : kind == 2 ? qRgb(0, 128, 128)
                                       : qRgb(x, y, 200));
        }
    }
    image.setPixel(0, height - 1, qRgb(0, 128, 128));
    return image;
}

void frames_only(benchmark::State& state)
{
    Group group;
    group.repaint();
    for (auto _ : state) {
        group.repaint();
    }
}

void first_paint(benchmark::State& state)
{
    Group group;
    const QImage image = strip(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // Reloading the strip drops every picture, as loading a file does.
        group.load(image);
        group.repaint();
    }
    state.counters["pictures"] = benchmark::Counter(double(group.buttons[0]->picturesMade()),
                                                    benchmark::Counter::kAvgIterations);
}

void steady(benchmark::State& state)
{
    Group group;
    group.load(strip(int(state.range(0)), int(state.range(1))));
    group.repaint();
    const int made = group.buttons[0]->picturesMade();
    for (auto _ : state) {
        group.repaint();
    }
    state.counters["pictures"] = double(group.buttons[0]->picturesMade() - made);
}

void make_picture(benchmark::State& state)
{
    const QImage image = strip(int(state.range(0)), int(state.range(1)));
    const GlyphStrip glyphStrip{image, 24, 2, qRgb(0, 128, 128)};
    const FaceColours colours{qRgb(212, 208, 200), qRgb(255, 255, 255), qRgb(128, 128, 128)};
    const auto which = static_cast<ButtonState>(state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeStatePicture(glyphStrip, which, colours));
    }
}

BENCHMARK(make_picture)
    ->Name("make_picture")
    ->ArgNames({"w", "h", "state"})
    ->Args({512, 128, 0})
    ->Args({512, 128, 1});
BENCHMARK(frames_only)->Name("repaint_no_strip");
BENCHMARK(first_paint)->Name("repaint_first_paint")->Args({64, 16})->Args({512, 128});
BENCHMARK(steady)->Name("repaint_steady")->Args({64, 16})->Args({512, 128});

// Prints the table as usual and keeps each run's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // CPU time: the machine is shared, and wall time counts the other loads.
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median, which comes after the single runs, wins.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                nanoseconds[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& ns = reporter.nanoseconds;
    const auto floor = ns.find("repaint_no_strip");
    std::printf("\nCPU time ratios\n%-22s %14s %14s %16s\n", "strip", "first/steady",
                "steady/floor", "first/floor");
    for (const char* size : {"64/16", "512/128"}) {
        const auto first = ns.find(std::string("repaint_first_paint/") + size);
        const auto steadyRun = ns.find(std::string("repaint_steady/") + size);
        if (first == ns.end() || steadyRun == ns.end() || floor == ns.end()) {
            continue;
        }
        std::printf("%-22s %14.2f %14.2f %16.2f\n", size, first->second / steadyRun->second,
                    steadyRun->second / floor->second, first->second / floor->second);
    }
    benchmark::Shutdown();
    return 0;
}
