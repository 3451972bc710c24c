/*
 * Keeps a project's source and generated documents, settings, search paths and option sets in
 * memory, and carries them to and from a JSON file. Documents are held by full path and compared
 * without case; they become relative when written and full again when loaded. Adding a document
 * goes through one shared path that checks it, drops duplicates and marks the project modified,
 * while loading fills the lists directly and ends by marking it unmodified. Compiling computes the
 * nets of the schematic sheets and stores them in the items, which then answer net queries by
 * index. Bodies wrapped in Call report trouble by throwing and leave the result code to the host.
 */
#include "HearthProject.h"

#include <algorithm>
#include <sstream>

#include "HearthWorkspace.h"
#include "HostApi.h"
#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

// Passed to both the reader and the writer of project files together with kVersion, so changing
// either value also affects how files already saved are read.
constexpr const char* kProjectFormat = "QuorinProject";
constexpr const char* kLibraryFormat = "QuorinIntegratedLibrary";
constexpr int kVersion = 1;

// The kind is empty when there is no current host. The result of the lookup is not examined, so
// callers get whatever the call left in kind and must cope with an empty one.
WideString KindOfFile(const WideString& path) {
    WideString kind;
    if (host::Host* h = host::CurrentHost()) h->Client()->GetDocumentKindOfFile(path, kind);
    return kind;
}

// The bodies below throw to signal failure, and host::HostCall supplies the HRESULT that callers
// see. Because this wrapper is noexcept, an exception that got past HostCall would end the process
// instead of reaching the interface's caller.
template <class F>
HRESULT Call(const char* where, F&& f) noexcept {
    return host::HostCall(where, std::forward<F>(f));
}

}  // namespace

// ---------------------------------------------------------------------------
// ProjectItem

HRESULT ProjectItem::GetDocumentKind(WideString& kind) {
    return Call("IDocument.GetDocumentKind", [&] { kind = kind_; });
}
HRESULT ProjectItem::GetFullPath(WideString& path) {
    return Call("IDocument.GetFullPath", [&] { path = path_; });
}
HRESULT ProjectItem::GetFileName(WideString& name) {
    return Call("IDocument.GetFileName", [&] { name = host::FileNamePart(path_); });
}

// Zero until ProjectDocument::Compile has given this item its nets, which it does for items of
// kind "SCH". Nothing here can throw, so the body needs no Call.
HRESULT ProjectItem::GetNetCount(int32_t& count) {
    count = static_cast<int32_t>(nets_.size());
    return S_OK;
}

// Valid nets run from 0 to GetNetCount - 1. SetNets replaces the whole list, so an index
// remembered from before a compile may mean another net afterwards.
HRESULT ProjectItem::GetNetName(int32_t net, WideString& name) {
    return Call("IDocumentNets.GetNetName", [&] {
        if (net < 0 || net >= static_cast<int32_t>(nets_.size())) throw host::HostFailure("No net " + std::to_string(net));
        name = nets_[net].name;
    });
}

HRESULT ProjectItem::GetNetMemberCount(int32_t net, int32_t& count) {
    return Call("IDocumentNets.GetNetMemberCount", [&] {
        if (net < 0 || net >= static_cast<int32_t>(nets_.size())) throw host::HostFailure("No net " + std::to_string(net));
        count = static_cast<int32_t>(nets_[net].members.size());
    });
}

// The net index is tested before nets_[net] is touched: the || chain stops at the first true test,
// so the member count is read only for a net that exists. On a bad index handle keeps the value
// the caller put in.
HRESULT ProjectItem::GetNetMember(int32_t net, int32_t member, void*& handle) {
    return Call("IDocumentNets.GetNetMember", [&] {
        if (net < 0 || net >= static_cast<int32_t>(nets_.size()) || member < 0 ||
            member >= static_cast<int32_t>(nets_[net].members.size()))
            throw host::HostFailure("No member " + std::to_string(member) + " of net " + std::to_string(net));
        handle = nets_[net].members[member];
    });
}

// ---------------------------------------------------------------------------
// Project option sets

HRESULT ProjectOption::GetName(WideString& name) {
    return Call("IProjectOption.GetName", [&] { name = name_; });
}
HRESULT ProjectOption::GetValue(WideString& value) {
    return Call("IProjectOption.GetValue", [&] { value = value_; });
}

// item is set to null before the index is checked, so a caller that ignores the result finds null
// rather than a stale pointer.
HRESULT ProjectOptionSet::GetItem(int32_t index, IProjectOption*& item) {
    item = nullptr;
    return Call("IProjectOptions.GetItem", [&] {
        if (index < 0 || static_cast<size_t>(index) >= items_.size())
            throw host::HostFailure("Option item index " + std::to_string(index) + " is out of range");
        ComOut(&item, static_cast<IProjectOption*>(items_[static_cast<size_t>(index)].get()));
    });
}
HRESULT ProjectOptionSet::GetCount(int32_t& count) {
    return Call("IProjectOptions.GetCount", [&] { count = static_cast<int32_t>(items_.size()); });
}
// Counts the calls and nothing more; AddItem works whether or not this came first.
HRESULT ProjectOptionSet::BeginAddItem() {
    return Call("IProjectOptions.BeginAddItem", [&] { ++beginAdds_; });
}
// The outside way to change a set: it refuses an empty name, stores through Put and then fires
// changed_, which for a project's sets marks the project modified.
HRESULT ProjectOptionSet::AddItem(const WideString& name, const WideString& value) {
    return Call("IProjectOptions.AddItem", [&] {
        if (name.empty()) throw host::HostFailure("IProjectOptions.AddItem: the name is empty");
        Put(name, value);
        if (changed_) changed_();
    });
}
// Stores without firing changed_, which is why loading can fill a set quietly. A match keeps the
// item's place and its first spelling: Put("Mode", "1") followed by Put("MODE", "2") leaves one
// item, "Mode" with the value "2".
void ProjectOptionSet::Put(const WideString& name, const WideString& value) {
    for (const auto& i : items_)
        if (host::SameNoCase(i->Name(), name)) {
            i->SetValue(value);
            return;
        }
    items_.push_back(ComPtr<ProjectOption>(new ProjectOption(name, value)));
}

// ---------------------------------------------------------------------------
// ProjectDocument

ProjectDocument::ProjectDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {
    // Creating the set does not run its callback, so this alone does not mark a new project
    // modified. Loading empties sets but does not remove them, so this one outlasts a load.
    if (host::SameNoCase(Kind(), WideString(u"PCBPROJECT"))) AddOptionSet(u"QelSimNetlist");
}

// Null when no set has the name. The pointer is borrowed from optionSets_, which keeps the
// ownership.
ProjectOptionSet* ProjectDocument::OptionSet(const WideString& name) {
    for (const auto& set : optionSets_)
        if (host::SameNoCase(set->Name(), name)) return set.get();
    return nullptr;
}

// Returns the set already there when the name matches in any case, so names stay unique. The
// reference stays good when optionSets_ grows, since the vector moves the ComPtr and not the set
// it points to.
ProjectOptionSet& ProjectDocument::AddOptionSet(const WideString& name) {
    if (ProjectOptionSet* set = OptionSet(name)) return *set;
    optionSets_.push_back(ComPtr<ProjectOptionSet>(new ProjectOptionSet(name, [this] { SetModified(-1); })));
    return *optionSets_.back();
}

// An unknown name is not an error: options stays null and nothing is thrown, so callers have to
// test the pointer and not just the result.
HRESULT ProjectDocument::GetOptionSet(const WideString& name, IProjectOptions*& options) {
    options = nullptr;
    return Call("IProject.GetOptionSet", [&] {
        if (ProjectOptionSet* set = OptionSet(name)) ComOut(&options, static_cast<IProjectOptions*>(set));
    });
}

// Existing() can return null, so a project may outlive the workspace. When there is one, it has to
// drop this project before the memory goes.
ProjectDocument::~ProjectDocument() {
    if (Workspace* w = Workspace::Existing()) w->Forget(this);
}

// Each interface is a separate base with its own address inside the object, so the cast must name
// the very base asked for before the pointer is stored as void*. IDMObject is answered through
// IProject. A pointer handed out here carries a reference that the caller releases; other ids go
// to HostDocument.
HRESULT ProjectDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IProject::IID || iid == IDMObject::IID) {
        *out = static_cast<IProject*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IProjectSettings::IID) {
        *out = static_cast<IProjectSettings*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IProjectHierarchy::IID) {
        *out = static_cast<IProjectHierarchy*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IProjectConnectivity::IID) {
        *out = static_cast<IProjectConnectivity*>(this);
        AddRef();
        return S_OK;
    }
    return HostDocument::QueryInterface(iid, out);
}

namespace {
const char* BoolText(bool value) { return value ? "True" : "False"; }
}  // namespace

// The setters follow one pattern: store the value, set connectivitySet_ so that saving writes the
// section, and log the write. The log gets an entry even when the value is unchanged, so setting
// true twice gives "A=True" twice.
HRESULT ProjectDocument::SetConnectivitySwitchA(bool value) {
    connectivity_.switchA = value;
    connectivitySet_ = true;
    connectivityWrites_.push_back(std::string("A=") + BoolText(value));
    return S_OK;
}
// Before a set or a load the getters answer with the defaults of the Connectivity struct: A false,
// B true, level 0, ports not labels.
HRESULT ProjectDocument::GetConnectivitySwitchA(bool& value) {
    value = connectivity_.switchA;
    return S_OK;
}
HRESULT ProjectDocument::SetConnectivitySwitchB(bool value) {
    connectivity_.switchB = value;
    connectivitySet_ = true;
    connectivityWrites_.push_back(std::string("B=") + BoolText(value));
    return S_OK;
}
HRESULT ProjectDocument::GetConnectivitySwitchB(bool& value) {
    value = connectivity_.switchB;
    return S_OK;
}
HRESULT ProjectDocument::SetConnectivityLevel(int32_t value) {
    connectivity_.level = value;
    connectivitySet_ = true;
    connectivityWrites_.push_back("C=" + std::to_string(value));
    return S_OK;
}
HRESULT ProjectDocument::GetConnectivityLevel(int32_t& value) {
    value = connectivity_.level;
    return S_OK;
}
// Records the call in the log, for example "Apply 0 0", and changes no setting. connectivitySet_
// is left alone, so applying by itself does not bring the section into the saved file.
HRESULT ProjectDocument::ApplyConnectivity(int32_t first, int32_t second) {
    connectivityWrites_.push_back("Apply " + std::to_string(first) + " " + std::to_string(second));
    return S_OK;
}
HRESULT ProjectDocument::GetPortsAreLabels(bool& value) {
    value = connectivity_.portsAreLabels;
    return S_OK;
}
HRESULT ProjectDocument::SetPortsAreLabels(bool value) {
    connectivity_.portsAreLabels = value;
    connectivitySet_ = true;
    connectivityWrites_.push_back(std::string("PortsAreLabels=") + BoolText(value));
    return S_OK;
}

// The list is recognised by its address, so callers must pass sources_ or generated_ themselves: a
// copy would be taken for generated_. Both key sets are rebuilt together when keysValid_ is false.
// The result is not const because Add inserts into it, and the members are mutable so that Holds
// can stay const.
std::unordered_set<WideString>& ProjectDocument::KeysOf(const std::vector<ComPtr<ProjectItem>>& list) const {
    if (!keysValid_) {
        sourceKeys_.clear();
        generatedKeys_.clear();
        for (const auto& i : sources_) sourceKeys_.insert(host::Fold(i->Path()));
        for (const auto& i : generated_) generatedKeys_.insert(host::Fold(i->Path()));
        keysValid_ = true;
    }
    return &list == &sources_ ? sourceKeys_ : generatedKeys_;
}

bool ProjectDocument::Holds(const WideString& path) const {
    const WideString key = host::Fold(path);
    return KeysOf(sources_).count(key) != 0 || KeysOf(generated_).count(key) != 0;
}

// Throws on an empty path before looking at its first character, then on one that does not begin
// with '/'. Duplicates are judged per list, so a path may be both a source and a generated file.
void ProjectDocument::Add(std::vector<ComPtr<ProjectItem>>& list, const WideString& path, WideString kind) {
    if (path.empty()) throw host::HostFailure("A project document needs a path");
    if (path[0] != u'/') throw host::HostFailure("\"" + ToUtf8(path) + "\" is not a full path");
    // Inserting the key tests and records the path in one step, which keeps the key set level with
    // the list without a rebuild. After "/p/A.Sch", adding "/p/a.sch" returns here: the first
    // spelling stays and the project is not marked modified.
    if (!KeysOf(list).insert(host::Fold(path)).second) return;  // once is enough
    list.push_back(ComPtr<ProjectItem>(new ProjectItem(path, std::move(kind))));
    SetModified(-1);
}

// KindOfFile is evaluated before Add runs, so the host is asked even about paths that Add then
// rejects or finds already listed.
HRESULT ProjectDocument::AddGeneratedDocument(const WideString& path) {
    return Call("IProject.AddGeneratedDocument", [&] { Add(generated_, path, KindOfFile(path)); });
}

HRESULT ProjectDocument::AddSourceDocument(const WideString& path) {
    return Call("IProject.AddSourceDocument", [&] { Add(sources_, path, KindOfFile(path)); });
}

HRESULT ProjectDocument::GetProjectFileName(WideString& path) {
    return Call("IProject.GetProjectFileName", [&] { path = FileName(); });
}

// An empty file name marks the free-documents project, which therefore gets a fixed name here.
// Compile uses the same test to refuse it.
HRESULT ProjectDocument::GetProjectName(WideString& name) {
    return Call("IProject.GetProjectName", [&] {
        name = FileName().empty() ? WideString(u"Free Documents") : host::FileNamePart(FileName());
    });
}

HRESULT ProjectDocument::GetProjectKind(WideString& kind) {
    return Call("IProject.GetProjectKind", [&] { kind = Kind(); });
}

HRESULT ProjectDocument::GetDocumentCount(int32_t& count) {
    return Call("IProject.GetDocumentCount", [&] { count = static_cast<int32_t>(sources_.size()); });
}

// Indexes follow the order of adding. Removing a document moves the later ones down by one, so a
// caller that removes while walking should go from the end.
HRESULT ProjectDocument::GetDocument(int32_t index, IDocument*& document) {
    document = nullptr;
    return Call("IProject.GetDocument", [&] {
        if (index < 0 || static_cast<size_t>(index) >= sources_.size())
            throw host::HostFailure("Document index " + std::to_string(index) + " is out of range");
        ComOut(&document, static_cast<IDocument*>(sources_[index].get()));
    });
}

HRESULT ProjectDocument::GetGeneratedDocumentCount(int32_t& count) {
    return Call("IProject.GetGeneratedDocumentCount", [&] { count = static_cast<int32_t>(generated_.size()); });
}

HRESULT ProjectDocument::GetGeneratedDocument(int32_t index, IDocument*& document) {
    document = nullptr;
    return Call("IProject.GetGeneratedDocument", [&] {
        if (index < 0 || static_cast<size_t>(index) >= generated_.size())
            throw host::HostFailure("Generated document index " + std::to_string(index) + " is out of range");
        ComOut(&document, static_cast<IDocument*>(generated_[index].get()));
    });
}

HRESULT ProjectDocument::GetSearchPathCount(int32_t& count) {
    return Call("IProject.GetSearchPathCount", [&] { count = static_cast<int32_t>(searchPaths_.size()); });
}

HRESULT ProjectDocument::GetSearchPath(int32_t index, WideString& path) {
    return Call("IProject.GetSearchPath", [&] {
        if (index < 0 || static_cast<size_t>(index) >= searchPaths_.size())
            throw host::HostFailure("IProject.GetSearchPath: no search path " + std::to_string(index));
        path = searchPaths_[static_cast<size_t>(index)].path;
    });
}

// The path is kept as given: it may be relative, and a repeat is added again, unlike documents in
// Add.
HRESULT ProjectDocument::AddSearchPath(const WideString& path, bool includeSubFolders) {
    return Call("IProject.AddSearchPath", [&] {
        if (path.empty()) throw host::HostFailure("IProject.AddSearchPath: the path is empty");
        searchPaths_.push_back({path, includeSubFolders});
        SetModified(-1);
    });
}

// Looks in both lists, since a path can be in each. One removal per list is enough because a list
// holds a path once. A path found in neither is no error and leaves the modified state alone.
HRESULT ProjectDocument::RemoveDocument(const WideString& path) {
    return Call("IProject.RemoveDocument", [&] {
        for (auto* list : {&sources_, &generated_}) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [&](const ComPtr<ProjectItem>& i) { return host::SameNoCase(i->Path(), path); });
            if (it != list->end()) {
                list->erase(it);
                // Without this the erased path would still be among the keys, Holds would report
                // it, and adding it again would be dropped as a duplicate.
                keysValid_ = false;
                SetModified(-1);
            }
        }
    });
}

// Appends rather than replaces: setting option 9 twice leaves two "Option 9" entries, in the order
// written, and both are saved and dumped.
HRESULT ProjectDocument::SetProjectOption(int32_t option, int32_t value) {
    return Call("IProjectSettings.SetProjectOption", [&] {
        settings_.emplace_back("Option " + std::to_string(option), value);
        SetModified(-1);
    });
}

// Positions 1 and 2 are accepted; any other throws before anything is stored.
HRESULT ProjectDocument::SetFurtherSetting(int32_t position, int32_t value) {
    return Call("IProjectSettings.SetFurtherSetting", [&] {
        if (position != 1 && position != 2)
            throw host::HostFailure("Project setting " + std::to_string(position) + " does not exist");
        settings_.emplace_back("Further " + std::to_string(position), value);
        SetModified(-1);
    });
}

HRESULT ProjectDocument::SetFlatDesignSetting(int32_t value) {
    return Call("IProjectSettings.SetFlatDesignSetting", [&] {
        settings_.emplace_back("FlatDesign", value);
        SetModified(-1);
    });
}

// Finds a sheet that no sheet symbol refers to. With sources Sub.Sch and Main.Sch, where Main has
// a symbol naming Sub.Sch, the answer is Main's full path. The path is empty when there are no
// "SCH" sources or when the sheets all name one another.
HRESULT ProjectDocument::GetTopLevelSheet(WideString& path) {
    return Call("IProjectHierarchy.GetTopLevelSheet", [&] {
        path.clear();
        std::vector<WideString> named;
        // The names are gathered from the whole list before any sheet is judged, because a sheet
        // can be named by one listed after it. They are cut to the file name, so folders play no
        // part in the match.
        for (auto& item : sources_)
            if (host::SameNoCase(item->Kind(), WideString(u"SCH")))
                for (const WideString& n : SheetSymbolFileNames(item->Path())) named.push_back(host::FileNamePart(n));
        // When several sheets are named by nobody, the earliest in the source list wins.
        for (auto& item : sources_) {
            if (!host::SameNoCase(item->Kind(), WideString(u"SCH"))) continue;
            bool isNamed = false;
            for (const WideString& n : named) isNamed = isNamed || host::SameNoCase(n, host::FileNamePart(item->Path()));
            if (!isNamed) {
                path = item->Path();
                return;
            }
        }
    });
}

// For a library package the integrated library is written first, so a throw there means no nets
// are computed. unused is set to zero whatever happens.
HRESULT ProjectDocument::Compile(int32_t& unused) {
    unused = 0;
    return Call("IProject.Compile", [&] {
        if (FileName().empty()) throw host::HostFailure("The free documents are no project to compile");
        if (host::SameNoCase(Kind(), WideString(u"INTEGRATEDLIBRARY"))) WriteIntegratedLibrary();
        // The nets of the sheets open in the schematic server.
        for (auto& item : sources_)
            if (host::SameNoCase(item->Kind(), WideString(u"SCH"))) item->SetNets(ComputeSheetNets(item->Path()));
        // Reached only when nothing above threw, so failed compiles are not counted.
        ++compileCount_;
    });
}

// The package's libraries become one integrated library beside the package,
// which the project then lists among its generated files.
void ProjectDocument::WriteIntegratedLibrary() {
    const std::string package = ToPath(FileName());
    const std::string folder = FolderOf(package);
    std::string base = host::FileNamePart(package);
    // Cuts the last extension alone: "Amp.v2.LibPkg" becomes "Amp.v2". The dot > 0 test keeps a
    // name whose sole dot comes first, such as ".Amp", from becoming empty. The folder is then
    // joined without a separator, so FolderOf has to end with one.
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    const std::string output = folder + base + ".IntLib";

    WriteDocument(output, kLibraryFormat, kVersion, [&](host::JsonWriter& w) {
        w.Key("package");
        w.Text(AnsiToUtf8(host::FileNamePart(package)));
        w.Key("libraries");
        w.BeginArray();
        for (const auto& item : sources_) {
            w.BeginObject();
            w.Key("path");
            // Paths are relative to the package's folder. They come out of ToPath as ANSI text and
            // need converting for the JSON, while the kind goes from wide text straight to UTF-8.
            w.Text(AnsiToUtf8(RelativePath(folder, ToPath(item->Path()))));
            w.Key("kind");
            w.Text(ToUtf8(item->Kind()));
            w.EndObject();
        }
        w.EndArray();
    });
    // Recorded after the write, so a throw from it leaves the previous library name in place.
    // Compiling again rewrites the same path, which Add then ignores as already listed.
    integratedLibrary_ = AnsiToWide(output);
    Add(generated_, integratedLibrary_, KindOfFile(integratedLibrary_));
}

// Saves nothing itself; it makes this project the workspace's focus, if a workspace exists.
HRESULT ProjectDocument::PrepareForSave() {
    return Call("IProject.PrepareForSave", [&] {
        if (Workspace* w = Workspace::Existing()) w->Focus(this);
    });
}

// The destructor calls Forget again later, so Forget must accept a project it has already dropped.
HRESULT ProjectDocument::NotifyViewsDestroyed() {
    if (Workspace* w = Workspace::Existing()) w->Forget(this);
    return HostDocument::NotifyViewsDestroyed();
}

// Damaged entries are skipped, in several cases with a note to the host, so one bad item does not
// cost the rest of the project. Items go into the lists without Add, which would mark the project
// modified.
HRESULT ProjectDocument::LoadFromFile(const WideString& path) {
    return Call("IHostDocumentFile.LoadFromFile", [&] {
        const std::string file = ToPath(path);
        Json json;
        // The lists are emptied before the file is read, so reopening cannot mix old and new
        // documents. The keys are declared stale because the filling below goes round Add.
        sources_.clear();
        generated_.clear();
        keysValid_ = false;
        searchPaths_.clear();
        if (!ReadDocumentJson(file, kProjectFormat, kVersion, json)) return;  // a new, empty project
        const std::string folder = FolderOf(file);
        // Reads one document list. A missing key is taken as an empty list without a note.
        auto read = [&](const char* key, std::vector<ComPtr<ProjectItem>>& list) {
            const auto entries = json.find(key);
            if (entries == json.end()) return;
            if (!entries->is_array()) {
                NoteToHost(AnsiToUtf8(file) + ": \"" + key + "\" is not a list; none read");
                return;
            }
            size_t n = 0;
            std::unordered_set<WideString> known;  // the paths read, without case
            for (const auto& e : *entries) {
                // Counted before the checks, so the number in a note is the entry's place in the
                // file, starting at 1, skipped entries included.
                ++n;
                // An entry that is no object yields e.end(), so the single test below covers it as
                // well as an object without the key. The same pattern serves the settings, search
                // paths and option sets.
                const auto p = e.is_object() ? e.find("path") : e.end();
                if (p == e.end() || !p->is_string() || p->get<std::string>().empty()) {
                    NoteToHost(AnsiToUtf8(file) + ": entry " + std::to_string(n) + " of \"" + key +
                               "\" has no path; skipped");
                    continue;
                }
                const WideString full = AnsiToWide(ResolvePath(folder, Utf8ToAnsi(p->get<std::string>())));
                const auto k = e.find("kind");
                // A kind in the file wins, even an empty one; the host is asked when it is missing
                // or not a string.
                WideString kind = (k != e.end() && k->is_string()) ? FromUtf8(k->get<std::string>()) : KindOfFile(full);
                // The first of several paths that differ only in case is kept. known is new for
                // each list, so a source may also appear among the generated files, as Add allows.
                if (known.insert(host::Fold(full)).second)
                    list.push_back(ComPtr<ProjectItem>(new ProjectItem(full, std::move(kind))));
            }
        };
        read("documents", sources_);
        read("generated", generated_);
        settings_.clear();
        if (const auto list = json.find("settings"); list != json.end() && list->is_array()) {
            for (const auto& e : *list) {
                const auto name = e.is_object() ? e.find("name") : e.end();
                const auto value = e.is_object() ? e.find("value") : e.end();
                // The value must be a JSON integer: 3 is taken, 3.0 or "3" is skipped with a note.
                if (name == e.end() || !name->is_string() || value == e.end() || !value->is_number_integer()) {
                    NoteToHost(AnsiToUtf8(file) + ": a project setting without name or value; skipped");
                    continue;
                }
                settings_.emplace_back(name->get<std::string>(), value->get<int32_t>());
            }
        }
        const auto paths = json.find("searchPaths");
        if (paths != json.end() && paths->is_array()) {
            // Search paths are not resolved against the project's folder but kept as written, as
            // AddSearchPath does. Entries without a path are dropped without a note, and
            // includeSubFolders counts as false unless it is the JSON value true.
            for (const auto& e : *paths) {
                const auto p = e.is_object() ? e.find("path") : e.end();
                if (p == e.end() || !p->is_string() || p->get<std::string>().empty()) continue;
                const auto sub = e.find("includeSubFolders");
                searchPaths_.push_back({FromUtf8(p->get<std::string>()), sub != e.end() && sub->is_boolean() && sub->get<bool>()});
            }
        }
        // The sets are emptied and not removed, so pointers handed out by GetOptionSet still refer
        // to the project's live sets after a reload.
        for (const auto& set : optionSets_) set->Clear();
        if (const auto sets = json.find("optionSets"); sets != json.end() && sets->is_array()) {
            for (const auto& e : *sets) {
                const auto name = e.is_object() ? e.find("name") : e.end();
                if (name == e.end() || !name->is_string() || name->get<std::string>().empty()) {
                    NoteToHost(AnsiToUtf8(file) + ": an option set without a name; skipped");
                    continue;
                }
                // A name in any case finds the set already present, so the one made in the
                // constructor is filled, not doubled. Two entries of one name merge, and the later
                // value of an item wins.
                ProjectOptionSet& set = AddOptionSet(FromUtf8(name->get<std::string>()));
                const auto items = e.find("items");
                if (items == e.end() || !items->is_array()) continue;
                for (const auto& i : *items) {
                    const auto n = i.is_object() ? i.find("name") : i.end();
                    const auto v = i.is_object() ? i.find("value") : i.end();
                    if (n == i.end() || !n->is_string() || v == i.end() || !v->is_string()) {
                        NoteToHost(AnsiToUtf8(file) + ": an option item without name or value; skipped");
                        continue;
                    }
                    set.Put(FromUtf8(n->get<std::string>()), FromUtf8(v->get<std::string>()));
                }
            }
        }
        const auto c = json.find("connectivity");
        if (c != json.end() && c->is_object()) {
            // A key missing from the section keeps the current value: on a fresh project {"level":
            // 3} changes the level and leaves switchB true.
            connectivity_.switchA = c->value("switchA", connectivity_.switchA);
            connectivity_.switchB = c->value("switchB", connectivity_.switchB);
            connectivity_.level = c->value("level", connectivity_.level);
            connectivity_.portsAreLabels = c->value("portsAreLabels", connectivity_.portsAreLabels);
            // A section that was in the file is written back on the next save, even if no setter
            // is called.
            connectivitySet_ = true;
        }
        // Comes last so that nothing done while loading leaves the project marked as modified.
        SetModified(0);
    });
}

// Relative paths are worked out from the folder of the file being written, not from the project's
// current file name, so a save into another folder still points at the same documents.
HRESULT ProjectDocument::SaveToFile(const WideString& path) {
    return Call("IHostDocumentFile.SaveToFile", [&] {
        const std::string file = ToPath(path);
        const std::string folder = FolderOf(file);
        WriteDocument(file, kProjectFormat, kVersion, [&](host::JsonWriter& w) {
            auto write = [&](const char* key, const std::vector<ComPtr<ProjectItem>>& list) {
                w.Key(key);
                w.BeginArray();
                for (const auto& i : list) {
                    w.BeginObject();
                    w.Key("path");
                    // For a project in /p, "/p/sub/a.Sch" is written as "sub/a.Sch", and
                    // LoadFromFile turns it back into the full path.
                    w.Text(AnsiToUtf8(RelativePath(folder, ToPath(i->Path()))));
                    w.Key("kind");
                    w.Text(ToUtf8(i->Kind()));
                    w.EndObject();
                }
                w.EndArray();
            };
            w.Key("kind");
            w.Text(ToUtf8(Kind()));
            write("documents", sources_);
            write("generated", generated_);
            // The optional sections are left out when empty, whereas both document lists are
            // written even with no entries.
            if (!settings_.empty()) {
                w.Key("settings");
                w.BeginArray();
                for (const auto& [name, value] : settings_) {
                    w.BeginObject();
                    w.Key("name");
                    w.Text(name);
                    w.Key("value");
                    w.Int(value);
                    w.EndObject();
                }
                w.EndArray();
            }
            if (!searchPaths_.empty()) {
                w.Key("searchPaths");
                w.BeginArray();
                for (const SearchPath& p : searchPaths_) {
                    w.BeginObject();
                    w.Key("path");
                    w.Text(ToUtf8(p.path));
                    w.Key("includeSubFolders");
                    w.Bool(p.includeSubFolders);
                    w.EndObject();
                }
                w.EndArray();
            }
            // The array is opened at the first set that has items and closed below only if it was
            // opened. With sets that are all empty, neither the key nor a stray closing bracket is
            // written.
            bool anySet = false;
            for (const auto& set : optionSets_) {
                if (set->Items().empty()) continue;
                if (!anySet) {
                    w.Key("optionSets");
                    w.BeginArray();
                    anySet = true;
                }
                w.BeginObject();
                w.Key("name");
                w.Text(ToUtf8(set->Name()));
                w.Key("items");
                w.BeginArray();
                for (const auto& i : set->Items()) {
                    w.BeginObject();
                    w.Key("name");
                    w.Text(ToUtf8(i->Name()));
                    w.Key("value");
                    w.Text(ToUtf8(i->Value()));
                    w.EndObject();
                }
                w.EndArray();
                w.EndObject();
            }
            if (anySet) w.EndArray();
            // Once connectivitySet_ is true the four values are written together, including those
            // still at their defaults.
            if (connectivitySet_) {
                w.Key("connectivity");
                w.BeginObject();
                w.Key("switchA");
                w.Bool(connectivity_.switchA);
                w.Key("switchB");
                w.Bool(connectivity_.switchB);
                w.Key("level");
                w.Int(connectivity_.level);
                w.Key("portsAreLabels");
                w.Bool(connectivity_.portsAreLabels);
                w.EndObject();
            }
        });
    });
}

// Paths are relative to the project's own file here. The text is built in a stream and assigned at
// the end, so a throw on the way leaves the caller's string as it was.
HRESULT ProjectDocument::DumpToText(std::string& text) {
    return Call("IHostDocumentDump.DumpToText", [&] {
        const std::string folder = FolderOf(ToPath(FileName()));
        std::ostringstream out;
        out << "Project " << ToUtf8(host::FileNamePart(FileName())) << " (" << ToUtf8(Kind()) << ")\n";
        for (const auto& i : sources_)
            out << "Document " << AnsiToUtf8(RelativePath(folder, ToPath(i->Path()))) << " (" << ToUtf8(i->Kind())
                << ")\n";
        for (const auto& i : generated_)
            out << "Generated " << AnsiToUtf8(RelativePath(folder, ToPath(i->Path()))) << " (" << ToUtf8(i->Kind())
                << ")\n";
        for (const auto& [name, value] : settings_) out << "Setting " << name << " = " << value << "\n";
        for (const SearchPath& p : searchPaths_)
            out << "Search path " << ToUtf8(p.path) << (p.includeSubFolders ? " (with subfolders)" : "") << "\n";
        for (const auto& set : optionSets_)
            for (const auto& i : set->Items())
                out << "Option " << ToUtf8(set->Name()) << " " << ToUtf8(i->Name()) << " = " << ToUtf8(i->Value())
                    << "\n";
        if (connectivitySet_)
            out << "Connectivity A=" << BoolText(connectivity_.switchA) << " B=" << BoolText(connectivity_.switchB)
                << " C=" << connectivity_.level << " PortsAreLabels=" << BoolText(connectivity_.portsAreLabels)
                << "\n";
        text = out.str();
    });
}

}  // namespace hearth
