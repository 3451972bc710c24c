/*
 * Turns paths between full and folder-relative forms, and reads and writes the JSON documents
 * whose top object carries a format and a version. Reading checks that envelope before the
 * caller's json is touched; writing goes through a ReplacingFile that takes the target's place
 * only at Commit. Failures leave as host::HostFailure, with the path turned to UTF-8 for the
 * message.
 */
#include "HearthCommon.h"

#include <filesystem>

#include "HostApi.h"
#include "HostErrors.h"
#include "WinFiles.h"

namespace hearth {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Works on the text alone, without asking the disk: seen from "/a/b/", "/a/b/x.mdb" gives "x.mdb"
// and "/a/c/x.mdb" gives "../c/x.mdb". A path that is not full comes back as given, as does any
// path when folder is empty.
std::string RelativePath(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty() || path[0] != '/') return path;
    namespace fs = std::filesystem;
    const fs::path relative = fs::path(path).lexically_relative(fs::path(folder));
    if (relative.empty()) return path;
    return relative.generic_string();
}

// Undoes RelativePath: "..\c\x.mdb" against "/a/b/" becomes "/a/c/x.mdb". The folder must end in
// "/", as FolderOf leaves it, because the two texts are simply joined.
std::string ResolvePath(const std::string& folder, const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || p[0] == '/' || folder.empty()) return p;
    return std::filesystem::path(folder + p).lexically_normal().generic_string();
}

bool ReadDocumentJson(const std::string& path, const char* format, int version, Json& json) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) throw host::HostFailure("Cannot read " + AnsiToUtf8(path));
    // A file of nothing but blanks counts as empty too; the parser would reject it.
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    // With exceptions switched off a syntax error gives a discarded value, which the next check
    // turns into a HostFailure.
    Json parsed = Json::parse(bytes, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw host::HostFailure(AnsiToUtf8(path) + " is not a " + format + " file (it is not a JSON object)");
    const auto f = parsed.find("format");
    if (f == parsed.end() || !f->is_string() || *f != format)
        throw host::HostFailure(AnsiToUtf8(path) + " is not a " + format + " file");
    const auto v = parsed.find("version");
    if (v == parsed.end() || !v->is_number_integer() || v->get<int>() < 1)
        throw host::HostFailure(AnsiToUtf8(path) + " has no valid version");
    // Lower versions pass, from 1 up, so a caller that raises its version must still understand
    // the older ones.
    if (v->get<int>() > version)
        throw host::HostFailure(AnsiToUtf8(path) + " is of version " + std::to_string(v->get<int>()) +
                                "; this host reads up to version " + std::to_string(version));
    json = std::move(parsed);
    return true;
}

void WriteDocument(const std::string& path, const char* format, int version,
                   const std::function<void(host::JsonWriter&)>& fields) {
    host::ReplacingFile file(path, host::ReplacingFile::Temp::Unique);
    {
        // The inner scope ends the writer before Commit; an exception from fields skips Commit
        // altogether.
        host::JsonWriter w(file);
        w.BeginObject();
        w.Key("format");
        w.Text(format);
        w.Key("version");
        w.Int(version);
        fields(w);
        w.EndObject();
        w.EndDocument();
    }
    std::string why;
    if (!file.Commit(why)) throw host::HostFailure("Cannot write " + AnsiToUtf8(path));
}

namespace {

void PutJson(host::JsonWriter& w, const Json& j) {
    switch (j.type()) {
        case Json::value_t::object:
            w.BeginObject();
            for (auto it = j.begin(); it != j.end(); ++it) {
                w.Key(it.key());
                PutJson(w, it.value());
            }
            w.EndObject();
            return;
        case Json::value_t::array:
            w.BeginArray();
            for (const auto& e : j) PutJson(w, e);
            w.EndArray();
            return;
        case Json::value_t::string:
            w.Text(j.get_ref<const std::string&>());
            return;
        case Json::value_t::boolean:
            w.Bool(j.get<bool>());
            return;
        case Json::value_t::number_integer:
            w.Int(j.get<int64_t>());
            return;
        // Kept apart from the signed case so that a number above the int64_t range, such as
        // 9223372036854775808, does not turn negative.
        case Json::value_t::number_unsigned:
            w.Unsigned(j.get<uint64_t>());
            return;
        case Json::value_t::number_float:
            w.Real(j.get<double>());
            return;
        default:
            w.Null();
            return;
    }
}

}  // namespace

void WriteDocumentJson(const std::string& path, const Json& json) {
    host::ReplacingFile file(path, host::ReplacingFile::Temp::Unique);
    {
        host::JsonWriter w(file);
        PutJson(w, json);
        w.EndDocument();
    }
    std::string why;
    if (!file.Commit(why)) throw host::HostFailure("Cannot write " + AnsiToUtf8(path));
}

void NoteToHost(const std::string& message) {
    if (host::Host* h = host::CurrentHost()) h->Note(message);
}

}  // namespace hearth
