// A stand-in for the Y-ZAN schematic loader that also makes file objects:
// a file ending ".SCH" (any case) is a schematic design whose analysis lists
// one sheet named after it and whose import writes that line into the log.
// Enough for the wizard's schematic roads (lists, projects, page skips). A
// file whose name holds "broken" fails its analysis and its import, as a
// damaged design would.
#include <set>
#include <string>

#include "RT_Importer_YZAN.h"

// Exports a schematic loader's C functions and backs them with one class of file object.
// ConstructAsciiFile hands out an object with one reference, the caller works through its
// interface, and DestroyAsciiFile takes it back. Objects enter themselves in a shared set while
// they live, and a raw object pointer is looked up there before it is cast. No design file is
// opened: answers are fixed or derived from the file name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Only the last four characters are compared, with ASCII letters raised, so "a.sch" passes.
// Shorter names must leave first, because size() - 4 would wrap around and substr would throw.
bool IsSchematicName(const std::u16string& name) {
    if (name.size() < 4) return false;
    std::u16string tail = name.substr(name.size() - 4);
    for (char16_t& c : tail)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return tail == u".SCH";
}

class TFakeSchematicFile;
// Holds the address of each living TFakeSchematicFile; the constructor and destructor keep it in
// step.
std::set<void*>& LiveFiles() {
    static std::set<void*> files;
    return files;
}

class TFakeSchematicFile : public IYZANImporter_SCHFile {
public:
    explicit TFakeSchematicFile(std::u16string name) : name_(std::move(name)) { LiveFiles().insert(this); }
    virtual ~TFakeSchematicFile() { LiveFiles().erase(this); }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IYZANImporter_SCHFile::IID || iid == IYZANImporter_AsciiFile::IID || iid == IUnknown::IID) {
            *out = static_cast<IYZANImporter_SCHFile*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // Freed only through DestroyAsciiFile, as the loader's objects are.
    ULONG AddRef() override { return ++refs_; }
    // The count stops at 0 instead of wrapping, and reaching 0 deletes nothing.
    ULONG Release() override { return refs_ > 0 ? --refs_ : 0; }

    HRESULT GetFileName(WideString& name) override {
        name = name_;
        return S_OK;
    }
    HRESULT GetDocumentKind(uint8_t& kind) override {
        kind = eYZANSchematic;
        return S_OK;
    }
    HRESULT GetItemCount(int32_t& count) override {
        count = 1;
        return S_OK;
    }
    // Drops the folder and the four-character extension: "work/main.sch" gives "main.SchDoc". The
    // subtraction relies on ConstructAsciiFile having admitted only names with that ending. An
    // index other than 0 gives an empty name and still S_OK.
    HRESULT GetItem(int32_t index, WideString& name) override {
        name.clear();
        if (index != 0) return S_OK;
        const size_t slash = name_.find_last_of(u"/\\");
        const std::u16string file = slash == std::u16string::npos ? name_ : name_.substr(slash + 1);
        name = file.substr(0, file.size() - 4) + u".SchDoc";
        return S_OK;
    }
    HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) override {
        option = nullptr;
        return S_OK;
    }
    HRESULT GetExample1(IYZANImporter_PCBExample*& example) override { return NoExample(example); }
    HRESULT GetExample2(IYZANImporter_PCBExample*& example) override { return NoExample(example); }
    HRESULT GetExample3(IYZANImporter_PCBExample*& example) override { return NoExample(example); }
    HRESULT Analyze(IHandler_Status*) override { return Broken() ? E_UNEXPECTED : S_OK; }
    HRESULT Import(IHandler_Status*, IYZANImporter_LogSection* logSection, const WideString&, IProject*) override {
        // Checked before anything is logged, so a failed import leaves no sheet line.
        if (Broken()) return E_UNEXPECTED;
        WideString sheet;
        GetItem(0, sheet);
        if (logSection) return logSection->AddText(cYZANLogEvent, u"Schematic sheet " + sheet + u" made");
        return S_OK;
    }
    // The copy has its own entry in the live set and its own first reference, so it needs its own
    // DestroyAsciiFile.
    HRESULT Clone(IYZANImporter_AsciiFile*& file) override {
        file = new TFakeSchematicFile(name_);
        file->AddRef();
        return S_OK;
    }
    // Gives the same address the constructor registered, which lets DestroyAsciiFile find the
    // object in the set.
    HRESULT GetObject(void*& object) override {
        object = this;
        return S_OK;
    }
    HRESULT GetAsciiFileName(WideString& name) override { return GetFileName(name); }

private:
    // Searches the whole path and minds case, so a folder named "broken" counts too.
    bool Broken() const { return name_.find(u"broken") != std::u16string::npos; }
    template <class T>
    HRESULT NoExample(T*& example) {
        example = nullptr;
        return S_OK;
    }
    std::u16string name_;
    ULONG refs_ = 0;
};

}  // namespace

FAKE_EXPORT bool IsValidSCHDesign(const char16_t* fileName) { return fileName && IsSchematicName(fileName); }

FAKE_EXPORT void ConstructAsciiFile(IYZANImporter_AsciiFile** file, const char16_t* fileName) {
    if (!file) return;
    *file = nullptr;
    // A refused name leaves the caller with the null set above.
    if (!fileName || !IsSchematicName(fileName)) return;
    *file = new TFakeSchematicFile(fileName);
    (*file)->AddRef();
}

FAKE_EXPORT void DestroyAsciiFile(IYZANImporter_AsciiFile** file) {
    if (!file || !*file) return;
    void* object = nullptr;
    (*file)->GetObject(object);
    *file = nullptr;
    // Deletes whatever the reference count is, so interfaces still held become invalid here.
    if (LiveFiles().count(object)) delete static_cast<TFakeSchematicFile*>(object);
}

// On success the caller owns the reference that QueryInterface added.
FAKE_EXPORT bool ObjectSupports(void* object, const GUID* iid, IUnknown** intf) {
    if (!intf) return false;
    *intf = nullptr;
    if (!object || !iid || !LiveFiles().count(object)) return false;
    void* answer = nullptr;
    if (static_cast<TFakeSchematicFile*>(object)->QueryInterface(*iid, &answer) != S_OK) return false;
    *intf = static_cast<IUnknown*>(answer);
    return true;
}

// The symbol examples of any library: a single-part component and a
// multi-part one; no example of a duplicate name.
FAKE_EXPORT void SCHLIB_GetExamples(IYZANImporter_AsciiFile* file, IHandler_Status*, bool* found1,
                                    IYZANImporter_SCHExample* example1, bool* found2, IYZANImporter_SCHExample*,
                                    bool* found3, IYZANImporter_SCHExample* example3) {
    // Cleared before the argument check, so an early return reports no examples.
    if (found1) *found1 = false;
    if (found2) *found2 = false;
    if (found3) *found3 = false;
    if (!file || !found1 || !found3 || !example1 || !example3) return;
    example1->SetComponentName(u"RES");
    example1->SetSymbolNames(u"RES");
    example1->SetNewComponentName(u"RES");
    *found1 = true;
    example3->SetComponentName(u"OPAMP");
    // Two symbol names in one comma-separated string make this the multi-part case.
    example3->SetSymbolNames(u"OPAMP:A, OPAMP:B");
    example3->SetNewComponentName(u"OPAMP_1");
    *found3 = true;
}
