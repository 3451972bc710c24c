/*
 * Tells binary Allegro boards from text extracts by their content, then drives the analysis and
 * import of either kind. The factory returns a file object only for a source that may hold a
 * board; a second factory wraps a boardless extract in an object that carries its reason for
 * refusal. Analysis obtains the extract text, reads it and proposes a layer map. Import obtains
 * the text again, loads a design of its own and translates it through that map into a new
 * document, which it saves and closes. Both fail early on a refusal reason, and import can run
 * without an analysis.
 */
#include "AllegroImporterFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

#include "AllegroReader.h"
#include "AllegroTranslator.h"
#include "ImporterObject.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "WinFiles.h"

namespace {

// Falls back to "PcbDoc" when there is no client or it answers with an empty extension. Analysis
// and import both build the document name from this, so the name announced is the name written.
AnsiString PcbExtension() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(u"PCB", extension));
    return extension.empty() ? AnsiString("PcbDoc") : WideToAnsiString(extension);
}

// A null parent gives a null section, so an import started without a log needs no checks of its
// own.
ComPtr<ILogSection> ChildSection(ILogSection* parent, const char* name) {
    if (!parent) return nullptr;
    return ComFetch<ILogSection>([&](ILogSection*& s) { return parent->AddSection(AnsiToWide(name), s); });
}

}  // namespace

bool IsAllegroBrdFile(const AnsiString& path) {
    if (!FileExists(path)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char block[80];
    // All 80 bytes from offset 248 must be there, so a file shorter than 328 bytes is not taken
    // for a board.
    const bool read = std::fseek(file, 248, SEEK_SET) == 0 && std::fread(block, 1, 80, file) == 80;
    std::fclose(file);
    if (!read) return false;
    // The tag may start anywhere in the block. The last start, 73, looks at block[78] for the
    // version digit, still inside the 80 bytes.
    for (int i = 0; i <= 73; ++i)
        if (std::equal(block + i, block + i + 5, "allv1") &&
            (block[i + 5] == '4' || block[i + 5] == '5' || block[i + 5] == '6'))
            return true;
    return false;
}

bool IsAllegroAlgFile(const AnsiString& path) {
    if (!FileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string lines[3];
    for (std::string& line : lines) {
        // A first line of a binary file may be long: only its start counts.
        char buffer[4096];
        in.getline(buffer, sizeof buffer);
        line = buffer;
        // A line that fills the buffer sets the fail bit without reaching the end of the file.
        // Unless the bit is cleared and the rest of the line skipped, the next reads would give
        // nothing and the second and third lines would be missed.
        if (in.fail() && !in.eof()) in.clear(), in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        line = UpperCase(line);
    }
    // The marks may stand anywhere in their lines here, while IsAllegroExtractByContent wants them
    // at the start. A file with fewer than three lines leaves the later strings empty and fails.
    return lines[0].find("A!") != std::string::npos && lines[1].find("J!") != std::string::npos &&
           lines[2].find("S!") != std::string::npos;
}

// An extract under any name: its first line a view's header ("A!" and its
// columns), the second the job line, the third a record or the next header.
bool IsAllegroExtractByContent(const AnsiString& path) {
    if (!FileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The two prefixes accepted for each line. Only the third line has a real choice: a first view
    // without records is followed directly by the next view's header.
    const char* const starts[3][2] = {{"A!", "A!"}, {"J!", "J!"}, {"S!", "A!"}};
    for (const auto& start : starts) {
        char buffer[4096] = {};
        in.getline(buffer, sizeof buffer);
        if (in.fail() && !in.eof()) in.clear(), in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        const std::string line = UpperCase(AnsiString(buffer));
        if (line.rfind(start[0], 0) != 0 && line.rfind(start[1], 0) != 0) return false;
    }
    return true;
}

namespace {

// What a view's header says it holds, by its columns.
struct TViewHeader {
    // Column names in upper case; Has compares exactly, so whoever fills this must convert them
    // first.
    std::vector<AnsiString> Columns;
    bool Has(const char* name) const {
        for (const AnsiString& c : Columns)
            if (c == name) return true;
        return false;
    }
    // One such column is enough to make the whole extract count as holding a board.
    bool Placement() const {
        for (const AnsiString& c : Columns)
            if (c.rfind("BOARD_", 0) == 0) return true;
        return Has("SYM_X") || Has("GRAPHIC_DATA_NAME") || Has("PIN_X") || Has("VIA_X");
    }
    // The order of the tests matters, as the kinds share columns. NET_NAME, REFDES and PIN_NUMBER
    // together make a netlist view; without PIN_NUMBER the same header falls through to "component
    // view".
    AnsiString Name() const {
        if (Has("NET_NAME") && Has("REFDES") && Has("PIN_NUMBER")) return "netlist view";
        if (Has("NET_NAME") && !Has("REFDES")) return "net view";
        if (Has("REFDES")) return "component view";
        if (Has("PAD_NAME")) return "pad stack view";
        if (Has("LAYER_SORT") || Has("LAYER_SUBCLASS")) return "layer view";
        if (Has("CLASS") && Has("SUBCLASS")) return "class view";
        return AnsiString();  // a view of no kind known here
    }
};

}  // namespace

// Reads the headers of the whole file, since a later view may hold the placement the first ones
// lack. An empty answer also comes from a file that cannot be opened or has no header line, so it
// does not prove that a board is there.
AnsiString AllegroBoardlessExtractReason(const AnsiString& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return AnsiString();
    std::vector<AnsiString> names;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("A!", 0) != 0) continue;
        // Must come before the columns are split: a carriage return left after the last "!" would
        // be taken for one more column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TViewHeader header;
        // Starts behind "A!" and takes the text before each further "!". "A!NET_NAME!REFDES!"
        // gives both columns here; without the closing "!" this loop gives only NET_NAME, and the
        // next statement adds REFDES.
        for (size_t start = 2, bang; (bang = line.find('!', start)) != std::string::npos; start = bang + 1)
            header.Columns.push_back(UpperCase(AnsiString(line.substr(start, bang - start))));
        if (line.size() > 2 && line.back() != '!') header.Columns.push_back(UpperCase(AnsiString(line.substr(line.rfind('!') + 1))));
        // A view of a kind not known here may hold anything: the reader
        // says what it makes of it.
        const AnsiString name = header.Name();
        if (header.Placement() || name.empty()) return AnsiString();
        // Several views of one kind are named once in the message.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (names.empty()) return AnsiString();
    AnsiString views;
    // Three names read as "net view, the component view and the pad stack view"; the first "the"
    // comes from the sentence around them.
    for (size_t i = 0; i < names.size(); ++i)
        views += (i == 0 ? "" : i + 1 == names.size() ? " and the " : ", the ") + names[i];
    return ExtractFileName(path) + " is an Allegro extract of the " + views +
           ": no board placement in it. Extract the board's views (its components with their placement, pins and "
           "geometry) and import that extract.";
}

// Gives null for a file of neither kind and for an extract without a board. A ".brd" whose tag is
// not found still gets the content test, so an extract under that name is read as text.
std::unique_ptr<TAllegroPCBFile> CreateAllegroFile(const AnsiString& path) {
    const AnsiString extension = UpperCase(ExtractFileExt(path));
    std::unique_ptr<TAllegroPCBFile> file;
    if (extension == ".BRD" && IsAllegroBrdFile(path)) {
        file = std::make_unique<TAllegroPCBFile>(path);
        file->IsAsciiSource = false;
    } else if ((extension == ".ALG" && IsAllegroAlgFile(path)) || IsAllegroExtractByContent(path)) {
        // An extract is known by its content, whatever its name (the
        // extract tool names its files ".txt"); one that holds no board is
        // refused (CreateRefusedAllegroFile).
        if (!AllegroBoardlessExtractReason(path).empty()) return nullptr;
        file = std::make_unique<TAllegroPCBFile>(path);
        file->IsAsciiSource = true;
    }
    return file;
}

// Import may never follow an analysis, so the extract kept for it is removed here at the latest.
TAllegroFile::~TAllegroFile() { RemoveExtractFolder(); }

// Never answers false: a refused file throws, so that the caller gets the reason and not just a
// no.
bool TAllegroFile::IsValid() {
    if (!RefusalReason.empty()) throw Exception(RefusalReason);
    return true;
}

AnsiString AllegroTextExtractReason(const AnsiString& path) {
    // The same test as in CreateAllegroFile; the two must stay alike, or a file could be turned
    // down there without a reason being found here.
    const bool extract = (UpperCase(ExtractFileExt(path)) == ".ALG" && IsAllegroAlgFile(path)) ||
                         IsAllegroExtractByContent(path);
    return extract ? AllegroBoardlessExtractReason(path) : AnsiString();
}

std::unique_ptr<TAllegroPCBFile> CreateRefusedAllegroFile(const AnsiString& path) {
    const AnsiString reason = AllegroTextExtractReason(path);
    if (reason.empty()) return nullptr;
    auto file = std::make_unique<TAllegroPCBFile>(path);
    file->IsAsciiSource = true;
    file->RefusalReason = reason;
    return file;
}

// Adds to what target already holds and clears nothing. Without a target or a map it does nothing.
void TAllegroFile::AssignLayerMapTo(ILayerMap* target) const {
    if (!target || !LayerMap) return;
    for (int32_t i = 0; i < LayerMap->Count(); ++i) {
        const TLayerMapping* source = LayerMap->GetMappingObject(i);
        ILayerMapping* added = nullptr;
        OleCheck(target->AddMapping(added));
        if (!added) continue;
        OleCheck(added->SetName(AnsiToWide(source->Name)));
        OleCheck(added->SetLayer(static_cast<int32_t>(source->Layer.Value)));
    }
}

TAllegroPCBFile::TAllegroPCBFile(const AnsiString& fileName) : TAllegroFile(fileName) {
    // Made here and not in the analysis, because Import asks for its count even when no analysis
    // has run.
    LayerMap = std::make_unique<TAllegroLayerMap>();
}

void TAllegroPCBFile::Analyze(IHandler_Status* status) {
    // A second call keeps the first result, failed or not, along with its layer map.
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    StatusHandler = status;
    AnalyzeSucceeded = true;
    AnsiString extractPath;
    // The refusal is tested first, so no extraction is started for a file that will be turned
    // down.
    if (!RefusalReason.empty() || !PrepareExtract(extractPath)) {
        AnalyzeSucceeded = false;
        return;
    }
    TAllegroReader reader(StatusHandler.get(), LineCount, nullptr);
    // Kept in the object after the analysis; Import does not use it but fills a local design from
    // the full load.
    Design = std::make_unique<TAllegroDesign>();
    Design->SetFileName(extractPath);
    if (!reader.Analyze(*Design, extractPath)) {
        AnalyzeSucceeded = false;
        return;
    }
    SetupLayers(*Design);
    AddMessage(ChangeFileExt(ExtractFileName(FileName), "." + PcbExtension()));
}

void TAllegroPCBFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                             IProject* project) {
    StatusHandler = status;
    // Checked again here, as Import does not rely on the caller having asked IsValid.
    if (!RefusalReason.empty()) throw Exception(RefusalReason);
    AnsiString extractPath;
    // A board whose extraction failed in the analysis is not extracted a
    // second time; either way the import fails with the reason, and makes
    // no document.
    if (Analyzed && !AnalyzeSucceeded && !ExtractError.empty()) throw Exception(ExtractError);
    if (!PrepareExtract(extractPath)) {
        // A text source may fail without a reason of its own; this keeps the exception from being
        // empty.
        if (IsAsciiSource && ExtractError.empty()) ExtractError = "The extract file " + FileName + " cannot be read.";
        throw Exception(ExtractError);
    }
    const AnsiString output =
        IncludeTrailingPathDelimiter(targetFolder) + ChangeFileExt(ExtractFileName(FileName), "." + PcbExtension());
    auto cleanUp = [&] {
        // A joined extract is this import's own file, in its own folder; an
        // ".alg" the user gave is never removed.
        if (!IsAsciiSource) RemoveExtractFolder();
    };
    // The extract is read before the board is made: an extract that could
    // not be read fails the import and leaves no document.
    TAllegroDesign design;
    bool loaded = false;
    try {
        TAllegroReader reader(StatusHandler.get(), LineCount, ChildSection(logSection, "Load Messages").get());
        design.SetFileName(extractPath);
        loaded = reader.Load(design, extractPath);
    } catch (...) {
        // The extract folder goes before the error is passed on unchanged; the same holds for a
        // failure during translation below.
        cleanUp();
        throw;
    }
    if (!loaded) {
        cleanUp();
        throw Exception("The extract of " + FileName + " could not be read; the reason is in the log.");
    }
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(output, "PCB", "PCB Binary Files", document, true);
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    ComPtr<IPCB_Board> board;
    if (server) board = ComFetch<IPCB_Board>([&](IPCB_Board*& b) { return server->GetPCBBoardByPath(AnsiToWide(output), b); });
    try {
        // An import without an analysis first still maps every layer.
        if (LayerMap->Count() == 0) SetupLayers(design);
        if (board) {
            TAllegroTranslator translator(board.get(), design);
            translator.StatusHandler = StatusHandler;
            translator.LogSection = ChildSection(logSection, "Import Messages");
            translator.Translate(*LayerMap);
        }
        // Inside the try block, so that a failing update also removes the extract.
        if (board) OleCheck(board->UpdateAll());
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    if (document) {
        // Saved before it is closed, and the project after both, once the new document it lists is
        // on disk.
        SaveDocumentAs(document.get(), true, "PCB Binary Files");
        if (ComPtr<IClient> client = GetClient()) OleCheck(client->CloseDocument(document.get()));
    }
    if (project) SaveProjectDocument(project, true);
}
