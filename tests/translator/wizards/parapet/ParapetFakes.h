// Stand-ins for the two importers Parapet borrows from, reached through a
// registry of the test's own: controllers "Orcad" and "PADS" that take
// files by extension, count what they are asked and the files they still
// hold, and files that answer what the test gave them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "OrcadImporterIntf.h"
#include "PadsImporterIntf.h"
#include "RT_Importer.h"
#include "SysUtils.h"

namespace parapettest {

// Fake importer files still alive (not yet released by everybody).
inline int& LiveFakeFiles() {
    // A static inside an inline function is one object for the whole program, so all sources
    // including this header share the count.
    static int live = 0;
    return live;
}

template <class I>
class FakeFileT : public I, public ComRefCount {
public:
    explicit FakeFileT(const std::string& name) : name_(name) { ++LiveFakeFiles(); }
    ~FakeFileT() override { --LiveFakeFiles(); }

    HRESULT GetObject(void*& object) override {
        // The address is that of this FakeFileT<I>, so a void pointer must be cast back to exactly
        // that type. No reference is added for the caller.
        object = this;
        return S_OK;
    }
    HRESULT GetFileName(WideString& fileName) override {
        fileName = AnsiToWide(name_);
        return S_OK;
    }
    HRESULT GetMessageCount(int32_t& count) override {
        count = static_cast<int32_t>(messages_.size());
        return S_OK;
    }
    HRESULT GetMessage(int32_t index, WideString& message) override {
        // Cleared ahead of the range check, so a bad index leaves an empty text and not an old
        // one.
        message.clear();
        if (index < 0 || index >= static_cast<int32_t>(messages_.size())) return E_UNEXPECTED;
        message = AnsiToWide(messages_[index]);
        return S_OK;
    }
    HRESULT IsValid(bool& valid) override {
        ++isValidCalls;
        // A refusal shows only in valid; the call itself succeeds.
        valid = validAnswer;
        return S_OK;
    }
    HRESULT Analyze(IHandler_Status*) override {
        ++analyzeCalls;
        if (failAnalyze) return E_UNEXPECTED;
        // GetMessage reads messages_, so the prepared texts appear only after an analysis that
        // succeeded. A failing one is counted but leaves the earlier messages in place.
        messages_ = analysisMessages;
        return S_OK;
    }
    HRESULT Import(IHandler_Status*, ILogSection*, const WideString& targetFolder, IProject*) override {
        // Recorded before the failure is answered, so failed imports are listed too.
        importedInto.push_back(WideToAnsiString(targetFolder));
        return failImport ? E_UNEXPECTED : S_OK;
    }

    std::vector<std::string> analysisMessages;
    std::vector<std::string> importedInto;
    bool validAnswer = true;
    bool failAnalyze = false;
    bool failImport = false;
    int isValidCalls = 0;
    int analyzeCalls = 0;

protected:
    std::string name_;
    std::vector<std::string> messages_;
};

class FakeOrcadFile final : public FakeFileT<IOrcadFile> {
public:
    FakeOrcadFile(const std::string& name, uint8_t kind) : FakeFileT(name), kind_(kind) {}
    QUORIN_IUNKNOWN_IMPL(IOrcadFile, IImporterFile, IImporterObject)
    HRESULT GetKind(uint8_t& kind) override {
        kind = kind_;
        return S_OK;
    }
    HRESULT GetOption(IOrcadImporterOption*& option) override {
        // Success with a null option: the caller has to check the pointer, not only the result.
        option = nullptr;
        return S_OK;
    }
    HRESULT GetRequiredModelCount(int32_t& count) override {
        // The same for every file of this class, whatever its messages.
        count = 7;
        return S_OK;
    }
    HRESULT GetImportFlag(bool& flag) override {
        flag = false;
        return S_OK;
    }

private:
    uint8_t kind_;
};

// Besides its kind it carries a layer table, which CopyLayerTable hands out and a confirmed
// IsValid may replace.
class FakePadsFile final : public FakeFileT<IPADSFile> {
public:
    FakePadsFile(const std::string& name, uint8_t kind) : FakeFileT(name), kind_(kind) {}
    QUORIN_IUNKNOWN_IMPL(IPADSFile, IImporterFile, IImporterObject)
    HRESULT GetFileKind(uint8_t& kind) override {
        kind = kind_;
        return S_OK;
    }
    HRESULT GetImporterOption(IPADSImporterOption*& option) override {
        option = nullptr;
        return S_OK;
    }
    // Entry 0 first, then one mapping per layer: mapped ones on the top
    // layer, the others left empty.
    HRESULT CopyLayerTable(ILayerMap* layerMap) override {
        ++copyCalls;
        // With layers {false, true, true} the map gains "0", "1" and "2", and only the last two
        // get a layer. Mappings are added to what the map already holds, as nothing is cleared
        // here.
        for (size_t i = 0; i < layers.size(); ++i) {
            ILayerMapping* raw = nullptr;
            if (layerMap->AddMapping(raw) != S_OK || !raw) return E_UNEXPECTED;
            ComPtr<ILayerMapping> mapping = ComPtr<ILayerMapping>::attach(raw);
            mapping->SetName(AnsiToWide(std::to_string(i)));
            if (layers[i]) mapping->SetLegacyLayer(1);
        }
        return S_OK;
    }

    // As the importer's options dialog: confirmed (validAnswer), the
    // mapping it was given (mended, when not empty) becomes the file's.
    HRESULT IsValid(bool& valid) override {
        // The qualified name calls the base version, which counts the call and gives the answer;
        // unqualified, this would call itself without end.
        FakeFileT::IsValid(valid);
        // From here on CopyLayerTable gives out the mended table. When the answer is false the old
        // one stays.
        if (valid && !mended.empty()) layers = mended;
        return S_OK;
    }

    // One entry per table entry, entry 0 included: true when mapped.
    std::vector<bool> layers;
    // Empty means that confirming changes nothing.
    std::vector<bool> mended;
    int copyCalls = 0;

private:
    uint8_t kind_;
};

// A file of some other interface (neither IOrcadFile nor IPADSFile).
class FakePlainFile final : public FakeFileT<IImporterFile> {
public:
    using FakeFileT::FakeFileT;
    QUORIN_IUNKNOWN_IMPL(IImporterFile, IImporterObject)
};

// What a controller makes of an extension: the file's interface and kind.
enum class Makes { OrcadFile, PadsFile, PlainFile };
// The kind is passed to Orcad and PADS files; a plain file ignores it.
struct FakeKind {
    Makes makes;
    uint8_t kind;
};

// Only CreateImporterFile looks at the takes table; the other queries give fixed, empty answers.
// Files handed out and given back are counted, so a test can see whether each one was returned.
class FakeController final : public IImporterController, public ComRefCount {
public:
    explicit FakeController(const std::string& name) : name_(name) {}
    QUORIN_IUNKNOWN_IMPL(IImporterController)

    HRESULT GetName(WideString& name) override {
        name = AnsiToWide(name_);
        return S_OK;
    }
    HRESULT GetDescription(WideString& text) override { text.clear(); return S_OK; }
    HRESULT GetDocKindCount(int32_t& count) override { count = 0; return S_OK; }
    HRESULT GetDocKind(int32_t, WideString& kind) override { kind.clear(); return E_UNEXPECTED; }
    HRESULT GetDocKindDescription(int32_t, WideString& text) override { text.clear(); return E_UNEXPECTED; }
    HRESULT GetDocKindOfFile(const WideString&, WideString& kind) override { kind.clear(); return S_OK; }
    HRESULT CanImportFile(const WideString&, bool& result) override { result = false; return S_OK; }
    HRESULT ImportFile(const WideString&) override { return S_OK; }
    HRESULT GetMinimumSize(int32_t& w, int32_t& h) override { w = h = 0; return S_OK; }
    HRESULT RunWizard(int32_t, int32_t, int32_t, int32_t, int32_t) override { return S_OK; }

    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override {
        file = nullptr;
        // Counted first, so failed requests and unknown extensions are included.
        ++asked;
        if (failCreate) return E_UNEXPECTED;
        const std::string path = WideToAnsiString(fileName);
        const std::string ext = UpperCase(ExtractFileExt(path));
        auto it = takes.find(ext);
        // An extension not in the table is no error: the result is S_OK and file stays null,
        // unlike failCreate, which answers E_UNEXPECTED.
        if (it == takes.end()) return S_OK;
        IImporterFile* made = nullptr;
        switch (it->second.makes) {
            case Makes::OrcadFile: made = last = new FakeOrcadFile(path, it->second.kind); break;
            case Makes::PadsFile: made = lastPads = new FakePadsFile(path, it->second.kind); break;
            case Makes::PlainFile: made = new FakePlainFile(path); break;
        }
        // lastPads was set in the switch just above. The table is copied, so changing padsLayers
        // later affects only files made afterwards.
        if (it->second.makes == Makes::PadsFile) lastPads->layers = padsLayers;
        // This is the caller's reference, the one FreeImporterFile releases.
        made->AddRef();
        file = made;
        ++held;
        return S_OK;
    }
    HRESULT FreeImporterFile(IImporterFile*& file) override {
        // Giving back null succeeds and leaves the counters alone.
        if (!file) return S_OK;
        ++freed;
        --held;
        IImporterFile* f = file;
        file = nullptr;
        // Drops one reference only. If somebody else still holds the file, held goes down while
        // LiveFakeFiles does not, which tells a file given back from one really gone.
        f->Release();
        return S_OK;
    }

    // Extension (upper case, with the point) -> what is made of it.
    std::map<std::string, FakeKind> takes;
    // The table each new PADS file starts with: entry 0 unmapped, then two mapped layers.
    std::vector<bool> padsLayers{false, true, true};
    bool failCreate = false;
    int asked = 0;
    int held = 0;  // files made and not yet given back
    int freed = 0;
    FakeOrcadFile* last = nullptr;  // not owned
    // Not owned either, and not reset when the file is freed, so follow it only while somebody
    // still holds the file.
    FakePadsFile* lastPads = nullptr;

private:
    std::string name_;
};

// Holds a reference to each controller added and adds one more for each caller that gets a
// controller from it. The two lookups by document kind or file find nothing and still succeed.
class FakeRegistry final : public IImporterRegistry, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IImporterRegistry)

    HRESULT GetImporterCount(int32_t& count) override {
        count = static_cast<int32_t>(controllers.size());
        return S_OK;
    }
    HRESULT GetImporter(int32_t index, IImporterController*& c) override {
        c = nullptr;
        if (index < 0 || index >= static_cast<int32_t>(controllers.size())) return E_UNEXPECTED;
        c = controllers[index].second.get();
        c->AddRef();
        return S_OK;
    }
    HRESULT GetImporterByName(const WideString& name, IImporterController*& c) override {
        c = nullptr;
        // Affects the lookup by name only; GetImporter by index keeps working.
        if (failLookup) return E_UNEXPECTED;
        for (auto& entry : controllers)
            if (SameText(entry.first, WideToAnsiString(name))) {
                c = entry.second.get();
                c->AddRef();
            }
        // An unknown name also ends here, with c null. SameText ignores case, so "orcad" finds
        // "Orcad".
        return S_OK;
    }
    HRESULT FindImporterForFile(const WideString&, IImporterController*& c) override { c = nullptr; return S_OK; }
    HRESULT GetImporterByDocKind(const WideString&, IImporterController*& c) override { c = nullptr; return S_OK; }
    HRESULT GetDocKindOfFile(const WideString&, WideString& k) override { k.clear(); return S_OK; }

    // The pointer returned is borrowed: the registry keeps the reference, so it stays good as long
    // as the controller is registered.
    FakeController* Add(const std::string& name) {
        ComPtr<FakeController> c(new FakeController(name));
        controllers.emplace_back(name, c);
        return c.get();
    }
    // Compares the name exactly, case included, unlike GetImporterByName. A controller that others
    // still hold outlives its removal.
    void Remove(const std::string& name) {
        for (size_t i = 0; i < controllers.size(); ++i)
            if (controllers[i].first == name) controllers.erase(controllers.begin() + i);
    }

    // The position here is the index GetImporter takes, so removing an entry shifts those after
    // it.
    std::vector<std::pair<std::string, ComPtr<FakeController>>> controllers;
    bool failLookup = false;
};

}  // namespace parapettest
