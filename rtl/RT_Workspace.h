// The entry to the host's workspace library (projects and documents), its
// interfaces, and the string helpers the rest of the runtime shares.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ComBase.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"
#include "WinStrings.h"

// ---------------------------------------------------------------------------
// Workspace interfaces (served by the workspace library). Slots that no code
// of the system calls are left out; operations that the callers use by role
// (their host position is not fixed) follow the numbered ones.

// The host's message list, as the workspace hands it out.
struct IMessagesManager : IUnknown {
    static constexpr GUID IID{0x1E4F8A70, 0x3C2D, 0x4B91, {0x9A, 0x6E, 0x52, 0x0B, 0x7D, 0x11, 0xC4, 0x21}};
    // Adds one entry; activating it in the host runs process with parameters.
    virtual HRESULT AddMessage(const WideString& messageClass, const WideString& text, const WideString& source,
                               const WideString& document, const WideString& process,
                               const WideString& parameters, int32_t imageIndex, int32_t reserved1,
                               int32_t reserved2, int32_t reserved3) = 0;  // 3
};

struct IDMObject : IUnknown {
    static constexpr GUID IID{0xB0678561, 0xEB03, 0x488D, {0xAC, 0x60, 0x7E, 0xA1, 0xD5, 0x3A, 0x06, 0xA2}};
};

// One file of a project.
struct IDocument : IDMObject {
    static constexpr GUID IID{0x3AEB6DFE, 0x49E0, 0x4FD1, {0xA0, 0xDD, 0x2D, 0xAD, 0x0B, 0x83, 0x25, 0x26}};
    // By role:
    virtual HRESULT GetDocumentKind(WideString& kind) = 0;  // "SCH", "PCB", ...; empty when unknown
    virtual HRESULT GetFullPath(WideString& path) = 0;
    virtual HRESULT GetFileName(WideString& name) = 0;      // without its folder
};

// One named item of a project's option set.
struct IProjectOption : IUnknown {
    static constexpr GUID IID{0x2F6B1C43, 0x7D0E, 0x4A52, {0x9C, 0x81, 0x3E, 0x57, 0xA0, 0x14, 0xB6, 0x29}};
    virtual HRESULT GetName(WideString& name) = 0;                                      // 36
    virtual HRESULT GetValue(WideString& value) = 0;                                    // 39
};

// A project's named set of option items (the simulation settings keep theirs
// in "QelSimNetlist").
struct IProjectOptions : IUnknown {
    static constexpr GUID IID{0x2F6B1C44, 0x7D0E, 0x4A52, {0x9C, 0x81, 0x3E, 0x57, 0xA0, 0x14, 0xB6, 0x2A}};
    virtual HRESULT GetItem(int32_t index, IProjectOption*& item) = 0;                 // 4
    virtual HRESULT GetCount(int32_t& count) = 0;                                       // 5
    // Called right before a new value is added.
    virtual HRESULT BeginAddItem() = 0;                                                 // 44
    virtual HRESULT AddItem(const WideString& name, const WideString& value) = 0;      // 45
};

struct IProject : IDMObject {
    static constexpr GUID IID{0x546EC3DE, 0x1B49, 0x44BB, {0xB9, 0x01, 0x34, 0x48, 0x60, 0xCB, 0xEA, 0x13}};
    // Adds a file that the project does not build from (logs, reports).
    virtual HRESULT AddGeneratedDocument(const WideString& path) = 0;                   // 55
    // Adds a source document of the project.
    virtual HRESULT AddSourceDocument(const WideString& path) = 0;                      // 56
    // The project file's full path; empty for the free-documents project.
    virtual HRESULT GetProjectFileName(WideString& path) = 0;                           // 61
    // The project file's name without its folder.
    virtual HRESULT GetProjectName(WideString& name) = 0;                               // 62
    // Compiles the project; a library package becomes an integrated library.
    virtual HRESULT Compile(int32_t& unused) = 0;                                       // 86
    // Readies the project for the workspace's save: "Hearth:SaveObject" with
    // ObjectKind=Project saves the project readied last.
    virtual HRESULT PrepareForSave() = 0;                                               // 93
    // By role:
    // Source documents in project order.
    virtual HRESULT GetDocumentCount(int32_t& count) = 0;
    virtual HRESULT GetDocument(int32_t index, IDocument*& document) = 0;
    // Generated files in the order added.
    virtual HRESULT GetGeneratedDocumentCount(int32_t& count) = 0;
    virtual HRESULT GetGeneratedDocument(int32_t index, IDocument*& document) = 0;
    // Removes a source document or generated file by path (any case); no
    // such file does nothing.
    virtual HRESULT RemoveDocument(const WideString& path) = 0;
    // "PCBPROJECT", "INTEGRATEDLIBRARY", or empty for the free-documents project.
    virtual HRESULT GetProjectKind(WideString& kind) = 0;
    // The project's search paths (folder masks its documents find models
    // in), in the order added; the flag takes the folder's subfolders too.
    // A project that keeps none answers failures (so that test projects
    // need not implement them).
    virtual HRESULT GetSearchPathCount(int32_t& count) {
        count = 0;
        return E_UNEXPECTED;
    }
    virtual HRESULT GetSearchPath(int32_t, WideString& path) {
        path.clear();
        return E_UNEXPECTED;
    }
    virtual HRESULT AddSearchPath(const WideString&, bool) { return E_UNEXPECTED; }
    // The project's option set of that name, nil when it has none (and from
    // projects that keep no option sets).
    virtual HRESULT GetOptionSet(const WideString&, IProjectOptions*& options) {  // 43
        options = nullptr;
        return S_OK;
    }
};

// A schematic project's connectivity settings, answered by the project
// object: two switches and a level the schematic loader sets for flat and
// hierarchical designs, the operation it calls after them (with 0, 0), and
// whether ports count as net labels, which it reads per sheet.
struct IProjectConnectivity : IUnknown {
    static constexpr GUID IID{0x61C0A7E2, 0x3F5D, 0x4B8A, {0x9E, 0x27, 0xC4, 0x15, 0x0B, 0x6D, 0x92, 0x3A}};
    virtual HRESULT SetConnectivitySwitchA(bool value) = 0;
    virtual HRESULT GetConnectivitySwitchA(bool& value) = 0;
    virtual HRESULT SetConnectivitySwitchB(bool value) = 0;
    virtual HRESULT GetConnectivitySwitchB(bool& value) = 0;
    virtual HRESULT SetConnectivityLevel(int32_t value) = 0;
    virtual HRESULT GetConnectivityLevel(int32_t& value) = 0;
    virtual HRESULT ApplyConnectivity(int32_t first, int32_t second) = 0;
    virtual HRESULT GetPortsAreLabels(bool& value) = 0;
    virtual HRESULT SetPortsAreLabels(bool value) = 0;
};

// The settings a project importer writes into a new PCB project, answered by
// the workspace's projects (DxDesigner projects): option pairs, two further
// settings, and the setting of a flat design. The host keeps each in the
// order written and shows it in the project's dump.
struct IProjectSettings : IUnknown {
    static constexpr GUID IID{0x6B0E93A4, 0x2F1C, 0x4D85, {0xA7, 0x3E, 0x19, 0xC4, 0x50, 0x8B, 0xD2, 0x6F}};
    virtual HRESULT SetProjectOption(int32_t option, int32_t value) = 0;
    // position 1 or 2
    virtual HRESULT SetFurtherSetting(int32_t position, int32_t value) = 0;
    virtual HRESULT SetFlatDesignSetting(int32_t value) = 0;
};

// A project document's nets, answered by the project's documents once the
// project was compiled ("Hearth:Compile"): for a schematic sheet, each net's
// name and the handles (ISch_BasicContainer::ObjectReference) of the sheet's
// objects in it: wires, buses, pins, net labels, power objects, ports and
// off-sheet connectors. Empty before a compile and for other documents.
struct IDocumentNets : IDocument {
    static constexpr GUID IID{0x2D8E61B4, 0x7C19, 0x4A3F, {0x8B, 0x52, 0xE0, 0x4F, 0x96, 0x1C, 0x3A, 0xD7}};
    virtual HRESULT GetNetCount(int32_t& count) = 0;
    virtual HRESULT GetNetName(int32_t net, WideString& name) = 0;
    virtual HRESULT GetNetMemberCount(int32_t net, int32_t& count) = 0;
    virtual HRESULT GetNetMember(int32_t net, int32_t member, void*& handle) = 0;
};

// A project's top-level sheet, answered by the project object: the first of
// its schematic sheets that no sheet symbol of another of its sheets names;
// empty without sheets.
struct IProjectHierarchy : IUnknown {
    static constexpr GUID IID{0x9A47C3E1, 0x56B2, 0x4F0D, {0xA1, 0x7C, 0x3E, 0x88, 0x25, 0xD4, 0x6B, 0x19}};
    virtual HRESULT GetTopLevelSheet(WideString& path) = 0;
};

struct IWorkspace : IDMObject {
    static constexpr GUID IID{0x77970BFD, 0x325E, 0x49CE, {0xBB, 0xFE, 0x2E, 0x23, 0x25, 0x68, 0xD6, 0x0A}};
    // The open project with that file path, or the open project that holds a
    // document of that path; nil when none. An empty path asks for the
    // focused project.
    virtual HRESULT GetProjectByPath(const WideString& path, IProject*& project) = 0;                  // 49
    // Opens a project by file path (or finds it open) and makes it the
    // focused project; mode 1 also shows it.
    virtual HRESULT OpenProjectByPath(const WideString& path, int32_t mode, IProject*& project) = 0;   // 52
    // The project that holds the documents of no project.
    virtual HRESULT GetFreeDocumentsProject(IProject*& project) = 0;                                  // 53
    // The path of a special document of the workspace, empty when it has none.
    virtual HRESULT GetSpecialDocumentPath(const WideString& name, WideString& path) = 0;             // 54
    virtual HRESULT GetMessagesManager(IMessagesManager*& manager) = 0;                                // 65
    // By role: the focused project, nil when no project has the focus.
    virtual HRESULT GetFocusedProject(IProject*& project) = 0;
    // By role: a new unique id for an object placed on a sheet (the Capture
    // page import gives one to each component it places). A workspace that
    // hands out none answers a failure.
    virtual HRESULT GetNewUniqueId(WideString& id) {
        id.clear();
        return E_NOTIMPL;
    }
};

// ---------------------------------------------------------------------------
// Output jobs: the print outputs of a job document, reached through the
// workspace server (IHearthServer::GetOutputJob).

// A printout layer: how each of the 19 kinds of primitive prints on it.
struct IPrintoutLayer : IUnknown {
    static constexpr GUID IID{0x3D1A6E52, 0x8B47, 0x4C09, {0xA1, 0x3E, 0x70, 0x5C, 0x29, 0xB4, 0x6D, 0x81}};
    static constexpr int32_t cPrimitiveKinds = 19;
    // position 1..19 in the host's order of primitive kinds; code 0 full,
    // 1 draft, 2 hidden.
    virtual HRESULT SetPrimitiveMode(int32_t position, int32_t code) = 0;            // 24..42
    virtual HRESULT SetDrillSymbolSize(int32_t size) = 0;                            // 43
    // By role:
    virtual HRESULT GetLayer(uint32_t& layer) = 0;
    virtual HRESULT GetPrimitiveMode(int32_t position, int32_t& code) = 0;
    virtual HRESULT GetDrillSymbolSize(int32_t& size) = 0;
};

struct IPrintout : IUnknown {
    static constexpr GUID IID{0x3D1A6E53, 0x8B47, 0x4C09, {0xA1, 0x3E, 0x70, 0x5C, 0x29, 0xB4, 0x6D, 0x82}};
    virtual HRESULT SetMirror(bool mirror) = 0;                                       // 8
    virtual HRESULT SetShowHoles(bool showHoles) = 0;                                 // 9
    virtual HRESULT AddPrintoutLayer(uint32_t layer, IPrintoutLayer*& printoutLayer) = 0;  // 10
    // By role:
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT GetMirror(bool& mirror) = 0;
    virtual HRESULT GetShowHoles(bool& showHoles) = 0;
    virtual HRESULT GetPrintoutLayerCount(int32_t& count) = 0;
    virtual HRESULT GetPrintoutLayer(int32_t index, IPrintoutLayer*& printoutLayer) = 0;
};

// The print settings of an output.
struct IPrintSettings : IUnknown {
    static constexpr GUID IID{0x9925F2C4, 0xB82E, 0x43A3, {0x8F, 0xD9, 0x9B, 0xAA, 0x67, 0x0B, 0x2B, 0xB3}};
    virtual HRESULT SetScale(double scale) = 0;                                       // 41
    virtual HRESULT SetFitToPage(bool fit) = 0;                                       // 42
    virtual HRESULT GetPrintout(int32_t index, IPrintout*& printout) = 0;             // 49
    virtual HRESULT GetPrintoutCount(int32_t& count) = 0;                             // 50
    // 0 the whole design, 1 the region between the two corners.
    virtual HRESULT SetAreaKind(int32_t kind) = 0;                                    // 54
    virtual HRESULT SetFirstCorner(int32_t x, int32_t y) = 0;                         // 55
    virtual HRESULT SetSecondCorner(int32_t x, int32_t y) = 0;                        // 56
    virtual HRESULT AddPrintout(const WideString& name, IPrintout*& printout) = 0;   // 57
    virtual HRESULT RemovePrintout(IPrintout* printout) = 0;                          // 58
    // By role:
    virtual HRESULT GetScale(double& scale) = 0;
    virtual HRESULT GetFitToPage(bool& fit) = 0;
    virtual HRESULT GetAreaKind(int32_t& kind) = 0;
    virtual HRESULT GetFirstCorner(int32_t& x, int32_t& y) = 0;
    virtual HRESULT GetSecondCorner(int32_t& x, int32_t& y) = 0;
};

// One output of a job; outputs of kind "PCB Print" also answer IPrintSettings.
struct IOutputJobOutput : IUnknown {
    static constexpr GUID IID{0x3D1A6E54, 0x8B47, 0x4C09, {0xA1, 0x3E, 0x70, 0x5C, 0x29, 0xB4, 0x6D, 0x83}};
    // The name of the document the output is made from.
    virtual HRESULT SetDocumentName(const WideString& name) = 0;                      // 43
    // By role:
    virtual HRESULT GetDocumentName(WideString& name) = 0;
    virtual HRESULT GetCategory(WideString& category) = 0;
    virtual HRESULT GetKind(WideString& kind) = 0;
    virtual HRESULT GetName(WideString& name) = 0;
};

struct IOutputJob : IUnknown {
    static constexpr GUID IID{0x3D1A6E55, 0x8B47, 0x4C09, {0xA1, 0x3E, 0x70, 0x5C, 0x29, 0xB4, 0x6D, 0x84}};
    virtual HRESULT GetOutputCount(int32_t& count) = 0;                               // 4
    virtual HRESULT GetOutput(int32_t index, IOutputJobOutput*& output) = 0;          // 5
    virtual HRESULT AddOutput(const WideString& category, const WideString& kind, const WideString& name,
                              IOutputJobOutput*& output) = 0;                         // 9
    // Opens an output of this job for changes; false when it is not one of them
    // or another output is being edited.
    virtual HRESULT BeginEditOutput(IOutputJobOutput* output, bool& editing) = 0;    // 10
    virtual HRESULT EndEditOutput() = 0;                                              // 11
};

// The database-library document ("DATABASELIB"): where its tables are.
struct IDatabaseLibDocument : IUnknown {
    static constexpr GUID IID{0x3D1A6E56, 0x8B47, 0x4C09, {0xA1, 0x3E, 0x70, 0x5C, 0x29, 0xB4, 0x6D, 0x85}};
    // Drops the connection to the data (before a new connection is given).
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT SetConnectionString(const WideString& connection) = 0;
    virtual HRESULT GetConnectionString(WideString& connection) = 0;
    // A database file of the library's own, its table made and filled through
    // the document: open an existing database file, make a table of a name,
    // add a row given as "Name=Value" pairs joined by "|" (a column per name,
    // made when a row first names it), close (what was added is kept). Each
    // answers failure, with the reason as the thread's error information,
    // when the step cannot be done.
    virtual HRESULT OpenDatabase(const WideString& fileName) = 0;
    virtual HRESULT CreateTable(const WideString& table) = 0;
    virtual HRESULT AddRow(const WideString& table, const WideString& fields) = 0;
    virtual HRESULT CloseDatabase() = 0;
};

// The host's message service, reached through the workspace server.
struct IHearthMessageService : IUnknown {
    static constexpr GUID IID{0x6C3B9D20, 0x47E1, 0x4A8F, {0x8D, 0x22, 0x19, 0x5E, 0x0C, 0x7A, 0x44, 0x31}};
    virtual HRESULT IsActive(int32_t& active) = 0;                  // 3
    virtual HRESULT AddMessage(const WideString& text) = 0;         // 4
};

// The interface of the host's workspace server module ("Hearth").
struct IHearthServer : IUnknown {
    static constexpr GUID IID{0x96DE8840, 0xDBF6, 0x4CB3, {0xB8, 0x77, 0xCC, 0x95, 0x03, 0x30, 0xDA, 0x04}};
    // The output job of the open "OUTPUTJOB" document of a path; nil when
    // there is no such document.
    virtual HRESULT GetOutputJob(const WideString& path, IOutputJob*& job) = 0;   // 3
    virtual HRESULT GetMessageService(IHearthMessageService*& service) = 0;     // 4
};

// The workspace library's export.
// Hands out a counted reference to the workspace (leaves *workspace alone
// when there is none).
using TGetWorkspace = void (*)(IWorkspace** workspace);

// The workspace of the already loaded "Hearth.DLL" (never loaded from here).
// Answers 0 with a nil workspace while the library or its export is missing,
// and finds it on a later call once it is there.
HRESULT GetWorkspace(ComPtr<IWorkspace>& workspace);
ComPtr<IWorkspace> GetWorkspace();
// The client's server module "Hearth" as IHearthServer, nil when there is none.
void GetHearthServer(ComPtr<IHearthServer>& server);

// ---------------------------------------------------------------------------
// String helpers.

// The path separator is the platform's ("/"). An empty path stays empty, so
// that an unknown folder never turns into the root folder.
AnsiString IncludeTrailingBackslash(const AnsiString& path);
// Removes one final separator when there is one.
AnsiString ExcludeTrailingBackslash(const AnsiString& path);
// head := the text before the first separator, text := the rest after it;
// without a separator head := the whole text and text becomes empty.
void SplitAtSeparator(AnsiString& text, std::string_view separator, AnsiString& head);
void SplitAtSeparatorW(WideString& text, std::u16string_view separator, WideString& head);
AnsiString WideToAnsi(const WideString& text);

using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view characters);
bool IsCharInSet(char c, const TCharSet& set);
// True when text is strictly longer than prefix and begins with it (exact bytes).
bool StartsWithLonger(const AnsiString& text, const AnsiString& prefix);
// The prefix is upper-cased (the text is not); when the text begins with it
// and is longer, the rest must be an integer, which becomes the number.
bool ParsePrefixedNumber(const AnsiString& text, const AnsiString& prefix, int32_t& number);

// Natural order: digit runs compare by value ("Sheet2" before "Sheet10").
// Answers -1, 0 or 1.
int32_t CompareStringsNatural(const AnsiString& a, const AnsiString& b, bool caseSensitive);
int32_t CompareNatural(const AnsiString& a, const AnsiString& b, bool caseSensitive = false);

// ---------------------------------------------------------------------------
// Constant tables.

extern const char* const cCompileStates[6];
extern const char* const cWarningModes[3];
extern const char* const cPinElectricalTypes[8];
extern const char* const cConnectionObjectKinds[17];
extern const char* const cActelName;
extern const char* const cErrorMarkerStyles[2];

// The file-image index list: file names and document kinds, each with its
// image-list index. Not sorted; names are found without case.
class TFileImageIndexList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    void Add(const AnsiString& name, int32_t imageIndex);
    // The position of a name, -1 when absent.
    int32_t IndexOf(const AnsiString& name) const;
    const AnsiString& Names(int32_t index) const { return items_.at(static_cast<size_t>(index)).first; }
    int32_t ImageIndex(int32_t index) const { return items_.at(static_cast<size_t>(index)).second; }
    void Clear() { items_.clear(); }

private:
    std::vector<std::pair<AnsiString, int32_t>> items_;
};
// Created on first use, freed at unload.
TFileImageIndexList& GetFileImageIndexList();

void FinalizeWorkspaceUnit();
