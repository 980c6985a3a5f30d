// Feeds arbitrary bytes to the point-grid loaders of every point-file kind:
// laptop GPS, OBD-II and GPS/OBD-II files and the handheld GPS and OBD-II
// databases (.pdb and .mdb), each filling a real grid as its window does.
//
// Input: 1 selector byte (its value modulo 7 picks the loader), then the
// file's bytes. For a .pdb the checksum is made right when bit 3 is set so
// the fuzzer reaches past it. The laptop files and the .pdb databases are
// parsed from the bytes; an .mdb goes through mdbtools, which reads files
// only, so its bytes are written to a file first. libmdb runs in a child
// process of its own (platform/ForkedRead.h): a crash inside it ends only
// that child and is reported as a damaged database, and the fuzzer sees
// neither that crash nor libmdb's coverage.

#include "fieldlogs/PointGridLoad.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Grid.h"
#include "platform/HandheldDb.h"
#include "platform/RecordCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int which = data[0] % 7;
    QByteArray bytes = FuzzSupport::Bytes(data + 1, size - 1);
    if ((which == 3 || which == 4) && (data[0] & 8) && bytes.size() >= 4) {
        auto* p = reinterpret_cast<unsigned char*>(bytes.data());
        RecordCodec::PutI32(p + bytes.size() - 4,
                            std::int32_t(HandheldDb::Crc32(p, std::size_t(bytes.size() - 4))));
    }
    Prompts::ScriptedPrompts prompts;
    const QString& folder = FuzzSupport::Folder();
    const QString name = QStringLiteral("p");
    if (which >= 5) FuzzSupport::Write(QStringLiteral("p.mdb"), bytes.constData(), std::size_t(bytes.size()));
    GridModel grid;
    PointGridLoad::LoadResult r;
    switch (which) {
    case 0: r = PointGridLoad::ParseGpsFile(grid, name, bytes); break;
    case 1: r = PointGridLoad::ParseObdFile(grid, name, bytes); break;
    case 2: r = PointGridLoad::ParseGpsObdFile(grid, name, bytes); break;
    case 3: r = PointGridLoad::ParsePdaPdbGps(grid, name, bytes); break;
    case 4: r = PointGridLoad::ParsePdaPdbObd(grid, name, bytes); break;
    case 5: r = PointGridLoad::LoadPdaMdbGps(grid, folder, name); break;
    case 6: r = PointGridLoad::LoadPdaMdbObd(grid, folder, name); break;
    }
    if (r.rowsLoaded < 0 || (r.sourceLoaded && grid.rowCount() < r.rowsLoaded)) __builtin_trap();
    return 0;
}
