/*
 * Loads damaged OrCAD design files and checks that the loader either succeeds or reports the
 * trouble with its own exception, EDboFileIO. Fixtures with known damage must give an exact
 * message. The other two tests save a sample design, damage the whole file or one stream at a
 * time, and pass each damaged copy to LoadsOrFailsCleanly. Their random generators have fixed
 * seeds, so a failing round can be repeated. The OrCAD version is a setting outside the design
 * objects, and each test sets it to 0x10001 at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "DboSampleHelper.h"

using namespace dbotest;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/orcad/" + name; }

TEST(DboBadFiles, EveryBrokenFixtureFailsWithTheFileLayersMessage) {
    struct Case {
        const char* file;
        std::string message;  // after the path where the message names one
    };
    const Case cases[] = {
        {"empty_file.OLB", "Error opening storage %\r\nUnknown"},
        {"random_bytes.DSN", "Error opening storage %\r\nUnknown"},
        {"truncated_compound_file.DSN", "Error opening storage %\r\nUnknown"},
        {"library_stream_cut_after_time1.DSN", "Reading stream: Library 00000028(4)"},
        {"missing_page_stream.DSN",
         "Invalid stream: PAGE1\r\nThe storage object with the specified name does not exist."},
        {"page_stream_cut_in_a_part.DSN", "Reading stream: PAGE1 000000E7(2)"},
    };
    for (const Case& c : cases) {
        std::string path = Fixture(c.file);
        ASSERT_TRUE(fs::exists(path)) << path;
        std::string expected = c.message;
        // The '%' marks the place of the path, which differs between machines. Messages without it
        // are compared as they stand.
        if (auto at = expected.find('%'); at != std::string::npos) expected.replace(at, 1, path);
        TDboDesign d(path);
        EXPECT_EQ(FileIOMessage([&] { d.Load(false); }), expected) << c.file;
        EXPECT_EQ(d.GetRootStorage(), nullptr) << "the file is closed again";
    }
    SetOrcadVersion(0x10001);
}

Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Loads the file; only a clean result or EDboFileIO is acceptable.
void LoadsOrFailsCleanly(const std::string& path, const std::string& what) {
    TDboDesign d(path);
    // EDboFileIO is caught first and accepted. Another standard exception is recorded with the
    // description of the damage, and the caller's loop goes on to the next case.
    try {
        d.Load(false);
    } catch (const EDboFileIO&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
}

TEST(DboBadFiles, CutsAndFlippedBytesOfAWholeFileNeverGoWrong) {
    // The clock is fixed while the sample is saved, so that the time of the run does not change
    // the bytes to be damaged.
    SetDboFixedClock(1700000000);
    std::string path = ScratchPath("whole.DSN");
    {
        // The inner block destroys the design before the saved file is read back.
        TDboDesign d(path);
        BuildSample(d, false);
        d.Save();
    }
    SetDboFixedClock(0);
    Bytes good = FileBytes(path);
    std::string bad = ScratchPath("bad.DSN");
    // The cuts fall at 0, 509, 1018 and so on, so the first case is an empty file. The step is not
    // a divisor of 512, which moves the cuts to different offsets within 512-byte blocks.
    for (size_t cut = 0; cut < good.size(); cut += 509) {
        PutFile(bad, Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        LoadsOrFailsCleanly(bad, "cut at " + std::to_string(cut));
    }
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        Bytes b = good;
        // Two of the eight draws may hit the same position, or write the value already there, so a
        // round changes at most eight bytes.
        for (int k = 0; k < 8; ++k) b[random() % b.size()] = static_cast<uint8_t>(random());
        PutFile(bad, b);
        LoadsOrFailsCleanly(bad, "round " + std::to_string(round));
    }
    SetOrcadVersion(0x10001);
}

// Every stream of a saved design in turn gets damaged content.
TEST(DboBadFiles, DamagedStreamsNeverGoWrong) {
    SetDboFixedClock(1700000000);
    std::string path = ScratchPath("streams.DSN");
    {
        TDboDesign d(path);
        BuildSample(d, false);
        d.Save();
    }
    SetDboFixedClock(0);
    // Each entry is a path inside the compound file: the storages from the root down, then the
    // stream as the last element.
    const std::vector<std::vector<std::string>> streams = {
        {"Library"}, {"Cache"}, {"Views Directory"}, {"Views", "SCHEMATIC1", "Schematic"},
        {"Views", "SCHEMATIC1", "Pages", "PAGE1"}};
    std::mt19937 random(5);
    for (const auto& element : streams) {
        auto root = OpenCompoundFile(path);
        std::unique_ptr<TDboIStorage> at;
        TDboIStorage* st = root.get();
        for (size_t i = 0; i + 1 < element.size(); ++i) {
            // The child is opened through the old pointer before the assignment releases its
            // parent. For a path of one element the loop does not run and st stays the root.
            at = st->OpenStorage(element[i]);
            st = at.get();
        }
        auto s = st->OpenStream(element.back());
        Bytes good(s->GetSize());
        s->ReadBytes("all", good.data(), static_cast<uint32_t>(good.size()));
        // Released from the stream up to the root, so the source file is closed before it is
        // copied.
        s.reset();
        at.reset();
        root.reset();
        for (int round = 0; round < 40; ++round) {
            Bytes b = good;
            // Odd rounds shorten the stream and even rounds overwrite up to four bytes. With 10
            // bytes the new length is random() % 11, from 0 to 10, so both an empty and an uncut
            // stream can occur.
            if (round % 2) b.resize(random() % (b.size() + 1));
            else
                for (int k = 0; k < 4 && !b.empty(); ++k) b[random() % b.size()] = static_cast<uint8_t>(random());
            std::string copy = ScratchPath("copy.DSN");
            // Each round starts from a fresh copy, so damage never adds up over the rounds.
            fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
            ComPtr<IStorage> rw;
            ASSERT_EQ(StgOpenStorage(AnsiToWide(copy).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE,
                                     nullptr, 0, rw.put()),
                      S_OK);
            ComPtr<IStorage> dir = rw;
            for (size_t i = 0; i + 1 < element.size(); ++i) {
                ComPtr<IStorage> sub;
                ASSERT_EQ(dir->OpenStorage(AnsiToWide(element[i]).c_str(), nullptr,
                                           STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, sub.put()),
                          S_OK);
                // Moving down drops the parent storage, while rw keeps the root open for the
                // commit below.
                dir = sub;
            }
            ComPtr<IStream> out;
            // STGM_CREATE replaces the stream of that name, so content shorter than the old one
            // leaves no old bytes behind it.
            ASSERT_EQ(dir->CreateStream(AnsiToWide(element.back()).c_str(),
                                        STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, out.put()),
                      S_OK);
            ULONG n = 0;
            if (!b.empty()) out->Write(b.data(), static_cast<ULONG>(b.size()), &n);
            ASSERT_EQ(rw->Commit(STGC_DEFAULT), S_OK);
            // The copy stays open for writing until the root goes, so all three references are
            // dropped before the loader opens the file.
            out.reset();
            dir.reset();
            rw.reset();
            LoadsOrFailsCleanly(copy, element.back() + " round " + std::to_string(round));
        }
    }
    SetOrcadVersion(0x10001);
}

}  // namespace
