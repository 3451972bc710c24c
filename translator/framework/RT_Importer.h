// The interfaces between importers and the programs that run them: status
// handlers, log reports, importer files and controllers, the import
// manager's registry, and layer maps.
//
// Every method answers 0 (S_OK) or 0x8000FFFF (E_UNEXPECTED) when anything
// failed inside it; nothing is thrown across these calls. Results come back
// through the final reference arguments, which are cleared first: an out
// interface (T*&) then holds one counted reference for the caller (take it
// with ComPtr<T>::attach or ComFetch), an out string is emptied. A Boolean
// travels as one byte. Addresses handed out (GetObject, GetReportObject) are
// meaningful only inside the library that owns the object.
//
// This header needs nothing but the COM basics, so that loaders which do not
// link the framework can still talk to it.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinStrings.h"

struct IProject;  // the host workspace's project (RT_Workspace.h)

struct ILogReport;

// Progress and status texts of a long step. By use, text 1 names the object
// being processed, text 2 the step and text 3 the item within the step.
struct IHandler_Status : IUnknown {
    static constexpr GUID IID{0xB1E21CD0, 0x5DE9, 0x4365, {0x99, 0x3A, 0xA5, 0xDB, 0x34, 0x6F, 0xDB, 0xA1}};
    virtual HRESULT GetText1(WideString& text) = 0;        // 3
    virtual HRESULT GetText2(WideString& text) = 0;        // 4
    virtual HRESULT GetText3(WideString& text) = 0;        // 5
    virtual HRESULT SetText1(const WideString& text) = 0;  // 6
    virtual HRESULT SetText2(const WideString& text) = 0;  // 7
    virtual HRESULT SetText3(const WideString& text) = 0;  // 8
    virtual HRESULT PushTexts() = 0;                       // 9
    virtual HRESULT PopTexts() = 0;                        // 10
    virtual HRESULT StartProgress(int32_t total) = 0;      // 11
    virtual HRESULT StepProgress(int32_t delta) = 0;       // 12
    virtual HRESULT FinishProgress() = 0;                  // 13
};

// Which kinds of log line a report writes and counts.
struct ILogReportOption : IUnknown {
    static constexpr GUID IID{0x5A2E66F9, 0xDD93, 0x416D, {0xAB, 0xCB, 0x97, 0xF5, 0x63, 0xBD, 0x8F, 0x0F}};
    virtual HRESULT GetLogAllErrors(bool& value) = 0;    // 3
    virtual HRESULT GetLogAllWarnings(bool& value) = 0;  // 4
    virtual HRESULT GetLogAllEvents(bool& value) = 0;    // 5
    virtual HRESULT SetLogAllErrors(bool value) = 0;     // 6
    virtual HRESULT SetLogAllWarnings(bool value) = 0;   // 7
    virtual HRESULT SetLogAllEvents(bool value) = 0;     // 8
    virtual HRESULT SetDefaults() = 0;                   // 9
};

// Log line kinds.
constexpr uint8_t cLogError = 0;
constexpr uint8_t cLogWarning = 1;
constexpr uint8_t cLogEvent = 2;

// One named section of a log report.
struct ILogSection : IUnknown {
    static constexpr GUID IID{0xE217DF20, 0x1018, 0x46DE, {0xBB, 0x46, 0x0A, 0x3D, 0x8D, 0xE0, 0x3C, 0x56}};
    virtual HRESULT GetLogReport(ILogReport*& report) = 0;                         // 3
    virtual HRESULT AddSection(const WideString& name, ILogSection*& section) = 0;  // 4
    // kind: 0 error, 1 warning, 2 event
    virtual HRESULT AddText(uint8_t kind, const WideString& text) = 0;  // 5
    virtual HRESULT AddNote(const WideString& text) = 0;                // 6
};

struct ILogReport : IUnknown {
    static constexpr GUID IID{0xC60E0904, 0x5C13, 0x45B6, {0x90, 0xFC, 0x49, 0x94, 0x2D, 0x74, 0xD2, 0x7F}};
    virtual HRESULT GetReportOption(ILogReportOption*& option) = 0;                 // 3
    virtual HRESULT GetProjectName(WideString& name) = 0;                           // 4
    virtual HRESULT SetProjectName(const WideString& name) = 0;                     // 5
    virtual HRESULT AddSection(const WideString& name, ILogSection*& section) = 0;  // 6
    virtual HRESULT AddNote(const WideString& text) = 0;                            // 7
    virtual HRESULT SaveToFile(const WideString& fileName, bool& saved) = 0;        // 8
    virtual HRESULT Clear() = 0;                                                    // 9
    virtual HRESULT GetCounts(int32_t& errors, int32_t& warnings, int32_t& events) = 0;  // 10
    virtual HRESULT GetReportObject(void*& report) = 0;                             // 11
};

// Any object an importer hands out.
struct IImporterObject : IUnknown {
    static constexpr GUID IID{0x5C654005, 0x350E, 0x49B0, {0x81, 0xB8, 0x65, 0x1D, 0xA2, 0x69, 0xB1, 0x59}};
    virtual HRESULT GetObject(void*& object) = 0;  // 3
};

// One source file chosen for import.
struct IImporterFile : IImporterObject {
    static constexpr GUID IID{0x9CCB8A29, 0x7AAE, 0x4B6B, {0xAE, 0x4A, 0xFD, 0x81, 0x7E, 0x00, 0x2A, 0xAF}};
    virtual HRESULT GetFileName(WideString& fileName) = 0;                // 4
    virtual HRESULT GetMessageCount(int32_t& count) = 0;                  // 5
    virtual HRESULT GetMessage(int32_t index, WideString& message) = 0;   // 6
    virtual HRESULT IsValid(bool& valid) = 0;                             // 7
    virtual HRESULT Analyze(IHandler_Status* status) = 0;                 // 8
    virtual HRESULT Import(IHandler_Status* status, ILogSection* logSection, const WideString& targetFolder,
                           IProject* project) = 0;                        // 9
};

// Answered by an importer file whose format has a log report of its own: the
// program that imports it writes that report as the project's ".LOG" in place
// of its generic one (which still receives the file's lines and counts).
struct IImporterFileLog : IUnknown {
    static constexpr GUID IID{0x3D8F41B2, 0x7C0E, 0x4A95, {0xB6, 0x21, 0x5E, 0x90, 0xC4, 0x17, 0xA8, 0x3B}};
    // Replaces any file there; saved is false when it could not be written.
    virtual HRESULT SaveLogToFile(const WideString& fileName, bool& saved) = 0;  // 3
};

// Answered by an importer file that knows the project its file road makes
// (a library goes into a library package of its own, say): the name the
// "Imported ..." folder is made from and the project file's name (with its
// extension) inside it; freeDocuments puts the documents into the
// workspace's free-documents project instead of a project file. A file that
// does not answer goes into a PCB project named after it.
struct IImporterFileProject : IUnknown {
    static constexpr GUID IID{0x8E2A6C14, 0x51D7, 0x4F3B, {0x9C, 0x0A, 0x2B, 0x74, 0xE1, 0x6D, 0x95, 0xC8}};
    virtual HRESULT GetProjectTarget(WideString& folderName, WideString& projectName, bool& freeDocuments) = 0;  // 3
};

// One importer plug-in.
struct IImporterController : IUnknown {
    static constexpr GUID IID{0xF0ED52A1, 0xFBF5, 0x4710, {0x80, 0xFB, 0xBC, 0xA5, 0x92, 0xEB, 0xE3, 0x0D}};
    virtual HRESULT GetName(WideString& name) = 0;                                                  // 3
    virtual HRESULT GetDescription(WideString& text) = 0;                                           // 4
    virtual HRESULT GetDocKindCount(int32_t& count) = 0;                                            // 5
    virtual HRESULT GetDocKind(int32_t index, WideString& kind) = 0;                                // 6
    virtual HRESULT GetDocKindDescription(int32_t index, WideString& description) = 0;              // 7
    virtual HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) = 0;             // 8
    virtual HRESULT CanImportFile(const WideString& fileName, bool& result) = 0;                    // 9
    virtual HRESULT ImportFile(const WideString& fileName) = 0;                                     // 10
    virtual HRESULT GetMinimumSize(int32_t& width, int32_t& height) = 0;                            // 11
    virtual HRESULT RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) = 0;  // 12
    virtual HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) = 0;        // 13
    // Frees the file's object and clears the reference; an empty reference
    // does nothing.
    virtual HRESULT FreeImporterFile(IImporterFile*& file) = 0;                                     // 14
};

// The import manager's registry of the importer plug-ins it found, in name
// order (names and document kinds compared without case).
struct IImporterRegistry : IUnknown {
    static constexpr GUID IID{0xF8AD6BA3, 0x5C7C, 0x45ED, {0xAB, 0x16, 0xE5, 0x98, 0x11, 0x75, 0xAB, 0x1B}};
    virtual HRESULT GetImporterCount(int32_t& count) = 0;                                           // 3
    virtual HRESULT GetImporter(int32_t index, IImporterController*& controller) = 0;               // 4
    virtual HRESULT GetImporterByName(const WideString& name, IImporterController*& controller) = 0;  // 5
    virtual HRESULT FindImporterForFile(const WideString& fileName, IImporterController*& controller) = 0;  // 6
    virtual HRESULT GetImporterByDocKind(const WideString& kind, IImporterController*& controller) = 0;  // 7
    virtual HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) = 0;             // 8
};

// One foreign layer and the host layer (a TV7_Layer value) that takes its
// objects. The legacy number is the host's one-byte layer number.
struct ILayerMapping : IUnknown {
    static constexpr GUID IID{0x47A72D37, 0xB3DE, 0x4A77, {0xB6, 0xD4, 0xFF, 0x9D, 0x72, 0x89, 0x92, 0x31}};
    virtual HRESULT GetName(WideString& name) = 0;          // 3
    virtual HRESULT SetName(const WideString& name) = 0;    // 4
    virtual HRESULT GetLegacyLayer(uint8_t& number) = 0;    // 5
    virtual HRESULT SetLegacyLayer(int32_t number) = 0;     // 6
    virtual HRESULT GetLayer(int32_t& layer) = 0;           // 7
    virtual HRESULT SetLayer(int32_t layer) = 0;            // 8
    virtual HRESULT AssignTo(ILayerMapping* dest) = 0;      // 9
};

struct ILayerMap : IUnknown {
    static constexpr GUID IID{0x66643CB6, 0x673F, 0x49C4, {0x8A, 0x00, 0x7F, 0x92, 0x50, 0x17, 0x25, 0x69}};
    virtual HRESULT GetCount(int32_t& count) = 0;                                       // 3
    virtual HRESULT GetMapping(int32_t index, ILayerMapping*& mapping) = 0;             // 4
    virtual HRESULT AddMapping(ILayerMapping*& mapping) = 0;                            // 5
    virtual HRESULT FindMapping(const WideString& name, ILayerMapping*& mapping) = 0;   // 6
    virtual HRESULT LoadFromFile(const WideString& fileName) = 0;                       // 7
    virtual HRESULT SaveToFile(const WideString& fileName) = 0;                         // 8
    virtual HRESULT Clear() = 0;                                                        // 9
};

// The entry point every importer plug-in exports as "GetImporterController":
// releases what *controller held, then stores the plug-in's controller there
// with a reference added (nullptr when the plug-in made none).
using TGetImporterController = void (*)(IImporterController** controller);
