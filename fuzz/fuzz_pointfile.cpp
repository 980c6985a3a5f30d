// Feeds arbitrary bytes to the point-file reader (every kind, both read
// modes) and to the reader of our .pdb databases and the handheld loaders.
// The first byte picks the target; for .pdb input the checksum is made
// right half of the time so the fuzzer reaches past it.

#include "fieldlogs/HandheldPoints.h"
#include "fieldlogs/PointFiles.h"
#include "platform/HandheldDb.h"
#include "platform/RecordCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (selector < 128) {
        const PointFiles::PointFileKind kinds[] = {PointFiles::PointFileKind::GPS,
                                                   PointFiles::PointFileKind::OBD,
                                                   PointFiles::PointFileKind::GPSOBD};
        PointFiles::PointFile f;
        const auto kind = kinds[selector % 3];
        const auto mode = (selector & 4) ? PointFiles::ReadMode::AllRecords
                                         : PointFiles::ReadMode::StopAtRunZero;
        if (PointFiles::ParsePointFile(bytes, kind, f, mode) == PointFiles::ReadStatus::Ok) {
            // What was read must build back into a file of whole records.
            QByteArray again = kind == PointFiles::PointFileKind::GPS
                                   ? PointFiles::BuildGpsFile(f.prefix, f.header, f.gps)
                               : kind == PointFiles::PointFileKind::OBD
                                   ? PointFiles::BuildObdFile(f.prefix, f.header, f.obd)
                                   : PointFiles::BuildGpsObdFile(f.prefix, f.header, f.gpsobd);
            if ((again.size() - PointFiles::kDataOffset) % PointFiles::kRecordSize != 0) __builtin_trap();
        }
        return 0;
    }
    if ((selector & 1) && bytes.size() >= 4) {
        auto* p = reinterpret_cast<unsigned char*>(bytes.data());
        RecordCodec::PutI32(p + bytes.size() - 4,
                            std::int32_t(HandheldDb::Crc32(p, std::size_t(bytes.size() - 4))));
    }
    auto db = HandheldDb::PdbFile::FromBytes(bytes);
    if (!db) return 0;
    if (selector & 2) {
        (void)HandheldPoints::LoadGpsTable(*db, HandheldPoints::HandheldForm::Pdb);
    } else {
        (void)HandheldPoints::LoadObdTable(*db, HandheldPoints::HandheldForm::Pdb);
    }
    return 0;
}
