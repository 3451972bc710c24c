/*
 * Gives the tests their files, a running host and plain views of what a translation produced.
 * GableHost fills an install folder inside a temporary folder when constructed, starts the host in
 * SetUp and takes everything back in TearDown, so host interfaces are usable only between those
 * two. SheetConnections copies the wires, visible pins and sheet entries of a document once, joins
 * those that touch into groups and then answers questions about points from that copy.
 * RecordingLog turns log calls into prefixed text lines that a test can search.
 */
#include "GableTestHelper.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace gabletest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the parent folders as needed and replaces any old content. The stream is a temporary that
// closes at the end of its statement, so the file is complete on disk when the function returns.
void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/dxdesigner/" + name; }

// Takes a single file or a whole folder, and overwrites files that are already there.
void CopyFixture(const std::string& name, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy(Fixture(name), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

namespace {

// Both ends count as on the segment. The box test comes first because the product test alone
// accepts points beyond the ends.
bool OnSegment(TLocation p, TLocation a, TLocation b) {
    if (p.X < std::min(a.X, b.X) || p.X > std::max(a.X, b.X) || p.Y < std::min(a.Y, b.Y) || p.Y > std::max(a.Y, b.Y))
        return false;
    // Compares slopes without dividing: for a (0, 0), b (4, 2) and p (2, 1) both sides are 4. The
    // products need 64 bits, since coordinates in the millions multiply to far more than 32 bits
    // hold.
    return (int64_t{b.X} - a.X) * (int64_t{p.Y} - a.Y) == (int64_t{b.Y} - a.Y) * (int64_t{p.X} - a.X);
}

// Collects the objects of one kind below a container; `depth` chooses between all levels and the
// first. An object that does not offer T is skipped, and without an iterator the list is empty.
template <class T>
std::vector<ComPtr<T>> ObjectsOf(ISch_BasicContainer* container, int32_t kind, int32_t depth) {
    std::vector<ComPtr<T>> list;
    ComPtr<ISch_Iterator> it = ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return container->SchIterator_Create(r); });
    if (!it) return list;
    it->SetIteratorMode(depth);
    it->AddObjectKindFilter(MkSet({kind}));
    for (ComPtr<ISch_BasicContainer> o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return it->FirstSchObject(r); });
         o; o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return it->NextSchObject(r); }))
        if (ComPtr<T> t = o.as<T>()) list.push_back(t);
    container->SchIterator_Destroy(it.get());
    return list;
}

}  // namespace

// Wires become items with all their vertices, pins and sheet entries items with a single point.
// Only when all items are known are they joined, since groups are kept by item index.
SheetConnections::SheetConnections(ISch_Document* document) {
    ComPtr<ISch_BasicContainer> sheet = ComPtr<ISch_Document>(document).as<ISch_BasicContainer>();
    for (const auto& wire : ObjectsOf<ISch_Wire>(sheet.get(), eSchWire, eIterateAllLevels)) {
        Item item;
        item.Wire = true;
        int32_t count = 0;
        wire->GetState_VerticesCount(count);
        // Vertices are numbered from 1, so the last index is `count` itself.
        for (int32_t i = 1; i <= count; ++i) {
            TLocation p;
            wire->GetState_Vertex(i, p);
            item.Points.push_back(p);
        }
        // Every stored item has at least one point; the code below calls front() and back()
        // without checking.
        if (!item.Points.empty()) items_.push_back(item);
    }
    for (const auto& pin : ObjectsOf<ISch_Pin>(sheet.get(), eSchPin, eIterateAllLevels)) {
        bool hidden = false;
        pin->GetState_IsHidden(hidden);
        // Hidden pins are left out entirely: they neither connect items nor appear in Pins.
        if (hidden) continue;
        TLocation at;
        int32_t length = 0, orientation = 0;
        pin->GetState_Location(at);
        pin->GetState_PinLength(length);
        pin->GetState_Orientation(orientation);
        static const int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
        // A pin connects at its far end, one length away from its location. With x = 1000000,
        // length 1000000 and orientation 2 (left) the end is at x = 0.
        const TLocation end{at.X + kDx[orientation & 3] * length, at.Y + kDy[orientation & 3] * length};
        WideString designator;
        pin->GetState_Designator(designator);
        Pins.push_back({WideToAnsiString(designator), end});
        items_.push_back({{end}, false});
    }
    for (const auto& symbol : ObjectsOf<ISch_SheetSymbol>(sheet.get(), eSchSheetSymbol, eIterateAllLevels)) {
        TLocation at;
        int32_t w = 0, h = 0;
        symbol->GetState_Location(at);
        symbol->GetState_XSize(w);
        symbol->GetState_YSize(h);
        ComPtr<ISch_BasicContainer> box = symbol.as<ISch_BasicContainer>();
        for (const auto& entry : ObjectsOf<ISch_SheetEntry>(box.get(), eSchSheetEntry, eIterateFirstLevel)) {
            int32_t side = 0, d = 0;
            entry->GetState_Side(side);
            entry->GetState_DistanceFromTop(d);
            // The location is the top left corner and Y grows upwards, so distances down are
            // subtracted. On the top and bottom sides (2 and 3) the distance runs from the left
            // edge instead.
            const TLocation p = side == 1   ? TLocation{at.X + w, at.Y - d}
                                : side == 2 ? TLocation{at.X + d, at.Y}
                                : side == 3 ? TLocation{at.X + d, at.Y - h}
                                            : TLocation{at.X, at.Y - d};
            WideString name;
            entry->GetState_Name(name);
            Entries.push_back({WideToAnsiString(name), p});
            items_.push_back({{p}, false});
        }
    }
    parent_.resize(items_.size());
    // Each item starts as a group of its own.
    for (size_t i = 0; i < items_.size(); ++i) parent_[i] = static_cast<int>(i);
    // Does an end of a lie on b?
    auto touches = [](const Item& a, const Item& b) {
        // Only the ends of a are tested, so a wire ending on the middle of another joins it, while
        // two wires that merely cross stay apart.
        std::vector<TLocation> ends{a.Points.front(), a.Points.back()};
        for (const TLocation& e : ends) {
            if (b.Points.size() == 1 && b.Points.front() == e) return true;
            for (size_t k = 0; k + 1 < b.Points.size(); ++k)
                if (OnSegment(e, b.Points[k], b.Points[k + 1])) return true;
        }
        return false;
    };
    // Tests each pair both ways, because touches() looks only at the ends of its first argument.
    // Joining the roots makes it transitive: a pin on a wire that meets a second wire shares a
    // group with both.
    for (size_t i = 0; i < items_.size(); ++i)
        for (size_t j = i + 1; j < items_.size(); ++j)
            if (touches(items_[i], items_[j]) || touches(items_[j], items_[i])) parent_[Find(static_cast<int>(i))] = Find(static_cast<int>(j));
}

// Follows the parents up to the root and shortens the path on the way, which changes no group. The
// result is an item index, useful only for comparing groups.
int SheetConnections::Find(int i) const {
    while (parent_[static_cast<size_t>(i)] != i) i = parent_[static_cast<size_t>(i)] = parent_[static_cast<size_t>(parent_[static_cast<size_t>(i)])];
    return i;
}

// Counts wire ends, pins and entries exactly at p, but no inner vertices: a wire ending on a pin
// gives 2. A closed wire counts twice at its starting point, a single-point item once.
int SheetConnections::EndsAt(TLocation p) const {
    int n = 0;
    for (const Item& item : items_) {
        n += item.Points.front() == p;
        n += item.Points.size() > 1 && item.Points.back() == p;
    }
    return n;
}

// Looks for a wire vertex at p first, then a pin or entry, and last a wire passing through. The
// order matters where one wire bends on top of another without being joined to it: the wire with
// the vertex wins. Gives -1 when nothing is there.
int SheetConnections::GroupAt(TLocation p) const {
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            bool hit = false;
            if (pass == 0 && item.Wire) hit = std::find(item.Points.begin(), item.Points.end(), p) != item.Points.end();
            if (pass == 1 && !item.Wire) hit = item.Points.front() == p;
            if (pass == 2 && item.Wire)
                for (size_t k = 0; k + 1 < item.Points.size() && !hit; ++k) hit = OnSegment(p, item.Points[k], item.Points[k + 1]);
            if (hit) return Find(static_cast<int>(i));
        }
    return -1;
}

HRESULT RecordingLog::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return S_OK;
}

// The log acts as its own section, so section texts land in the same Lines in call order. AddRef
// covers the reference that the caller receives and will release.
HRESULT RecordingLog::AddSection(const WideString& name, ILogSection*& section) {
    Lines.push_back("S:" + WideToUtf8(name));
    AddRef();
    section = this;
    return S_OK;
}

// Kind 0 is marked E, 1 is W, and any other kind V.
HRESULT RecordingLog::AddText(uint8_t kind, const WideString& text) {
    Lines.push_back(std::string(kind == 0 ? "E:" : kind == 1 ? "W:" : "V:") + WideToUtf8(text));
    return S_OK;
}

HRESULT RecordingLog::AddNote(const WideString& text) {
    Lines.push_back("N:" + WideToUtf8(text));
    return S_OK;
}

// Matches a whole line including its prefix, not a part of one.
bool RecordingLog::Has(const std::string& line) const {
    for (const std::string& l : Lines)
        if (l == line) return true;
    return false;
}

std::string RecordingLog::All() const {
    std::string s;
    for (const std::string& l : Lines) s += l + "\n";
    return s;
}

ComPtr<RecordingLog> NewLog() { return ComPtr<RecordingLog>(new RecordingLog); }

// mkdtemp replaces the X characters in place, so the pattern must be a writable string and its
// parent folder must exist. The path ends in a slash so that callers can append names directly.
TempFolder::TempFolder() {
    const char* home = std::getenv("QUORIN_HOME");
    std::string pattern = (home ? std::string(home) : fs::temp_directory_path().string()) + "/gable-XXXXXX";
    fs::create_directories(fs::path(pattern).parent_path());
    path_ = std::string(::mkdtemp(pattern.data())) + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form does not throw, which a destructor must not do.
    fs::remove_all(path_, ignored);
}

GableHost::GableHost(bool commandLine) {
    install_ = root_.path() + "install/";
    system_ = install_ + "System/";
    work_ = root_.path() + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    std::vector<std::string> libraries = {"Sch.dll", "Hearth.DLL", "QelPcb.dll"};
    // The program itself is copied only on request, so a test that calls Quorin() has to construct
    // the host with commandLine set.
    if (commandLine) {
        for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
            fs::copy_file(std::string(GABLE_INSTALL_DIR) + "/" + name, install_ + name,
                          fs::copy_options::overwrite_existing);
        libraries.push_back("Atrium.dll");
        libraries.push_back("Gable.IWZ");
    }
    for (const std::string& name : libraries)
        fs::copy_file(std::string(GABLE_SYSTEM_DIR) + "/" + name, system_ + name, fs::copy_options::overwrite_existing);
}

// Covers a host whose TearDown was not run; after a normal one the call does nothing. The
// temporary folder still exists here, as members are destroyed after this body.
GableHost::~GableHost() { TearDown(); }

void GableHost::SetUp() {
    // The host points QUORIN_HOME at its settings folder; the next test's
    // folders must not land inside this one's.
    const char* home = std::getenv("QUORIN_HOME");
    // Copied before the host starts, because the host changes the variable. `hadHome_` keeps an
    // unset variable apart from an empty one.
    savedHome_ = home ? home : "";
    hadHome_ = home != nullptr;
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_.path() + "home/";
    SetClient(host::StartHost(config).Client());
    InitClientServerInterfaceUnit();
    // Set last, so TearDown leaves things alone if the start did not get this far.
    started_ = true;
}

void GableHost::TearDown() {
    if (!started_) return;
    // Cleared first, which makes a second call return at once.
    started_ = false;
    // The client belongs to the host, so it is let go before the host stops.
    SetClient(nullptr);
    host::StopHost();
    FinalizeWorkspaceUnit();
    if (hadHome_) ::setenv("QUORIN_HOME", savedHome_.c_str(), 1);
    else ::unsetenv("QUORIN_HOME");
}

// Runs the installed program with the test's own folders and hands back its exit code and both
// output texts.
Outcome GableHost::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_.path(), std::move(args));
    return {r.exitCode, r.out, r.err};
}

}  // namespace gabletest
