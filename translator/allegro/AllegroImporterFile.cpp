#include "AllegroImporterFile.h"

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

AnsiString PcbExtension() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(u"PCB", extension));
    return extension.empty() ? AnsiString("PcbDoc") : WideToAnsiString(extension);
}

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
    const bool read = std::fseek(file, 248, SEEK_SET) == 0 && std::fread(block, 1, 80, file) == 80;
    std::fclose(file);
    if (!read) return false;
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
        if (in.fail() && !in.eof()) in.clear(), in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        line = UpperCase(line);
    }
    return lines[0].find("A!") != std::string::npos && lines[1].find("J!") != std::string::npos &&
           lines[2].find("S!") != std::string::npos;
}

std::unique_ptr<TAllegroPCBFile> CreateAllegroFile(const AnsiString& path) {
    const AnsiString extension = UpperCase(ExtractFileExt(path));
    std::unique_ptr<TAllegroPCBFile> file;
    if (extension == ".BRD" && IsAllegroBrdFile(path)) {
        file = std::make_unique<TAllegroPCBFile>(path);
        file->IsAsciiSource = false;
    } else if (extension == ".ALG" && IsAllegroAlgFile(path)) {
        file = std::make_unique<TAllegroPCBFile>(path);
        file->IsAsciiSource = true;
    }
    return file;
}

TAllegroFile::~TAllegroFile() { RemoveExtractFolder(); }

bool TAllegroFile::IsValid() {
    if (!RefusalReason.empty()) throw Exception(RefusalReason);
    return true;
}

AnsiString AllegroTextExtractReason(const AnsiString& path) {
    if (UpperCase(ExtractFileExt(path)) != ".TXT" || !IsAllegroAlgFile(path)) return AnsiString();
    return "This is an Allegro extract under a \".txt\" name; the Allegro importer takes extracts as \".alg\" files: "
           "rename it to \"" + ChangeFileExt(ExtractFileName(path), ".alg") + "\" and import that.";
}

std::unique_ptr<TAllegroPCBFile> CreateRefusedAllegroFile(const AnsiString& path) {
    const AnsiString reason = AllegroTextExtractReason(path);
    if (reason.empty()) return nullptr;
    auto file = std::make_unique<TAllegroPCBFile>(path);
    file->IsAsciiSource = true;
    file->RefusalReason = reason;
    return file;
}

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
    LayerMap = std::make_unique<TAllegroLayerMap>();
}

void TAllegroPCBFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    StatusHandler = status;
    AnalyzeSucceeded = true;
    AnsiString extractPath;
    if (!RefusalReason.empty() || !PrepareExtract(extractPath)) {
        AnalyzeSucceeded = false;
        return;
    }
    TAllegroReader reader(StatusHandler.get(), LineCount, nullptr);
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
    if (!RefusalReason.empty()) throw Exception(RefusalReason);
    AnsiString extractPath;
    // A board whose extraction failed in the analysis is not extracted a
    // second time; either way the import fails with the reason, and makes
    // no document.
    if (Analyzed && !AnalyzeSucceeded && !ExtractError.empty()) throw Exception(ExtractError);
    if (!PrepareExtract(extractPath)) {
        if (IsAsciiSource && ExtractError.empty()) ExtractError = "The extract file " + FileName + " cannot be read.";
        throw Exception(ExtractError);
    }
    const AnsiString output =
        IncludeTrailingPathDelimiter(targetFolder) + ChangeFileExt(ExtractFileName(FileName), "." + PcbExtension());
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(output, "PCB", "PCB Binary Files", document, true);
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    ComPtr<IPCB_Board> board;
    if (server) board = ComFetch<IPCB_Board>([&](IPCB_Board*& b) { return server->GetPCBBoardByPath(AnsiToWide(output), b); });

    auto cleanUp = [&] {
        // A joined extract is this import's own file, in its own folder; an
        // ".alg" the user gave is never removed.
        if (!IsAsciiSource) RemoveExtractFolder();
    };
    bool loaded = false;
    try {
        TAllegroReader reader(StatusHandler.get(), LineCount, ChildSection(logSection, "Load Messages").get());
        TAllegroDesign design;
        design.SetFileName(extractPath);
        loaded = reader.Load(design, extractPath);
        // An import without an analysis first still maps every layer.
        if (loaded && LayerMap->Count() == 0) SetupLayers(design);
        if (loaded && board) {
            TAllegroTranslator translator(board.get(), design);
            translator.StatusHandler = StatusHandler;
            translator.LogSection = ChildSection(logSection, "Import Messages");
            translator.Translate(*LayerMap);
        }
        if (board) OleCheck(board->UpdateAll());
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    if (document) {
        SaveDocumentAs(document.get(), true, "PCB Binary Files");
        if (ComPtr<IClient> client = GetClient()) OleCheck(client->CloseDocument(document.get()));
    }
    if (project) SaveProjectDocument(project, true);
    // The empty board is kept, but an extract that could not be read is no
    // imported board.
    if (!loaded) throw Exception("The extract of " + FileName + " could not be read; the reason is in the log.");
}
