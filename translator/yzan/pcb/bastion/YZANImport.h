// The roads into a host board or PCB library without the wizard: the PCB
// editor's hooks, the host loader convention and the library import of the
// "LoadYZANPCBLibrary" process. Each parses with the Y-ZAN reader, builds
// through the root file object and writes a Y-ZAN log report beside the
// file or the document it made.
#pragma once

#include <cstdint>
#include <memory>

#include "OrvelAsciiFile.h"
#include "RT_Importer_YZAN.h"
#include "YZANLogReport.h"
#include "YZANParser.h"
#include "YZANPreferences.h"  // DialogsEnabled, the loading-options step

struct IProject;


// A reader on a file with its root object, ready to parse.
struct TYZANRootRun {
    TYZANRootRun(const AnsiString& fileName, IYZANImporter_LogSection* section, PcbHandle board, IProject* project,
                 IHandler_Status* status, IYZANImporter_ImporterOption* options);
    // The same on a text read before from the file found at located.
    TYZANRootRun(const AnsiString& fileName, const AnsiString& located, std::string&& text,
                 IYZANImporter_LogSection* section, PcbHandle board, IProject* project, IHandler_Status* status,
                 IYZANImporter_ImporterOption* options);
    ~TYZANRootRun();
    std::unique_ptr<TYZANParser> Parser;
    std::unique_ptr<TOrvelAsciiFile> Root;

private:
    void Start(const AnsiString& fileName, IYZANImporter_LogSection* section, PcbHandle board, IProject* project,
               IHandler_Status* status, IYZANImporter_ImporterOption* options);
};

// A design file that yielded no design (its "pcbDesign" record missing or
// misspelt) is said as an error: the board it leaves is empty. True when
// the design was read.
bool ReportMissingDesign(const TOrvelAsciiFile& root, IYZANImporter_LogSection* section);

// The options of the plug-in's preference as the interface the root takes.
ComPtr<IYZANImporter_ImporterOption> PreferenceImporterOptions();
// The name the host reports for the project; empty for none.
AnsiString ProjectNameOf(IProject* project);
void AddDocumentToProject(IProject* project, const AnsiString& path);

// After a design import: the board of the document refreshes (the keep-out
// layer first when asked) and every net on the signal and plane layers is
// brought up to date.
void UpdateBoardAfterImport(const AnsiString& documentPath, bool keepOutLayer);

bool ImportDesignIntoBoard(const AnsiString& fileName, PcbHandle board, yzan::TLogReport& log);
// The PCB editor's hook: into the board of the handle, or the current board
// for 0. The log is written beside the file only on success.
bool ImportFileIntoPcb(const AnsiString& fileName, PcbHandle board);
// The host's validator: a recognised file with a PCB design in it.
bool ValidateYZANPcbParameters(const char* parameters);
// The host's loader: 0 when the design was imported, 1 when it was not
// (an unrecognised file, a declined options step or a failed translation).
int32_t LoadYZANPcbParameters(const char* parameters);
// The library import into the host's current board (the library document
// made current by the process); the log, with the note when there is one,
// goes beside the file either way.
bool ImportLibraryFile(const AnsiString& fileName, const AnsiString& note = AnsiString());
