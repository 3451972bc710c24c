// PADS Logic designs rebuilt as host schematic sheets: one sheet document per
// Logic sheet with its title fields, texts, drawn lines, parts, buses, wires,
// junctions, net labels and off-page references; and the linked nets that
// place one net label per joined piece of wiring.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "PadsLogicModel.h"
#include "PadsImporterPreferences.h"
#include "PadsModel.h"

struct IProject;
struct IHandler_Status;
struct ILogSection;
struct ISch_Document;
struct ISch_ServerInterface;
struct TPadsSheetSize;

// The connections of one sheet that share a signal name (ignoring case) and
// are joined through shared ends.
class TLinkedNet {
public:
    TLinkedNet(TPadsLogicSheet* sheet, const AnsiString& name) : Sheet(sheet), Name(name) {}
    int Count() const { return static_cast<int>(Connections.size()); }
    TPadsLogicConnection* Items(int index) const { return Connections[static_cast<size_t>(index)]; }
    void Add(TPadsLogicConnection* connection) { Connections.push_back(connection); }
    // The longest straight segment of the connections (the first met among
    // equals); false when no connection has two points.
    bool FindLongestSegment(TPadsLogicPoint& p1, TPadsLogicPoint& p2) const;

    TPadsLogicSheet* Sheet;
    AnsiString Name;
    std::vector<TPadsLogicConnection*> Connections;  // not owned
};

class TLinkedNetBuilder {
public:
    void Build(TPadsLogicSheet* sheet);
    int Count() const { return static_cast<int>(Nets.size()); }
    TLinkedNet* Items(int index) const { return Nets[static_cast<size_t>(index)].get(); }
    std::vector<std::unique_ptr<TLinkedNet>> Nets;
};

// The host special-string name of a title field ("Filename" gives
// "DocumentName"); other names stay as they are.
AnsiString PadsFieldToSpecialString(const AnsiString& name);
// The sheet's document name: its name ("Sheet N" for "$$$NONE"), with the
// characters a file name cannot hold replaced by "_", and ".SchDoc".
AnsiString PadsLogicSheetDocumentName(const TPadsLogicSheet& sheet);
// Clears the option locks, sets the three rule options to whether the file
// holds such rules and locks those it does not hold (they stay off).
void ApplyRuleAvailability(const TPadsFileStructure& structure, TPADSImporterOption& options);

// The editor road's options dialog: true on OK with the choices stored into
// the options. Set by the plug-in; without one the file's options stand.
using TPadsLogicOptionsDialogRun = bool (*)(TPADSImporterOption& options, const TPadsFileStructure& structure);
extern TPadsLogicOptionsDialogRun PadsLogicOptionsDialog;

class TPadsLogicTranslator {
public:
    TPadsLogicTranslator(const AnsiString& outputPath, TPadsFileStructure* structure);
    void SetProject(IProject* project);
    void ListSheetNames(TStringList& list) const;
    // The wizard's road: every sheet written into OutputPath's folder, added
    // to the project and saved. The paths written are appended to Written.
    bool TranslateWithOptions(const TPADSImporterOption& options);
    // The schematic editor's road: the options dialog (nothing in host test
    // mode or on Cancel, the answer then false). With Target set the first sheet
    // fills it and the others are written and saved beside OutputPath;
    // existing files are never replaced.
    bool TranslateSheets();

    AnsiString OutputPath;
    TPadsFileStructure* Structure;  // not owned
    IProject* Project = nullptr;
    IHandler_Status* Status = nullptr;
    ILogSection* LogSection = nullptr;
    TPADSImporterOption Options;
    TStringList Written;
    ISch_Document* Target = nullptr;  // not owned
    // The items of all sheets (texts, line items, parts and buses): the
    // range of the translation's progress.
    int32_t ItemTotal = 0;
    // The parts of the file placed as components or sheet symbols.
    int32_t PartsPlaced = 0;

private:
    int32_t CountItems() const;
    // "Translating Sheets..." in both status lines over a progress of
    // ItemTotal, each sheet stepping it by its items.
    void BeginProgress();
    bool progressBegun_ = false;
    void TranslateAllSheets();
    void FillSheet(TPadsLogicSheet& sheet, ISch_Document* doc, ISch_ServerInterface* server,
                   const TPadsSheetSize& size);
};
