// Projects: a host document of the kind "PCBPROJECT" (or "INTEGRATEDLIBRARY"
// for a library package) that is also the workspace's IProject. It lists its
// source documents and generated files by full path and saves them as paths
// relative to its own folder.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "HearthCommon.h"
#include "HearthNets.h"
#include "HostDocument.h"
#include "RT_Workspace.h"

namespace hearth {

class ProjectItem : public IDocumentNets, public ComRefCount {
public:
    ProjectItem(WideString path, WideString kind) : path_(std::move(path)), kind_(std::move(kind)) {}
    QUORIN_IUNKNOWN_IMPL(IDocumentNets, IDocument, IDMObject)

    HRESULT GetDocumentKind(WideString& kind) override;
    HRESULT GetFullPath(WideString& path) override;
    HRESULT GetFileName(WideString& name) override;
    // IDocumentNets: what the last compile found.
    HRESULT GetNetCount(int32_t& count) override;
    HRESULT GetNetName(int32_t net, WideString& name) override;
    HRESULT GetNetMemberCount(int32_t net, int32_t& count) override;
    HRESULT GetNetMember(int32_t net, int32_t member, void*& handle) override;
    void SetNets(std::vector<SheetNet> nets) { nets_ = std::move(nets); }

    const WideString& Path() const { return path_; }
    const WideString& Kind() const { return kind_; }

private:
    WideString path_;
    WideString kind_;
    std::vector<SheetNet> nets_;
};

// A project's named option set and its items, saved with the project.
class ProjectOption : public IProjectOption, public ComRefCount {
public:
    ProjectOption(WideString name, WideString value) : name_(std::move(name)), value_(std::move(value)) {}
    QUORIN_IUNKNOWN_IMPL(IProjectOption)
    HRESULT GetName(WideString& name) override;
    HRESULT GetValue(WideString& value) override;
    const WideString& Name() const { return name_; }
    const WideString& Value() const { return value_; }
    void SetValue(WideString value) { value_ = std::move(value); }

private:
    WideString name_;
    WideString value_;
};

class ProjectOptionSet : public IProjectOptions, public ComRefCount {
public:
    ProjectOptionSet(WideString name, std::function<void()> changed)
        : name_(std::move(name)), changed_(std::move(changed)) {}
    QUORIN_IUNKNOWN_IMPL(IProjectOptions)
    HRESULT GetItem(int32_t index, IProjectOption*& item) override;
    HRESULT GetCount(int32_t& count) override;
    HRESULT BeginAddItem() override;
    // An item of a name the set holds (any case) takes the new value.
    HRESULT AddItem(const WideString& name, const WideString& value) override;
    const WideString& Name() const { return name_; }
    const std::vector<ComPtr<ProjectOption>>& Items() const { return items_; }
    void Clear() { items_.clear(); }
    void Put(const WideString& name, const WideString& value);
    int32_t BeginAddCount() const { return beginAdds_; }

private:
    WideString name_;
    std::function<void()> changed_;
    std::vector<ComPtr<ProjectOption>> items_;
    int32_t beginAdds_ = 0;
};

class ProjectDocument : public host::HostDocument,
                        public IProject,
                        public IProjectSettings,
                        public IProjectConnectivity,
                        public IProjectHierarchy,
                        public host::IHostDocumentDump {
public:
    // module: nullptr for the free-documents project, which has no file.
    ProjectDocument(IServerModule* module, WideString kind, WideString fileName);
    ~ProjectDocument() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // IProject
    HRESULT AddGeneratedDocument(const WideString& path) override;
    HRESULT AddSourceDocument(const WideString& path) override;
    HRESULT GetProjectFileName(WideString& path) override;
    HRESULT GetProjectName(WideString& name) override;
    HRESULT Compile(int32_t& unused) override;
    HRESULT PrepareForSave() override;
    HRESULT GetDocumentCount(int32_t& count) override;
    HRESULT GetDocument(int32_t index, IDocument*& document) override;
    HRESULT GetGeneratedDocumentCount(int32_t& count) override;
    HRESULT GetGeneratedDocument(int32_t index, IDocument*& document) override;
    HRESULT RemoveDocument(const WideString& path) override;
    HRESULT GetProjectKind(WideString& kind) override;
    // The Capture loader's model import adds "PSpice Models" to an
    // integrated library's search paths.
    HRESULT GetSearchPathCount(int32_t& count) override;
    HRESULT GetSearchPath(int32_t index, WideString& path) override;
    HRESULT AddSearchPath(const WideString& path, bool includeSubFolders) override;
    // A PCB project has the set "QelSimNetlist" from the start; sets with
    // items are saved and dumped.
    HRESULT GetOptionSet(const WideString& name, IProjectOptions*& options) override;

    // IProjectConnectivity: kept in the saved project once set.
    HRESULT SetConnectivitySwitchA(bool value) override;
    HRESULT GetConnectivitySwitchA(bool& value) override;
    HRESULT SetConnectivitySwitchB(bool value) override;
    HRESULT GetConnectivitySwitchB(bool& value) override;
    HRESULT SetConnectivityLevel(int32_t value) override;
    HRESULT GetConnectivityLevel(int32_t& value) override;
    HRESULT ApplyConnectivity(int32_t first, int32_t second) override;
    HRESULT GetPortsAreLabels(bool& value) override;
    HRESULT SetPortsAreLabels(bool value) override;
    // Every write of a connectivity setting, in order ("A=True", "C=3",
    // "Apply 0 0", ...).
    const std::vector<std::string>& ConnectivityWrites() const { return connectivityWrites_; }

    // IProjectHierarchy
    HRESULT GetTopLevelSheet(WideString& path) override;

    // IProjectSettings
    HRESULT SetProjectOption(int32_t option, int32_t value) override;
    HRESULT SetFurtherSetting(int32_t position, int32_t value) override;
    HRESULT SetFlatDesignSetting(int32_t value) override;

    // The host document
    HRESULT NotifyViewsDestroyed() override;
    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    HRESULT DumpToText(std::string& text) override;

    // True when a source document or generated file has that path (any case).
    bool Holds(const WideString& path) const;
    const std::vector<ComPtr<ProjectItem>>& Sources() const { return sources_; }
    const std::vector<ComPtr<ProjectItem>>& Generated() const { return generated_; }
    // The last integrated library a compile wrote; empty when none.
    const WideString& IntegratedLibrary() const { return integratedLibrary_; }
    int32_t CompileCount() const { return compileCount_; }

private:
    void Add(std::vector<ComPtr<ProjectItem>>& list, const WideString& path, WideString kind);
    void WriteIntegratedLibrary();

    std::vector<ComPtr<ProjectItem>> sources_;
    std::vector<ComPtr<ProjectItem>> generated_;
    // The paths of sources_ and generated_ without case (host::Fold), made
    // again from the lists after anything but Add changed them.
    mutable std::unordered_set<WideString> sourceKeys_, generatedKeys_;
    mutable bool keysValid_ = false;
    std::unordered_set<WideString>& KeysOf(const std::vector<ComPtr<ProjectItem>>& list) const;
    // The importer's settings in the order written: "Option 9", "Further 1",
    // "FlatDesign" and their values.
    std::vector<std::pair<std::string, int32_t>> settings_;
    struct SearchPath {
        WideString path;
        bool includeSubFolders;
    };
    std::vector<SearchPath> searchPaths_;
    WideString integratedLibrary_;
    std::vector<ComPtr<ProjectOptionSet>> optionSets_;
    ProjectOptionSet* OptionSet(const WideString& name);
    ProjectOptionSet& AddOptionSet(const WideString& name);
    int32_t compileCount_ = 0;
    struct Connectivity {
        bool switchA = false;
        bool switchB = true;
        int32_t level = 0;
        bool portsAreLabels = false;
    } connectivity_;
    bool connectivitySet_ = false;
    std::vector<std::string> connectivityWrites_;
};

}  // namespace hearth
