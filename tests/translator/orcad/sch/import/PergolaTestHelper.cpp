/*
 * Builds small design databases in memory with the record model, saves them to disk, and runs them
 * through the importer. There are two routes: a child process started from a temporary install
 * folder, and a host inside the test process that loads the same libraries. Either way the result
 * comes back as plain text, a dump or a flattened log, which tests search, count or compare. The
 * fill functions only add records to a design they are given; nothing reaches the disk until the
 * design is saved.
 */
#include "PergolaTestHelper.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "PSpiceModelImport.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"
#include "WinStorage.h"
#include "Rt_Schematic.h"
#include "QuorinProgram.h"

namespace pgtest {

// The version is set outside the design object, so it applies to later saves too. It is therefore
// set just before Save and put back to 0x10001, the default argument, afterwards. The fill
// callback runs before the change and sees the version that was in force.
void SaveLibrary(const std::string& path, const std::function<void(TDboDesign&)>& fill, int32_t version) {
    TDboDesign design(path);
    fill(design);
    SetOrcadVersion(version);
    design.Save();
    SetOrcadVersion(0x10001);
}

// The two name lists are independent: a name in partPackages need not occur in packages, so a part
// can point to a package the component lacks. Their order matters, since ViewOf takes an index
// into packages and NumberPins an index into partPackages. With packages {"A", "B"}, ViewOf(c, 1)
// is the view "B.Normal".
TDboLibComponent* AddComponent(TDboDesign& d, const std::string& name, const std::string& reference,
                               const std::vector<std::string>& packages,
                               const std::vector<std::string>& partPackages) {
    auto* c = new TDboLibComponent(&d);
    for (const std::string& p : packages) {
        auto* package = new TDboLibPackage(&d);
        package->Name = p;
        auto* view = new TDboLibView(&d);
        view->ViewName = p + ".Normal";
        // FillLib1 relies on this 50 by 50 box: its pins sit at x 0 and x 50, on the left and
        // right edges.
        view->Right = 50, view->Bottom = 50;
        package->AddView(view);
        c->Packages.Add(package);
    }
    TDboLibPartInfo& info = *c->PartInfo;
    info.CompName = name;
    info.CompRefName = reference;
    for (const std::string& p : partPackages) {
        auto* part = new TDboLibPart(&d);
        part->PkgName = p;
        info.AddPart(part);
    }
    d.AddComponent(c);
    return c;
}

// Nothing is checked here, so k must be below the number of packages given to AddComponent.
TDboLibView& ViewOf(TDboLibComponent& c, int k) { return *c.Packages.Get(k)->Views.GetView(0); }

// The offset is the pin's point on the body and the end is where a wire would meet it. Pin 1 of
// FillLib1 runs from (0,10) to (-10,10), ten units out of the left edge. AddSymbol passes the same
// point twice, which gives a pin without length.
TDboPin* AddPin(TDboDesign& d, TDboLibBaseView& view, const std::string& name, int offsetX, int offsetY, int endX,
                int endY, int type) {
    auto* pin = new TDboPinScalar(&d);
    pin->PinName = name;
    pin->OffsetX = offsetX, pin->OffsetY = offsetY, pin->EndX = endX, pin->EndY = endY;
    pin->PinType = type;
    view.Pins.Add(pin);
    return pin;
}

// Numbers are matched to the view's pins by position alone, so they must be listed in the order of
// the AddPin calls. A second call for the same part appends to the first list and does not replace
// it.
void NumberPins(TDboLibComponent& c, int part, const std::vector<std::string>& numbers) {
    TDboLibPart* p = c.PartInfo->Parts.Get(part);
    for (const std::string& n : numbers) p->PartPins.AddNew()->PinNumber = n;
}

void FillLib1(TDboDesign& d) {
    TDboLibComponent* c = AddComponent(d, "RES", "R", {"RES"}, {"RES"});
    AddPin(d, ViewOf(*c), "1", 0, 10, -10, 10);
    AddPin(d, ViewOf(*c), "2", 50, 10, 60, 10);
    NumberPins(*c, 0, {"1", "2"});
}

// A junction value marks one end of the wire: in FillAmp the marked point is the start for 1 and
// the end for 2. The default 0 marks neither.
TDboWire* AddWire(TDboDesign& d, TDboPage& page, int x1, int y1, int x2, int y2, uint8_t junction) {
    auto* wire = new TDboWire(&d);
    wire->StartX = x1, wire->StartY = y1, wire->EndX = x2, wire->EndY = y2, wire->Junction = junction;
    page.WiresAndBuses.Add(wire);
    return wire;
}

// The part refers to its package by name only, so the package need not exist in the design. The
// view name must keep the ".Normal" ending that AddComponent gives its views, or the two no longer
// match. Coordinates are narrowed to 16 bits and must lie within -32768 to 32767.
TDboPart* AddPart(TDboDesign& d, TDboPage& page, const std::string& package, const std::string& reference, int x,
                  int y) {
    auto* part = new TDboPart(&d);
    part->SrcPkg = package, part->ViewName = package + ".Normal";
    part->SetDesignator(reference), part->SetValue(package);
    part->LocationX = static_cast<int16_t>(x), part->LocationY = static_cast<int16_t>(y);
    page.PartsAndBlocks.Add(part);
    return part;
}

TDboPage* AddPage(TDboDesign& d, TDboViewDirEntry& view, const std::string& name) {
    auto* page = new TDboPage(&d);
    page->PageName = name;
    view.Schematics.AddPage(page);
    return page;
}

TDboViewDirEntry* AddView(TDboDesign& d, const std::string& name) {
    auto* view = new TDboViewDirEntry(&d);
    // The name is stored twice, in the directory entry and in its schematic, and both must agree.
    view->Name = name, view->Schematics.ViewName = name;
    d.AddView(view);
    return view;
}

void FillAmp(TDboDesign& d) {
    FillLib1(d);
    AddComponent(d, "PARAM", "P", {"PARAM"}, {"PARAM"});
    AddSymbol<TDboPowerSymbol>(d, "GND_EARTH", 20, 20, 10, 0);
    AddSymbol<TDboPowerSymbol>(d, "MYPOWER", 20, 20, 10, 0);
    AddSymbol<TDboPortSymbol>(d, "PORTLEFT-R", 30, 20, 0, 10);
    AddSymbol<TDboOffPageSymbol>(d, "OFFPAGELEFT-L", 20, 10, 0, 5);
    AddSymbol<TDboOffPageSymbol>(d, "ODDPAGE", 20, 10, 0, 5);
    TDboViewDirEntry* view = AddView(d, "SCHEMATIC1");
    TDboPage& main = *AddPage(d, *view, "Main");
    // Four wires meet at (30,30), and only this one carries the mark, at its end.
    AddWire(d, main, 10, 30, 30, 30, 2);
    AddWire(d, main, 30, 30, 50, 30);
    AddWire(d, main, 30, 10, 30, 30);
    AddWire(d, main, 30, 30, 30, 50);
    AddWire(d, main, 10, 60, 50, 60);
    // Starts in the middle of the wire above, which runs from x 10 to x 50 at y 60, so the marked
    // start (30,60) is the T.
    AddWire(d, main, 30, 60, 30, 80, 1);
    // This wire and the next two share the point (80,10), and none of them marks a junction.
    AddWire(d, main, 60, 10, 80, 10);
    AddWire(d, main, 80, 10, 100, 10);
    AddWire(d, main, 80, 10, 80, 40);
    auto* bus = new TDboBus(&d);
    bus->StartX = 10, bus->StartY = 100, bus->EndX = 100, bus->EndY = 100;
    auto* alias = bus->Aliases.AddNew();
    // The bus ends at x 100, so a name at x 150 lies past its end and touches it nowhere.
    alias->LocationX = 150, alias->LocationY = 98, alias->Name = "D[0:7]";
    main.WiresAndBuses.Add(bus);
    auto* entry = new TDboBusEntry(&d);
    // Starts on the bus at (40,100) and leaves it diagonally to (50,110).
    entry->StartX = 40, entry->StartY = 100, entry->EndX = 50, entry->EndY = 110;
    main.BusEntries.Add(entry);
    AddPart(d, main, "RES", "R1", 200, 200)->SetProperty("PCB Footprint", "R0805");
    // No component "GONE" was added above, which makes this the part whose package cannot be
    // found.
    AddPart(d, main, "GONE", "U9", 300, 300);
    TDboPart* param = AddPart(d, main, "PARAM", "P1", 400, 100);
    param->AddVisibleProperty("TEMP", "27", 400, 90, 400, 100, 1, 0, 48)->DisplayFormat = 2;
    AddPortInst(d, main.Ports, "PORTLEFT-R", "IN", 10, 200)->SetRotation(3);
    AddPortInst(d, main.Powers, "GND_EARTH", "GND", 100, 300);
    // Unlike "GONE", the symbols "MYPOWER" and "ODDPAGE" are present in the design; only their
    // names are out of the ordinary.
    AddPortInst(d, main.Powers, "MYPOWER", "VDD", 150, 300);
    AddPortInst(d, main.OffPages, "OFFPAGELEFT-L", "SIG", 100, 400);
    AddPortInst(d, main.OffPages, "ODDPAGE", "ODD", 150, 400);
    // The dot in the page name is deliberate test data and must survive any renaming.
    TDboPage& top = *AddPage(d, *view, "Top.Level");
    AddWire(d, top, 10, 10, 90, 10);
}

// A new font goes to the end of the list, so the count after adding is its 1-based number: with
// two fonts present, the call returns 3.
int AddFont(TDboDesign& d, const std::string& face, int size) {
    d.GetLib()->Fonts.AddFont(size, 0, false, false, false, false, face);
    return d.GetLib()->Fonts.GetCount();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A line counts only when a newline stands before the kind and a blank after it, so the first line
// of the dump is never returned, and a kind that merely begins another word does not match. The
// patterns are applied in the order given, each to what the one before it left.
std::vector<std::string> DumpLines(const std::string& dump, const std::string& kind,
                                   const std::vector<std::string>& without) {
    std::vector<std::regex> patterns(without.begin(), without.end());
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = dump.find("\n" + kind + " ", at)) != std::string::npos) {
        const size_t end = dump.find('\n', at + 1);
        std::string line = dump.substr(at + 1, end - at - 1);
        for (const std::regex& pattern : patterns) line = std::regex_replace(line, pattern, "");
        lines.push_back(line);
        // Stops on the newline that ends this line, not after it, because the same newline opens
        // the match for a directly following line. If the last line has no newline, this is npos
        // and the next search ends the loop.
        at = end;
    }
    return lines;
}

// Matches do not overlap: "aa" occurs once in "aaa" and twice in "aaaa". The part must not be
// empty, as the search would then never move forward.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

std::string OleSaveOrder(const std::string& path) {
    const std::string script = path + ".order.py";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python is started on it. Sorting by directory entry number turns the listing into
    // creation order, and the assert makes a stream of the wrong length fail the run.
    std::ofstream(script) << "import olefile,sys\n"
                             "o=olefile.OleFileIO(sys.argv[1])\n"
                             "made=[]\n"
                             "for e in o.listdir(streams=True,storages=True):\n"
                             "    n='/'.join(e)\n"
                             "    if o.get_type(n)==olefile.STGTY_STREAM:\n"
                             "        assert len(o.openstream(n).read())==o.get_size(n)\n"
                             "    else: n+='/'\n"
                             "    made.append((o._find(e),n))\n"
                             "for sid,n in sorted(made): print(n)\n";
    std::string out;
    // Error output is merged into the result so that a Python traceback reaches the test's
    // message. Both paths stand in single quotes and must not contain one themselves. If no
    // process can be started, the result is empty.
    if (FILE* p = ::popen(("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        // A nonzero exit covers a missing olefile module as well as a failed assert; the prefix
        // keeps such output from passing for a listing.
        if (::pclose(p) != 0) out = "python3-olefile failed: " + out;
    }
    std::filesystem::remove(script);
    return out;
}

// The folder strings are built from one another, so the members must stay declared in the order
// root_, install_, system_, work_. Creating the System folder also creates the install folder
// above it, which the copies need.
Quorin::Quorin(bool withPergola)
    : install_(root_.path() + "install/"), system_(install_ + "System/"), work_(root_.path() + "work/") {
    namespace fs = std::filesystem;
    fs::create_directories(system_);
    fs::create_directories(work_);
    for (const char* name : {"libquorinhost.so", "libqwin.so"})
        fs::copy_file(std::string(QUORIN_LIBRARIES_DIR) + "/" + name, install_ + name);
    fs::copy_file(QUORIN_EXECUTABLE, install_ + "quorin");
    fs::copy_file(ATRIUM_LIBRARY, system_ + "Atrium.dll");
    fs::copy_file(HEARTH_LIBRARY, system_ + "Hearth.DLL");
    fs::copy_file(PALISADE_LIBRARY, system_ + "Palisade.IWZ");
    fs::copy_file(SCH_LIBRARY, system_ + "Sch.dll");
    if (withPergola) fs::copy_file(PERGOLA_LIBRARY, system_ + "Pergola.dll");
}

Outcome Quorin::Run(std::vector<std::string> args) const {
    const quorintest::QuorinRun run = quorintest::RunQuorinProgram(install_, root_.path(), std::move(args));
    // The cast keeps the bits of a negative code, so -1 is reported as 4294967295.
    return {static_cast<uint32_t>(run.exitCode), run.out, run.err};
}

// A failed run gives its exit code and error text in place of a dump, so a comparison in a test
// shows the reason.
std::string Quorin::Dump(const std::string& path) const {
    const Outcome run = Run({"dump", path});
    if (run.exitCode != 0) return "dump failed (" + std::to_string(run.exitCode) + "): " + run.err;
    return run.out;
}

HRESULT TRecordingSection::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return E_UNEXPECTED;
}

// The child is held in Children apart from the reference handed to the caller, which needs the
// AddRef of its own. Its lines therefore stay readable after the caller has released the section.
HRESULT TRecordingSection::AddSection(const WideString& name, ILogSection*& section) {
    auto* child = new TRecordingSection;
    child->Name = WideToAnsiString(name);
    Children.push_back(ComPtr<TRecordingSection>(child));
    section = child;
    child->AddRef();
    return S_OK;
}

HRESULT TRecordingSection::AddText(uint8_t kind, const WideString& text) {
    Lines.push_back(std::to_string(kind) + " " + WideToAnsiString(text));
    return S_OK;
}

int TRecordingSection::Errors() const {
    int n = 0;
    // Tests only the start of the line, where AddText puts the kind, so a "0 " within the text is
    // not counted.
    for (const std::string& l : Lines) n += l.rfind("0 ", 0) == 0;
    return n;
}

int TRecordingSection::AllErrors() const {
    int n = Errors();
    for (const auto& c : Children) n += c->AllErrors();
    return n;
}

// The section's own lines come first and then each child with its whole subtree, so the order in
// time between lines and child sections is not kept.
std::string TRecordingSection::All() const {
    std::string text;
    for (const std::string& l : Lines) text += l + "\n";
    for (const auto& c : Children) text += "[" + c->Name + "]\n" + c->All();
    return text;
}

// The order matters: the base creates the System folder, the library must be in it before the host
// starts, and the server can be asked for only after that.
void SchHost::SetUp() {
    fwtest::HostFixture::SetUp();
    std::filesystem::copy_file(SCH_LIBRARY, SystemFolder() + "Sch.dll");
    StartHost(false);
    server_ = GetSchServer();
    ASSERT_TRUE(server_);
    ResetPSpiceModelFiles();
}

void SchHost::TearDown() {
    // Let go of the server before the base takes the host down, so that no reference outlives it.
    server_ = nullptr;
    ResetPSpiceModelFiles();
    fwtest::HostFixture::TearDown();
}

ComPtr<ISch_BasicContainer> SchHost::MakeObject(int32_t kind) {
    return fwtest::Fetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server_->SchObjectFactory(kind, 0, o); });
}

// Puts bytes in the place of one stream of a compound file.
void ReplaceStream(const std::string& path, const std::vector<std::string>& element, const std::string& bytes) {
    // A failed ASSERT in here returns from this function only; the calling test goes on, with the
    // failure recorded.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(AnsiToWide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0,
                             root.put()),
              S_OK);
    ComPtr<IStorage> dir = root;
    // Opens every element but the last, which names the stream: {"A", "B", "C"} opens storages A
    // and B and then writes stream C. The list must have at least one element.
    for (size_t i = 0; i + 1 < element.size(); ++i) {
        ComPtr<IStorage> sub;
        ASSERT_EQ(dir->OpenStorage(AnsiToWide(element[i]).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                   nullptr, 0, sub.put()),
                  S_OK);
        dir = sub;
    }
    ComPtr<IStream> out;
    // STGM_CREATE discards the existing stream, so no old bytes remain behind shorter new ones.
    // Empty input thus leaves a stream of length zero, and a name that was absent is added.
    ASSERT_EQ(dir->CreateStream(AnsiToWide(element.back()).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                0, 0, out.put()),
              S_OK);
    ULONG written = 0;
    if (!bytes.empty()) out->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // The stream is released before the root is committed, so its data is complete by then.
    out.reset();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
}

void PergolaHost::SetUp() {
    fwtest::HostFixture::SetUp();
    std::filesystem::copy_file(PALISADE_LIBRARY, SystemFolder() + "Palisade.IWZ");
    std::filesystem::copy_file(PERGOLA_LIBRARY, SystemFolder() + "Pergola.dll");
    std::filesystem::copy_file(SCH_LIBRARY, SystemFolder() + "Sch.dll");
    StartHost(false);
    palisade_ = LoadLibrary(SystemFolder() + "Palisade.IWZ");
    ASSERT_NE(palisade_, nullptr) << LastDynLibError();
    auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(palisade_, "GetImporterController"));
    ASSERT_NE(entry, nullptr);
    IImporterController* raw = nullptr;
    entry(&raw);
    // Takes over the reference the entry function returned without adding another.
    controller_ = ComPtr<IImporterController>::attach(raw);
    pergola_ = LoadLibrary(SystemFolder() + "Pergola.dll");
    ASSERT_NE(pergola_, nullptr) << LastDynLibError();
}

void PergolaHost::TearDown() {
    // The controller's code lives in the Palisade library, so it must be released before that
    // library is unloaded. The null checks below cover a SetUp that stopped early.
    controller_ = nullptr;
    if (pergola_) FreeLibrary(pergola_);
    if (palisade_) FreeLibrary(palisade_);
    fwtest::HostFixture::TearDown();
}

void* PergolaHost::EntryAddress(const char* name) {
    void* f = reinterpret_cast<void*>(GetProcAddress(pergola_, name));
    // Does not end the test: a name that is not exported is reported and null is returned, so a
    // caller must not call through the result unchecked.
    EXPECT_NE(f, nullptr) << name;
    return f;
}

std::string PergolaHost::Write(const std::string& name, void (*fill)(TDboDesign&)) {
    SaveLibrary(work_ + name, fill);
    return work_ + name;
}

ComPtr<IOrcadFile> PergolaHost::Create(const std::string& path) {
    ComPtr<IImporterFile> file = fwtest::Fetch<IImporterFile>(
        [&](IImporterFile*& f) { return controller_->CreateImporterFile(AnsiToWide(path), f); });
    // A null result is passed on as an empty pointer, leaving it to the test to check.
    return file ? file.as<IOrcadFile>() : ComPtr<IOrcadFile>();
}

ComPtr<IOrcadImporterOption> PergolaHost::OptionsOf(IOrcadFile& file) {
    return fwtest::Fetch<IOrcadImporterOption>([&](IOrcadImporterOption*& o) { return file.GetOption(o); });
}

ComPtr<IProject> PergolaHost::OpenProject(const std::string& path) {
    EXPECT_TRUE(CreateEmptyFile(path, true));
    ComPtr<IWorkspace> workspace = Workspace();
    return fwtest::Fetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(path), 1, p); });
}

// Each call has a new section, so the text holds the lines of this import alone. It is returned
// even if the import fails, since the check on the result does not stop the function.
std::string PergolaHost::Import(IOrcadFile& file, const std::string& folder, IProject* project) {
    ComPtr<TRecordingSection> section(new TRecordingSection);
    ComPtr<IHandler_Status> status = NewStatusHandler();
    EXPECT_EQ(file.Import(status.get(), section.get(), AnsiToWide(folder), project), S_OK);
    return section->All();
}

void PergolaHost::Free(ComPtr<IOrcadFile>& file) {
    // Detaching empties the caller's pointer without releasing it, which leaves the reference to
    // the controller; the file must not be used afterwards.
    IImporterFile* raw = file.detach();
    EXPECT_EQ(controller_->FreeImporterFile(raw), S_OK);
}

}  // namespace pgtest

