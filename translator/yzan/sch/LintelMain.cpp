// Lintel's library: the eight exports the Y-ZAN PCB plug-in and the host's
// loader convention call, and the adapters of the loader's file objects.
#include <algorithm>

#include "ErrorInfo.h"
#include "ExternalForm.h"
#include "LintelAsciiFile.h"
#include "LintelFile.h"
#include "LintelKeywords.h"
#include "LintelObjects.h"
#include "LintelSchUtil.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "YZANAdapters.h"
#include "YZANParser.h"

namespace lintel {
namespace {

// The file objects handed out and not yet destroyed: DestroyAsciiFile and
// ObjectSupports take only those.
std::vector<TAdaptedObject*>& LiveObjects() {
    // Built on the first call, so it does not depend on the order in which static objects of
    // different sources are set up. The entries are plain pointers to objects that were released
    // into the list; only DestroyAsciiFile takes them out and deletes them.
    static std::vector<TAdaptedObject*> objects;
    return objects;
}

// Compares addresses and never follows the pointer, so a pointer to a destroyed object can be
// passed in. The address must be that of the TAdaptedObject part, because that is what the list
// holds.
bool IsLive(void* object) {
    for (TAdaptedObject* o : LiveObjects())
        if (o == object) return true;
    return false;
}

class TPCBExampleAdapter : public TAdapterObject, public IYZANImporter_PCBExample {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_PCBExample)
    HRESULT GetComponentName(WideString& name) override { return Text(name, &TPCBExample::ComponentName); }
    HRESULT GetPatternName(WideString& name) override { return Text(name, &TPCBExample::PatternName); }
    HRESULT GetPatternGraphics(WideString& name) override { return Text(name, &TPCBExample::PatternGraphics); }

private:
    // The text is emptied before the guarded part, so a failure in there leaves an empty string
    // and not the caller's old one. The field is read on each call, so a change to the example
    // shows at once.
    HRESULT Text(WideString& text, AnsiString TPCBExample::*field) {
        text.clear();
        return Guarded([&] { text = AnsiToWide(ObjectAs<TPCBExample>()->*field); });
    }
};

// The design file under both identifiers of a schematic file.
class TSCHFileAdapter : public TAdapterObject, public IYZANImporter_SCHFile {
public:
    using TAdapterObject::TAdapterObject;
    // The plain file identifier has to be listed too, since HandOut and Clone ask the manager for
    // IYZANImporter_AsciiFile.
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_SCHFile, IYZANImporter_AsciiFile)

    HRESULT GetFileName(WideString& name) override { return Text(name, [](TYZANAsciiFile* f) { return f->FileName; }); }
    HRESULT GetDocumentKind(uint8_t& kind) override {
        kind = 0;
        return Guarded([&] { kind = File()->DocKind; });
    }
    HRESULT GetItemCount(int32_t& count) override {
        count = 0;
        return Guarded([&] {
            // The count is taken from the analysed file, so the analysis is requested first,
            // without a status handler; the caller need not have called Analyze. GetItem does the
            // same.
            File()->Analyze(nullptr);
            count = File()->ItemCount();
        });
    }
    HRESULT GetItem(int32_t index, WideString& name) override {
        return Text(name, [&](TYZANAsciiFile* f) {
            f->Analyze(nullptr);
            return f->GetItem(index);
        });
    }
    HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) override {
        option = nullptr;
        // The options are a member of the file, not an object of their own: they do not go into
        // LiveObjects and last only as long as the file does.
        return Guarded([&] { YZANObjectManager().GetInterface(&File()->ImporterOptions, option); });
    }
    // The interface counts examples from one, the array from zero: GetExample3 reads Examples[2].
    HRESULT GetExample1(IYZANImporter_PCBExample*& example) override { return Example(0, example); }
    HRESULT GetExample2(IYZANImporter_PCBExample*& example) override { return Example(1, example); }
    HRESULT GetExample3(IYZANImporter_PCBExample*& example) override { return Example(2, example); }
    HRESULT Analyze(IHandler_Status* status) override {
        return Guarded([&] { File()->Analyze(status); });
    }
    HRESULT Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const WideString& folder,
                   IProject* project) override {
        return Guarded([&] { File()->Import(status, logSection, WideToAnsiString(folder), project); });
    }
    HRESULT Clone(IYZANImporter_AsciiFile*& file) override {
        file = nullptr;
        return Guarded([&] {
            std::unique_ptr<TYZANAsciiFile> clone = File()->Clone();
            // The clone is listed as live only once an interface for it was obtained, and is then
            // ended by DestroyAsciiFile like any constructed file. Without an interface the
            // unique_ptr deletes it and the caller keeps the null set above.
            if (YZANObjectManager().GetInterface(clone.get(), file)) LiveObjects().push_back(clone.release());
        });
    }
    HRESULT GetObject(void*& object) override {
        object = nullptr;
        // The cast comes before the conversion to void*, because the exports compare this address
        // with LiveObjects and cast it back to TAdaptedObject*. The address of a derived class
        // could differ from it.
        return Guarded([&] { object = static_cast<TAdaptedObject*>(File()); });
    }
    HRESULT GetAsciiFileName(WideString& name) override {
        return Text(name, [](TYZANAsciiFile* f) { return f->GetAsciiFileName(); });
    }

private:
    TYZANAsciiFile* File() const { return ObjectAs<TYZANAsciiFile>(); }
    template <class F>
    HRESULT Text(WideString& text, F f) {
        text.clear();
        return Guarded([&] { text = AnsiToWide(f(File())); });
    }
    HRESULT Example(int slot, IYZANImporter_PCBExample*& example) {
        example = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(File()->Examples[slot].get(), example); });
    }
};

// Passes a new file to the caller. On success the object moves from the unique_ptr to LiveObjects
// and the caller gets the interface; on failure the object is deleted here and *out is not
// touched, so callers set it to null beforehand.
void HandOut(std::unique_ptr<TYZANSCHDesignFile> file, IYZANImporter_AsciiFile** out) {
    IYZANImporter_AsciiFile* intf = nullptr;
    if (!YZANObjectManager().GetInterface(file.get(), intf) || !intf) return;
    LiveObjects().push_back(file.release());
    *out = intf;
}

// Without a server the answer is false with both values zero. Callers must test the result before
// they use kind or format, as zero alone does not tell "unknown" from a real value.
bool BinaryInfo(const AnsiString& fileName, uint8_t& kind, uint8_t& format) {
    kind = 0;
    format = 0;
    bool known = false;
    if (ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer())
        server->GetBinaryFileInfo(fileName.c_str(), kind, format, known);
    return known;
}

// A value made up of blanks comes back empty, so callers can treat it like a missing one.
AnsiString Parameter(const char* parameters, const char* name) {
    AnsiString value;
    GetParameterFromString(parameters, name, value);
    return Trim(value);
}

// Registered below as the library's startup routine. The exports rely on the mapping it makes,
// since HandOut and ObjectSupports get their interfaces from the manager.
void Start() { MapLintelAdapters(); }

// Nothing is thrown across the entry points.
template <class F, class R>
R Guard(F&& f, R failure) noexcept {
    // The failure value also fixes the return type, so what the function returns must convert to
    // it. Exports without a result pass 0 and ignore what comes back.
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

}  // namespace

void MapLintelAdapters() {
    TMappedAdaptedObjectManager& manager = YZANObjectManager();
    manager.Map<TPCBExample, TPCBExampleAdapter>();
    manager.Map<TYZANSCHDesignFile, TSCHFileAdapter>();
}

}  // namespace lintel

using namespace lintel;

QUORIN_LIBRARY_STARTUP(Start, nullptr)

QUORIN_EXPORT bool IsValidSCHDesign(const WideChar* fileName) {
    if (!fileName) return false;
    return Guard(
        [&] {
            const AnsiString name = WideToAnsiString(fileName);
            uint8_t kind = 0, format = 0;
            // The binary test goes first; a text file, an unknown one or a missing server falls
            // through to IsYZANDesignFile.
            if (BinaryInfo(name, kind, format) && format == eYZANBinary) return true;
            return IsYZANDesignFile(name);
        },
        false);
}

QUORIN_EXPORT void ConstructAsciiFile(IYZANImporter_AsciiFile** file, const WideChar* fileName) {
    if (!file) return;
    *file = nullptr;
    if (!fileName) return;
    Guard(
        [&] {
            const AnsiString name = WideToAnsiString(fileName);
            uint8_t kind = 0, format = 0;
            if (BinaryInfo(name, kind, format) && format == eYZANBinary) {
                // A binary file of another kind yields no object, and *file stays null. It must
                // not fall through to the test for text files below.
                if (kind != eYZANSchematic) return 0;
                auto object = std::make_unique<TYZANSCHDesignFile>(name);
                // Set before the object is handed out, so the caller never sees it with another
                // format.
                object->Format = eYZANBinary;
                HandOut(std::move(object), file);
                return 0;
            }
            if (IsYZANDesignFile(name)) HandOut(std::make_unique<TYZANSCHDesignFile>(name), file);
            return 0;
        },
        0);
}

QUORIN_EXPORT void DestroyAsciiFile(IYZANImporter_AsciiFile** file) {
    if (!file || !*file) return;
    IYZANImporter_AsciiFile* held = *file;
    *file = nullptr;
    // Starts as null, so if GetObject supplies nothing, the check below finds no live object and
    // nothing is deleted.
    void* object = nullptr;
    held->GetObject(object);
    // The reference is given back while the object still exists, after the object was asked for
    // through it. Deleting first would leave this call working on a detached adapter.
    held->Release();
    // For an object that is not in the list only the reference is dropped; its deletion is not
    // this library's business.
    if (!IsLive(object)) return;
    auto& live = LiveObjects();
    // Taken off the list before the deletion, so the list never holds a pointer to a destroyed
    // object. The search cannot fail, as IsLive has just found the entry.
    live.erase(std::find(live.begin(), live.end(), object));
    delete static_cast<TAdaptedObject*>(object);  // detaches the adapter
}

QUORIN_EXPORT bool ObjectSupports(void* object, const GUID* iid, IUnknown** intf) {
    if (!intf) return false;
    *intf = nullptr;
    // The check must come before the cast below: the pointer arrives untyped, and only a listed
    // one is known to be a TAdaptedObject.
    if (!object || !iid || !IsLive(object)) return false;
    return Guard(
        [&] {
            return YZANObjectManager().GetInterface(static_cast<TAdaptedObject*>(object), *iid,
                                                    reinterpret_cast<void**>(intf));
        },
        false);
}

QUORIN_EXPORT void SCHLIB_RunImport(IYZANImporter_AsciiFile* file, IHandler_Status* status, IProject* project,
                                    const WideChar* folder, IYZANImporter_LogSection* logSection) {
    if (!file) return;
    Guard(
        [&] {
            ComPtr<IYZANImporter_LIAFile> library = ComPtr<IYZANImporter_AsciiFile>(file).as<IYZANImporter_LIAFile>();
            // A file that does not offer the library interface is left alone, and the thread's
            // error information stays as it was.
            if (!library) return 0;
            WideString asciiName;
            library->GetAsciiFileName(asciiName);
            ComPtr<IYZANImporter_ImporterOption> options = ComFetch<IYZANImporter_ImporterOption>(
                [&](IYZANImporter_ImporterOption*& o) { return library->GetImporterOption(o); });
            // The result is a text: empty when the build went through, otherwise what stopped it.
            // A null folder is passed on as an empty one.
            const AnsiString failed = ImportIntoProject(WideToAnsiString(asciiName), false, status, logSection,
                                                        folder ? WideToAnsiString(folder) : AnsiString(), project,
                                                        options.get());
            // This export answers nothing: a build that stopped is told to
            // the caller as the thread's error information, which is cleared
            // when the build went through (a component skipped on the way
            // may have left words of its own there).
            if (failed.empty())
                SetErrorInfo(0, nullptr);
            else
                SetErrorInfoMessage("The symbols of " + ExtractFileName(WideToAnsiString(asciiName)) +
                                    " were not all imported: " + failed);
            return 0;
        },
        0);
}

QUORIN_EXPORT void SCHLIB_GetExamples(IYZANImporter_AsciiFile*, IHandler_Status*, bool* found1,
                                      IYZANImporter_SCHExample*, bool* found2, IYZANImporter_SCHExample*,
                                      bool* found3, IYZANImporter_SCHExample*) {
    // No library example finder runs in this version: none is found.
    for (bool* found : {found1, found2, found3})
        if (found) *found = false;
}

// Returns 0 when the import went through and also when there was nothing to do: no parameters, no
// file name or type, a missing file or an unknown type. It returns 1 when an import reports
// failure or throws.
QUORIN_EXPORT int32_t Orvel16Loader(const char* parameters) {
    // Done before the parameters are looked at, so even a call with null parameters starts the
    // server.
    if (ComPtr<IClient> client = GetClient()) {
        bool started = false;
        client->StartServer(u"SCH", started);
    }
    if (!parameters) return 0;
    return Guard(
        [&]() -> int32_t {
            const AnsiString fileName = Parameter(parameters, "FileName");
            const AnsiString fileType = Parameter(parameters, "FileType");
            const AnsiString output = Parameter(parameters, "OutputDirectory");
            const AnsiString project = Parameter(parameters, "ProjectPath");
            // The two switches have opposite defaults: ResetPref counts only when it says "True",
            // while the dialogs are shown unless RunOptionsDialog says "False". With both missing,
            // nothing is reset and the dialogs appear.
            const bool reset = SameText(Parameter(parameters, "ResetPref"), "True");
            AnsiString preferences = Parameter(parameters, "Preferences");
            if (!preferences.empty()) preferences = DecodeParameterEscapes(preferences);
            TLoaderState& state = Loader();
            state.ShowDialogs = !SameText(Parameter(parameters, "RunOptionsDialog"), "False");
            if (fileName.empty() || fileType.empty()) return 0;
            Host_BeginCursor(static_cast<uint16_t>(-11));
            // Ends the cursor on every way out from here, early returns and exceptions included.
            // It stands after Host_BeginCursor so that the two calls stay paired.
            struct TCursor {
                ~TCursor() { Host_EndCursor(); }
            } cursor;
            // The loader state outlives the call, so the project of an earlier import is wiped
            // first; otherwise a call without ProjectPath would go on using it.
            state.ProjectPath.clear();
            state.ProjectGiven = false;
            if (!project.empty()) {
                state.ProjectGiven = true;
                state.ProjectPath = project;
            }
            if (!FileExists(fileName)) return 0;
            bool done = true;
            // The type must match exactly, capitals included. Any other, such as "PCB", starts no
            // import and leaves done true, so the answer is 0.
            if (fileType == "SCH") done = ImportDesignFile(fileName, output, reset, preferences);
            else if (fileType == "LIA") done = ImportLibraryFile(fileName, output, reset, preferences);
            return done ? 0 : 1;
        },
        int32_t(1));
}

// Takes the same FileName and FileType parameters as the loader, but only tests the file: it
// leaves the loader state alone and imports nothing. Missing values, a missing file, an unknown
// type and an exception all answer false.
QUORIN_EXPORT bool Orvel16Validator(const char* parameters) {
    if (!parameters) return false;
    return Guard(
        [&] {
            const AnsiString fileName = Parameter(parameters, "FileName");
            const AnsiString fileType = Parameter(parameters, "FileType");
            if (fileName.empty() || fileType.empty() || !FileExists(fileName)) return false;
            if (fileType == "SCH") return IsYZANDesignFile(fileName);
            if (fileType == "LIA") return IsYZANLibraryFile(fileName);
            return false;
        },
        false);
}
