#include "HearthProject.h"

#include <algorithm>
#include <sstream>

#include "HearthWorkspace.h"
#include "HostApi.h"
#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

constexpr const char* kProjectFormat = "QuorinProject";
constexpr const char* kLibraryFormat = "QuorinIntegratedLibrary";
constexpr int kVersion = 1;

WideString KindOfFile(const WideString& path) {
    WideString kind;
    if (host::Host* h = host::CurrentHost()) h->Client()->GetDocumentKindOfFile(path, kind);
    return kind;
}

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

// ---------------------------------------------------------------------------
// ProjectDocument

ProjectDocument::ProjectDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

ProjectDocument::~ProjectDocument() {
    if (Workspace* w = Workspace::Existing()) w->Forget(this);
}

HRESULT ProjectDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IProject::IID || iid == IDMObject::IID) {
        *out = static_cast<IProject*>(this);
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

HRESULT ProjectDocument::SetConnectivitySwitchA(bool value) {
    connectivity_.switchA = value;
    connectivitySet_ = true;
    connectivityWrites_.push_back(std::string("A=") + BoolText(value));
    return S_OK;
}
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

bool ProjectDocument::Holds(const WideString& path) const {
    auto same = [&](const ComPtr<ProjectItem>& i) { return host::SameNoCase(i->Path(), path); };
    return std::any_of(sources_.begin(), sources_.end(), same) ||
           std::any_of(generated_.begin(), generated_.end(), same);
}

void ProjectDocument::Add(std::vector<ComPtr<ProjectItem>>& list, const WideString& path, WideString kind) {
    if (path.empty()) throw host::HostFailure("A project document needs a path");
    if (path[0] != u'/') throw host::HostFailure("\"" + ToUtf8(path) + "\" is not a full path");
    for (const auto& i : list)
        if (host::SameNoCase(i->Path(), path)) return;  // once is enough
    list.push_back(ComPtr<ProjectItem>(new ProjectItem(path, std::move(kind))));
    SetModified(-1);
}

HRESULT ProjectDocument::AddGeneratedDocument(const WideString& path) {
    return Call("IProject.AddGeneratedDocument", [&] { Add(generated_, path, KindOfFile(path)); });
}

HRESULT ProjectDocument::AddSourceDocument(const WideString& path) {
    return Call("IProject.AddSourceDocument", [&] { Add(sources_, path, KindOfFile(path)); });
}

HRESULT ProjectDocument::GetProjectFileName(WideString& path) {
    return Call("IProject.GetProjectFileName", [&] { path = FileName(); });
}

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

HRESULT ProjectDocument::AddSearchPath(const WideString& path, bool includeSubFolders) {
    return Call("IProject.AddSearchPath", [&] {
        if (path.empty()) throw host::HostFailure("IProject.AddSearchPath: the path is empty");
        searchPaths_.push_back({path, includeSubFolders});
        SetModified(-1);
    });
}

HRESULT ProjectDocument::RemoveDocument(const WideString& path) {
    return Call("IProject.RemoveDocument", [&] {
        for (auto* list : {&sources_, &generated_}) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [&](const ComPtr<ProjectItem>& i) { return host::SameNoCase(i->Path(), path); });
            if (it != list->end()) {
                list->erase(it);
                SetModified(-1);
            }
        }
    });
}

HRESULT ProjectDocument::Compile(int32_t& unused) {
    unused = 0;
    return Call("IProject.Compile", [&] {
        if (FileName().empty()) throw host::HostFailure("The free documents are no project to compile");
        if (host::SameNoCase(Kind(), WideString(u"INTEGRATEDLIBRARY"))) WriteIntegratedLibrary();
        ++compileCount_;
    });
}

// The package's libraries become one integrated library beside the package,
// which the project then lists among its generated files.
void ProjectDocument::WriteIntegratedLibrary() {
    const std::string package = ToPath(FileName());
    const std::string folder = FolderOf(package);
    std::string base = host::FileNamePart(package);
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    const std::string output = folder + base + ".IntLib";

    Json libraries = Json::array();
    for (const auto& item : sources_) {
        Json entry;
        entry["path"] = AnsiToUtf8(RelativePath(folder, ToPath(item->Path())));
        entry["kind"] = ToUtf8(item->Kind());
        libraries.push_back(std::move(entry));
    }
    Json json;
    json["format"] = kLibraryFormat;
    json["version"] = kVersion;
    json["package"] = AnsiToUtf8(host::FileNamePart(package));
    json["libraries"] = std::move(libraries);
    WriteDocumentJson(output, json);
    integratedLibrary_ = AnsiToWide(output);
    Add(generated_, integratedLibrary_, KindOfFile(integratedLibrary_));
}

HRESULT ProjectDocument::PrepareForSave() {
    return Call("IProject.PrepareForSave", [&] {
        if (Workspace* w = Workspace::Existing()) w->Focus(this);
    });
}

HRESULT ProjectDocument::NotifyViewsDestroyed() {
    if (Workspace* w = Workspace::Existing()) w->Forget(this);
    return HostDocument::NotifyViewsDestroyed();
}

HRESULT ProjectDocument::LoadFromFile(const WideString& path) {
    return Call("IHostDocumentFile.LoadFromFile", [&] {
        const std::string file = ToPath(path);
        Json json;
        sources_.clear();
        generated_.clear();
        searchPaths_.clear();
        if (!ReadDocumentJson(file, kProjectFormat, kVersion, json)) return;  // a new, empty project
        const std::string folder = FolderOf(file);
        auto read = [&](const char* key, std::vector<ComPtr<ProjectItem>>& list) {
            const auto entries = json.find(key);
            if (entries == json.end()) return;
            if (!entries->is_array()) {
                NoteToHost(AnsiToUtf8(file) + ": \"" + key + "\" is not a list; none read");
                return;
            }
            size_t n = 0;
            for (const auto& e : *entries) {
                ++n;
                const auto p = e.is_object() ? e.find("path") : e.end();
                if (p == e.end() || !p->is_string() || p->get<std::string>().empty()) {
                    NoteToHost(AnsiToUtf8(file) + ": entry " + std::to_string(n) + " of \"" + key +
                               "\" has no path; skipped");
                    continue;
                }
                const WideString full = AnsiToWide(ResolvePath(folder, Utf8ToAnsi(p->get<std::string>())));
                const auto k = e.find("kind");
                WideString kind = (k != e.end() && k->is_string()) ? FromUtf8(k->get<std::string>()) : KindOfFile(full);
                bool known = false;
                for (const auto& i : list) known = known || host::SameNoCase(i->Path(), full);
                if (!known) list.push_back(ComPtr<ProjectItem>(new ProjectItem(full, std::move(kind))));
            }
        };
        read("documents", sources_);
        read("generated", generated_);
        const auto paths = json.find("searchPaths");
        if (paths != json.end() && paths->is_array()) {
            for (const auto& e : *paths) {
                const auto p = e.is_object() ? e.find("path") : e.end();
                if (p == e.end() || !p->is_string() || p->get<std::string>().empty()) continue;
                const auto sub = e.find("includeSubFolders");
                searchPaths_.push_back({FromUtf8(p->get<std::string>()), sub != e.end() && sub->is_boolean() && sub->get<bool>()});
            }
        }
        const auto c = json.find("connectivity");
        if (c != json.end() && c->is_object()) {
            connectivity_.switchA = c->value("switchA", connectivity_.switchA);
            connectivity_.switchB = c->value("switchB", connectivity_.switchB);
            connectivity_.level = c->value("level", connectivity_.level);
            connectivity_.portsAreLabels = c->value("portsAreLabels", connectivity_.portsAreLabels);
            connectivitySet_ = true;
        }
        SetModified(0);
    });
}

HRESULT ProjectDocument::SaveToFile(const WideString& path) {
    return Call("IHostDocumentFile.SaveToFile", [&] {
        const std::string file = ToPath(path);
        const std::string folder = FolderOf(file);
        auto write = [&](const std::vector<ComPtr<ProjectItem>>& list) {
            Json entries = Json::array();
            for (const auto& i : list) {
                Json e;
                e["path"] = AnsiToUtf8(RelativePath(folder, ToPath(i->Path())));
                e["kind"] = ToUtf8(i->Kind());
                entries.push_back(std::move(e));
            }
            return entries;
        };
        Json json;
        json["format"] = kProjectFormat;
        json["version"] = kVersion;
        json["kind"] = ToUtf8(Kind());
        json["documents"] = write(sources_);
        json["generated"] = write(generated_);
        if (!searchPaths_.empty()) {
            Json paths = Json::array();
            for (const SearchPath& p : searchPaths_) {
                Json e;
                e["path"] = ToUtf8(p.path);
                e["includeSubFolders"] = p.includeSubFolders;
                paths.push_back(std::move(e));
            }
            json["searchPaths"] = std::move(paths);
        }
        if (connectivitySet_) {
            Json c;
            c["switchA"] = connectivity_.switchA;
            c["switchB"] = connectivity_.switchB;
            c["level"] = connectivity_.level;
            c["portsAreLabels"] = connectivity_.portsAreLabels;
            json["connectivity"] = std::move(c);
        }
        WriteDocumentJson(file, json);
    });
}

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
        for (const SearchPath& p : searchPaths_)
            out << "Search path " << ToUtf8(p.path) << (p.includeSubFolders ? " (with subfolders)" : "") << "\n";
        if (connectivitySet_)
            out << "Connectivity A=" << BoolText(connectivity_.switchA) << " B=" << BoolText(connectivity_.switchB)
                << " C=" << connectivity_.level << " PortsAreLabels=" << BoolText(connectivity_.portsAreLabels)
                << "\n";
        text = out.str();
    });
}

}  // namespace hearth
