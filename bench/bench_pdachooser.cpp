// A day of Quorvin points at 1 Hz (86,400 records, about 4 MB) on the
// handheld: copy the database to the desktop through the link and list the
// field data folder with it.

#include "BenchSupport.h"

#include "fieldlogs/PdaChooser.h"
#include "fieldlogs/PocketPcLink.h"
#include "platform/Grid.h"
#include "platform/HandheldDb.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QTemporaryDir>

using HandheldDb::FieldType;
using HandheldDb::FieldValue;

namespace {

// Builds the whole day in memory, one record per second, then writes it in one call as a
// nine-column GPSData table; the caller skips the benchmark when this returns false.
bool WriteADayOnTheDevice(const QString& path) {
    const std::vector<FieldType> types{FieldType::Date,   FieldType::Long, FieldType::Long,
                                       FieldType::Single, FieldType::Single, FieldType::Long,
                                       FieldType::Long,   FieldType::Long, FieldType::Long};
    std::vector<std::vector<FieldValue>> records;
    // Reserving all 86,400 records up front keeps the loop from reallocating the outer vector as
    // it grows.
    records.reserve(86400);
    // The date field moves by a fraction of a day per record, so i = 43200 gives 39217.5 and the
    // last record falls just short of 39218.
    for (int i = 0; i < 86400; ++i)
        records.push_back({FieldValue::Date(39217.0 + i / 86400.0), FieldValue::Long(45301234 + i),
                           FieldValue::Long(122301234 + i), FieldValue::Single(float(i % 45)),
                           FieldValue::Single(0.9f), FieldValue::Long(2 * 10000 + (i % 360) * 10),
                           FieldValue::Long(8002), FieldValue::Long(-1),
                           FieldValue::Long(7 * 100000 + (1 + i / 600) * 1000 + (i % 600) / 100)});
    return HandheldDb::WritePdb(path, QStringLiteral("GPSData"), types, records);
}

void BM_CopyAndListADayOfGpsPoints(benchmark::State& state) {
    QTemporaryDir dir;
    const QString device = dir.filePath("device/");
    const QString field = dir.filePath("field/");
    // The database goes under Program Files/Quorvin in the device folder, where the copy step
    // looks for it.
    QDir().mkpath(device + "Program Files/Quorvin");
    QDir().mkpath(field);
    if (!WriteADayOnTheDevice(device + "Program Files/Quorvin/GPSData.pdb")) {
        state.SkipWithError("could not write the device database");
        return;
    }
    // Each run has its own device folder: start without a link.
    modWinCERAPIConnectionHandler::ResetForTests();
    // The link's device root is pointed at the temporary device folder, so the copy reads the
    // database written above.
    modWinCERAPIConnectionHandler::Override().deviceRoot = device;
    // The delay hook is replaced with one that does nothing, so any waiting in the copy does not
    // enter the timed loop.
    PdaChooser::SetDelayForTests([](int) {});
    Prompts::ScriptedPrompts prompts;
    GridModel files;
    PdaChooser::SetUpFileGrid(files, PdaChooser::Logger::Gps);
    // Each iteration copies the database again and lists the field folder; the pass fails unless
    // exactly one file is listed and no prompt was logged.
    for (auto _ : state) {
        PdaChooser::CopyDatabaseFromPDA(PdaChooser::Logger::Gps, field);
        if (PdaChooser::FillFileGrid(files, PdaChooser::Logger::Gps, field) != 1 ||
            !prompts.log.empty()) {
            state.SkipWithError(prompts.log.empty() ? "listing failed" : "a box was shown");
            return;
        }
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_CopyAndListADayOfGpsPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace
