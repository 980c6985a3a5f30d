/*
 * Maps each on-disk record to its fields at fixed byte offsets, using the RecordCodec Get and Put
 * helpers and the text fields' own Read and Write. Each record's Read fills its fields from a
 * buffer, and its Write lays them back at the same offsets. Neither checks the buffer's length, so
 * the caller must pass a buffer that reaches at least to the record's last field.
 */
#include "workspace/Records.h"

using namespace RecordCodec;

// Fields are packed with no padding: each offset is the previous one plus that field's size. For
// example, HDOP, a four-byte float, starts at 26, right after the two-byte SatsUsed at 24.
void RunSampleRecord::Read(const unsigned char* p) {
    ReadRaw(Reserved1, p + 0);
    Latitude = GetF64(p + 8);
    Longitude = GetF64(p + 16);
    SatsUsed = GetI16(p + 24);
    HDOP = GetF32(p + 26);
    Quality = GetI16(p + 30);
    Speed = GetF32(p + 32);
    Heading = GetI16(p + 36);
    Node = GetI16(p + 38);
    Reserved2 = GetI16(p + 40);
    DelayNo = GetI16(p + 42);
    Reserved3 = GetI16(p + 44);
}

void RunSampleRecord::Write(unsigned char* p) const {
    WriteRaw(Reserved1, p + 0);
    PutF64(p + 8, Latitude);
    PutF64(p + 16, Longitude);
    PutI16(p + 24, SatsUsed);
    PutF32(p + 26, HDOP);
    PutI16(p + 30, Quality);
    PutF32(p + 32, Speed);
    PutI16(p + 36, Heading);
    PutI16(p + 38, Node);
    PutI16(p + 40, Reserved2);
    PutI16(p + 42, DelayNo);
    PutI16(p + 44, Reserved3);
}

// Uses the same offsets as the version-1 header in OldRunFile.cpp up to Reserved1. After that the
// fields shift, with CountNumber at 60 there but at 64 here.
void RunHeader::Read(const unsigned char* p) {
    Version = GetI16(p + 0);
    RunName.Read(p + 2);
    RunDate = GetF64(p + 34);
    RunTime = GetF64(p + 42);
    SampleCount = GetI32(p + 50);
    Reserved1.Read(p + 54);
    CountNumber = GetI16(p + 64);
    RunNumber = GetI16(p + 66);
    SiteCode.Read(p + 68);
    CalConstant = GetI16(p + 100);
    Reserved2 = GetI16(p + 102);
    Reserved3 = GetI16(p + 104);
    BeforeOrAfter = GetI16(p + 106);
    RunType = GetI16(p + 108);
    Length = GetI32(p + 110);
    Duration = GetI16(p + 114);
    NumberOfSections = GetI16(p + 116);
    Reserved4 = GetI32(p + 118);
    // DelayEventCount and Reserved5 take bytes 122 to 125. Reserved6 takes the two bytes up to
    // 128, where the delay tables begin.
    DelayEventCount = GetI16(p + 122);
    Reserved5 = GetI16(p + 124);
    Reserved6.Read(p + 126);
    // Delay entries are numbered 1 to 32; element 0 is neither read nor written. The four tables
    // sit end to end: DelayKeyName for k = 32 starts at 128 + 32*31 = 1120 and ends at 1152, where
    // DelayKeyUsed begins. The later tables end at 1216, 1344 and 1408, the last being where the
    // node table starts.
    for (int k = 1; k <= 32; ++k) {
        DelayKeyName[k].Read(p + 128 + 32 * (k - 1));
        DelayKeyUsed[k] = GetI16(p + 1152 + 2 * (k - 1));
        DelayEventPos[k] = GetI32(p + 1216 + 4 * (k - 1));
        DelayEventKey[k] = GetI16(p + 1344 + 2 * (k - 1));
    }
    // Unlike delay entries, nodes run from 0, and all 192 are stored. Node n's name is at 1408 +
    // 32n and its distance at 7552 + 4n; the names end at 1408 + 32*192 = 7552.
    for (int n = 0; n < 192; ++n) {
        NodeName[n].Read(p + 1408 + 32 * n);
        NodeDist[n] = GetI32(p + 7552 + 4 * n);
    }
    // Notes follows the last distance, at 7552 + 4*192 = 8320.
    Notes.Read(p + 8320);
}

// Must keep exactly the offsets used by Read above. A field moved in only one of the two would be
// read back from the wrong bytes.
void RunHeader::Write(unsigned char* p) const {
    PutI16(p + 0, Version);
    RunName.Write(p + 2);
    PutF64(p + 34, RunDate);
    PutF64(p + 42, RunTime);
    PutI32(p + 50, SampleCount);
    Reserved1.Write(p + 54);
    PutI16(p + 64, CountNumber);
    PutI16(p + 66, RunNumber);
    SiteCode.Write(p + 68);
    PutI16(p + 100, CalConstant);
    PutI16(p + 102, Reserved2);
    PutI16(p + 104, Reserved3);
    PutI16(p + 106, BeforeOrAfter);
    PutI16(p + 108, RunType);
    PutI32(p + 110, Length);
    PutI16(p + 114, Duration);
    PutI16(p + 116, NumberOfSections);
    PutI32(p + 118, Reserved4);
    PutI16(p + 122, DelayEventCount);
    PutI16(p + 124, Reserved5);
    Reserved6.Write(p + 126);
    for (int k = 1; k <= 32; ++k) {
        DelayKeyName[k].Write(p + 128 + 32 * (k - 1));
        PutI16(p + 1152 + 2 * (k - 1), DelayKeyUsed[k]);
        PutI32(p + 1216 + 4 * (k - 1), DelayEventPos[k]);
        PutI16(p + 1344 + 2 * (k - 1), DelayEventKey[k]);
    }
    for (int n = 0; n < 192; ++n) {
        NodeName[n].Write(p + 1408 + 32 * n);
        PutI32(p + 7552 + 4 * n, NodeDist[n]);
    }
    Notes.Write(p + 8320);
}

void StudyHeader::Read(const unsigned char* p) {
    Version = GetI16(p + 0);
    StudyName.Read(p + 2);
    CreatedDate = GetF64(p + 34);
    NumRuns = GetI16(p + 42);
    Reserved1.Read(p + 44);
    Reserved2.Read(p + 50);
    StudyNotes.Read(p + 56);
    StreetName.Read(p + 184);
    Direction = GetI16(p + 224);
    StudyAvgDelay = GetF32(p + 226);
    // StudyLOS takes the single byte 230. That puts the two 8-byte raw reserved blocks at 231 and
    // 239, and CriticalLane on the odd offset 247.
    StudyLOS.Read(p + 230);
    ReadRaw(Reserved3, p + 231);
    ReadRaw(Reserved4, p + 239);
    CriticalLane = GetI16(p + 247);
    Reserved5.Read(p + 249);
}

void StudyHeader::Write(unsigned char* p) const {
    PutI16(p + 0, Version);
    StudyName.Write(p + 2);
    PutF64(p + 34, CreatedDate);
    PutI16(p + 42, NumRuns);
    Reserved1.Write(p + 44);
    Reserved2.Write(p + 50);
    StudyNotes.Write(p + 56);
    StreetName.Write(p + 184);
    PutI16(p + 224, Direction);
    PutF32(p + 226, StudyAvgDelay);
    StudyLOS.Write(p + 230);
    WriteRaw(Reserved3, p + 231);
    WriteRaw(Reserved4, p + 239);
    PutI16(p + 247, CriticalLane);
    Reserved5.Write(p + 249);
}

void StudyRunEntry::Read(const unsigned char* p) {
    RunFileName.Read(p + 0);
    ContDelayStart = GetI32(p + 80);
    ContDelayEnd = GetI32(p + 84);
    MeanSpotSpeed = GetI32(p + 88);
    IdealSpeed = GetI32(p + 92);
    ControlDelay = GetI32(p + 96);
    // LOSGrade is one byte at 100, which puts StopDelay, a four-byte integer, at 101 with no
    // padding before it.
    LOSGrade.Read(p + 100);
    StopDelay = GetI32(p + 101);
    Reserved.Read(p + 105);
}

void StudyRunEntry::Write(unsigned char* p) const {
    RunFileName.Write(p + 0);
    PutI32(p + 80, ContDelayStart);
    PutI32(p + 84, ContDelayEnd);
    PutI32(p + 88, MeanSpotSpeed);
    PutI32(p + 92, IdealSpeed);
    PutI32(p + 96, ControlDelay);
    LOSGrade.Write(p + 100);
    PutI32(p + 101, StopDelay);
    Reserved.Write(p + 105);
}

// Eight path and name fields of 80 bytes each fill bytes 0 to 639; the numeric settings follow
// from 640.
void PrefsRecord::Read(const unsigned char* p) {
    TempRunsPath.Read(p + 0);
    StudyGroupRootPath.Read(p + 80);
    FieldDataPath.Read(p + 160);
    ZKDFileName.Read(p + 240);
    LastStudyGroupPath.Read(p + 320);
    LastStudyName.Read(p + 400);
    CurrentStudyGroupPath.Read(p + 480);
    CurrentStudyName.Read(p + 560);
    UseStartUpWizard = GetI16(p + 640);
    SpeedFactor = GetF32(p + 642);
    EnableStopDelay = GetI16(p + 646);
    StopSpeedThreshold = GetI16(p + 648);
    CommPortNumber = GetI16(p + 650);
    BaudRate = GetI32(p + 652);
    MetricUnits = GetI16(p + 656);
    ConvertVer1Automatically = GetI16(p + 658);
    Reserved1.Read(p + 660);
    ShowRunNames = GetI16(p + 662);
    ShowPageNumbers = GetI16(p + 664);
    Reserved2 = GetI16(p + 666);
    Reserved3.Read(p + 668);
    // Report headings are numbered 1 to 3, 64 bytes each, at 686, 750 and 814; element 0 is not
    // stored.
    for (int i = 1; i <= 3; ++i) ReportHeading[i].Read(p + 686 + 64 * (i - 1));
}

void PrefsRecord::Write(unsigned char* p) const {
    TempRunsPath.Write(p + 0);
    StudyGroupRootPath.Write(p + 80);
    FieldDataPath.Write(p + 160);
    ZKDFileName.Write(p + 240);
    LastStudyGroupPath.Write(p + 320);
    LastStudyName.Write(p + 400);
    CurrentStudyGroupPath.Write(p + 480);
    CurrentStudyName.Write(p + 560);
    PutI16(p + 640, UseStartUpWizard);
    PutF32(p + 642, SpeedFactor);
    PutI16(p + 646, EnableStopDelay);
    PutI16(p + 648, StopSpeedThreshold);
    PutI16(p + 650, CommPortNumber);
    PutI32(p + 652, BaudRate);
    PutI16(p + 656, MetricUnits);
    PutI16(p + 658, ConvertVer1Automatically);
    Reserved1.Write(p + 660);
    PutI16(p + 662, ShowRunNames);
    PutI16(p + 664, ShowPageNumbers);
    PutI16(p + 666, Reserved2);
    Reserved3.Write(p + 668);
    for (int i = 1; i <= 3; ++i) ReportHeading[i].Write(p + 686 + 64 * (i - 1));
}
