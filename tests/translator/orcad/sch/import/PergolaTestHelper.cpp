#include "PergolaTestHelper.h"

#include <filesystem>

#include "PSpiceModelImport.h"
#include "Rt_Schematic.h"
#include "QuorinProgram.h"

namespace pgtest {

void SaveLibrary(const std::string& path, const std::function<void(TDboDesign&)>& fill, int32_t version) {
    TDboDesign design(path);
    fill(design);
    SetOrcadVersion(version);
    design.Save();
    SetOrcadVersion(0x10001);
}

TDboLibComponent* AddComponent(TDboDesign& d, const std::string& name, const std::string& reference,
                               const std::vector<std::string>& packages,
                               const std::vector<std::string>& partPackages) {
    auto* c = new TDboLibComponent(&d);
    for (const std::string& p : packages) {
        auto* package = new TDboLibPackage(&d);
        package->Name = p;
        auto* view = new TDboLibView(&d);
        view->ViewName = p + ".Normal";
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

TDboLibView& ViewOf(TDboLibComponent& c, int k) { return *c.Packages.Get(k)->Views.GetView(0); }

TDboPin* AddPin(TDboDesign& d, TDboLibBaseView& view, const std::string& name, int offsetX, int offsetY, int endX,
                int endY, int type) {
    auto* pin = new TDboPinScalar(&d);
    pin->PinName = name;
    pin->OffsetX = offsetX, pin->OffsetY = offsetY, pin->EndX = endX, pin->EndY = endY;
    pin->PinType = type;
    view.Pins.Add(pin);
    return pin;
}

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

int AddFont(TDboDesign& d, const std::string& face, int size) {
    d.GetLib()->Fonts.AddFont(size, 0, false, false, false, false, face);
    return d.GetLib()->Fonts.GetCount();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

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
    return {static_cast<uint32_t>(run.exitCode), run.out, run.err};
}

std::string Quorin::Dump(const std::string& path) const {
    const Outcome run = Run({"dump", path});
    if (run.exitCode != 0) return "dump failed (" + std::to_string(run.exitCode) + "): " + run.err;
    return run.out;
}

HRESULT TRecordingSection::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return E_UNEXPECTED;
}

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
    for (const std::string& l : Lines) n += l.rfind("0 ", 0) == 0;
    return n;
}

int TRecordingSection::AllErrors() const {
    int n = Errors();
    for (const auto& c : Children) n += c->AllErrors();
    return n;
}

std::string TRecordingSection::All() const {
    std::string text;
    for (const std::string& l : Lines) text += l + "\n";
    for (const auto& c : Children) text += "[" + c->Name + "]\n" + c->All();
    return text;
}

void SchHost::SetUp() {
    fwtest::HostFixture::SetUp();
    std::filesystem::copy_file(SCH_LIBRARY, SystemFolder() + "Sch.dll");
    StartHost(false);
    server_ = GetSchServer();
    ASSERT_TRUE(server_);
    ResetPSpiceModelFiles();
}

void SchHost::TearDown() {
    server_ = nullptr;
    ResetPSpiceModelFiles();
    fwtest::HostFixture::TearDown();
}

ComPtr<ISch_BasicContainer> SchHost::MakeObject(int32_t kind) {
    return fwtest::Fetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server_->SchObjectFactory(kind, 0, o); });
}

}  // namespace pgtest
