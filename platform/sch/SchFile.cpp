#include "SchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "HostJsonWriter.h"

namespace sch {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxDepth = 64;     // deeper nesting is no document of ours
constexpr size_t kMaxNotes = 50;  // then one line for the rest

// ---------------------------------------------------------------------------
// Values

bool Int32Of(const Json& j, int32_t& out) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT32_MAX)) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    const auto i = j.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int32_t>(i);
    return true;
}

bool PointOf(const Json& j, TLocation& p) {
    return j.is_array() && j.size() == 2 && Int32Of(j[0], p.X) && Int32Of(j[1], p.Y);
}

bool Decode(const Json& j, SchCat cat, SchValue& out) {
    switch (cat) {
        case SchCat::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case SchCat::Angle:
            if (!j.is_number()) return false;
            out = j.get<double>();
            return true;
        case SchCat::Text:
            if (!j.is_string()) return false;
            out = Utf8ToWide(j.get<std::string>());
            return true;
        case SchCat::Point: {
            TLocation p;
            if (!PointOf(j, p)) return false;
            out = p;
            return true;
        }
        case SchCat::Points: {
            if (!j.is_array()) return false;
            std::vector<TLocation> v;
            for (const auto& e : j) {
                TLocation p;
                if (!PointOf(e, p)) return false;
                v.push_back(p);
            }
            out = std::move(v);
            return true;
        }
        case SchCat::Texts: {
            if (!j.is_array()) return false;
            std::vector<WideString> v;
            for (const auto& e : j) {
                if (!e.is_string()) return false;
                v.push_back(Utf8ToWide(e.get<std::string>()));
            }
            out = std::move(v);
            return true;
        }
        default: {
            int32_t i = 0;
            if (!Int32Of(j, i)) return false;
            out = i;
            return true;
        }
    }
}

// ---------------------------------------------------------------------------
// Saving
//
// The document goes into the file as it is walked: two blanks of indent per
// level, as every host file; a value that is a list of numbers or of such
// lists (a point, vertices) or of texts stays on one line.

void PutValue(host::JsonWriter& w, const SchValue& v, SchCat cat) {
    switch (cat) {
        case SchCat::Bool:
            w.Bool(std::get<bool>(v));
            return;
        case SchCat::Angle:
            w.Real(std::get<double>(v));
            return;
        case SchCat::Text:
            w.Text(WideToUtf8(std::get<WideString>(v)));
            return;
        case SchCat::Point: {
            const TLocation& p = std::get<TLocation>(v);
            w.BeginArray(true);
            w.Int(p.X);
            w.Int(p.Y);
            w.EndArray();
            return;
        }
        case SchCat::Points:
            w.BeginArray(true);
            for (const TLocation& p : std::get<std::vector<TLocation>>(v)) {
                w.BeginArray(true);
                w.Int(p.X);
                w.Int(p.Y);
                w.EndArray();
            }
            w.EndArray();
            return;
        case SchCat::Texts:
            w.BeginArray(true);
            for (const WideString& s : std::get<std::vector<WideString>>(v)) w.Text(WideToUtf8(s));
            w.EndArray();
            return;
        default:
            w.Int(std::get<int32_t>(v));
            return;
    }
}

// The properties that name a font (few of the many an object holds).
const std::vector<SchProp>& FontProps() {
    static const std::vector<SchProp> props = [] {
        std::vector<SchProp> v;
        for (uint16_t p = 0; p < static_cast<uint16_t>(SchProp::Count); ++p)
            if (PropInfo(static_cast<SchProp>(p)).cat == SchCat::FontRef) v.push_back(static_cast<SchProp>(p));
        return v;
    }();
    return props;
}

void CollectFonts(const TSchObject* o, std::set<int32_t>& ids) {
    for (SchProp prop : FontProps()) {
        if (const SchValue* kept = o->Props().Find(prop))
            if (const int32_t* id = std::get_if<int32_t>(kept)) ids.insert(*id);
    }
    for (const auto& c : o->Children()) CollectFonts(c.get(), ids);
}

void PutProps(host::JsonWriter& w, const TSchObject* o) {
    o->Props().ForEach([&](SchProp prop, const SchValue& value) {
        const SchPropInfo& info = PropInfo(prop);
        if (!FitsCategory(value, info.cat)) return;
        w.Key(info.name);
        PutValue(w, value, info.cat);
    });
}

void PutObject(host::JsonWriter& w, const TSchObject* o) {
    w.BeginObject();
    w.Key("kind");
    w.Text(o->Info().name);
    PutProps(w, o);
    if (!o->Children().empty()) {
        w.Key("children");
        w.BeginArray();
        for (const auto& c : o->Children()) PutObject(w, c.get());
        w.EndArray();
    }
    w.EndObject();
}

void PutDocument(host::JsonWriter& w, TSchObject* document) {
    const bool library = document->Kind() == eSchLibrary;
    w.BeginObject();
    w.Key("format");
    w.Text(library ? kLibraryFormat : kSheetFormat);
    w.Key("version");
    w.Int(kFormatVersion);

    std::set<int32_t> ids;
    CollectFonts(document, ids);
    w.Key("fonts");
    w.BeginArray();
    for (int32_t id : ids) {
        const SchFont* f = document->Context()->fonts.Find(id);
        if (!f) continue;
        w.BeginObject();
        w.Key("id");
        w.Int(id);
        w.Key("name");
        w.Text(WideToUtf8(f->name));
        w.Key("size");
        w.Int(f->size);
        w.Key("rotation");
        w.Int(f->rotation);
        w.Key("underline");
        w.Bool(f->underline);
        w.Key("italic");
        w.Bool(f->italic);
        w.Key("bold");
        w.Bool(f->bold);
        w.Key("strikeout");
        w.Bool(f->strikeout);
        w.EndObject();
    }
    w.EndArray();

    w.Key("document");
    w.BeginObject();
    w.Key("kind");
    w.Text(document->Info().name);
    PutProps(w, document);
    if (library) {
        w.Key("currentComponent");
        const auto& kids = document->Children();
        int64_t current = -1;
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == document->CurrentComponent()) current = static_cast<int64_t>(i);
        if (current >= 0) w.Int(current);
        else w.Null();
    }
    w.EndObject();

    w.Key("objects");
    w.BeginArray();
    for (const auto& c : document->Children()) PutObject(w, c.get());
    w.EndArray();
    w.EndObject();
    w.EndDocument();
}

// ---------------------------------------------------------------------------
// Loading

class Loader {
public:
    Loader(TSchObject* document, std::vector<std::string>& notes) : doc_(document), notes_(notes) {}

    void Note(const std::string& text) {
        ++problems_;
        if (problems_ <= kMaxNotes) notes_.push_back(text);
    }
    void Finish() {
        if (problems_ > kMaxNotes)
            notes_.push_back("and " + std::to_string(problems_ - kMaxNotes) + " more problems of the same kind");
    }

    void ReadFonts(const Json& fonts) {
        if (!fonts.is_array()) {
            Note("the font list is not a list; every text takes the system font");
            return;
        }
        for (const auto& f : fonts) {
            int32_t id = 0;
            SchFont font;
            if (!f.is_object() || !f.contains("id") || !Int32Of(f["id"], id)) {
                Note("skipped a font without an id");
                continue;
            }
            if (f.contains("name") && f["name"].is_string()) font.name = Utf8ToWide(f["name"].get<std::string>());
            if (f.contains("size")) Int32Of(f["size"], font.size);
            if (f.contains("rotation")) Int32Of(f["rotation"], font.rotation);
            auto flag = [&](const char* key, bool& out) {
                if (f.contains(key) && f[key].is_boolean()) out = f[key].get<bool>();
            };
            flag("underline", font.underline);
            flag("italic", font.italic);
            flag("bold", font.bold);
            flag("strikeout", font.strikeout);
            fonts_[id] = doc_->Context()->fonts.IdOf(font);
        }
    }

    void ReadProps(TSchObject* o, const Json& j) {
        const std::string kind = o->Info().name;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "kind" || key == "children" || key == "currentComponent") continue;
            const SchPropInfo* info = FindProp(key);
            if (!info) {
                Note("skipped the unknown property \"" + key + "\" of a " + kind);
                continue;
            }
            SchValue v;
            if (!Decode(it.value(), info->cat, v)) {
                Note("skipped the property " + key + " of a " + kind + ": its value is not a " + CatWord(info->cat));
                continue;
            }
            if (info->cat == SchCat::FontRef) {
                const int32_t saved = std::get<int32_t>(v);
                auto f = fonts_.find(saved);
                if (f == fonts_.end()) {
                    Note("the font " + std::to_string(saved) + " of a " + kind +
                         " is not in the font list; it takes the system font");
                    v = int32_t{1};
                } else {
                    v = f->second;
                }
            }
            o->Props().Set(info->prop, std::move(v));
        }
    }

    ComPtr<TSchObject> ReadObject(const Json& j, int depth) {
        if (!j.is_object()) {
            Note("skipped an entry that is not an object");
            return nullptr;
        }
        if (depth > kMaxDepth) {
            Note("skipped objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return nullptr;
        }
        const auto kindIt = j.find("kind");
        const SchKindInfo* kind =
            kindIt != j.end() && kindIt->is_string() ? FindKindByName(kindIt->get<std::string>()) : nullptr;
        if (!kind) {
            Note("skipped an object of the unknown kind " +
                 (kindIt != j.end() ? kindIt->dump() : std::string("(none given)")));
            return nullptr;
        }
        if (kind->id == eSchSheet || kind->id == eSchLibrary) {
            Note(std::string("skipped a ") + kind->name + " inside the document");
            return nullptr;
        }
        ComPtr<TSchObject> o = TSchObject::CreateBare(doc_->Context(), kind->id);
        ReadProps(o.get(), j);
        ReadChildren(o.get(), j, depth);
        o->CompleteBuiltInChildren();
        return o;
    }

    void ReadChildren(TSchObject* o, const Json& j, int depth) {
        const auto kids = j.find(o->IsDocument() ? "objects" : "children");
        if (kids == j.end()) return;
        if (!kids->is_array()) {
            Note(std::string("skipped what a ") + o->Info().name + " holds: it is not a list");
            return;
        }
        for (const auto& k : *kids) {
            ComPtr<TSchObject> child = ReadObject(k, depth + 1);
            if (!child) continue;
            try {
                o->AddChild(child);
            } catch (const host::HostFailure& e) {
                Note(std::string("skipped a ") + child->Info().name + " in a " + o->Info().name + ": " + e.what());
                child->Destroy();
            }
        }
    }

private:
    static const char* CatWord(SchCat cat) {
        switch (cat) {
            case SchCat::Bool:
                return "true or false";
            case SchCat::Angle:
                return "number";
            case SchCat::Text:
                return "text";
            case SchCat::Point:
                return "point [x, y]";
            case SchCat::Points:
                return "list of points";
            case SchCat::Texts:
                return "list of texts";
            default:
                return "32-bit integer";
        }
    }

    TSchObject* doc_;
    std::vector<std::string>& notes_;
    size_t problems_ = 0;
    std::map<int32_t, int32_t> fonts_;  // id in the file -> id here
};

}  // namespace

std::string SaveDocumentText(TSchObject* document) {
    std::string text;
    host::JsonStringSink sink(text);
    host::JsonWriter w(sink);
    PutDocument(w, document);
    return text;
}

void SaveDocumentFile(TSchObject* document, const std::string& path) {
    host::ReplacingFile file(path, host::ReplacingFile::Temp::Beside);
    {
        host::JsonWriter w(file);
        PutDocument(w, document);
    }
    std::string why;
    if (!file.Commit(why)) throw host::HostFailure(why);
}

void LoadDocumentText(TSchObject* document, const std::string& text, std::vector<std::string>& notes) {
    document->ClearContent();
    const bool library = document->Kind() == eSchLibrary;
    const char* wanted = library ? kLibraryFormat : kSheetFormat;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const std::exception& e) {
        throw host::HostFailure(std::string("the file is not a JSON document (") + e.what() + ")");
    }
    if (!root.is_object() || !root.contains("format") || !root["format"].is_string())
        throw host::HostFailure("the file names no format");
    const std::string format = root["format"].get<std::string>();
    if (format != wanted)
        throw host::HostFailure("the file holds a " + format + ", not a " + wanted);
    int32_t version = 0;
    if (!root.contains("version") || !Int32Of(root["version"], version) || version < 1)
        throw host::HostFailure("the file gives no version of its format");
    if (version > kFormatVersion)
        throw host::HostFailure("the file is of version " + std::to_string(version) + "; this host reads up to " +
                                std::to_string(kFormatVersion));

    Loader loader(document, notes);
    if (root.contains("fonts")) loader.ReadFonts(root["fonts"]);
    int64_t current = -1;
    if (root.contains("document")) {
        const Json& d = root["document"];
        if (!d.is_object()) {
            loader.Note("the document's settings are not an object; it keeps its defaults");
        } else {
            loader.ReadProps(document, d);
            if (library && d.contains("currentComponent") && d["currentComponent"].is_number_integer())
                current = d["currentComponent"].get<int64_t>();
        }
    }
    loader.ReadChildren(document, root, 0);
    if (library) {
        const auto& kids = document->Children();
        if (current >= 0 && static_cast<size_t>(current) < kids.size() && kids[static_cast<size_t>(current)]->Kind() == eSchComponent)
            document->SetCurrentComponent(kids[static_cast<size_t>(current)].get());
    }
    loader.Finish();
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a plain file";
        ::close(fd);
        return false;
    }
    // Read into room for the whole file at once.
    text.reserve(static_cast<size_t>(st.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

void WriteFileReplacing(const std::string& path, const std::string& text) {
    host::ReplacingFile file(path, host::ReplacingFile::Temp::Beside);
    file.Put(text.data(), text.size());
    std::string why;
    if (!file.Commit(why)) throw host::HostFailure(why);
}

}  // namespace sch
