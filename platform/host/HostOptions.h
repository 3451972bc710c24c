// The host's option store: named text values under a section of a server,
// kept in "options.json" in the settings folder and written on every change,
// or once at the end of a batch of changes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostExport.h"
#include "HostText.h"
#include "RT_ClientServerInterface.h"

namespace host {

class QUORIN_HOST_API OptionsStore {
public:
    // Loads the file when it exists. A file that cannot be read as the
    // store is moved aside (".bad") so that the next write does not lose it.
    explicit OptionsStore(std::string fileName);

    bool Read(const WideString& server, const WideString& section, const WideString& name, WideString& value) const;
    bool HasServer(const WideString& server) const;
    void Write(const WideString& server, const WideString& section, const WideString& name, const WideString& value);
    void EraseSection(const WideString& server, const WideString& section);

    // Between BeginBatch and EndBatch changes are kept in memory and written
    // at the end in one go, merged with what other hosts wrote meanwhile.
    // Batches nest; the outermost end writes (and throws when it cannot).
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    const std::string& FileName() const { return fileName_; }
    std::vector<std::string> TakeMessages();

private:
    using Section = std::map<WideString, WideString, NoCaseLess>;
    using Server = std::map<WideString, Section, NoCaseLess>;

    void Load();
    void Save() const;
    // Reads the file again, makes the change and writes it, all under a
    // lock across processes; change answers whether it changed anything,
    // and only then is the file written.
    void Change(const std::function<bool()>& change);

    std::string fileName_;
    int batchDepth_ = 0;
    std::vector<std::function<bool()>> journal_;
    std::map<WideString, Server, NoCaseLess> servers_;
    std::vector<std::string> messages_;
};

class HostOptionsManager : public IOptionsManager, public ComRefCount {
public:
    explicit HostOptionsManager(std::shared_ptr<OptionsStore> store) : store_(std::move(store)) {}
    QUORIN_IUNKNOWN_IMPL(IOptionsManager)

    HRESULT GetOptionsReader(const WideString& serverName, const WideString& unused, IOptionsReader*& reader) override;
    HRESULT GetOptionsWriter(const WideString& serverName, IOptionsWriter*& writer) override;

private:
    std::shared_ptr<OptionsStore> store_;
};

}  // namespace host
