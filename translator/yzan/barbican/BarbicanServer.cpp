/*
 * Loads YZAN ASCII boards and libraries into the host's PCB editor and implements the server
 * module that the host calls. A command registered by the module's constructor reaches
 * RunLoaderProcess, which asks for a path, creates a document, makes it current and passes the
 * path to RunImport; there the file is recognised, parsed and committed. The direct import
 * functions enter at RunImport and have no document step. Both routes share the two file-level
 * globals, which are set only while a loader process runs and are cleared on its way out.
 */
#include "BarbicanServer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "BarbicanDialogs.h"
#include "BarbicanPcbApi.h"
#include "DynLib.h"
#include "OrvelObjects.h"
#include "ReportManager.h"

namespace barbican {
namespace {

// Target of the loader process in progress, null at other times. RunImport takes a null board to
// mean the editor's current board, so a stale handle left here would steer a later import to the
// wrong board.
ComPtr<IServerDocument> gTargetDocument;
PcbHandle gTargetBoard = nullptr;

// Folds ASCII a to z only, by subtracting 32 ('a' is 97 and becomes 'A', 65). Other bytes pass
// unchanged, so the result does not depend on the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Parses (or reads the library of) the file into the target board.
using TRoad = void (*)(TOrvelAsciiFile& file);

// committed, when given, tells whether the file's contents went into the
// board (false when the file was refused or the translation cancelled).
bool RunImport(const std::string& fileName, TRoad road, bool* committed = nullptr) {
    // Becomes true once the road has run to its end without throwing. Whether the contents reached
    // the board is the separate answer in committed, so the function can return true while
    // committed is false.
    bool result = false;
    if (committed) *committed = false;
    TReportManager report;
    report.SetFileName(fileName);
    try {
        if (RecognisedPCBFile(fileName)) {
            TOrvelParser parser(fileName);
            parser.BuildKeywordTable();
            TOrvelAsciiFile file(&parser, fileName);
            file.Report = &report;
            file.Board = gTargetBoard ? gTargetBoard : PcbApi_GetCurrentBoardHandle();
            road(file);
            result = true;
            if (committed) *committed = file.Committed;
        } else {
            report.AddLoadError(2);
        }
    } catch (const std::exception&) {
        // A file that cannot be read after it was recognised (locked or
        // removed meanwhile).
        report.AddLoadError(0);
        result = false;
    }
    // Runs after the catch, so pending parameter notes are reported and Finish is reached on
    // success, refusal and exception alike.
    for (const std::string& note : TakeParameterNotes()) report.AddLoadWarning(4, note);
    std::string error;
    if (!report.Finish(&error)) ShowError(error);
    return result;
}

bool OpenDialog(std::string& path, const char* prompt, const char* fileType) {
    std::vector<char> buffer(4096, 0);
    const std::string text = std::string("Dialog=FileOpenSave|Mode=0|Prompt=") + prompt +
                             "|DocumentType=All|FileType1=" + fileType + "|FileType2=All Files (*.*)|Path=" + path;
    // At most 4095 characters fit, which leaves the last zero of the buffer as terminator. A
    // longer request is treated like a cancelled dialog.
    if (text.size() >= buffer.size()) return false;
    std::memcpy(buffer.data(), text.data(), text.size());
    RunProcess("Client:RunCommonDialog", buffer.data(), static_cast<int32_t>(buffer.size()));
    // The buffer also carries the answer back; this guarantees a terminator before it is read as a
    // C string, even if the answer filled all 4096 bytes.
    buffer.back() = 0;
    std::string answer;
    if (!GetParameterFromString(buffer.data(), "Result", answer) || answer != "True") return false;
    GetParameterFromString(buffer.data(), "Path", path);
    return true;
}

ComPtr<IServerDocument> NewDocument(const std::string& path, const char* kind, const char* failure) {
    ComPtr<IServerDocument> document;
    if (auto legacy = GetLegacyClient()) {
        // Stays null if the call hands nothing back, so a missing legacy client and a failed
        // creation both end in the same error message below and a null result.
        IServerDocument* raw = nullptr;
        legacy->Legacy_CreateDocument("PCB", kind, path.c_str(), &raw);
        document = ComPtr<IServerDocument>::attach(raw);
    }
    if (!document) ShowError(failure);
    return document;
}

// Takes the same road as ImportFileIntoPcb but passes the commit result on, because
// RunLoaderProcess needs it for the modified flag. A change to one road belongs in the other too.
void LoadDesignFile(const std::string& fileName, bool& committed) {
    RunImport(
        fileName,
        [](TOrvelAsciiFile& file) {
            file.Parse();
            file.Commit();
        },
        &committed);
}

void LoadLibraryFile(const std::string& fileName, bool& committed) {
    RunImport(
        fileName,
        [](TOrvelAsciiFile& file) {
            file.ParseLibrarySections();
            file.ExportLibrary();
        },
        &committed);
}

// Shared body of both load commands, which differ only in dialog, document kind, failure text and
// loader. A FileName in the parameters merely seeds the dialog, which is shown in either case.
void RunLoaderProcess(const char* parameters, bool (*dialog)(std::string&), const char* kind, const char* failure,
                      void (*load)(const std::string&, bool&)) {
    gTargetDocument = nullptr;
    gTargetBoard = nullptr;
    try {
        if (PcbServerReady()) {
            std::string path;
            GetParameterFromString(parameters, "FileName", path);
            // A cancelled dialog ends the process.
            if (dialog(path) && ClientAPI_ExistSpecific(path)) {
                gTargetDocument = NewDocument(path, kind, failure);
                if (gTargetDocument) {
                    // The new document has to be current before the board handle is asked for on
                    // the next line, since that call returns the current board.
                    if (auto legacy = GetLegacyClient()) legacy->Legacy_SetCurrentDocument(gTargetDocument.get());
                    gTargetBoard = PcbApi_GetCurrentBoardHandle();
                    bool committed = false;
                    load(path, committed);
                    // A document that received the file's contents has
                    // unsaved changes; one left empty (a file refused, a
                    // translation cancelled) has none, and is not offered
                    // for saving as a loaded board.
                    if (committed) gTargetDocument->SetModified(1);
                }
            }
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // Placed after the catch so that the globals are cleared after an exception as well.
    gTargetDocument = nullptr;
    gTargetBoard = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

TServerModule::TServerModule(IClient* client, const std::string& serverName) : Client(client), ServerName(serverName) {
    SetCurrentClient(client);
}

TServerModule::~TServerModule() {
    if (auto legacy = GetLegacyClient())
        for (auto& view : Views) legacy->Legacy_ReleaseView(view.get());
}

HRESULT TServerModule::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IServerModule::IID || iid == IUnknown::IID) {
        *out = static_cast<IServerModule*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The count starts at zero, so the first holder must call AddRef before any Release. The new count
// is kept in a local because refs_ is gone once the object has deleted itself.
ULONG TServerModule::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

void TServerModule::CreateDocument(IUnknown** document, int32_t a, int32_t b) {
    if (!document) return;
    *document = nullptr;
    // The base NewDocumentInstance returns null, so the caller gets a null document unless a
    // subclass overrides it. The AddRef below is for the pointer handed out; Documents keeps its
    // own.
    if (IUnknown* made = NewDocumentInstance(a, b)) {
        Documents.push_back(ComPtr<IUnknown>(made));
        made->AddRef();
        *document = made;
    }
}

void TServerModule::DestroyDocument(IUnknown* document) {
    for (auto it = Documents.begin(); it != Documents.end(); ++it)
        if (it->get() == document) {
            // Erasing invalidates the iterator, hence the immediate return. A document that is not
            // in the list is ignored.
            Documents.erase(it);
            return;
        }
}

void TServerModule::Get_Client(IClient** client) {
    if (!client) return;
    *client = Client;
    if (Client) Client->AddRef();
}

void TServerModule::Get_CommandLauncher(ICommandLauncher** launcher) {
    // Points at a member of the module, so the pointer is valid only while the module lives; the
    // same holds for Get_ProcessControl.
    if (launcher) *launcher = &CommandLauncher;
}

void TServerModule::Document(IUnknown** document, int32_t index) {
    if (!document) return;
    *document = nullptr;
    if (index >= 0 && index < DocumentCount()) {
        *document = Documents[index].get();
        (*document)->AddRef();
    }
}

void* TServerModule::Get_ModuleHandle() { return GetCurrentModuleHandle(); }

void TServerModule::Get_ProcessControl(IProcessControl** control) {
    if (control) *control = &ProcessControl;
}

void TServerModule::View(IUnknown** view, int32_t index) {
    if (!view) return;
    *view = nullptr;
    if (index >= 0 && index < ViewCount()) {
        *view = Views[index].get();
        (*view)->AddRef();
    }
}

TLoadYZANPCBServerModule::TLoadYZANPCBServerModule(IClient* client) : TServerModule(client, "LoadYZANPCB") {
    CommandLauncher.RegisterCommand("LoadYZANPCBFile", RunLoadFileProcess, nullptr);
    CommandLauncher.RegisterCommand("LoadYZANPCBLibrary", RunLoadLibraryProcess, nullptr);
}

// ---------------------------------------------------------------------------

void InitializeBarbican() {
    BindClientApi();
    FetchClientAtLoad();
    BindPcbApi();
}

// Looks only at the first line, up to 255 bytes, for either signature at any position and in any
// letter case. A file that cannot be opened gives an empty line and so false.
bool RecognisedPCBFile(const std::string& fileName) {
    if (!ClientAPI_ExistSpecific(fileName)) return false;
    std::ifstream in(fileName, std::ios::binary);
    std::string line;
    char c;
    while (line.size() < 255 && in.get(c) && c != '\r' && c != '\n') line += c;
    line = Upper(line);
    return line.find("ORVEL_ASCII") != std::string::npos || line.find("WEMBOPRO_ASCII") != std::string::npos;
}

bool ImportFileIntoPcb(const std::string& fileName) {
    return RunImport(fileName, [](TOrvelAsciiFile& file) {
        file.Parse();
        file.Commit();
    });
}

bool ImportLibraryFile(const std::string& fileName) {
    return RunImport(fileName, [](TOrvelAsciiFile& file) {
        file.ParseLibrarySections();
        file.ExportLibrary();
    });
}

const char* GetPcbImporterDescription() {
    static const char kDescription[] = "YZAN ASCII files (*.PCB)";
    return kDescription;
}

bool OpenYZANPcbDialog(std::string& path) {
    return OpenDialog(path, "YZAN ASCII File", "YZAN PCB File (*.pcb)");
}

bool OpenYZANLibraryDialog(std::string& path) {
    return OpenDialog(path, "YZAN ASCII Lib File", "YZAN Library File (*.lia)");
}

// Binds the PCB entries again, besides the binding in InitializeBarbican, once the host reports
// that a PCB server exists.
bool PcbServerReady() {
    auto legacy = GetLegacyClient();
    if (!legacy || !legacy->Legacy_ServerExists("PCB")) return false;
    BindPcbApi();
    return true;
}

void RunLoadFileProcess(IUnknown*, const char* parameters) {
    RunLoaderProcess(parameters, OpenYZANPcbDialog, "PCB",
                     "Could not create new file\rShutdown server and try again", LoadDesignFile);
}

void RunLoadLibraryProcess(IUnknown*, const char* parameters) {
    RunLoaderProcess(parameters, OpenYZANLibraryDialog, "PCBLib",
                     "Could not create new library\rShutdown server and try again", LoadLibraryFile);
}

PcbHandle TargetBoard() { return gTargetBoard; }

}  // namespace barbican
