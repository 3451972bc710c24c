// Test support for the Capture import: small libraries written by the
// record model's saver, and the real quorin executable run in an install
// folder of its own with the import manager, Palisade and Pergola.dll in
// its System folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DboDesign.h"
#include "FrameworkTestHelper.h"
#include "OrcadImporterIntf.h"
#include "DynLib.h"
#include "ImporterController.h"
#include "SchInterfaces.h"

namespace pgtest {

// A new library database at path, filled by fill and saved at the version.
void SaveLibrary(const std::string& path, const std::function<void(TDboDesign&)>& fill, int32_t version = 0x10001);

// A component with one package a name and one part a package name in
// partPackages (the part's PkgName); each package gets a view ".Normal".
TDboLibComponent* AddComponent(TDboDesign& d, const std::string& name, const std::string& reference,
                               const std::vector<std::string>& packages,
                               const std::vector<std::string>& partPackages);
// The first view of the component's package k.
TDboLibView& ViewOf(TDboLibComponent& c, int k = 0);
TDboPin* AddPin(TDboDesign& d, TDboLibBaseView& view, const std::string& name, int offsetX, int offsetY,
                int endX, int endY, int type = 0);
// A part pin number for each pin of part i.
void NumberPins(TDboLibComponent& c, int part, const std::vector<std::string>& numbers);
// One component "RES" (prefix "R"), one package, two pins numbered 1 and 2.
void FillLib1(TDboDesign& d);
// A wire, a part of a package (view "<package>.Normal", value the package
// name), a page and a view of the design.
TDboWire* AddWire(TDboDesign& d, TDboPage& page, int x1, int y1, int x2, int y2, uint8_t junction = 0);
TDboPart* AddPart(TDboDesign& d, TDboPage& page, const std::string& package, const std::string& reference, int x,
                  int y);
TDboPage* AddPage(TDboDesign& d, TDboViewDirEntry& view, const std::string& name);
TDboViewDirEntry* AddView(TDboDesign& d, const std::string& name);
// A symbol of one pin named "1".
template <class T>
T* AddSymbol(TDboDesign& d, const std::string& name, int right, int bottom, int pinX, int pinY) {
    auto* s = new T(&d);
    s->ViewName = name;
    s->Right = static_cast<int16_t>(right), s->Bottom = static_cast<int16_t>(bottom);
    AddPin(d, *s, "1", pinX, pinY, pinX, pinY);
    d.AddSymbol(s);
    return s;
}
// A port, power or off-page connector of the symbol on one of a page's lists.
template <class T>
T* AddPortInst(TDboDesign& d, TDboSimpleObjectList<T>& list, const std::string& symbol, const std::string& name,
               int x, int y) {
    auto* p = new T(&d);
    p->SymName = symbol, p->SetName(name), p->LocationX = static_cast<int16_t>(x), p->LocationY = static_cast<int16_t>(y);
    list.Add(p);
    return p;
}

// The amplifier: Lib1's resistor and a PARAM component; one view of two
// pages. "Main" holds a four-way crossing with a junction, a T with a
// junction, three wires meeting without one, a bus with an entry and a net
// name beyond its end, two parts (one the cache lacks), a PARAM part, a
// port, two powers and two off-page connectors of which one symbol of each
// is unknown; "Top.Level" one wire.
void FillAmp(TDboDesign& d);
// A font of the header; its FontID (1-based).
int AddFont(TDboDesign& d, const std::string& face, int size = 10);

struct Outcome {
    uint32_t exitCode = 0xFFFF;
    std::string out, err;
};

bool Contains(const std::string& text, const std::string& part);
// How often part occurs in text.
int Count(const std::string& text, const std::string& part);
// The lines of a dump that start with the kind, in order, each without the
// fields that match one of the patterns (regular expressions).
std::vector<std::string> DumpLines(const std::string& dump, const std::string& kind,
                                   const std::vector<std::string>& without);
// The storages and streams of a compound file in the order they were made
// (their directory entry numbers), as python3-olefile reads them, one a line
// with "/" after a storage; each stream is read to its end.
std::string OleSaveOrder(const std::string& path);

// The quorin executable in an install folder of its own (with or without
// Pergola.dll), with settings of its own.
class Quorin {
public:
    explicit Quorin(bool withPergola = true);
    Outcome Run(std::vector<std::string> args) const;
    // `quorin dump path`; the text, or the failure as text.
    std::string Dump(const std::string& path) const;
    const std::string& Work() const { return work_; }

private:
    fwtest::TempFolder root_;
    std::string install_, system_, work_;
};

// A log section that keeps its lines and its children.
class TRecordingSection : public ILogSection, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override;
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    // A line as its kind (0 error, 1 warning, 2 event), a blank and the text.
    HRESULT AddText(uint8_t kind, const WideString& text) override;
    HRESULT AddNote(const WideString&) override { return S_OK; }
    int Errors() const;
    int AllErrors() const;  // with the children's
    // Every line of the section and its children ("[name]" before each child).
    std::string All() const;
    std::string Name;
    std::vector<std::string> Lines;
    std::vector<ComPtr<TRecordingSection>> Children;
};

// A status handler that refuses one text, as a failing host would.
class TRefusingStatus : public IHandler_Status, public ComRefCount {
public:
    explicit TRefusingStatus(WideString refused) : refused_(std::move(refused)) {}
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& t) override { return t.clear(), S_OK; }
    HRESULT GetText2(WideString& t) override { return t.clear(), S_OK; }
    HRESULT GetText3(WideString& t) override { return t.clear(), S_OK; }
    HRESULT SetText1(const WideString& t) override { return t == refused_ ? E_UNEXPECTED : S_OK; }
    HRESULT SetText2(const WideString& t) override { return t == refused_ ? E_UNEXPECTED : S_OK; }
    HRESULT SetText3(const WideString& t) override { return t == refused_ ? E_UNEXPECTED : S_OK; }
    HRESULT PushTexts() override { return S_OK; }
    HRESULT PopTexts() override { return S_OK; }
    HRESULT StartProgress(int32_t) override { return S_OK; }
    HRESULT StepProgress(int32_t) override { return S_OK; }
    HRESULT FinishProgress() override { return S_OK; }

private:
    WideString refused_;
};

// A host with the schematic server in its System folder, the test
// program's runtime bound to it.
class SchHost : public fwtest::HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A free object of that kind from the server.
    ComPtr<ISch_BasicContainer> MakeObject(int32_t kind);
    template <class T>
    ComPtr<T> Make(int32_t kind) {
        return MakeObject(kind).template as<T>();
    }

    ComPtr<ISch_ServerInterface> server_;
};

// Puts bytes in the place of one stream (its storage path) of a compound file.
void ReplaceStream(const std::string& path, const std::vector<std::string>& element, const std::string& bytes);

// A host with Palisade, Pergola.dll and the schematic server in its System
// folder, Pergola's entries bound in this process.
class PergolaHost : public fwtest::HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    void* EntryAddress(const char* name);
    template <class F>
    F Entry(const char* name) {
        return reinterpret_cast<F>(EntryAddress(name));
    }
    std::string Write(const std::string& name, void (*fill)(TDboDesign&));
    ComPtr<IOrcadFile> Create(const std::string& path);
    ComPtr<IOrcadImporterOption> OptionsOf(IOrcadFile& file);
    ComPtr<IProject> OpenProject(const std::string& path);
    // Imports through the importer file, as the wizard does; the log section's lines.
    std::string Import(IOrcadFile& file, const std::string& folder, IProject* project);
    void Free(ComPtr<IOrcadFile>& file);

    HMODULE palisade_ = nullptr;
    HMODULE pergola_ = nullptr;
    ComPtr<IImporterController> controller_;
    Quorin quorin_;
};

}  // namespace pgtest
