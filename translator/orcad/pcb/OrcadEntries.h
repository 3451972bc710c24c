// The work behind Trellis's exported entry points, callable from tests:
// recognition, the wizard's analysis and import of boards, and the model a
// caller takes over.
#pragma once

#include <memory>
#include <vector>

#include "OrcadFile.h"
#include "RT_PcbApi.h"

struct IHandler_Status;
struct ILayerMap;
struct ILogSection;
struct IOrcadImporterOption;
struct IProject;
struct IStringsWrapper;
class TComponent;
class TOrCadTranslateDialog;
class TReportManager;

// The file exists and the name field of its first record holds "OrCAD".
bool RecognisedPCBFile(const AnsiString& path);
// The extension (any case) and the recognition.
bool IsValidOrcadFile(const AnsiString& path, const char* extension);

// Fills the layer map and lists the document the import makes; a failed
// load adds nothing.
void AnalyzeOrcadFile(const AnsiString& path, const char* documentKind, IHandler_Status* status, ILayerMap* layerMap,
                      IStringsWrapper* names);
// The wizard's board import into folder (the board document is made there).
void ImportBoardFile(const AnsiString& path, IOrcadImporterOption* options, ILayerMap* layerMap,
                     IHandler_Status* status, ILogSection* log, const AnsiString& folder, IProject* project);
// The wizard's library import into folder: "<name>.PcbLib" there gets one
// component per footprint.
void ImportLibraryFile(const AnsiString& path, IOrcadImporterOption* options, ILayerMap* layerMap,
                       IHandler_Status* status, ILogSection* log, const AnsiString& folder, IProject* project);
// The editor's road: reads the file, runs the options dialog and translates
// into the board (0: the host's current board), writes the ".rpt" report
// beside the file and shows the result dialog. False when the file is not
// recognised, cannot be loaded, the user cancels or the report cannot be
// written.
bool ImportFileIntoPcb(const AnsiString& path, PcbHandle board);
// The editor's library road: "<file>_Library.PcbLib" beside the file gets
// one component per footprint (the options dialog runs first); the report
// and the result dialog as for a board.
bool ImportLibraryIntoPcb(const AnsiString& path);
// Writes the report and shows the result dialog; the result (false also
// when the report could not be written).
bool FinishEditorImport(TReportManager& report, bool result);
// The options dialog over a model (not shown; the caller frees it).
TOrCadTranslateDialog* NewTranslateDialog(TComponent* owner, TOrcadPCB* model);
// Imports the named footprints of the dialog's model, each into a new
// library document; frees the dialog. False when it holds no model.
bool ImportLibraryComponentList(const std::vector<AnsiString>& names, TOrCadTranslateDialog* dialog);
// The loaded model, or nullptr when the file is not recognised or its load
// failed.
std::unique_ptr<TOrcadPCB> LoadPcbData(const AnsiString& path);
