/*
 * Keeps option texts in memory by server, section and name, and mirrors them in a JSON file. Reads
 * are answered from memory alone. A change outside a batch takes the file lock, loads the file
 * again, applies itself to that content and saves only if something differed. Inside a batch,
 * changes act on memory at once and are also kept in a journal, which the outermost EndBatch plays
 * again over the file's current content before one save. The reader and writer objects handed to
 * servers are thin faces over one shared store, each bound to a server name.
 */
#include "HostOptions.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "HostErrors.h"
#include "HostJsonWriter.h"
#include "WinFiles.h"

namespace host {
namespace {

// Save writes this mark and the version below, and Load checks both; changing the mark makes
// existing files count as unreadable.
constexpr const char* kOptionsFormat = "QuorinHostOptions";
constexpr int kOptionsVersion = 1;

// Reads and writes the options of one server; the store outlives it.
class HostOptionsAccess : public IOptionsReader, public IOptionsWriter, public ComRefCount {
public:
    HostOptionsAccess(std::shared_ptr<OptionsStore> store, WideString server)
        : store_(std::move(store)), server_(std::move(server)) {}
    QUORIN_IUNKNOWN_IMPL(IOptionsReader, IOptionsWriter)

    HRESULT ReadString(const WideString& section, const WideString& name, const WideString& defaultValue,
                       WideString& value) override {
        return HostCall("IOptionsReader.ReadString", [&] {
            WideString found;
            value = store_->Read(server_, section, name, found) ? found : defaultValue;
        });
    }
    HRESULT ValueExists(const WideString& section, const WideString& name, bool& exists) override {
        return HostCall("IOptionsReader.ValueExists", [&] {
            WideString ignored;
            exists = store_->Read(server_, section, name, ignored);
        });
    }
    HRESULT ReadInteger(const WideString& section, const WideString& name, int32_t defaultValue,
                        int32_t& value) override {
        return HostCall("IOptionsReader.ReadInteger", [&] {
            WideString found;
            // Set first, so that each early return below leaves the default as the answer.
            value = defaultValue;
            if (!store_->Read(server_, section, name, found)) return;
            std::string text;
            // Other characters become '?' instead of being dropped, so the digits around them
            // cannot join: "1é2" turns into "1?2" and gives the default, not 12.
            for (char16_t c : found) text += c < 128 ? static_cast<char>(c) : '?';
            size_t begin = text.find_first_not_of(" \t");
            size_t end = text.find_last_not_of(" \t");
            if (begin == std::string::npos) return;
            // Blanks are cut at both ends because the check below wants the number to reach the
            // end of the text: " 42 " reads as 42, "42 px" gives the default.
            text = text.substr(begin, end - begin + 1);
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would spoil a good number.
            errno = 0;
            char* stop = nullptr;
            long long n = std::strtoll(text.c_str(), &stop, 10);
            // "3000000000" fits a long long but not an int32_t, so it gives the default too.
            if (stop == text.c_str() || *stop != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return;
            value = static_cast<int32_t>(n);
        });
    }
    HRESULT WriteString(const WideString& section, const WideString& name, const WideString& value) override {
        return HostCall("IOptionsWriter.WriteString", [&] { store_->Write(server_, section, name, value); });
    }
    HRESULT EraseSection(const WideString& section) override {
        return HostCall("IOptionsWriter.EraseSection", [&] { store_->EraseSection(server_, section); });
    }

private:
    // Shared, so the store lives on while a server still holds a reader or writer.
    std::shared_ptr<OptionsStore> store_;
    WideString server_;
};

}  // namespace

OptionsStore::OptionsStore(std::string fileName) : fileName_(std::move(fileName)) { Load(); }

// Hands the messages over and leaves the list empty, so each is given out once.
std::vector<std::string> OptionsStore::TakeMessages() { return std::exchange(messages_, {}); }

void OptionsStore::Load() {
    std::ifstream in(fileName_, std::ios::binary);
    if (!in) return;  // no options written yet
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    try {
        nlohmann::json doc = nlohmann::json::parse(text.str());
        if (!doc.is_object() || doc.value("format", "") != kOptionsFormat)
            throw std::runtime_error("not an options file");
        // A file without a version counts as 0 and is read; only a higher version than this host's
        // is refused.
        if (doc.value("version", 0) > kOptionsVersion) throw std::runtime_error("written by a newer host");
        const auto& servers = doc.at("servers");
        // A value that is not text throws, and the whole file is then treated as unreadable.
        for (const auto& [server, sections] : servers.items())
            for (const auto& [section, values] : sections.items())
                for (const auto& [name, value] : values.items())
                    servers_[Utf8ToWide(server)][Utf8ToWide(section)][Utf8ToWide(name)] =
                        Utf8ToWide(value.get<std::string>());
    } catch (const std::exception& e) {
        // The loop may have filled part of the map before it failed; that part is dropped.
        servers_.clear();
        std::string aside = fileName_ + ".bad";
        std::rename(fileName_.c_str(), aside.c_str());
        messages_.push_back("The options file " + fileName_ + " could not be read (" + e.what() +
                            "); it was moved to " + aside + " and the options start empty.");
        std::fprintf(stderr, "%s\n", messages_.back().c_str());
    }
}

void OptionsStore::Save() const {
    // Keys are written in the store's order (names without case), so the
    // file stays the same for the same options. Written beside the file
    // under a name of its own and renamed over it, so it is never
    // half-written, also when two hosts save at once.
    ReplacingFile file(fileName_, ReplacingFile::Temp::Unique);
    {
        // The inner block ends the writer's life before Commit puts the file in place.
        JsonWriter w(file);
        w.BeginObject();
        w.Key("format");
        w.Text(kOptionsFormat);
        w.Key("version");
        w.Int(kOptionsVersion);
        w.Key("servers");
        w.BeginObject();
        for (const auto& [server, sections] : servers_) {
            w.Key(WideToUtf8(server));
            w.BeginObject();
            for (const auto& [section, values] : sections) {
                w.Key(WideToUtf8(section));
                w.BeginObject();
                for (const auto& [name, value] : values) {
                    w.Key(WideToUtf8(name));
                    w.Text(WideToUtf8(value));
                }
                w.EndObject();
            }
            w.EndObject();
        }
        w.EndObject();
        w.EndObject();
        w.EndDocument();
    }
    std::string why;
    if (!file.Commit(why)) throw HostFailure("Cannot write the options file " + fileName_);
}

void OptionsStore::Change(const std::function<bool()>& change) {
    if (batchDepth_ > 0) {
        // The change acts on memory at once, so that Read sees it during the batch. It is kept for
        // EndBatch only if it altered something.
        if (change()) journal_.push_back(change);
        return;
    }
    // Another host may have saved since this one read the file: read it
    // again under the lock, make the change on what it holds, write it.
    TFileLock lock(fileName_);
    // Memory is cleared only when the file opens. Without a file Load adds nothing, and clearing
    // first would lose the options held here.
    std::ifstream probe(fileName_, std::ios::binary);
    if (probe) {
        probe.close();
        // Load only adds and overwrites, so without this an option that another host erased would
        // come back with the next save.
        servers_.clear();
        Load();
    }
    // A change that changes nothing leaves the file as it is.
    if (change()) Save();
}

void OptionsStore::EndBatch() {
    // With two batches open, the first end only takes the depth from 2 to 1. An end without a
    // begin returns before the count can fall below 0.
    if (batchDepth_ == 0 || --batchDepth_ > 0 || journal_.empty()) return;
    // The journal is emptied before the save, so a save that throws leaves no old changes for the
    // next batch.
    std::vector<std::function<bool()>> changes = std::move(journal_);
    journal_.clear();
    TFileLock lock(fileName_);
    std::ifstream probe(fileName_, std::ios::binary);
    if (probe) {
        probe.close();
        servers_.clear();
        Load();
    }
    // Played in their first order, so the last write to an option wins. If this batch set A and
    // another host saved B meanwhile, the file ends with both.
    for (const auto& change : changes) change();
    Save();
}

// On false, value is left as it was; ReadString relies on the answer to choose the default.
bool OptionsStore::Read(const WideString& server, const WideString& section, const WideString& name,
                        WideString& value) const {
    auto s = servers_.find(server);
    if (s == servers_.end()) return false;
    auto sec = s->second.find(section);
    if (sec == s->second.end()) return false;
    auto v = sec->second.find(name);
    if (v == sec->second.end()) return false;
    value = v->second;
    return true;
}

bool OptionsStore::HasServer(const WideString& server) const { return servers_.count(server) != 0; }

void OptionsStore::Write(const WideString& server, const WideString& section, const WideString& name,
                         const WideString& value) {
    if (server.empty() || section.empty() || name.empty())
        throw HostFailure("An option needs a server, a section and a name");
    // The change keeps its own copies: a batch makes it again at its end.
    Change([this, server, section, name, value] {
        WideString present;
        if (Read(server, section, name, present) && present == value) return false;
        // The maps compare names without case and keep the first spelling: writing "WIDTH" after
        // "Width" changes the value under "Width".
        servers_[server][section][name] = value;
        return true;
    });
}

void OptionsStore::EraseSection(const WideString& server, const WideString& section) {
    if (!HasServer(server)) return;
    Change([this, server, section] {
        auto s = servers_.find(server);
        // Looked up again, since Change may have loaded the file after the check above, and a
        // batch runs this a second time.
        if (s == servers_.end()) return false;
        const bool erased = s->second.erase(section) > 0;
        // A server left without sections is removed, so HasServer then answers false for it.
        if (s->second.empty()) servers_.erase(s);
        return erased;
    });
}

HRESULT HostOptionsManager::GetOptionsReader(const WideString& serverName, const WideString& unused,
                                             IOptionsReader*& reader) {
    reader = nullptr;
    return HostCall("IOptionsManager.GetOptionsReader", [&] {
        // The access object has two interface bases, so the cast picks the one the caller asked
        // for. The second name parameter has no effect.
        ComOut(&reader, static_cast<IOptionsReader*>(new HostOptionsAccess(store_, serverName)));
    });
}

HRESULT HostOptionsManager::GetOptionsWriter(const WideString& serverName, IOptionsWriter*& writer) {
    writer = nullptr;
    return HostCall("IOptionsManager.GetOptionsWriter", [&] {
        ComOut(&writer, static_cast<IOptionsWriter*>(new HostOptionsAccess(store_, serverName)));
    });
}

}  // namespace host
