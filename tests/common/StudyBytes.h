#pragma once
// A study entry as a saved study file holds it, read at the entry's
// offsets: the 320-byte header, then 128 bytes per entry.

#include "platform/RecordCodec.h"

#include <QByteArray>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>

namespace TestSupport {

struct SavedEntry {
    QByteArray runName;  // 80 bytes as stored
    std::int32_t contDelayStart = 0, contDelayEnd = 0, meanSpotSpeed = 0, idealSpeed = 0,
                 controlDelay = 0;
    char losGrade = 0;
    std::int32_t stopDelay = 0;
    bool operator==(const SavedEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SavedEntry& e) {
    return os << '"' << e.runName.trimmed().toStdString() << "\" " << e.contDelayStart << "-"
              << e.contDelayEnd << " ft, mean " << e.meanSpotSpeed << ", ideal " << e.idealSpeed
              << ", delay " << e.controlDelay << " '" << e.losGrade << "', stop " << e.stopDelay;
}

// Entry `index` (1-based) of the study file's bytes.
inline SavedEntry EntryOnDisk(const QByteArray& study, int index) {
    if (study.size() < 320 + 128 * index) {
        ADD_FAILURE() << "the study file holds no entry " << index;
        return {};
    }
    const auto* p = reinterpret_cast<const unsigned char*>(study.constData()) + 320 + 128 * (index - 1);
    return {study.mid(320 + 128 * (index - 1), 80),
            RecordCodec::GetI32(p + 80), RecordCodec::GetI32(p + 84), RecordCodec::GetI32(p + 88),
            RecordCodec::GetI32(p + 92), RecordCodec::GetI32(p + 96), static_cast<char>(p[100]),
            RecordCodec::GetI32(p + 101)};
}

// The number of entries the study file's header announces (NumRuns).
inline int EntriesAnnounced(const QByteArray& study) {
    if (study.size() < 320) return -1;
    return RecordCodec::GetI16(reinterpret_cast<const unsigned char*>(study.constData()) + 42);
}

}  // namespace TestSupport
