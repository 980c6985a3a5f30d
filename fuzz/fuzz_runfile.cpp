// Feeds arbitrary bytes to the run file reader, header only or whole, and
// takes a run it accepts through what opening it in the speed-profile
// window does: the event scan, the control-delay computation and every
// drawing step in both modes.
//
// Input: 1 selector byte (bit 0 whole file, bit 1 metric units, bit 2 time
// mode), the settings' speed factor (float) and stop threshold (16-bit),
// the section's start and end seconds and the study entry's section start,
// end and ideal speed (32-bit each), then the run file's bytes.

#include "analysis/ControlDelay.h"
#include "analysis/SpeedProfilePlot.h"
#include "fuzz/FuzzSupport.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t kPrefix = 1 + 4 + 2 + 4 * 5;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kPrefix) return 0;
    const std::uint8_t selector = data[0];
    const bool whole = selector & 1;
    Prompts::ScriptedPrompts prompts;
    const QByteArray bytes = FuzzSupport::Bytes(data + kPrefix, size - kPrefix);

    modMain::ResetState();
    RunHeader rec;
    const modMain::RunFileResult read =
        modMain::ParseRunFile(bytes, rec, QStringLiteral("r"), whole);
    if (!read) {
        if (modMain::RunFileStatusText(read, QStringLiteral("/fuzz/"), QStringLiteral("r"))
                .isEmpty())
            __builtin_trap();
        if (!modMain::RunPulses.empty()) __builtin_trap();  // a refused file changes nothing
        return 0;
    }
    if (rec.SampleCount < 0 || rec.SampleCount > modMain::kMaxRunSeconds) __builtin_trap();
    if (!whole) return 0;
    if (modMain::RunPulses.size() != static_cast<std::size_t>(rec.SampleCount) + 1 ||
        modMain::RunSamples.size() != modMain::RunPulses.size())
        __builtin_trap();

    const unsigned char* p = data + 1;
    PrefsRecord& prefs = modMain::Prefs;
    prefs = PrefsRecord{};
    prefs.SpeedFactor = RecordCodec::GetF32(p);
    prefs.StopSpeedThreshold = RecordCodec::GetI16(p + 4);
    prefs.MetricUnits = (selector & 2) ? RecordCodec::kTrue : RecordCodec::kFalse;
    ControlDelay::Section section;
    section.timeMode = selector & 4;
    section.startSecond = RecordCodec::GetI32(p + 6);
    section.endSecond = RecordCodec::GetI32(p + 10);
    StudyRunEntry entry;
    entry.ContDelayStart = RecordCodec::GetI32(p + 14);
    entry.ContDelayEnd = RecordCodec::GetI32(p + 18);
    entry.IdealSpeed = RecordCodec::GetI32(p + 22);

    modMain::CurRun = rec;
    modMain::ScanRunEvents();
    modMain::StudyRuns.assign(2, entry);
    (void)ControlDelay::CalcControlDelay(modMain::CurRun, modMain::RunPulses, prefs,
                                         modMain::StudyRuns[1], section);
    (void)ControlDelay::IdealSpeedBoxValue(static_cast<float>(modMain::StudyRuns[1].IdealSpeed));

    Drawing::Surface surface;
    SpeedProfile::Plot plot(surface);
    plot.SetupGeometry(selector & 2);
    plot.EntryIndex = 1;
    plot.StartSecond = section.startSecond;
    plot.EndSecond = section.endSecond;
    for (bool timeMode : {false, true}) {
        plot.TimeMode = timeMode;
        plot.ChoosePlotScale(plot.UnitsPerDivision);
        plot.SetupScrollBar();
        plot.Redraw();
        plot.ShadeUnderCurve();
        surface.Clear();
    }
    return 0;
}
