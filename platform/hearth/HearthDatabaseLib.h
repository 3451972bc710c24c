// Database libraries ("DATABASELIB"): a document that says where the
// component records of a library are kept: a connection string, or a
// database file of its own whose tables are made and filled through it.
// The database file ("DATABASE", an ".MDB" name) opens on its own for
// reading only.
#pragma once

#include <memory>

#include "HearthCommon.h"
#include "HearthDatabase.h"
#include "HostDocument.h"
#include "RT_Workspace.h"

namespace hearth {

class DatabaseLibDocument : public host::HostDocument, public IDatabaseLibDocument, public host::IHostDocumentDump {
public:
    DatabaseLibDocument(IServerModule* module, WideString kind, WideString fileName);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT Disconnect() override;
    HRESULT SetConnectionString(const WideString& connection) override;
    HRESULT GetConnectionString(WideString& connection) override;
    HRESULT OpenDatabase(const WideString& fileName) override;
    HRESULT CreateTable(const WideString& table) override;
    HRESULT AddRow(const WideString& table, const WideString& fields) override;
    HRESULT CloseDatabase() override;

    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    HRESULT DumpToText(std::string& text) override;

    bool Connected() const { return connected_; }
    // The database file of the library (its own system bytes), empty when none.
    const std::string& DatabasePath() const { return databasePath_; }

private:
    WideString connection_;
    bool connected_ = false;
    std::string databasePath_;
    DatabaseFile database_;
};

// A database file opened as a document: its tables for `quorin dump`. It is
// written only through a database library, never saved as a document.
class DatabaseFileDocument : public host::HostDocument, public host::IHostDocumentDump {
public:
    DatabaseFileDocument(IServerModule* module, WideString kind, WideString fileName);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    HRESULT DumpToText(std::string& text) override;

private:
    std::vector<DatabaseTable> tables_;
};

}  // namespace hearth
