/*
 * Runs one export from argument parsing to exit code. The target's extension picks a saver before
 * the host starts, so an unsupported type costs no start. The host then opens the document, the
 * saver's library is loaded, and its entry gets both paths in one parameter string. Whatever the
 * outcome after the start, host messages are printed before the document, library and host are
 * released in that order.
 */
#include "HostExportCommand.h"

#include <cstring>
#include <filesystem>
#include <ostream>

#include "DynLib.h"
#include "HostClient.h"
#include "HostDocument.h"
#include "HostErrors.h"

namespace host {
namespace {

// The savers the host knows: a file extension, the System library, its
// saver entry and the file type it is given.
struct Saver {
    const char* extension;
    const char* library;
    const char* entry;
    const char* fileType;
};

// Extensions are kept in upper case because the target's is upper-cased before the comparison.
const Saver kSavers[] = {
    {".OLB", "Pergola.dll", "OrCad71Saver", "LIB"},
    {".DSN", "Pergola.dll", "OrCad71Saver", "DSN"},
};

using SaverEntry = int32_t (*)(const char* parameters);

std::string Upper(std::string s) {
    // The unsigned char cast is needed because toupper is undefined for negative values other than
    // EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, const HostConfig& config, std::ostream& out,
                     std::ostream& err) {
    std::string document, target;
    for (size_t i = 0; i < args.size(); ++i) {
        // A "--to" with nothing after it falls through to the next branches and ends in the usage
        // error, code 2.
        if (args[i] == "--to" && i + 1 < args.size()) target = args[++i];
        else if (document.empty()) document = args[i];
        else return err << "quorin export: expected DOC --to FILE\n", 2;
    }
    if (document.empty() || target.empty()) return err << "quorin export: expected DOC --to FILE\n", 2;
    const std::string extension = Upper(std::filesystem::path(target).extension().string());
    const Saver* saver = nullptr;
    for (const Saver& s : kSavers)
        if (extension == s.extension) saver = &s;
    if (!saver) return err << "quorin export: no saver writes " << extension << " files\n", 1;

    Host* h = nullptr;
    try {
        h = &StartHost(config);
    } catch (const std::exception& e) {
        err << "quorin: cannot start the host: " << e.what() << '\n';
        return 1;
    }
    // Marks where this export's messages begin, so those from the host's start are not printed.
    const size_t messagesBefore = h->Messages().size();
    const std::string source = std::filesystem::absolute(document).string();
    const std::string file = std::filesystem::absolute(target).string();
    int exitCode = 1;
    ClearThreadError();
    IServerDocument* raw = nullptr;
    const HRESULT opened = h->Client()->OpenDocument(WideString(), AnsiToWide(source), raw);
    // Attaching takes over the reference without adding another, even if the call failed and left
    // null.
    ComPtr<IServerDocument> opened_document = ComPtr<IServerDocument>::attach(raw);
    HMODULE module = nullptr;
    WideString errorSource, description;
    if (FAILED(opened) || !opened_document) {
        err << "quorin: cannot open " << document;
        if (TakeThreadError(errorSource, description)) err << ": " << WideToUtf8(description);
        err << '\n';
    } else if (!(module = LoadLibrary(h->SystemFolder() + saver->library))) {
        err << "quorin: " << saver->library << " is not in the System folder\n";
    } else if (auto entry = reinterpret_cast<SaverEntry>(GetProcAddress(module, saver->entry)); !entry) {
        err << "quorin: " << saver->library << " has no " << saver->entry << '\n';
    } else {
        // For a.dsn this ends in "|FileType=DSN"; the type comes from the table, not from the
        // target's spelling.
        const std::string parameters = "ProjectFileName=" + source + "|FileName=" + file +
                                       "|FileType=" + saver->fileType;
        ClearThreadError();
        const int32_t result = entry(parameters.c_str());
        if (result == 0) {
            out << "Wrote " << file << '\n';
            exitCode = 0;
        } else {
            err << "quorin: " << saver->entry << " failed (" << result << ")";
            if (TakeThreadError(errorSource, description)) err << ": " << WideToUtf8(description);
            err << '\n';
        }
    }
    for (size_t i = messagesBefore; i < h->Messages().size(); ++i) err << "Host: " << h->Messages()[i] << '\n';
    // The document is closed and its last reference here dropped while the library and host still
    // exist, since releasing it may run their code.
    if (opened_document) h->Client()->CloseDocument(opened_document.get());
    opened_document = nullptr;
    if (module) FreeLibrary(module);
    StopHost();
    return exitCode;
}

}  // namespace host
