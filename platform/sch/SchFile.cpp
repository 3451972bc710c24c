/*
 * Writes a sheet or library as JSON and builds one again from such text. Saving first walks the
 * whole tree for the fonts and kinds in use, then writes fonts, kind values, document settings and
 * objects in that order. Loading checks the format and version, then has one Loader read the same
 * sections in turn, since each relies on tables filled by those before it. A wrong envelope throws
 * HostFailure, while a bad font, value or object inside becomes a note and the rest is still read.
 * The file helpers at the end move whole texts to and from disk.
 */
#include "SchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <bitset>
#include <map>
#include <set>

#include "HostJsonWriter.h"
#include "SchJsonReader.h"

namespace sch {
namespace {

using Json = JsonValue;
using Layout = host::JsonWriter::Layout;

// The document's own objects are at depth 1, so level 64 is still read and level 65 is skipped
// with a note.
constexpr int kMaxDepth = 64;     // deeper nesting is no document of ours
constexpr size_t kMaxNotes = 50;  // then one line for the rest

// ---------------------------------------------------------------------------
// Values

bool Int32Of(const Json& j, int32_t& out) {
    // On failure out keeps its value. ReadFonts relies on this to keep a font's defaults when a
    // number is absent or bad. 2147483648 is refused rather than wrapped.
    if (!j.IsInteger()) return false;
    const int64_t i = j.Integer();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int32_t>(i);
    return true;
}

// Exactly two integers make a point. When the second one fails, p.X is already overwritten, so
// callers drop p on false.
bool PointOf(const Json& j, TLocation& p) {
    return j.IsArray() && j.Size() == 2 && Int32Of(j.At(0), p.X) && Int32Of(j.At(1), p.Y);
}

// Turns a JSON value into the variant type its category asks for. The variant is assigned only
// once the whole value has been read, so one bad entry in a list refuses the list and leaves out
// untouched.
bool Decode(const Json& j, SchCat cat, SchValue& out) {
    switch (cat) {
        case SchCat::Bool:
            if (!j.IsBool()) return false;
            out = j.Bool();
            return true;
        case SchCat::Angle:
            if (!j.IsNumber()) return false;
            out = j.Number();
            return true;
        case SchCat::Text:
            if (!j.IsText()) return false;
            out = Utf8ToWide(std::string(j.Text()));
            return true;
        case SchCat::Point: {
            TLocation p;
            if (!PointOf(j, p)) return false;
            out = p;
            return true;
        }
        case SchCat::Points: {
            if (!j.IsArray()) return false;
            std::vector<TLocation> v;
            v.reserve(j.Size());
            for (size_t i = 0; i < j.Size(); ++i) {
                TLocation p;
                if (!PointOf(j.At(i), p)) return false;
                v.push_back(p);
            }
            out = std::move(v);
            return true;
        }
        case SchCat::Texts: {
            if (!j.IsArray()) return false;
            std::vector<WideString> v;
            for (size_t i = 0; i < j.Size(); ++i) {
                if (!j.At(i).IsText()) return false;
                v.push_back(Utf8ToWide(std::string(j.At(i).Text())));
            }
            out = std::move(v);
            return true;
        }
        // The remaining categories, such as coordinates, colors and font references, are all held
        // as int32_t, which is why ForEachValue may take a font id out with std::get.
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
// The document goes into the file as it is walked: the envelope over lines
// with two blanks of indent, as every host file; each font, each kind's
// values, the document's settings and each object on one line of compact
// JSON, up to what an object holds, which follows on lines of its own.

void PutValue(host::JsonWriter& w, const SchValue& v, SchCat cat) {
    // The counterpart of Decode: both must agree on the JSON shape of each category, or a saved
    // file won't load. The value must already fit the category, as std::get throws otherwise;
    // PutProp checks that first.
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
    // Built on the first call by going through every property number, then shared by later calls.
    // A new property of category FontRef is picked up without a change here.
    static const std::vector<SchProp> props = [] {
        std::vector<SchProp> v;
        for (uint16_t p = 0; p < static_cast<uint16_t>(SchProp::Count); ++p)
            if (PropInfo(static_cast<SchProp>(p)).cat == SchCat::FontRef) v.push_back(static_cast<SchProp>(p));
        return v;
    }();
    return props;
}

// Runs f for each value of the object the file gives: those that are not
// its kind's (its kind's go once into "defaults").
template <class F>
void ForEachWritten(const TSchObject* o, F&& f) {
    // A kind without defaults has nothing to compare with, so all of the object's own values are
    // written.
    const SchDefaults* kind = o->Props().Defaults();
    o->Props().ForEachOwn([&](SchProp prop, const SchValue& value) {
        const SchValue* d = kind ? kind->Find(prop) : nullptr;
        if (d && SameValue(*d, value)) return;  // edited back to the kind's
        f(prop, value);
    });
}

// The fonts the written values name, and the kinds of the objects below o.
void Collect(const TSchObject* o, std::set<int32_t>& fonts, std::set<int32_t>& kinds) {
    // The document's own kind goes in as well, so its values also appear under "defaults". Sets
    // drop repeats and keep ascending order, which makes the order of fonts and kinds in the file
    // independent of the order of the objects.
    kinds.insert(o->Kind());
    ForEachWritten(o, [&](SchProp prop, const SchValue& value) {
        if (PropInfo(prop).cat == SchCat::FontRef)
            if (const int32_t* id = std::get_if<int32_t>(&value)) fonts.insert(*id);
    });
    for (const auto& c : o->Children()) Collect(c.get(), fonts, kinds);
}

void PutProp(host::JsonWriter& w, SchProp prop, const SchValue& value) {
    const SchPropInfo& info = PropInfo(prop);
    // A value of the wrong type is left out together with its key; a key written alone would break
    // the JSON object.
    if (!FitsCategory(value, info.cat)) return;
    w.Key(info.name);
    PutValue(w, value, info.cat);
}

void PutObject(host::JsonWriter& w, const TSchObject* o) {
    w.BeginObject(Layout::Compact);
    w.Key("kind");
    w.Text(o->Info().name);
    ForEachWritten(o, [&](SchProp prop, const SchValue& value) { PutProp(w, prop, value); });
    // An object without children gets no "children" key at all, and ReadChildren takes the missing
    // key as nothing to add.
    if (!o->Children().empty()) {
        w.Key("children");
        w.BeginArray(Layout::Lines);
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

    std::set<int32_t> fonts, kinds;
    // This walk must come before any font is written, because the font list stands ahead of the
    // objects that refer to it.
    Collect(document, fonts, kinds);
    // The kinds' own values name fonts too (the system font).
    for (int32_t kind : kinds)
        if (const SchDefaults* d = KindDefaults(kind))
            for (SchProp prop : FontProps())
                if (const SchValue* v = d->Find(prop))
                    if (const int32_t* id = std::get_if<int32_t>(v)) fonts.insert(*id);
    w.Key("fonts");
    w.BeginArray();
    for (int32_t id : fonts) {
        const SchFont* f = document->Context()->fonts.Find(id);
        // An id without a font gets no entry. On loading, a value that still names it falls back
        // to font 1 with a note.
        if (!f) continue;
        w.BeginObject(Layout::Compact);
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

    // The values every object of a kind starts with, for the kinds the
    // document holds, in the order of the kinds' numbers.
    w.Key("defaults");
    w.BeginObject();
    for (int32_t kind : kinds) {
        const SchKindInfo* info = FindKind(kind);
        const SchDefaults* d = KindDefaults(kind);
        // A kind that isn't registered has no name to serve as key. A registered kind without
        // defaults still gets an empty object.
        if (!info) continue;
        w.Key(info->name);
        w.BeginObject(Layout::Compact);
        if (d)
            for (const SchPropEntry& e : d->Values()) PutProp(w, e.first, e.second);
        w.EndObject();
    }
    w.EndObject();

    w.Key("document");
    w.BeginObject(Layout::Compact);
    w.Key("kind");
    w.Text(document->Info().name);
    ForEachWritten(document, [&](SchProp prop, const SchValue& value) { PutProp(w, prop, value); });
    if (library) {
        w.Key("currentComponent");
        const auto& kids = document->Children();
        // The current component is saved as its index among all direct children, so the third
        // child gives 2. When no child matches, -1 stays and null is written.
        int64_t current = -1;
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == document->CurrentComponent()) current = static_cast<int64_t>(i);
        if (current >= 0) w.Int(current);
        else w.Null();
    }
    w.EndObject();

    w.Key("objects");
    w.BeginArray();
    // The objects stand beside "document" at the root rather than inside it, which is why
    // ReadChildren is given the root for the document.
    for (const auto& c : document->Children()) PutObject(w, c.get());
    w.EndArray();
    w.EndObject();
    w.EndDocument();
}

// ---------------------------------------------------------------------------
// Loading

using PropSet = std::bitset<static_cast<size_t>(SchProp::Count)>;

// The state of one load: the translation of font ids, the kind values that differ from this
// host's, and the count of problems. Call ReadFonts, then ReadDefaults, then ReadProps and
// ReadChildren, and Finish last. The document and the list of notes belong to the caller and must
// outlive the loader.
class Loader {
public:
    Loader(TSchObject* document, std::vector<std::string>& notes) : doc_(document), notes_(notes) {}

    void Note(const std::string& text) {
        // Counted past the limit too, so that Finish can tell how many were held back: 53 problems
        // give 50 notes and a line for 3 more.
        ++problems_;
        if (problems_ <= kMaxNotes) notes_.push_back(text);
    }
    void Finish() {
        if (problems_ > kMaxNotes)
            notes_.push_back("and " + std::to_string(problems_ - kMaxNotes) + " more problems of the same kind");
    }

    void ReadFonts(const Json& fonts) {
        // The id table stays empty in this case, so each font reference read later gets its own
        // note and font 1.
        if (!fonts.IsArray()) {
            Note("the font list is not a list; every text takes the system font");
            return;
        }
        for (size_t i = 0; i < fonts.Size(); ++i) {
            const Json f = fonts.At(i);
            int32_t id = 0;
            SchFont font;
            // An id is the one thing a font can't do without, as values refer to it. Any other
            // missing or mistyped entry keeps the default of SchFont.
            if (!f.IsObject() || !Int32Of(f.Find("id"), id)) {
                Note("skipped a font without an id");
                continue;
            }
            if (const Json name = f.Find("name"); name.IsText()) font.name = Utf8ToWide(std::string(name.Text()));
            Int32Of(f.Find("size"), font.size);
            Int32Of(f.Find("rotation"), font.rotation);
            auto flag = [&](const char* key, bool& out) {
                if (const Json v = f.Find(key); v.IsBool()) out = v.Bool();
            };
            flag("underline", font.underline);
            flag("italic", font.italic);
            flag("bold", font.bold);
            flag("strikeout", font.strikeout);
            // IdOf returns an existing id for an equal font, so two ids of the file may lead to
            // one here. If the file repeats an id, the later font wins.
            fonts_[id] = doc_->Context()->fonts.IdOf(font);
        }
    }

    // The values a file of version 2 gives once per kind. Those that are not
    // this host's values of the kind go to every object of the kind that
    // leaves them out.
    void ReadDefaults(const Json& defaults) {
        // A missing section is no problem and adds no note; objects then keep this host's values.
        if (!defaults.Exists()) return;
        if (!defaults.IsObject()) {
            Note("the kinds' values are not an object; objects keep this host's");
            return;
        }
        for (size_t i = 0; i < defaults.Size(); ++i) {
            const std::string name(defaults.KeyAt(i));
            const SchKindInfo* kind = FindKindByName(name);
            if (!kind) {
                Note("skipped the values of the unknown kind \"" + name + "\"");
                continue;
            }
            const Json values = defaults.At(i);
            if (!values.IsObject()) {
                Note("skipped the values of the kind " + name + ": they are not an object");
                continue;
            }
            const SchDefaults* here = KindDefaults(kind->id);
            SchPropList& differ = kindValues_[kind->id];
            // If a kind comes up twice, the later entry replaces the earlier one instead of adding
            // to it.
            differ.clear();
            ForEachValue(values, name, [&](SchProp prop, SchValue v) {
                const SchValue* mine = here ? here->Find(prop) : nullptr;
                // Font ids are already this host's at this point, so equal numbers mean equal
                // fonts. Without ReadFonts before it, the comparison would mix two numberings.
                if (mine && SameValue(*mine, v)) return;
                differ.emplace_back(prop, std::move(v));
            });
            // An empty list is removed, so finding a kind in the map means there is something to
            // fill in.
            if (differ.empty()) kindValues_.erase(kind->id);
        }
    }

    void ReadProps(TSchObject* o, const Json& j) {
        // Marks the properties the object itself gives. If the file's kind value is 7 and this
        // host's is 5, an object without the property gets 7, while one that gives 5 keeps 5. A
        // value that couldn't be decoded isn't marked, so it takes the kind's value too.
        PropSet given;
        ForEachValue(j, o->Info().name, [&](SchProp prop, SchValue v) {
            given.set(static_cast<size_t>(prop));
            o->Props().Set(prop, std::move(v));
        });
        auto kind = kindValues_.find(o->Kind());
        if (kind == kindValues_.end()) return;
        for (const SchPropEntry& e : kind->second)
            if (!given.test(static_cast<size_t>(e.first))) o->Props().Set(e.first, e.second);
    }

    // Returns null for an entry that is skipped, after adding a note; everything below that entry
    // is skipped with it.
    ComPtr<TSchObject> ReadObject(const Json& j, int depth) {
        if (!j.IsObject()) {
            Note("skipped an entry that is not an object");
            return nullptr;
        }
        if (depth > kMaxDepth) {
            Note("skipped objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return nullptr;
        }
        const Json kindValue = j.Find("kind");
        const SchKindInfo* kind = kindValue.IsText() ? FindKindByName(kindValue.Text()) : nullptr;
        if (!kind) {
            Note("skipped an object of the unknown kind " +
                 (kindValue.Exists() ? kindValue.Dump() : std::string("(none given)")));
            return nullptr;
        }
        // A document can't be nested in another one; only the root, made by the caller, is of
        // these kinds.
        if (kind->id == eSchSheet || kind->id == eSchLibrary) {
            Note(std::string("skipped a ") + kind->name + " inside the document");
            return nullptr;
        }
        ComPtr<TSchObject> o = TSchObject::CreateBare(doc_->Context(), kind->id);
        ReadProps(o.get(), j);
        ReadChildren(o.get(), j, depth);
        // Comes after the children of the file have been added, so that it works on what the file
        // already supplied.
        o->CompleteBuiltInChildren();
        return o;
    }

    void ReadChildren(TSchObject* o, const Json& j, int depth) {
        // The document's list is called "objects" and any other object's "children". The two calls
        // ReadObject and ReadChildren make to each other carry the depth down the tree.
        const Json kids = j.Find(o->IsDocument() ? "objects" : "children");
        if (!kids.Exists()) return;
        if (!kids.IsArray()) {
            Note(std::string("skipped what a ") + o->Info().name + " holds: it is not a list");
            return;
        }
        for (size_t i = 0; i < kids.Size(); ++i) {
            ComPtr<TSchObject> child = ReadObject(kids.At(i), depth + 1);
            if (!child) continue;
            // A parent may refuse a child by throwing HostFailure. The child, complete with its
            // own children by now, is then destroyed and the loop goes on with the next entry.
            try {
                o->AddChild(child);
            } catch (const host::HostFailure& e) {
                Note(std::string("skipped a ") + child->Info().name + " in a " + o->Info().name + ": " + e.what());
                child->Destroy();
            }
        }
    }

private:
    // Each value of an object's entries that a property takes, decoded, with
    // the file's font ids made this host's: f(SchProp, SchValue).
    template <class F>
    void ForEachValue(const Json& j, const std::string& kind, F&& f) {
        for (size_t i = 0; i < j.Size(); ++i) {
            const std::string_view key = j.KeyAt(i);
            // These keys describe structure rather than properties and are read elsewhere; without
            // this test each would be noted as an unknown property.
            if (key == "kind" || key == "children" || key == "currentComponent") continue;
            const SchPropInfo* info = FindProp(key);
            if (!info) {
                Note("skipped the unknown property \"" + std::string(key) + "\" of a " + kind);
                continue;
            }
            SchValue v;
            if (!Decode(j.At(i), info->cat, v)) {
                Note("skipped the property " + std::string(key) + " of a " + kind + ": its value is not a " +
                     CatWord(info->cat));
                continue;
            }
            if (info->cat == SchCat::FontRef) {
                const int32_t saved = std::get<int32_t>(v);
                auto font = fonts_.find(saved);
                if (font == fonts_.end()) {
                    Note("the font " + std::to_string(saved) + " of a " + kind +
                         " is not in the font list; it takes the system font");
                    // The explicit int32_t keeps the variant on the alternative that font
                    // references use. Id 1 exists in every font table, because the constructor
                    // adds it.
                    v = int32_t{1};
                } else {
                    v = font->second;
                }
            }
            f(info->prop, std::move(v));
        }
    }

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
    // All problems, including those beyond kMaxNotes that got no note of their own.
    size_t problems_ = 0;
    std::map<int32_t, int32_t> fonts_;  // id in the file -> id here
    // By kind: the file's values of the kind that are not this host's.
    std::map<int32_t, SchPropList> kindValues_;
};

}  // namespace

std::string SaveDocumentText(TSchObject* document) {
    std::string text;
    host::JsonStringSink sink(text);
    host::JsonWriter w(sink);
    PutDocument(w, document);
    return text;
}

// Writes the JSON straight into the replacing file, without holding the whole text in memory first
// as SaveDocumentText does.
void SaveDocumentFile(TSchObject* document, const std::string& path) {
    host::ReplacingFile file(path, host::ReplacingFile::Temp::Beside);
    {
        // The inner block ends the writer's life before Commit, so nothing can still reach the
        // file through it afterwards.
        host::JsonWriter w(file);
        PutDocument(w, document);
    }
    std::string why;
    // A failed commit becomes a HostFailure that carries its reason, so a normal return means the
    // commit succeeded.
    if (!file.Commit(why)) throw host::HostFailure(why);
}

void LoadDocumentText(TSchObject* document, const std::string& text, std::vector<std::string>& notes) {
    // The old content goes before the text is even parsed, so after a HostFailure from below the
    // document no longer holds it.
    document->ClearContent();
    const bool library = document->Kind() == eSchLibrary;
    const char* wanted = library ? kLibraryFormat : kSheetFormat;
    JsonTree tree;
    try {
        tree.Parse(text);
    } catch (const JsonFault& e) {
        throw host::HostFailure(std::string("the file is not a JSON document (") + e.what() + ")");
    }
    const Json root = tree.Root();
    const Json formatValue = root.Find("format");
    if (!root.IsObject() || !formatValue.IsText()) throw host::HostFailure("the file names no format");
    const std::string format(formatValue.Text());
    // A library can't be loaded into a sheet or the other way round: the kind of the document
    // passed in decides which format is accepted.
    if (format != wanted)
        throw host::HostFailure("the file holds a " + format + ", not a " + wanted);
    int32_t version = 0;
    // The range is checked in two steps: a missing, non-integer or below-1 version fails here, a
    // too new one just below with a message that names both numbers.
    if (!Int32Of(root.Find("version"), version) || version < 1)
        throw host::HostFailure("the file gives no version of its format");
    if (version > kFormatVersion)
        throw host::HostFailure("the file is of version " + std::to_string(version) + "; this host reads up to " +
                                std::to_string(kFormatVersion));

    Loader loader(document, notes);
    // Fonts come first because both the kinds' values and the objects refer to them by the ids of
    // the file.
    if (const Json fonts = root.Find("fonts"); fonts.Exists()) loader.ReadFonts(fonts);
    // Version 1 gives every value of every object; later ones give the
    // kinds' values once.
    if (version >= 2) loader.ReadDefaults(root.Find("defaults"));
    int64_t current = -1;
    if (const Json d = root.Find("document"); d.Exists()) {
        if (!d.IsObject()) {
            loader.Note("the document's settings are not an object; it keeps its defaults");
        } else {
            loader.ReadProps(document, d);
            // Only remembered here, since the objects it points at are not read yet. Null or a
            // missing entry leaves -1.
            if (const Json c = d.Find("currentComponent"); library && c.IsInteger()) current = c.Integer();
        }
    }
    loader.ReadChildren(document, root, 0);
    if (library) {
        const auto& kids = document->Children();
        // An index that is negative, past the end or on something other than a component is
        // ignored, and no current component is set.
        if (current >= 0 && static_cast<size_t>(current) < kids.size() && kids[static_cast<size_t>(current)]->Kind() == eSchComponent)
            document->SetCurrentComponent(kids[static_cast<size_t>(current)].get());
    }
    loader.Finish();
}

// On false, why holds the reason, and after a failed read text may hold the part read so far.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Directories, pipes and devices are refused here, before any read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a plain file";
        ::close(fd);
        return false;
    }
    // Read into room for the whole file at once.
    text.reserve(static_cast<size_t>(st.st_size) + 1);
    char buffer[65536];
    // Reads until the end is reported instead of trusting the size from fstat, so a file that
    // grows or shrinks meanwhile is taken as it is found.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal that interrupts the read is no error; the same read is tried again.
            if (errno == EINTR) continue;
            // Taken before the close, which may set errno anew.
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

// The text counterpart of SaveDocumentFile, with the same commit step and the same HostFailure
// when it fails. The length is passed along, so zero bytes inside the text don't cut it short.
void WriteFileReplacing(const std::string& path, const std::string& text) {
    host::ReplacingFile file(path, host::ReplacingFile::Temp::Beside);
    file.Put(text.data(), text.size());
    std::string why;
    if (!file.Commit(why)) throw host::HostFailure(why);
}

}  // namespace sch
