/*
 * Supplies the database tests with byte strings, scratch files and round trips through real
 * compound files. TBytes composes the input, ReadRecord and WithStream store it in a stream and
 * open it again for reading, and WriteRecord goes the other way. The files lie in a folder per
 * test under one folder per process, which a listener deletes after a test. A counter shared by
 * the helpers keeps the file names apart.
 */
#include "DboTestHelper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace dbotest {

namespace fs = std::filesystem;

TBytes& TBytes::u8(uint8_t v) {
    b_.push_back(v);
    return *this;
}

// Keeps the low 16 bits, so -1 becomes FF FF and an unsigned value up to 65535 fits as well.
TBytes& TBytes::i16(int v) {
    b_.push_back(static_cast<uint8_t>(v));
    b_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

// The 64-bit parameter takes signed and unsigned 32-bit values alike; what lies above 32 bits is
// dropped.
TBytes& TBytes::i32(int64_t v) {
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

// The length leaves out the closing zero: "A" becomes 01 00 41 00, and an empty string takes 3
// bytes.
TBytes& TBytes::str(const std::string& s) {
    i16(static_cast<int>(s.size()));
    b_.insert(b_.end(), s.begin(), s.end());
    return u8(0);
}

TBytes& TBytes::raw(const Bytes& b) {
    b_.insert(b_.end(), b.begin(), b.end());
    return *this;
}

TBytes& TBytes::zeros(size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
}

namespace {

struct Cleanup : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // With an error code remove_all does not throw, so a folder that is missing or in use does
        // not disturb the run.
        std::error_code ec;
        fs::remove_all(Base(), ec);
    }
    // The process id keeps test programs that run at the same time out of each other's folders.
    static fs::path Base() { return fs::temp_directory_path() / ("dbotest-" + std::to_string(getpid())); }
};

struct Registrar {
    // The listener list takes ownership of the object, so it is not deleted here.
    Registrar() { ::testing::UnitTest::GetInstance()->listeners().Append(new Cleanup); }
};

}  // namespace

std::string ScratchDir() {
    // A local static registers the listener once, on the first call, however many tests ask for a
    // folder.
    static Registrar registrar;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain slashes, which give nested folders here;
    // create_directories makes the whole chain. Outside a test there is no info and "x" is used.
    fs::path dir = Cleanup::Base() / (info ? std::string(info->test_suite_name()) + "." + info->name() : "x");
    fs::create_directories(dir);
    return dir.string();
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

namespace {

Bytes StreamBytes(TDboIStream& s) {
    Bytes out(s.GetSize());
    if (!out.empty()) s.ReadBytes("all", out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

int gCounter = 0;

}  // namespace

// The blocks set the order: the stream closes before the commit, and the root closes before the
// file is opened again for reading.
Bytes WriteRecord(TDboStorableObject& record) {
    std::string path = ScratchPath("record" + std::to_string(++gCounter) + ".cfb");
    {
        auto root = CreateCompoundFile(path);
        {
            auto s = root->CreateStream("S");
            record.Write(*s);
        }
        root->Commit();
    }
    auto root = OpenCompoundFile(path);
    auto s = root->OpenStream("S");
    return StreamBytes(*s);
}

// The stream is valid only while f runs, so f must not keep a reference to it.
void WithStream(const Bytes& bytes, const std::function<void(TDboIStream&)>& f) {
    std::string path = ScratchPath("stream" + std::to_string(++gCounter) + ".cfb");
    {
        auto root = CreateCompoundFile(path);
        {
            auto s = root->CreateStream("S");
            if (!bytes.empty()) s->WriteBytes("all", bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        root->Commit();
    }
    auto root = OpenCompoundFile(path);
    auto s = root->OpenStream("S");
    f(*s);
}

// A result of 0 means the record used up its bytes exactly. An exception from Read passes through,
// which FileIOMessage relies on.
size_t ReadRecord(TDboStorableObject& record, const Bytes& bytes) {
    size_t left = 0;
    WithStream(bytes, [&](TDboIStream& s) {
        record.Read(s);
        left = s.GetRemaining();
    });
    return left;
}

// Other exception types are not caught and fail the calling test.
std::string FileIOMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDboFileIO& e) {
        return e.Message();
    }
    return "";
}

std::string Hex(const Bytes& b) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i) out += ' ';
        out += kDigits[b[i] >> 4];
        out += kDigits[b[i] & 15];
    }
    return out;
}

std::string DumpOf(TDboDesign& design) {
    TDumpWriter w;
    design.Dump(w);
    return w.Text();
}

std::string DumpOf(TDboStorableObject& record) {
    TDumpWriter w;
    record.Dump(w);
    return w.Text();
}

}  // namespace dbotest
