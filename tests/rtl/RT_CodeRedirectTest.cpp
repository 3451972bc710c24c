/*
 * Checks the redirection of a routine by a five-byte jump written over its entry, and the clipping
 * and settings-key helpers of the same unit. The redirection tests patch small routines of this
 * program, call them through pointers and compare code bytes, jump distance and page protection
 * before and after. A test that redirects a routine also restores it, because others use the same
 * routine. The clipping tests pair PushClipRect with PopClipRect on a memory DC, and the last test
 * takes the keys from loading to clearing.
 */
#include "RT_CodeRedirect.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Routines of this test, kept out of line and out of interprocedural
// optimisation so that their entry really runs; they are called through
// volatile pointers so that no call is resolved at compile time.
__attribute__((noipa)) int OriginalRoutine(int x) { return x * 2 + 1; }
// Gives other results than OriginalRoutine for the inputs used, so the result tells which one ran:
// for 5 it is 22 against 11.
__attribute__((noipa)) int ReplacementRoutine(int x) { return x * 3 + 7; }
// Throws on negative input so that a test can leave the wrapping replacement by an exception.
__attribute__((noipa)) int ThrowingRoutine(int x) {
    if (x < 0) throw std::runtime_error("negative");
    return x + 100;
}

int (*volatile gOriginal)(int) = &OriginalRoutine;
int (*volatile gThrowing)(int) = &ThrowingRoutine;

// Global because WrappingReplacement has the signature of the routine it replaces and cannot be
// handed the record.
TRedirectionRecord gThrowingRecord;

// A replacement that calls the routine it replaces, as the framework's do.
__attribute__((noipa)) int WrappingReplacement(int x) {
    // While this object lives the routine has its own entry back; its end redirects the routine
    // again, on return as well as on a throw. Without it the call below would jump straight back
    // into this function without end.
    RoutineCallScope original(gThrowingRecord, reinterpret_cast<const void*>(&WrappingReplacement));
    return gThrowing(x) * 10;
}

void* Addr(int (*f)(int)) { return reinterpret_cast<void*>(f); }

// The protection letters of the mapping that holds an address ("r-xp" ...).
std::string ProtectionOf(const void* address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        std::string range, perms;
        in >> range >> perms;
        // The range reads like 1000-3000, in hexadecimal without a prefix, hence base 16 below.
        const size_t dash = range.find('-');
        const uintptr_t lo = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t hi = std::stoull(range.substr(dash + 1), nullptr, 16);
        // The upper end is exclusive: an address equal to it belongs to the next mapping, if there
        // is one.
        if (lo <= a && a < hi) return perms;
    }
    return "";
}

TEST(CodeRedirect, WritesTheRelativeJumpAndRestoresTheBytes) {
    uint8_t before[5];
    std::memcpy(before, Addr(&OriginalRoutine), 5);
    const std::string protection = ProtectionOf(Addr(&OriginalRoutine));
    ASSERT_EQ(gOriginal(5), 11);

    TRedirectionRecord record;
    RedirectRoutine(&OriginalRoutine, &ReplacementRoutine, record);
    ASSERT_EQ(record.Address, Addr(&OriginalRoutine));
    EXPECT_EQ(std::memcmp(record.SavedCode, before, 5), 0);

    const uint8_t* code = static_cast<const uint8_t*>(Addr(&OriginalRoutine));
    // 0xE9 is the x86 near jump, followed by a signed 32-bit distance.
    EXPECT_EQ(code[0], 0xE9);
    int32_t rel;
    std::memcpy(&rel, code + 1, 4);
    // The distance counts from the end of the five-byte jump, hence the 5. A routine at 0x1000 and
    // a replacement at 0x1040 give 0x3B.
    const intptr_t expected = reinterpret_cast<intptr_t>(Addr(&ReplacementRoutine)) -
                              reinterpret_cast<intptr_t>(Addr(&OriginalRoutine)) - 5;
    EXPECT_EQ(static_cast<intptr_t>(rel), expected);
    EXPECT_EQ(ProtectionOf(Addr(&OriginalRoutine)), protection);  // put back after the write

    EXPECT_EQ(gOriginal(5), 22);  // runs the replacement

    RestoreRoutine(record);
    EXPECT_EQ(std::memcmp(Addr(&OriginalRoutine), before, 5), 0);
    EXPECT_EQ(gOriginal(5), 11);
    EXPECT_EQ(record.Address, Addr(&OriginalRoutine));  // the record keeps its values

    RedirectRoutine(&OriginalRoutine, &ReplacementRoutine, record);  // and can redirect again
    EXPECT_EQ(gOriginal(1), 10);
    RestoreRoutine(record);
    EXPECT_EQ(gOriginal(1), 3);
}

TEST(CodeRedirect, AReplacementCallsTheOriginalAndRedirectsAgainAlsoWhenItThrows) {
    RedirectRoutine(&ThrowingRoutine, &WrappingReplacement, gThrowingRecord);
    ASSERT_NE(gThrowingRecord.Address, nullptr);
    // The original gives 1 + 100 = 101 and the wrapper multiplies it by 10, so both have run.
    EXPECT_EQ(gThrowing(1), 1010);
    EXPECT_EQ(gThrowing(2), 1020);  // still redirected after the call
    EXPECT_THROW(gThrowing(-1), std::runtime_error);
    // Read after the throw and before the next call: the jump must already be in place again.
    EXPECT_EQ(static_cast<const uint8_t*>(Addr(&ThrowingRoutine))[0], 0xE9);
    EXPECT_EQ(gThrowing(3), 1030);
    RestoreRoutine(gThrowingRecord);
    EXPECT_EQ(gThrowing(3), 103);
}

TEST(CodeRedirect, AReplacementOutOfJumpReachIsNotWritten) {
    uint8_t before[5];
    std::memcpy(before, Addr(&OriginalRoutine), 5);
    // 8 GiB away, while a signed 32-bit distance reaches about 2 GiB. The address is only
    // computed, never read or called.
    const void* far = static_cast<const char*>(Addr(&OriginalRoutine)) + (int64_t{1} << 33);
    TRedirectionRecord record;
    RedirectRoutine(Addr(&OriginalRoutine), far, record);
    EXPECT_EQ(record.Address, nullptr);
    EXPECT_EQ(std::memcmp(Addr(&OriginalRoutine), before, 5), 0);
    EXPECT_EQ(gOriginal(5), 11);
    RestoreRoutine(record);  // nothing to restore
    EXPECT_EQ(std::memcmp(Addr(&OriginalRoutine), before, 5), 0);
}

TEST(CodeRedirect, UnmappedRoutineLeavesTheRecordWithoutAddress) {
    const long page = sysconf(_SC_PAGESIZE);
    // Mapping a page and removing it again gives a well-formed address with nothing behind it.
    void* p = mmap(nullptr, static_cast<size_t>(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    munmap(p, static_cast<size_t>(page));
    TRedirectionRecord record;
    // Any non-null value will do; it shows that the failed call itself writes the null.
    record.Address = &record;  // cleared by the failed redirection
    RedirectRoutine(p, Addr(&ReplacementRoutine), record);
    EXPECT_EQ(record.Address, nullptr);
    RedirectRoutine(nullptr, Addr(&ReplacementRoutine), record);
    EXPECT_EQ(record.Address, nullptr);
}

TEST(CodeRedirect, WriteCodeBytesOnReadOnlyAndUnmappedMemory) {
    const long page = sysconf(_SC_PAGESIZE);
    // Both pages come from one mapping so that they are certain to be neighbours.
    auto* p = static_cast<uint8_t*>(
        mmap(nullptr, static_cast<size_t>(page) * 2, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(p, MAP_FAILED);
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    // Across the boundary of two read-only pages.
    EXPECT_TRUE(WriteCodeBytes(p + page - 3, bytes, sizeof bytes));
    // Three of the six bytes lie in each page, so both had to be made writable for the write.
    EXPECT_EQ(std::memcmp(p + page - 3, bytes, sizeof bytes), 0);
    EXPECT_EQ(ProtectionOf(p).substr(0, 3), "r--");
    EXPECT_EQ(ProtectionOf(p + page).substr(0, 3), "r--");
    EXPECT_TRUE(WriteCodeBytes(p, bytes, 0));

    munmap(p + page, static_cast<size_t>(page));  // the second page goes
    const uint8_t other[6] = {9, 9, 9, 9, 9, 9};
    // The first three bytes could still be written, but the other three have no page, so the whole
    // write has to be refused.
    EXPECT_FALSE(WriteCodeBytes(p + page - 3, other, sizeof other));
    EXPECT_EQ(p[page - 3], 1);  // the old bytes, nothing partly written
    EXPECT_FALSE(WriteCodeBytes(p + page, bytes, 1));
    EXPECT_FALSE(WriteCodeBytes(nullptr, bytes, 1));
    munmap(p, static_cast<size_t>(page));
}

// --- clipping -----------------------------------------------------------------

struct Dc {
    HDC h = CreateCompatibleDC(nullptr);
    ~Dc() { DeleteDC(h); }
    operator HDC() const { return h; }
};

bool HasClip(HDC dc) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 when the DC has a clip region and 0 when it has none. It copies into an
    // existing region, so an empty one is made first.
    const bool has = GetClipRgn(dc, r) == 1;
    DeleteObject(r);
    return has;
}

// Whether a point of the DC lies inside its current clip region.
bool Clipped(HDC dc, int32_t x, int32_t y) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // A DC without a clip region gives false here although nothing is clipped, so ask only where a
    // region is selected.
    const bool in = GetClipRgn(dc, r) == 1 && PtInRegion(r, x, y);
    DeleteObject(r);
    return in;
}

TEST(ClipRect, PopWithoutSavedRegionRemovesTheClipping) {
    Dc dc;
    // An invalid handle on purpose: Push has to overwrite it with null when the DC had no clip
    // region, and Pop takes that null as the order to remove the clipping.
    HRGN saved = reinterpret_cast<HRGN>(1);
    PushClipRect(dc, TRect{0, 0, 10, 10}, saved, false);
    EXPECT_EQ(saved, nullptr);
    EXPECT_TRUE(HasClip(dc));
    PopClipRect(dc, saved);
    EXPECT_FALSE(HasClip(dc));
}

TEST(ClipRect, ExcludeLeavesTheRectangleUnpaintedAndPopRestores) {
    Dc dc;
    HRGN area = CreateRectRgn(0, 0, 100, 100);
    SelectClipRgn(dc, area);
    // SelectClipRgn works with a copy, so the region can be deleted at once.
    DeleteObject(area);

    HRGN saved = nullptr;
    PushClipRect(dc, TRect{20, 20, 40, 40}, saved, true);
    ASSERT_NE(saved, nullptr);
    for (int32_t y = 20; y < 40; y += 3)
        for (int32_t x = 20; x < 40; x += 3) EXPECT_FALSE(Clipped(dc, x, y)) << x << "," << y;
    EXPECT_TRUE(Clipped(dc, 10, 10));
    // The right and bottom edges do not belong to the rectangle, so 40,40 is still painted.
    EXPECT_TRUE(Clipped(dc, 40, 40));

    PopClipRect(dc, saved);
    EXPECT_TRUE(Clipped(dc, 30, 30));
    // Still outside, so Pop brought back the earlier region and did not just remove the clipping.
    EXPECT_FALSE(Clipped(dc, 100, 100));
    EXPECT_FALSE(DeleteObject(saved));  // Pop freed it
}

TEST(ClipRect, NestedPushesRestoreInPairs) {
    Dc dc;
    HRGN area = CreateRectRgn(0, 0, 100, 100);
    SelectClipRgn(dc, area);
    DeleteObject(area);
    HRGN outer = nullptr, inner = nullptr;
    PushClipRect(dc, TRect{10, 10, 50, 50}, outer, false);
    EXPECT_FALSE(Clipped(dc, 60, 60));
    PushClipRect(dc, TRect{20, 20, 30, 30}, inner, true);
    EXPECT_FALSE(Clipped(dc, 25, 25));
    EXPECT_TRUE(Clipped(dc, 15, 15));
    // Pops go in reverse order: inner holds the clip to 10..50 and outer the full area. After this
    // one 25,25 is painted again while 60,60 stays outside.
    PopClipRect(dc, inner);
    EXPECT_TRUE(Clipped(dc, 25, 25));
    EXPECT_FALSE(Clipped(dc, 60, 60));
    PopClipRect(dc, outer);
    EXPECT_TRUE(Clipped(dc, 60, 60));
}

// --- settings keys --------------------------------------------------------------

TEST(DreamKeys, LoadValuesRebuildAndClear) {
    InitCodeRedirectUnit();
    EXPECT_EQ(DreamRegistryKey(), "Software\\Quorin2004 (Dream VCL)\\");
    EXPECT_EQ(DreamReportKey(), "Software\\Quorin2004 (Dream VCL)\\Instant Report\\Version 4.11");
    // One call changes both keys, since the report key is built from the registry key. The suffix
    // and the closing backslash are added to the name given.
    SetDreamRegistryKeys("Software\\Quorin\\Designer");
    EXPECT_EQ(DreamRegistryKey(), "Software\\Quorin\\Designer (Dream VCL)\\");
    EXPECT_EQ(DreamReportKey(), "Software\\Quorin\\Designer (Dream VCL)\\Instant Report\\Version 4.11");
    FinalizeCodeRedirectUnit();
    EXPECT_EQ(DreamRegistryKey(), "");
    EXPECT_EQ(DreamReportKey(), "");
}

}  // namespace
