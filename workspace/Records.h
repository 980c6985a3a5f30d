#pragma once
// The program's binary records. Each record reads and writes its fields at
// their offsets through RecordCodec; text fields keep their raw bytes so
// never-assigned fields and reserved bytes survive a round trip.
// Arrays that the files number from 1 are held with one unused element 0.

#include "platform/RecordCodec.h"

#include <array>
#include <cstdint>

using RecordCodec::FixedText;
using RecordCodec::RawBytes;

// One second of GPS/OBD-II values stored after each pulse word (46 bytes).
struct RunSampleRecord {
    static constexpr std::size_t kSize = 46;
    RawBytes<8> Reserved1{};
    double Latitude = 0;
    double Longitude = 0;
    std::int16_t SatsUsed = 0;
    float HDOP = 0;
    std::int16_t Quality = 0;
    float Speed = 0;
    std::int16_t Heading = 0;
    std::int16_t Node = 0;
    std::int16_t Reserved2 = 0;
    std::int16_t DelayNo = 0;
    std::int16_t Reserved3 = 0;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const RunSampleRecord&) const = default;
};

// Header of a run file (8448 bytes).
struct RunHeader {
    static constexpr std::size_t kSize = 8448;
    std::int16_t Version = 0;
    FixedText<32> RunName;
    double RunDate = 0;
    double RunTime = 0;
    std::int32_t SampleCount = 0;
    FixedText<10> Reserved1;
    std::int16_t CountNumber = 0;
    std::int16_t RunNumber = 0;
    FixedText<32> SiteCode;
    std::int16_t CalConstant = 0;
    std::int16_t Reserved2 = 0;
    std::int16_t Reserved3 = 0;
    std::int16_t BeforeOrAfter = 0;  // Boolean
    std::int16_t RunType = 0;        // Boolean
    std::int32_t Length = 0;
    std::int16_t Duration = 0;
    std::int16_t NumberOfSections = 0;
    std::int32_t Reserved4 = 0;
    std::int16_t DelayEventCount = 0;
    std::int16_t Reserved5 = 0;
    FixedText<2> Reserved6;
    std::array<FixedText<32>, 33> DelayKeyName{};   // 1..32
    std::array<std::int16_t, 33> DelayKeyUsed{};    // 1..32, Boolean
    std::array<std::int32_t, 33> DelayEventPos{};   // 1..32
    std::array<std::int16_t, 33> DelayEventKey{};   // 1..32
    std::array<FixedText<32>, 192> NodeName{};      // 0..191
    std::array<std::int32_t, 192> NodeDist{};       // 0..191
    FixedText<128> Notes;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const RunHeader&) const = default;
};

// Header of a study file (320 bytes).
struct StudyHeader {
    static constexpr std::size_t kSize = 320;
    std::int16_t Version = 0;
    FixedText<32> StudyName;
    double CreatedDate = 0;
    std::int16_t NumRuns = 0;
    FixedText<6> Reserved1;
    FixedText<6> Reserved2;
    FixedText<128> StudyNotes;
    FixedText<40> StreetName;
    std::int16_t Direction = 0;
    float StudyAvgDelay = 0;
    FixedText<1> StudyLOS;
    RawBytes<8> Reserved3{};
    RawBytes<8> Reserved4{};
    std::int16_t CriticalLane = 0;
    FixedText<71> Reserved5;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const StudyHeader&) const = default;
};

// One run of a study (128 bytes).
struct StudyRunEntry {
    static constexpr std::size_t kSize = 128;
    FixedText<80> RunFileName;
    std::int32_t ContDelayStart = 0;
    std::int32_t ContDelayEnd = 0;
    std::int32_t MeanSpotSpeed = 0;
    std::int32_t IdealSpeed = 0;
    std::int32_t ControlDelay = 0;
    FixedText<1> LOSGrade;
    std::int32_t StopDelay = 0;
    FixedText<23> Reserved;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const StudyRunEntry&) const = default;
};

// The settings (878 bytes).
struct PrefsRecord {
    static constexpr std::size_t kSize = 878;
    FixedText<80> TempRunsPath;
    FixedText<80> StudyGroupRootPath;
    FixedText<80> FieldDataPath;
    FixedText<80> ZKDFileName;
    FixedText<80> LastStudyGroupPath;
    FixedText<80> LastStudyName;
    FixedText<80> CurrentStudyGroupPath;
    FixedText<80> CurrentStudyName;
    std::int16_t UseStartUpWizard = 0;  // Boolean
    float SpeedFactor = 0;
    std::int16_t EnableStopDelay = 0;   // Boolean
    std::int16_t StopSpeedThreshold = 0;
    std::int16_t CommPortNumber = 0;
    std::int32_t BaudRate = 0;
    std::int16_t MetricUnits = 0;               // Boolean
    std::int16_t ConvertVer1Automatically = 0;  // Boolean
    FixedText<2> Reserved1;
    std::int16_t ShowRunNames = 0;     // Boolean
    std::int16_t ShowPageNumbers = 0;  // Boolean
    std::int16_t Reserved2 = 0;
    FixedText<18> Reserved3;
    std::array<FixedText<64>, 4> ReportHeading{};  // 1..3

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const PrefsRecord&) const = default;
};
