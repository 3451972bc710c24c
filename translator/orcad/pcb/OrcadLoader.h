// The record reader of Layout boards and footprint libraries: a flat run
// of records (16-bit kind, 16-bit unsigned length, body), read into a
// TOrcadPCB with every record's size checked and the name records bound to
// the record after them.
#pragma once

#include <cstdint>
#include <memory>

#include "OrcadFile.h"

struct IHandler_Status;
class TReportManager;

// Load status codes; a normal end leaves the length of the last record.
constexpr int32_t cLoadFailed = 392000;      // layer before the global record, or no global record
constexpr int32_t cLoadBadVersion = 392025;  // header names a version other than 7
constexpr int32_t cLoadShortHeader = 392086; // fewer than 4 bytes for a record header
constexpr int32_t cLoadBadHeader = 392088;   // kind 0 or less, or length 0
constexpr int32_t cLoadShortBody = 392090;   // fewer bytes than the length says

inline bool IsLoadFailure(int32_t status) { return status >= cLoadFailed; }

class TOrcadLoader {
public:
    TReportManager* Report = nullptr;
    int32_t Status = 0;

    // The model, or nullptr when the file cannot be opened (Status is then
    // cLoadFailed). A file whose first record is not a header, or that holds
    // no global record, is a failed load: the translations need both.
    std::unique_ptr<TOrcadPCB> Load(const AnsiString& path, IHandler_Status* status, int32_t span);

private:
    // The body length, or an error code (kind set to cLoadFailed).
    int32_t ReadRecord(int32_t& kind, TRecordBody& body);
    void BindNames(int16_t kind, TRecordBody& body);
    void AppendName(const AnsiString& text);
    void CheckPadCount(TRecordBody& body, int32_t available);
    void SendProgress(double done);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0, at_ = 0;
    TOrcadPCB* model_ = nullptr;
    int16_t nameRun_ = 0;
    int32_t nameTotal_ = 0;
    IHandler_Status* status_ = nullptr;
    int32_t span_ = 0, sent_ = 0;
    double fileSize_ = 0;
};
