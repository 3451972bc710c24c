/*
 * Reads the whole file into memory and cuts it into records, storing those whose kind the model
 * has a list for. Load runs the loop: ReadRecord moves a shared read position, name records gather
 * in the model's name list, and BindNames writes their indexes into the body of the next stored
 * record. The total and the current run of names are the state shared between these steps, so the
 * run is reset after each record that is not a plain name. The file must open with a header, and
 * the global record must come before the first layer. Size mismatches go to the report and do not
 * stop the load.
 */
#include "OrcadLoader.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "ComBase.h"
#include "RT_ClientAPI.h"
#include "RT_Importer.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "ReportManager.h"

namespace {

constexpr uint16_t cBusyCursor = static_cast<uint16_t>(-11);

// The body length a kind must have (0: any), from the body itself for the
// kinds that carry a count.
int64_t ExpectedLength(int16_t kind, const TRecordBody& b) {
    // For counted kinds the length follows from the count in the body: a footprint with 8 pads
    // must have 52 + 20 * 8 = 212 bytes. Load asks before BindNames can lower that count, so the
    // check uses the count as the file states it.
    switch (kind) {
        case okHeader: return 44;
        case okGlobal: return 1054;
        case okNetClass: return 228;
        case okParameter: return 148;
        case okLayer: return 52;
        case okPadstack: return 756;
        case okFootprint: return 52 + 20 * int64_t(I16(&b, 8));
        case okPackage: return 32 + 16 * int64_t(I16(&b, 8));
        case okComponent: return 60;
        case okNet: return 44;
        case okConnection: return 36 + 20 * int64_t(I16(&b, 34));
        case okObstacle: return 52 + 20 * int64_t(I16(&b, 46));
        case okText: return 156;
        case okColour: return 12;
        case okAttribute: return 52;
        case okHost: return 848;
        case okError: return 52;
        case okPin: return 16;
        case okSpareVia: return 4;
        case okObstacleInstance: return 12;
        default: return 0;
    }
}

// The report's size-warning kind of a record kind; -1 for none.
int SizeWarningKind(int16_t kind) {
    // The default covers the run from layer to text: with okLayer at 6, as the dump numbering
    // below implies, these kinds give 5 to 13.
    switch (kind) {
        case okHeader: return 0;
        case okGlobal: return 1;
        case okNetClass: return 2;
        case okParameter: return 3;
        case okNoAttribute: return 22;
        case okCountAttribute: return 23;
        case okPinAttribute: return 24;
        case okColour: return 15;
        case okAttribute: return 16;
        case okHost: return 17;
        case okError: return 18;
        case okPin: return 19;
        case okSpareVia: return 20;
        case okObstacleInstance: return 21;
        default: return kind >= okLayer && kind <= okText ? kind - 1 : -1;
    }
}

// The report's dump kind of a stored record kind.
uint8_t DumpKind(int16_t kind) {
    // This numbering is separate from the size warnings: a global record is 13 here and 1 there.
    // Header and name records are dumped as 0 and 1 by ReadRecord and AppendName themselves.
    switch (kind) {
        case okGlobal: return 13;
        case okNetClass: return 2;
        case okParameter: return 14;
        case okColour: return 17;
        case okAttribute: return 12;
        case okHost: return 15;
        case okError: return 16;
        case okPin: return 18;
        case okSpareVia: return 19;
        case okObstacleInstance: return 20;
        default: return static_cast<uint8_t>(kind - 3);  // layer 3 .. text 11
    }
}

}  // namespace

// Lengths and error codes share the return value without clashing, since a 16-bit length ends at
// 65535 and the codes start at 392000. On failure the caller's body is left untouched.
int32_t TOrcadLoader::ReadRecord(int32_t& kind, TRecordBody& body) {
    if (size_ - at_ < 4) {
        at_ = size_;
        kind = cLoadFailed;
        return cLoadShortHeader;
    }
    int16_t k;
    uint16_t length;
    // Copied byte by byte because a record can start at any address; a cast pointer could be
    // misaligned. The values are taken in the machine's own byte order.
    std::memcpy(&k, data_ + at_, 2);
    std::memcpy(&length, data_ + at_ + 2, 2);
    at_ += 4;
    if (length == 0 || k <= 0) {
        kind = cLoadFailed;
        return cLoadBadHeader;
    }
    // The length is compared with the bytes that remain, so the read position cannot pass the end
    // of the buffer.
    if (size_ - at_ < length) {
        at_ = size_;
        kind = cLoadFailed;
        return cLoadShortBody;
    }
    TRecordBody read(data_ + at_, data_ + at_ + length);
    at_ += length;
    if (k == okHeader) {
        int32_t result = length;
        // The version field ends at byte 42, and it is looked at only in a header of the regular
        // 44 bytes. A header with a wrong version is still dumped to the report before the error
        // is returned.
        if (length == 44) {
            const int16_t major = I16(&read, 40);
            if (major != 7) {
                result = cLoadBadVersion;
                kind = cLoadFailed;
                const AnsiString text =
                    major == 501 ? AnsiString("Version 7 File Format Found\rSave file as OrCAD Version 9 before Importing")
                                 : "Unknown File Version: " + IntToStr(major) + "\rTry Saving File in OrCAD Version 9";
                ShowErrorMessage(text, "Error");
            }
        }
        if (Report) Report->DumpRecord(0, read);
        if (result != length) return result;
    }
    kind = k;
    body = std::move(read);
    return length;
}

// Run and total grow together with the name list. That keeps total minus run equal to the index of
// the run's first name: 10 names with a run of 3 start at index 7.
void TOrcadLoader::AppendName(const AnsiString& text) {
    model_->Names.push_back(text);
    ++nameRun_;
    ++nameTotal_;
    if (Report) {
        TRecordBody b(text.begin(), text.end());
        Report->DumpRecord(1, b);
    }
}

// Too few names brings a message but leaves the count alone. More than 5000 entries lowers the
// count in the body itself, so the loops in BindNames and AddFootprintPads see the reduced number.
void TOrcadLoader::CheckPadCount(TRecordBody& body, int32_t available) {
    const int32_t first = nameTotal_ - nameRun_;
    const int16_t n = I16(&body, 8);
    if (n > available) ShowErrorMessage("Not Enought Names Located for sym " + model_->NameAt(first), "Error");
    if (n > 5000) {
        ShowErrorMessage("Too Many Pads Defined " + IntToStr(n) + " - " + model_->NameAt(first), "Error");
        SetBodyField<int16_t>(body, 8, 5000);
    }
}

// Overwrites fields of the body with indexes into the name list, in place, so it must run before
// the body is moved into the model. Kinds without a case keep their body as read.
void TOrcadLoader::BindNames(int16_t kind, TRecordBody& b) {
    const int32_t first = nameTotal_ - nameRun_;
    switch (kind) {
        case okParameter: SetBodyField<int32_t>(b, 52, first); break;
        case okLayer:
            // A layer needs three names. With a run of 1, the first test adds one "none" and the
            // second, seeing the run now at 2, adds the other; the start index stays valid because
            // run and total grow alike.
            if (nameRun_ < 2) AppendName("none");
            if (nameRun_ < 3) AppendName("none");
            SetBodyField<int32_t>(b, 0, first);
            SetBodyField<int32_t>(b, 4, first + 1);
            SetBodyField<int32_t>(b, 8, first + 2);
            break;
        case okPadstack:
        case okNet:
        case okObstacle:
        case okText: SetBodyField<int32_t>(b, 0, first); break;
        case okFootprint: {
            SetBodyField<int32_t>(b, 0, first);
            CheckPadCount(b, nameRun_);
            // Read again after the check, which may have lowered it. With the footprint's name at
            // 7, the second pad's field at 52 + 20 = 72 gets index 9.
            const int16_t n = I16(&b, 8);
            for (int32_t i = 1; i <= n; ++i) SetBodyField<int32_t>(b, 52 + 20 * (i - 1), first + i);
            break;
        }
        case okPackage: {
            SetBodyField<int32_t>(b, 0, first);
            // Each entry takes two names, hence half the run. With the first name at 7, the second
            // entry gets 10 at offset 48 and 11 at offset 52.
            CheckPadCount(b, nameRun_ / 2);
            const int16_t n = I16(&b, 8);
            for (int32_t i = 1; i <= n; ++i) {
                SetBodyField<int32_t>(b, 32 + 16 * (i - 1), first + 2 * i - 1);
                SetBodyField<int32_t>(b, 36 + 16 * (i - 1), first + 2 * i);
            }
            break;
        }
        case okComponent:
            SetBodyField<int32_t>(b, 0, first);
            // The third name of the run is used when there is one; otherwise the field refers to
            // the first name again.
            SetBodyField<int32_t>(b, 52, nameRun_ > 2 ? first + 2 : first);
            break;
        case okAttribute:
            SetBodyField<int32_t>(b, 8, first);
            // This attribute also marks the component it refers to by a number starting at 1. The
            // component must already be in the model, so the flag depends on the component's
            // record coming earlier in the file.
            if (U8(&b, 0) == 19 && U8(&b, 1) == 10 && U8(&b, 2) == 22 && model_->NameAt(first) == "BOTTOM") {
                if (TRecordBody* component = model_->ComponentAt(I16(&b, 4) - 1))
                    SetBodyField<uint16_t>(*component, 36, U16(component, 36) | 0x200);
            }
            break;
        case okHost:
            SetBodyField<int32_t>(b, 4, first);
            // Up to three further names fill the fields at 8, 12 and 16; a field without a name
            // keeps the value from the file.
            for (int n = 1; n < 4; ++n)
                if (nameRun_ > n) SetBodyField<int32_t>(b, 4 + 4 * n, first + n);
            break;
        case okError: SetBodyField<int32_t>(b, 36, first); break;
        default: break;
    }
}

// Sends the difference from the position already reported, so rounding errors do not add up. With
// 2000 bytes and a span of 100, 500 bytes done is position 25; if 20 was sent before, 5 steps
// follow.
void TOrcadLoader::SendProgress(double done) {
    if (!status_ || span_ == 0 || fileSize_ <= 0) return;
    const int32_t position = static_cast<int32_t>(std::nearbyint(done / fileSize_ * span_));
    if (position != sent_) OleCheck(status_->StepProgress(position - sent_));
    sent_ = position;
}

// A model comes back even after a failed load, unless the file could not be opened, so callers
// must look at Status as well as the pointer.
std::unique_ptr<TOrcadPCB> TOrcadLoader::Load(const AnsiString& path, IHandler_Status* status, int32_t span) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Status = cLoadFailed;
        return nullptr;
    }
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    data_ = file.data();
    size_ = file.size();
    at_ = 0;
    auto model = std::make_unique<TOrcadPCB>();
    model_ = model.get();
    fileSize_ = static_cast<double>(size_);
    status_ = status;
    span_ = span;
    sent_ = 0;
    if (status) {
        status->SetText1(AnsiToWide("Loading " + path + " (OrCAD-PCB)"));
        WideString text;
        status->GetText1(text);
        status->SetText2(text);
    }
    Host_BeginCursor(cBusyCursor);
    nameRun_ = 0;
    nameTotal_ = 0;

    double done = 0;
    int32_t kind = 0;
    TRecordBody body, lastBody;
    int32_t result = ReadRecord(kind, body);
    done += result;
    SendProgress(done);
    bool layerFirst = false, stop = kind != okHeader;
    // Kept so that a read failure can be reported with the last record that was read whole.
    if (kind == okHeader) lastBody = body;
    bool haveGlobal = false;
    while (!stop) {
        body.clear();
        result = ReadRecord(kind, body);
        done += result;
        SendProgress(done);
        if (kind == cLoadFailed) {
            if (Report) Report->AddLoadError(0, lastBody);
            break;
        }
        const int16_t k = static_cast<int16_t>(kind);
        const int warning = SizeWarningKind(k);
        const int64_t expected = ExpectedLength(k, body);
        // The three listed attribute kinds are reported whatever their size; the others only when
        // the body differs from the expected length.
        if (Report && warning >= 0 &&
            (k == okNoAttribute || k == okCountAttribute || k == okPinAttribute || expected != int64_t(body.size())))
            Report->AddSizeWarning(static_cast<uint8_t>(warning), body);
        lastBody = body;
        if (k == okEndOfFile) break;
        if (k == okName || k == okNote) {
            const AnsiString text = BodyText(&body, 0, body.size());
            AppendName(text);
            // A note joins the name list but ends the run, so the next record does not bind to it.
            if (k == okNote) nameRun_ = 0;
            continue;
        }
        if (k == okGlobal) haveGlobal = true;
        if (k == okLayer && !haveGlobal) {
            if (Report) Report->AddLoadError(1, body);
            layerFirst = true;
            stop = true;
        }
        if (model->ListOf(k)) {
            BindNames(k, body);
            // Copied after the names are bound, because AddRecord takes the body away and the dump
            // must show the bound record.
            TRecordBody copy = Report ? body : TRecordBody();
            model->AddRecord(std::move(body), k);
            if (Report) Report->DumpRecord(DumpKind(k), copy);
        }
        // Reset for kinds the model does not store as well, or their names would be bound to the
        // record after them.
        nameRun_ = 0;
    }
    // A read error keeps its own code. A load that ended without one still fails if a layer came
    // too early or no global record was found.
    Status = layerFirst || (!IsLoadFailure(result) && !model->GlobalRecord()) ? cLoadFailed : result;
    if (status_ && span_ != 0) {
        // The counted lengths leave out the 4-byte record headers, so a complete load stops short
        // of the span; this step closes the gap.
        const int32_t rest = span_ - sent_;
        if (rest != 0) OleCheck(status_->StepProgress(rest));
        sent_ = span_;
    }
    Host_EndCursor();
    data_ = nullptr;
    size_ = at_ = 0;
    model_ = nullptr;
    status_ = nullptr;
    return model;
}
