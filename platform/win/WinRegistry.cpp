#include "WinRegistry.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "WinFiles.h"
#include "WinJsonWriter.h"
#include "WinStrings.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kStoreName = "registry.json";
constexpr const char* kFormat = "quorin-registry";
constexpr int kVersion = 1;

// Names compare without case: ASCII and the letters of Windows-1252.
unsigned char FoldChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;
        case 0x9C: return 0x8C;
        case 0x9E: return 0x8E;
        case 0xFF: return 0x9F;
        default: return c;
    }
}

std::string Fold(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(FoldChar(static_cast<unsigned char>(c)));
    return r;
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Node {
    std::string name;
    std::map<std::string, std::unique_ptr<Node>> keys;  // by folded name
    std::vector<Value> values;                           // in creation order

    Value* FindValue(std::string_view n) {
        std::string f = Fold(n);
        for (Value& v : values)
            if (Fold(v.name) == f) return &v;
        return nullptr;
    }
};

struct Root {
    uintptr_t id;
    const char* name;
};
constexpr Root kRoots[] = {
    {0x80000000, "HKEY_CLASSES_ROOT"},
    {0x80000001, "HKEY_CURRENT_USER"},
    {0x80000002, "HKEY_LOCAL_MACHINE"},
    {0x80000003, "HKEY_USERS"},
};

struct OpenKey {
    uintptr_t root = 0;
    std::vector<std::string> path;  // as given, resolved without case on each call
    REGSAM access = 0;
};

struct FileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

class Store {
public:
    std::recursive_mutex mutex;
    // Keys this process deleted (root and folded path): their open handles
    // answer ERROR_KEY_DELETED, as on the platform.
    std::set<std::string> deletedHere;

    static std::string KeyId(uintptr_t root, const std::vector<std::string>& path, size_t count) {
        std::string id = std::to_string(root);
        for (size_t i = 0; i < count && i < path.size(); ++i) id += "\\" + Fold(path[i]);
        return id;
    }
    bool DeletedHere(const OpenKey& k) const {
        for (size_t n = 1; n <= k.path.size(); ++n)
            if (deletedHere.count(KeyId(k.root, k.path, n))) return true;
        return false;
    }

    std::string FileName() {
        std::string folder = folder_.empty() ? QuorinSettingsFolder() : folder_;
        return folder + "/" + kStoreName;
    }

    void SetFolder(const std::string& folder) {
        folder_ = folder;
        while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
        Forget();
    }

    void Forget() {
        loaded_ = false;
        roots_.clear();
        deletedHere.clear();
    }

    // The lock a change holds from reading the file to writing it back (none
    // inside a batch: the batch takes it once, when it writes).
    std::unique_ptr<TFileLock> LockForChange() {
        if (batchDepth_ > 0) return nullptr;
        const std::string file = FileName();
        ForceDirectories(file.substr(0, file.find_last_of('/')));
        return std::make_unique<TFileLock>(file);
    }

    // Makes sure memory holds the file's current content; inside a batch
    // memory answers, as loaded when the batch began.
    void Refresh() {
        std::string file = FileName();
        if (batchDepth_ > 0 && loaded_ && file == loadedFile_) return;
        FileIdentity id = Identify(file);
        if (loaded_ && file == loadedFile_ && id == identity_) return;
        Load(file, id);
    }

    Node* RootNode(uintptr_t root) {
        auto it = roots_.find(root);
        if (it == roots_.end()) {
            auto node = std::make_unique<Node>();
            node->name = RootName(root);
            it = roots_.emplace(root, std::move(node)).first;
        }
        return it->second.get();
    }

    static Node* Child(Node* n, std::string_view name) {
        auto it = n->keys.find(Fold(name));
        return it == n->keys.end() ? nullptr : it->second.get();
    }

    // Saves the tree (inside a batch the change waits in the journal for
    // the batch's end).
    bool Save() { return batchDepth_ > 0 ? true : SaveNow(); }

    // A change made inside a batch, to be made again on the file's content
    // when another process wrote it meanwhile.
    void Journal(std::function<void(Store&)> change) {
        if (batchDepth_ > 0) journal_.push_back(std::move(change));
    }

    void BeginBatch() {
        if (batchDepth_ == 0) Refresh();
        ++batchDepth_;
    }

    // Writes the batch's changes in one go, merged with what other
    // processes wrote since it began; false when the file cannot be written.
    bool EndBatch() {
        if (batchDepth_ == 0 || --batchDepth_ > 0 || journal_.empty()) return true;
        std::vector<std::function<void(Store&)>> changes = std::move(journal_);
        journal_.clear();
        const auto fileLock = LockForChange();
        const std::string file = FileName();
        const FileIdentity id = Identify(file);
        if (!loaded_ || file != loadedFile_ || !(id == identity_)) {
            Load(file, id);
            for (auto& change : changes) change(*this);
        }
        return SaveNow();
    }

    // Saves the tree; on failure memory goes back to the file's content, so
    // the caller's change is not kept half-done.
    bool SaveNow() {
        // The folder is there: the change's lock file was made in it.
        const std::string file = FileName();
        const bool ok = WriteStore(file);
        if (!ok) {
            fprintf(stderr, "registry: cannot write %s; the change is not kept\n", file.c_str());
            loaded_ = false;
            Refresh();
            return false;
        }
        loadedFile_ = file;
        identity_ = Identify(file);
        return true;
    }

    static const char* RootName(uintptr_t root) {
        for (const Root& r : kRoots)
            if (r.id == root) return r.name;
        return "";
    }

    static bool IsRoot(uintptr_t h) {
        for (const Root& r : kRoots)
            if (r.id == h) return true;
        return false;
    }

    HKEY AddHandle(OpenKey k) {
        uintptr_t h = nextHandle_;
        nextHandle_ += 4;
        handles_.emplace(h, std::move(k));
        return reinterpret_cast<HKEY>(h);
    }

    OpenKey* Handle(HKEY key) {
        auto it = handles_.find(reinterpret_cast<uintptr_t>(key));
        return it == handles_.end() ? nullptr : &it->second;
    }

    bool CloseHandle(HKEY key) { return handles_.erase(reinterpret_cast<uintptr_t>(key)) > 0; }

private:
    static FileIdentity Identify(const std::string& file) {
        FileIdentity id;
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return id;
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        id.size = static_cast<int64_t>(st.st_size);
        return id;
    }

    void Load(const std::string& file, const FileIdentity& id) {
        roots_.clear();
        loaded_ = true;
        loadedFile_ = file;
        identity_ = id;
        if (!id.exists) return;
        std::string text;
        if (!ReadWholeFile(file, text)) {
            fprintf(stderr, "registry: cannot read %s; using an empty registry\n", file.c_str());
            return;
        }
        try {
            Json doc = Json::parse(text);
            if (!doc.is_object()) throw std::runtime_error("the document is not an object");
            for (const Root& r : kRoots) {
                auto it = doc.find(r.name);
                if (it != doc.end()) ReadNode(*it, *RootNode(r.id));
            }
        } catch (const std::exception& e) {
            // Keep the unreadable file for inspection instead of overwriting
            // it with the next change.
            std::string bad = file + ".bad";
            ::rename(file.c_str(), bad.c_str());
            fprintf(stderr, "registry: %s is unreadable (%s); moved to %s, using an empty registry\n",
                    file.c_str(), e.what(), bad.c_str());
            roots_.clear();
            identity_ = Identify(file);
        }
    }

    static std::string ToHex(const std::string& bytes) {
        static const char* digits = "0123456789ABCDEF";
        std::string r;
        r.reserve(bytes.size() * 2);
        for (unsigned char c : bytes) {
            r += digits[c >> 4];
            r += digits[c & 15];
        }
        return r;
    }

    static std::string FromHex(const std::string& hex) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            throw std::runtime_error("bad hexadecimal data");
        };
        if (hex.size() % 2) throw std::runtime_error("odd hexadecimal data");
        std::string r;
        for (size_t i = 0; i < hex.size(); i += 2)
            r += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
        return r;
    }

    static const char* TypeName(DWORD type) {
        switch (type) {
            case REG_NONE: return "REG_NONE";
            case REG_SZ: return "REG_SZ";
            case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
            case REG_BINARY: return "REG_BINARY";
            case REG_DWORD: return "REG_DWORD";
            case REG_MULTI_SZ: return "REG_MULTI_SZ";
            default: return nullptr;
        }
    }

    static DWORD TypeFromJson(const Json& t) {
        if (t.is_number_unsigned()) return t.get<DWORD>();
        std::string s = t.get<std::string>();
        for (DWORD k : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ})
            if (s == TypeName(k)) return k;
        throw std::runtime_error("unknown value type " + s);
    }

    // A key as the file holds it: its values in creation order, then its
    // sub-keys in name order without case; an empty key is {}.
    static void WriteNode(win::JsonWriter& w, const Node& n) {
        w.BeginObject();
        if (!n.values.empty()) {
            w.Key("values");
            w.BeginObject();
            for (const Value& v : n.values) {
                w.Key(AnsiToUtf8(v.name));
                w.BeginObject();
                w.Key("type");
                if (const char* tn = TypeName(v.type)) w.Text(tn);
                else w.Unsigned(v.type);
                w.Key("data");
                if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
                    w.Text(AnsiToUtf8(v.data));
                } else if (v.type == REG_DWORD && v.data.size() == 4) {
                    DWORD d = 0;
                    for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(v.data[i]);
                    w.Unsigned(d);
                } else {
                    w.Text(ToHex(v.data));
                }
                w.EndObject();
            }
            w.EndObject();
        }
        if (!n.keys.empty()) {
            w.Key("keys");
            w.BeginObject();
            for (const auto& [folded, child] : n.keys) {
                w.Key(AnsiToUtf8(child->name));
                WriteNode(w, *child);
            }
            w.EndObject();
        }
        w.EndObject();
    }

    static void ReadNode(const Json& j, Node& n) {
        if (!j.is_object()) throw std::runtime_error("key " + n.name + " is not an object");
        if (auto vs = j.find("values"); vs != j.end()) {
            for (auto it = vs->begin(); it != vs->end(); ++it) {
                Value v;
                v.name = Utf8ToAnsi(it.key());
                const Json& e = it.value();
                v.type = TypeFromJson(e.at("type"));
                const Json& d = e.at("data");
                if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
                    v.data = Utf8ToAnsi(d.get<std::string>());
                } else if (v.type == REG_DWORD && d.is_number()) {
                    DWORD x = d.get<DWORD>();
                    for (int i = 0; i < 4; ++i) v.data += static_cast<char>((x >> (8 * i)) & 0xFF);
                } else {
                    v.data = FromHex(d.get<std::string>());
                }
                if (Value* old = n.FindValue(v.name)) *old = std::move(v);
                else n.values.push_back(std::move(v));
            }
        }
        if (auto ks = j.find("keys"); ks != j.end()) {
            for (auto it = ks->begin(); it != ks->end(); ++it) {
                auto child = std::make_unique<Node>();
                child->name = Utf8ToAnsi(it.key());
                ReadNode(it.value(), *child);
                n.keys[Fold(child->name)] = std::move(child);
            }
        }
    }

    // Writes the store straight into a file beside the store's own and
    // renames it over that; false when any step fails (nothing is replaced).
    bool WriteStore(const std::string& file) {
        win::ReplacingFile out(file, win::ReplacingFile::Temp::Unique);
        {
            win::JsonWriter w(out);
            w.BeginObject();
            w.Key("format");
            w.Text(kFormat);
            w.Key("version");
            w.Int(kVersion);
            for (const Root& r : kRoots) {
                auto it = roots_.find(r.id);
                if (it == roots_.end() || (it->second->keys.empty() && it->second->values.empty())) continue;
                w.Key(r.name);
                WriteNode(w, *it->second);
            }
            w.EndObject();
            w.EndDocument();
        }
        std::string why;
        return out.Commit(why);
    }

    std::string folder_;
    int batchDepth_ = 0;
    std::vector<std::function<void(Store&)>> journal_;
    bool loaded_ = false;
    std::string loadedFile_;
    FileIdentity identity_;
    std::map<uintptr_t, std::unique_ptr<Node>> roots_;
    std::unordered_map<uintptr_t, OpenKey> handles_;
    uintptr_t nextHandle_ = 0x1000;
};

Store& TheStore() {
    static Store* store = new Store;  // lives as long as the process
    return *store;
}

std::vector<std::string> SplitPath(std::string_view p) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t next = p.find('\\', pos);
        if (next == std::string_view::npos) next = p.size();
        if (next > pos) parts.emplace_back(p.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

// The root and path a handle stands for; false for an unknown handle.
bool Resolve(Store& s, HKEY key, OpenKey& out) {
    uintptr_t h = reinterpret_cast<uintptr_t>(key);
    if (Store::IsRoot(h)) {
        out.root = h;
        out.path.clear();
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    OpenKey* k = s.Handle(key);
    if (!k) return false;
    out = *k;
    return true;
}

Node* Walk(Store& s, const OpenKey& k) {
    Node* n = s.RootNode(k.root);
    for (const std::string& part : k.path) {
        n = Store::Child(n, part);
        if (!n) return nullptr;
    }
    return n;
}

// The node of an opened key, made again when another process deleted it
// since the handle was opened: two hosts that rewrite one section at the
// same moment (erase, then write) keep the last writer's values instead of
// failing half way.
Node* WalkCreating(Store& s, const OpenKey& k) {
    Node* n = s.RootNode(k.root);
    for (const std::string& part : k.path) {
        Node* child = Store::Child(n, part);
        if (!child) {
            auto made = std::make_unique<Node>();
            made->name = part;
            child = made.get();
            n->keys[Fold(part)] = std::move(made);
        }
        n = child;
    }
    return n;
}

// Finds the node of an opened key: ERROR_SUCCESS, ERROR_INVALID_HANDLE or
// ERROR_KEY_DELETED.
LONG NodeOf(Store& s, HKEY key, OpenKey& k, Node*& node) {
    if (!Resolve(s, key, k)) return ERROR_INVALID_HANDLE;
    node = Walk(s, k);
    return node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

void SetValue(Node* node, std::string_view name, DWORD type, const std::string& bytes) {
    if (Value* v = node->FindValue(name)) {
        v->type = type;
        v->data = bytes;
    } else {
        node->values.push_back(Value{std::string(name), type, bytes});
    }
}

bool EraseValue(Node* node, std::string_view name) {
    const std::string f = Fold(name);
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
        if (Fold(it->name) == f) {
            node->values.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM access, HKEY& result) {
    result = nullptr;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    for (const std::string& part : SplitPath(subKey)) {
        node = Store::Child(node, part);
        if (!node) return ERROR_FILE_NOT_FOUND;
        k.path.push_back(part);
    }
    k.access = access;
    result = s.AddHandle(std::move(k));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY& result, DWORD* disposition) {
    result = nullptr;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    const auto fileLock = s.LockForChange();
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    bool created = false;
    std::vector<std::string> parts = SplitPath(subKey);
    for (const std::string& part : parts) {
        if (!Store::Child(node, part)) {
            if (!created && !(k.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
            created = true;
            break;
        }
        node = Store::Child(node, part);
    }
    if (created) {
        // Build from the parent again so the new keys are made in one go.
        node = Walk(s, k);
        for (const std::string& part : parts) {
            Node* child = Store::Child(node, part);
            if (!child) {
                auto n = std::make_unique<Node>();
                n->name = part;
                child = n.get();
                node->keys[Fold(part)] = std::move(n);
            }
            node = child;
        }
        s.Journal([k, parts](Store& again) {
            OpenKey full = k;
            full.path.insert(full.path.end(), parts.begin(), parts.end());
            WalkCreating(again, full);
        });
        if (!s.Save()) return ERROR_ACCESS_DENIED;
    }
    for (const std::string& part : parts) k.path.push_back(part);
    if (created)
        for (size_t n = 1; n <= k.path.size(); ++n) s.deletedHere.erase(Store::KeyId(k.root, k.path, n));
    k.access = access;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    result = s.AddHandle(std::move(k));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (Store::IsRoot(reinterpret_cast<uintptr_t>(key))) return ERROR_SUCCESS;
    return s.CloseHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    OpenKey k;
    return Resolve(s, key, k) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::string* data) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    if (!(k.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Value* v = node->FindValue(valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    if (data) *data = v->data;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const void* data, DWORD size) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    const auto fileLock = s.LockForChange();
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) {
        if (e != ERROR_KEY_DELETED || !(k.access & KEY_SET_VALUE) || s.DeletedHere(k)) return e;
        node = WalkCreating(s, k);
    }
    if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (size && !data) return ERROR_INVALID_PARAMETER;
    std::string bytes(static_cast<const char*>(data), size);
    if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Callers may count the terminator, as the platform allows.
        size_t z = bytes.find('\0');
        if (z != std::string::npos) bytes.resize(z);
    }
    if (Value* v = node->FindValue(valueName)) {
        // The same value again changes nothing: the file is not rewritten.
        if (v->type == type && v->data == bytes) return ERROR_SUCCESS;
    }
    SetValue(node, valueName, type, bytes);
    s.Journal([k, name = std::string(valueName), type, bytes](Store& again) {
        SetValue(WalkCreating(again, k), name, type, bytes);
    });
    return s.Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegSetStringValue(HKEY key, std::string_view valueName, std::string_view text) {
    return RegSetValueEx(key, valueName, REG_SZ, text.data(), static_cast<DWORD>(text.size()));
}

LONG RegSetDWordValue(HKEY key, std::string_view valueName, DWORD value) {
    unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return RegSetValueEx(key, valueName, REG_DWORD, b, 4);
}

LONG RegDeleteValue(HKEY key, std::string_view valueName) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    const auto fileLock = s.LockForChange();
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!EraseValue(node, valueName)) return ERROR_FILE_NOT_FOUND;
    s.Journal([k, name = std::string(valueName)](Store& again) {
        if (Node* n = Walk(again, k)) EraseValue(n, name);
    });
    return s.Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteKey(HKEY key, std::string_view subKey) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    const auto fileLock = s.LockForChange();
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    std::vector<std::string> parts = SplitPath(subKey);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    Node* parent = node;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = Store::Child(parent, parts[i]);
        if (!parent) return ERROR_FILE_NOT_FOUND;
    }
    auto it = parent->keys.find(Fold(parts.back()));
    if (it == parent->keys.end()) return ERROR_FILE_NOT_FOUND;
    if (!it->second->keys.empty()) return ERROR_ACCESS_DENIED;
    parent->keys.erase(it);
    {
        std::vector<std::string> full = k.path;
        full.insert(full.end(), parts.begin(), parts.end());
        s.deletedHere.insert(Store::KeyId(k.root, full, full.size()));
    }
    s.Journal([k, parts](Store& again) {
        OpenKey up = k;
        up.path.insert(up.path.end(), parts.begin(), parts.end() - 1);
        Node* from = Walk(again, up);
        if (!from) return;
        auto gone = from->keys.find(Fold(parts.back()));
        // A key another process gave sub-keys meanwhile stays, as a delete
        // of a key with sub-keys is refused.
        if (gone != from->keys.end() && gone->second->keys.empty()) from->keys.erase(gone);
    });
    return s.Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, std::string& name) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    if (!(k.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (index >= node->keys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->keys.begin();
    std::advance(it, index);
    name = it->second->name;
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type, std::string* data) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    if (!(k.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = node->values[index];
    name = v.name;
    if (type) *type = v.type;
    if (data) *data = v.data;
    return ERROR_SUCCESS;
}

LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Refresh();
    OpenKey k;
    Node* node = nullptr;
    if (LONG e = NodeOf(s, key, k, node)) return e;
    DWORD maxKey = 0, maxName = 0, maxData = 0;
    for (const auto& [f, child] : node->keys) maxKey = std::max<DWORD>(maxKey, static_cast<DWORD>(child->name.size()));
    for (const Value& v : node->values) {
        maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (subKeys) *subKeys = static_cast<DWORD>(node->keys.size());
    if (maxSubKeyLen) *maxSubKeyLen = maxKey;
    if (values) *values = static_cast<DWORD>(node->values.size());
    if (maxValueNameLen) *maxValueNameLen = maxName;
    if (maxValueLen) *maxValueLen = maxData;
    return ERROR_SUCCESS;
}

void RegSetStoreFolder(const std::string& folder) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.SetFolder(folder);
}

std::string RegStoreFileName() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.FileName();
}

void RegBeginBatch() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.BeginBatch();
}

bool RegEndBatch() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.EndBatch();
}

void RegReloadStore() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Forget();
}
