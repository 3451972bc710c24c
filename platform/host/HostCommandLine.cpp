/*
 * Turns the program's arguments into one command run and an exit code. RunCommandLine looks the
 * first argument up in kCommands, checks how many follow it, and calls the entry's function with a
 * CommandContext. Running a process and dumping a document are done here: both start the host,
 * note how far its records had got, do the work, print the outcome and stop the host again.
 * Import, export and render are handed on to their own functions. An exception that escapes a
 * command ends in RunCommandLine, which stops a host still running.
 */
#include "HostCommandLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "HostClient.h"
#include "HostDocument.h"
#include "HostErrors.h"
#include "HostExportCommand.h"
#include "HostImportCommand.h"
#include "HostRender.h"
#include "SysUtils.h"

namespace host {
namespace {

// Processes get a buffer of this size for their parameters and answers.
constexpr int32_t kProcessBufferSize = 4096;

// PrintUsage spells these numbers out in its text, so a change here needs the same change there.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Holds references only, so the config and both streams must outlive the command's run. The config
// is the batched copy made in RunCommandLine, not the caller's.
struct CommandContext {
    const HostConfig& config;
    std::ostream& out;
    std::ostream& err;
};

// One row of the command table. The bounds are inclusive and count the arguments after the
// command's name: "export DOC --to FILE" has three, so export has 3 and 3. SIZE_MAX stands for no
// upper limit.
struct Command {
    const char* name;
    const char* arguments;
    const char* summary;
    size_t minArgs;
    size_t maxArgs;
    // Called only once the count lies within the bounds, so a command with minArgs 1 may read
    // args[0] unchecked.
    int (*run)(const std::vector<std::string>& args, const CommandContext& ctx);
};

// Declared ahead because kCommands takes their addresses before the definitions appear.
int RunProcessCommand(const std::vector<std::string>& args, const CommandContext& ctx);
int DumpCommand(const std::vector<std::string>& args, const CommandContext& ctx);
int ImportCommand(const std::vector<std::string>& args, const CommandContext& ctx) {
    return RunImportCommand(args, ctx.config, ctx.out, ctx.err);
}
int ExportCommand(const std::vector<std::string>& args, const CommandContext& ctx) {
    return RunExportCommand(args, ctx.config, ctx.out, ctx.err);
}
// The config is not passed on, so the batched settings do not reach this command.
int RenderCommand(const std::vector<std::string>& args, const CommandContext& ctx) {
    return RunRenderCommand(args, ctx.out, ctx.err);
}

// Every command of the host; usage and dispatch come from this table.
const Command kCommands[] = {
    {"run", "\"Server:Process\" [\"Name=Value|...\"]",
     "Runs one process of a server with a parameter text and prints what it changed. In the\n"
     "      older host set-up a loader's process (\"LoadYZANPCB:LoadYZANPCBFile\",\n"
     "      \"LoadYZANPCB:LoadYZANPCBLibrary\") takes its file from FileName=<file> in place of the\n"
     "      file dialog and saves the board or library it loaded beside the file (never over an\n"
     "      existing file); it exits 1 when nothing was loaded.",
     1, 2, RunProcessCommand},
    {"dump", "DOC", "Prints a saved document in readable form.", 1, 1, DumpCommand},
    {"import", "FILE... [--out DIR] [--progress]",
     "Imports each file with the first importer plug-in (in name order) that recognises it:\n"
     "      checks and analyses it, imports it into a new project in a folder \"Imported <name>\"\n"
     "      of DIR (default: the file's folder; never over an earlier import): a design into\n"
     "      <file>.PrjPcb, a library into the project its importer names (a Y-ZAN library into\n"
     "      \"Imported <file>\" with an integrated-library project), saves the project and its\n"
     "      log report beside it, and\n"
     "      prints the importer, the documents written, the log file and the counts of\n"
     "      errors, warnings and events of the saved log. Dialogs answer their defaults.\n"
     "      --progress prints the status texts and progress. A file an importer names as one\n"
     "      of its kinds but does not take itself is opened as File > Open does: through the\n"
     "      schematic (else PCB) editor entry points of that importer's own plug-in, into a new\n"
     "      document of the project saved with the log. A file that is refused is named on\n"
     "      standard error with the reason. The formats it takes are listed below.",
     1, SIZE_MAX, ImportCommand},
    {"export", "DOC --to FILE",
     "Opens DOC (a schematic library, or a project) and saves it as FILE in the format of\n"
     "      FILE's extension (.OLB: an OrCAD Capture library; a project becomes a Capture design);\n"
     "      the file is replaced only once it is written completely. Prints the file written;\n"
     "      exits 1 when it could not be written.",
     3, 3, ExportCommand},
    {"render", "DOC --to FILE.svg|FILE.png [--layers LIST] [--width PX] [--component NAME]",
     "Draws a saved board, PCB library, sheet or schematic library as the editors show it:\n"
     "      boards layer by layer from the bottom up in the layers' colours, with a grid and a\n"
     "      legend (--layers: a comma-separated list of layer identifiers or names, masks and\n"
     "      paste included; default: copper, overlays, mechanical, keep-out and multi-layer);\n"
     "      sheets with their border, zones and title block. A library is drawn whole, each\n"
     "      footprint or component in a cell of its own, or only the one --component names.\n"
     "      --width: the picture's width in pixels (default 1600). Exits 1 when the document\n"
     "      cannot be read; objects it cannot draw are drawn as their bounding box and counted.",
     3, 9, RenderCommand},
};

// The formats `import` takes, as the importer plug-ins of a full install
// read them: the format and its files.
const struct {
    // Both fields are text for the usage only; no file is accepted or refused by them here.
    const char* format;
    const char* files;
} kImportFormats[] = {
    {"Y-ZAN ASCII PCB", ".pcb, .lia"},
    {"Y-ZAN ASCII schematics", ".sch, .lia"},
    {"PADS PCB", ".asc, .d"},
    {"PADS Logic", ".txt, .p"},
    {"OrCAD Capture", ".olb, .dsn (versions up to 0x10002)"},
    {"OrCAD Layout", ".max, .llb"},
    {"CADSTAR", ".cpa, .csa"},
    {"Allegro", ".alg, .brd (through the outside extract tool)"},
    {"DxDesigner", "library and project folders"},
    {"Plexwrighter 2000", "DEVICE.LIB, USER.LIB, .CKT text circuits"},
};

// Goes to out when help was asked for and to err when the arguments were wrong. Only the first
// line of a summary is indented here, so further lines carry their own six spaces.
void PrintUsage(std::ostream& s) {
    s << "Usage: quorin <command> [arguments]\n\nCommands:\n";
    for (const Command& c : kCommands) s << "  " << c.name << ' ' << c.arguments << "\n      " << c.summary << '\n';
    s << "  --help\n      Shows this text.\n\nFormats that import takes (format: files):\n";
    for (const auto& f : kImportFormats) s << "  " << f.format << ": " << f.files << '\n';
    s << "\nExit codes:\n"
         "  0  done: for import, every file was imported into at least one saved document\n"
         "     and its log report was written\n"
         "  1  failed: for import, a file was refused (no such file, not readable, empty, a\n"
         "     folder or file no importer takes, not valid), its import failed or wrote no\n"
         "     document, a document could not be saved, the file's errors left every\n"
         "     document empty, or its log report could not be written; the other files are\n"
         "     still imported\n"
         "  2  the command or its arguments were not understood\n"
         "\nServer plug-ins are loaded from the System folder beside quorin; settings\n"
         "live in $QUORIN_HOME (default ~/.quorin).\n";
}

// Gives an HRESULT in its usual form, as 0x80004005 for E_FAIL. That is ten characters and a
// terminator, which the sixteen bytes hold.
std::string Hex(HRESULT hr) {
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return code;
}

// One line per progress bar the process showed: its caption and how far it got.
void PrintProgress(const std::vector<StatusEvent>& events, size_t from, std::ostream& out) {
    // True between a start event and the stop or next start that ends it; steps outside a bar are
    // not counted.
    bool active = false;
    WideString caption;
    int32_t steps = 0;
    // Does nothing when no bar is open, so it can be called at a start, a stop and the end alike.
    // Start "A", step, step, start "B", step, stop prints "A" at 2% and then "B" at 1%.
    auto flush = [&] {
        if (active) out << "Progress \"" << WideToUtf8(caption) << "\": " << steps << "%\n";
        active = false;
    };
    for (size_t i = from; i < events.size(); ++i) {
        switch (events[i].index) {
            case StatusProgressStart:
                flush();
                active = true;
                caption = events[i].text;
                steps = 0;
                break;
            case StatusProgressStep:
                // One step event counts as one percent.
                if (active) ++steps;
                break;
            case StatusProgressStop:
                flush();
                break;
            default:
                break;
        }
    }
    // A bar the process never stopped is still printed, with the steps it reached.
    flush();
}

// The documents an older loader made and filled (they are marked modified)
// are saved beside the file each was made on, under its name with the
// kind's extension; a file already there is never replaced (a number is
// added). Answers how many were saved, -1 when one could not be.
int SaveLoadedDocuments(HostClient& client, const std::vector<IServerDocument*>& before, const CommandContext& ctx) {
    int saved = 0;
    // A copy that holds its own references, so the loop stays valid even if saving or renaming a
    // document alters the client's list.
    const std::vector<ComPtr<IServerDocument>> shown = client.ShownDocuments();
    for (const ComPtr<IServerDocument>& document : shown) {
        // Documents shown before the process ran are not its work, so they are left alone even
        // when modified.
        if (std::find(before.begin(), before.end(), document.get()) != before.end()) continue;
        bool modified = false;
        // A new document that is unmodified, or cannot tell, is passed over without an error. If
        // all are, the answer is 0, which the caller reports as nothing loaded.
        if (FAILED(document->GetModified(modified)) || !modified) continue;
        WideString name, kind, extension;
        document->GetFileName(name);
        document->GetKind(kind);
        client.GetDefaultExtension(kind, extension);
        const AnsiString source = WideToAnsiString(name);
        ComPtr<IHostDocumentFile> file = document.as<IHostDocumentFile>();
        // Saving needs a name to derive the target from, an extension for the kind, and the host's
        // file interface. If one is missing the whole pass ends with -1; documents saved before
        // this one stay on disk.
        if (source.empty() || extension.empty() || !file) {
            ctx.err << "quorin: the document " << AnsiToUtf8(source) << " (" << WideToUtf8(kind)
                    << ") cannot be saved\n";
            return -1;
        }
        const AnsiString ext = "." + WideToAnsiString(extension);
        // With the source "a.pcb" and the extension "X" the target is "a.X"; if that is taken,
        // "a_1.X" is tried, then "a_2.X". When source and target would be the same existing file,
        // the number keeps the source from being overwritten.
        AnsiString target = ChangeFileExt(source, ext);
        // A folder of that name blocks the target as much as a file does.
        for (int n = 1; FileExists(target) || DirectoryExists(target); ++n)
            target = ChangeFileExt(source, "") + "_" + IntToStr(n) + ext;
        // The document takes its new name before it is written, so that it already bears the
        // target's name while saving.
        document->SetFileName(AnsiToWide(target));
        // Drops any older error, so that a description taken below belongs to this save.
        ClearThreadError();
        if (FAILED(file->SaveToFile(AnsiToWide(target)))) {
            WideString from, description;
            ctx.err << "quorin: " << AnsiToUtf8(target) << " could not be saved";
            if (TakeThreadError(from, description)) ctx.err << ": " << WideToUtf8(description);
            ctx.err << '\n';
            return -1;
        }
        document->SetModified(0);
        ctx.out << "Saved " << AnsiToUtf8(target) << '\n';
        ++saved;
    }
    return saved;
}

// Runs one process between two looks at the host's state and prints what differs. The parameter
// buffer goes both ways: the process reads its parameters there and may write answers over them.
int RunProcessCommand(const std::vector<std::string>& args, const CommandContext& ctx) {
    // Texts are 8-bit texts inside the system; the terminal's are UTF-8.
    const std::string process = Utf8ToAnsi(args[0]);
    const std::string parameters = args.size() > 1 ? Utf8ToAnsi(args[1]) : std::string();
    // The terminating zero needs a byte too, so 4095 bytes fit and 4096 are refused. This is
    // checked before the host starts, so returning here leaves nothing to stop.
    if (parameters.size() >= static_cast<size_t>(kProcessBufferSize)) {
        ctx.err << "quorin: the parameter text is " << parameters.size() << " bytes; at most "
                << kProcessBufferSize - 1 << " fit the process buffer.\n";
        return kExitUsage;
    }

    Host* h = nullptr;
    try {
        h = &StartHost(ctx.config);
    } catch (const std::exception& e) {
        ctx.err << "quorin: cannot start the host: " << e.what() << '\n';
        return kExitFailed;
    }
    // A plug-in that failed to load is only reported; the process may belong to another one, so
    // the run goes on.
    for (const LibraryRecord& r : h->Libraries())
        if (r.outcome == LibraryOutcome::Failed) ctx.err << "quorin: " << r.fileName << " was not loaded: " << r.note << '\n';

    HostClient& client = h->Impl();
    // Taken after start-up and before the run, so that what the host wrote while starting is not
    // printed as the process's doing.
    const std::map<int32_t, WideString> panesBefore = client.StatusBar().Panes();
    const size_t messagesBefore = h->Messages().size();
    const size_t eventsBefore = client.StatusBar().Events().size();
    const size_t errorsBefore = h->ReportedErrors().size();

    // A process of an older loader opens a file into a new document: the
    // command line answers its file dialog and saves what it loaded.
    const bool olderLoader =
        client.olderSetUp && client.IsOlderServer(AnsiToWide(process.substr(0, process.find(':'))));
    // Used only for comparing addresses in SaveLoadedDocuments; these pointers hold no references
    // and are not followed.
    std::vector<IServerDocument*> shownBefore;
    for (const ComPtr<IServerDocument>& d : client.ShownDocuments()) shownBefore.push_back(d.get());

    std::vector<char> buffer(kProcessBufferSize, 0);
    // The added byte copies the terminating zero along with the text.
    std::memcpy(buffer.data(), parameters.c_str(), parameters.size() + 1);
    ClearThreadError();
    // olderLoader looks at the text before the colon, "LoadYZANPCB" in
    // "LoadYZANPCB:LoadYZANPCBFile", or at the whole text when there is no colon. The dialog
    // answer is on for this one call only.
    client.commandLineFileAnswers = olderLoader;
    const HRESULT hr = h->RunProcess(process.c_str(), buffer.data(), kProcessBufferSize);
    client.commandLineFileAnswers = false;
    WideString source, description;
    // Taken straight after the run, before the calls below can replace the error. After a success
    // it is not asked for.
    const bool hasError = FAILED(hr) && TakeThreadError(source, description);

    const std::string after(buffer.data());
    if (SUCCEEDED(hr)) ctx.out << "Ran " << args[0] << '\n';
    // Printed after a failure as well, since the process may have changed its parameters before it
    // failed.
    if (after != parameters) ctx.out << "Parameters: " << AnsiToUtf8(after) << '\n';

    const std::map<int32_t, WideString> panesAfter = client.StatusBar().Panes();
    // The pane numbers of both looks, each once and in ascending order. A pane found on one side
    // only is compared with an empty text, so one that vanished is printed with nothing after the
    // colon.
    std::map<int32_t, bool> panes;
    for (const auto& [p, t] : panesBefore) panes[p] = true;
    for (const auto& [p, t] : panesAfter) panes[p] = true;
    for (const auto& [p, unused] : panes) {
        auto b = panesBefore.find(p);
        auto a = panesAfter.find(p);
        WideString was = b == panesBefore.end() ? WideString() : b->second;
        WideString now = a == panesAfter.end() ? WideString() : a->second;
        if (was != now) ctx.out << "Status bar pane " << p << ": " << WideToUtf8(now) << '\n';
    }
    PrintProgress(client.StatusBar().Events(), eventsBefore, ctx.out);
    for (size_t i = messagesBefore; i < h->Messages().size(); ++i) ctx.out << "Host: " << h->Messages()[i] << '\n';

    int exitCode = kExitDone;
    if (FAILED(hr)) {
        ctx.err << "quorin: " << args[0] << " failed (" << Hex(hr) << ")\n";
        if (hasError)
            ctx.err << "Error" << (source.empty() ? "" : " in " + WideToUtf8(source)) << ": " << WideToUtf8(description)
                    << '\n';
        // Errors reported during the run are printed only when the process itself failed.
        for (size_t i = errorsBefore; i < h->ReportedErrors().size(); ++i) {
            const ReportedError& e = h->ReportedErrors()[i];
            ctx.err << "Reported: " << WideToUtf8(e.text) << (e.details.empty() ? "" : ": " + WideToUtf8(e.details))
                    << '\n';
        }
        exitCode = kExitFailed;
    } else if (olderLoader) {
        // Only a successful run gets here. 0 means no new modified document was saved and gets the
        // message below; -1 has already printed its own reason. Both exit with 1.
        const int saved = SaveLoadedDocuments(client, shownBefore, ctx);
        if (saved == 0)
            ctx.err << "quorin: " << args[0]
                    << " loaded nothing: the file was not chosen or does not exist, was refused, or its "
                       "translation was cancelled\n";
        if (saved <= 0) exitCode = kExitFailed;
    }
    // Comes last, because h and client refer to the running host and are read up to this point.
    StopHost();
    return exitCode;
}

// Opens the document through the server of its kind and prints what that
// server makes of it.
int DumpCommand(const std::vector<std::string>& args, const CommandContext& ctx) {
    Host* h = nullptr;
    try {
        h = &StartHost(ctx.config);
    } catch (const std::exception& e) {
        ctx.err << "quorin: cannot start the host: " << e.what() << '\n';
        return kExitFailed;
    }
    for (const LibraryRecord& r : h->Libraries())
        if (r.outcome == LibraryOutcome::Failed) ctx.err << "quorin: " << r.fileName << " was not loaded: " << r.note << '\n';
    const size_t messagesBefore = h->Messages().size();

    // A path keeps the file system's own bytes (each byte one character of
    // the wide form, which maps back to the same bytes).
    const WideString path = AnsiToWide(args[0]);
    int exitCode = kExitDone;
    ClearThreadError();
    IServerDocument* raw = nullptr;
    // The kind is left empty, so the host has only the path to find it by.
    const HRESULT opened = h->Client()->OpenDocument(WideString(), path, raw);
    // Takes over the reference OpenDocument handed out without adding another.
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    WideString source, description;
    // A success that brings no document also counts as a failure, but then no error text is looked
    // for.
    if (FAILED(opened) || !document) {
        ctx.err << "quorin: cannot open " << args[0];
        if (FAILED(opened) && TakeThreadError(source, description)) ctx.err << ": " << WideToUtf8(description);
        ctx.err << '\n';
        exitCode = kExitFailed;
    } else if (ComPtr<IHostDocumentDump> dump = document.as<IHostDocumentDump>()) {
        std::string text;
        // The text is collected first and printed only if the dump succeeded, so out never gets
        // half a document.
        if (SUCCEEDED(dump->DumpToText(text))) {
            ctx.out << text;
        } else {
            ctx.err << "quorin: cannot print " << args[0];
            if (TakeThreadError(source, description)) ctx.err << ": " << WideToUtf8(description);
            ctx.err << '\n';
            exitCode = kExitFailed;
        }
    } else {
        WideString kind;
        document->GetKind(kind);
        ctx.err << "quorin: documents of the kind " << WideToUtf8(kind) << " cannot be printed\n";
        exitCode = kExitFailed;
    }
    // These go to err, unlike in RunProcessCommand, so that out holds the document's text alone.
    for (size_t i = messagesBefore; i < h->Messages().size(); ++i) ctx.err << "Host: " << h->Messages()[i] << '\n';
    // The document is closed and its last reference here dropped before the host stops. Shutting
    // down unloads plug-ins, and a document released after that could need code that is gone.
    if (document) h->Client()->CloseDocument(document.get());
    document = nullptr;
    StopHost();
    return exitCode;
}

}  // namespace

// Works out a glibc tunables text with two malloc settings added, or an empty text when none
// should be set. Either argument may be null. "a=1" becomes
// "a=1:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864"; a null or empty text gives the two
// settings without a leading colon.
std::string HeapTunables(const char* tunables, const char* preload) {
    // A preloaded library may bring its own allocator, which glibc's malloc settings would not
    // govern.
    if (preload && *preload) return std::string();
    const std::string now = tunables ? tunables : "";
    // Malloc settings already present win as a whole; nothing is mixed into them.
    if (now.find("glibc.malloc.") != std::string::npos) return std::string();
    // hugetlb=1 makes malloc ask for transparent huge pages, and top_pad makes the heap grow by an
    // extra 64 MiB (64 * 1024 * 1024 bytes) at a time.
    return (now.empty() ? now : now + ":") + "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";
}

int RunCommandLine(int argc, char** argv, const HostConfig& config, std::ostream& out, std::ostream& err) {
    try {
        if (argc < 2) {
            PrintUsage(err);
            return kExitUsage;
        }
        const std::string name = argv[1];
        if (name == "--help" || name == "-h" || name == "help") {
            PrintUsage(out);
            return kExitDone;
        }
        for (const Command& c : kCommands) {
            if (name != c.name) continue;
            // argc is at least 2 here, so the range is valid and may be empty: "quorin dump" gives
            // no arguments and fails the count check.
            std::vector<std::string> args(argv + 2, argv + argc);
            if (args.size() < c.minArgs || args.size() > c.maxArgs) {
                err << "quorin " << c.name << ": expected " << c.arguments << "\n\n";
                PrintUsage(err);
                return kExitUsage;
            }
            // A command is one batch of settings changes.
            HostConfig batched = config;
            // Set on a copy because the caller's config is const. The copy lives until run
            // returns, as the context's reference to it requires.
            batched.batchSettings = true;
            return c.run(args, CommandContext{batched, out, err});
        }
        err << "quorin: unknown command \"" << name << "\"\n\n";
        PrintUsage(err);
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "quorin: " << e.what() << '\n';
        // An exception skips the command's own StopHost, so it is made up for here. The check
        // covers an exception thrown when no host is running.
        if (CurrentHost()) StopHost();
        return kExitFailed;
    }
}

}  // namespace host
