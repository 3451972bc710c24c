#include "HearthDatabaseLib.h"

#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

constexpr const char* kFormat = "QuorinDatabaseLibrary";
constexpr int kVersion = 1;

}  // namespace

DatabaseLibDocument::DatabaseLibDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

HRESULT DatabaseLibDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IDatabaseLibDocument::IID) {
        *out = static_cast<IDatabaseLibDocument*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return HostDocument::QueryInterface(iid, out);
}

HRESULT DatabaseLibDocument::Disconnect() {
    connected_ = false;
    return S_OK;
}

HRESULT DatabaseLibDocument::SetConnectionString(const WideString& connection) {
    return host::HostCall("IDatabaseLibDocument.SetConnectionString", [&] {
        connection_ = connection;
        connected_ = !connection.empty();
        SetModified(-1);
    });
}

HRESULT DatabaseLibDocument::GetConnectionString(WideString& connection) {
    return host::HostCall("IDatabaseLibDocument.GetConnectionString", [&] { connection = connection_; });
}

HRESULT DatabaseLibDocument::LoadFromFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.LoadFromFile", [&] {
        Json json;
        connection_.clear();
        connected_ = false;
        if (!ReadDocumentJson(ToPath(path), kFormat, kVersion, json)) return;
        const auto c = json.find("connectionString");
        if (c != json.end() && c->is_string()) connection_ = FromUtf8(c->get<std::string>());
        connected_ = !connection_.empty();
        SetModified(0);
    });
}

HRESULT DatabaseLibDocument::SaveToFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.SaveToFile", [&] {
        WriteDocument(ToPath(path), kFormat, kVersion, [&](host::JsonWriter& w) {
            w.Key("connectionString");
            w.Text(ToUtf8(connection_));
        });
    });
}

HRESULT DatabaseLibDocument::DumpToText(std::string& text) {
    return host::HostCall("IHostDocumentDump.DumpToText", [&] {
        text = "DatabaseLibrary " + ToUtf8(host::FileNamePart(FileName())) + "\nConnection " + ToUtf8(connection_) + "\n";
    });
}

}  // namespace hearth
