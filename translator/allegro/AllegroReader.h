// The extract reader: reads the eight views of an Allegro extract file
// (board, layer, connectivity, net rules, pad stack, geometry, symbol
// definitions, symbol instances) into a TAllegroDesign. The analysis pass
// only collects layers and subclass names; the load pass builds the whole
// model. Lines are taken as written; fields are split at '!'.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "AllegroFile.h"
#include "ComBase.h"
#include "RT_Importer.h"

class TAsciiReader;

// The fields of a header or record line: from the third character on, each
// '!' ends one field, an empty field reads as one blank, and what follows
// the last '!' belongs to no field.
void SplitAllegroFields(const AnsiString& line, std::vector<AnsiString>& fields);

class TAllegroReader {
public:
    TAllegroReader(IHandler_Status* status, int32_t totalLines, ILogSection* logSection);
    ~TAllegroReader();
    TAllegroReader(const TAllegroReader&) = delete;
    TAllegroReader& operator=(const TAllegroReader&) = delete;

    // False when a view failed (its reason is in the log, or in a box) or
    // the file could not be read.
    bool Analyze(TAllegroDesign& design, const AnsiString& fileName);
    bool Load(TAllegroDesign& design, const AnsiString& fileName);
    // 2 error, 1 warning, 0 event; nothing without a log section.
    void LogMessage(const AnsiString& text, int severity);

    // The subclass names the analysis met, in the order met.
    const std::vector<AnsiString>& AnalyzedNames() const { return Names; }

    TAllegroDesign* Design = nullptr;
    AnsiString FileName;
    AnsiString CurrentLine;
    int32_t LinesRead = 0;
    int32_t TotalLines = 0;
    ComPtr<ILogSection> LogSection;
    ComPtr<IHandler_Status> StatusHandler;

private:
    bool RunPass(TAllegroDesign& design, const AnsiString& fileName, bool load);
    void NextLine();
    bool IsRecord(const AnsiString& line) const { return line.size() >= 2 && line[0] == 'S' && line[1] == '!'; }
    void TakeHeader();
    void TakeRecord();
    // Reads the records of a view whose header is CurrentLine (the job line
    // is skipped first); handle answers false to end the view with false.
    template <class F>
    bool ForEachRecord(F handle);
    // The records from the next line on, up to the line that ends the view.
    template <class F>
    bool ReadRecords(F handle);
    void SetStatus1(const AnsiString& text);

    bool ReadBoardView(bool load);
    bool ReadLayerView();
    bool ReadLayerViewAt();  // its header is the current line

    // Extracts of other view sets: each view by the keywords of its header
    // (the first eight kinds are the positional views, in their order).
    enum TViewKind : uint8_t {
        vkBoard, vkLayer, vkConnectivity, vkNetRules, vkPadStack, vkGeometry, vkSymbolDefinitions,
        vkSymbolInstances, vkPins, vkVias, vkPadFigures, vkClasses, vkUnknown
    };
    bool StartsAnotherViewSet();
    TViewKind KindOfHeader() const;
    bool ReadViewsByHeader(bool load);
    bool ReadEightViews(bool load);  // in their fixed order, the board view's header read
    void TakeJobLineUnits();
    bool SkipView(TViewKind kind);
    bool ReadPinsView(bool load);
    bool ReadViasView(bool load);
    // The vias of a via view become vias of the geometry once every view is
    // read (their pads come from the pad stacks and the stack-up).
    void AddPendingVias();
    // Extracts without an object-type column: the type each line or arc of
    // the geometry is taken for, by its class and width; the outlines after
    // the first of an inferred copper shape are its voids.
    void InferObjectType(TAllegroObj& object, bool zeroWidth);
    void SplitInferredShapes();
    bool ReadClassesView();
    bool ReadConnectivityView(bool load);
    bool ReadNetRulesView(bool load);
    bool ReadPadStackView(bool load);
    bool ReadGeometryView(bool load);
    bool ReadSymbolDefinitionsView(bool load);
    bool ReadSymbolInstancesView(bool load);

    // Objects of the geometry and symbol definitions views; nil when the
    // view must end (the reason logged).
    std::unique_ptr<TAllegroObj> ReadObjectByClass(bool& failed);
    std::unique_ptr<TAllegroObj> ReadFigure(bool definition, bool& failed);
    std::unique_ptr<TAllegroPinViaLayer> ReadPinViaLayer();
    void ReadLineColumns(TAllegroLine& line);
    void ReadTextColumns(TAllegroText& text);
    // A name added to the analysis list once (without case).
    void AddName(const AnsiString& name);
    void Fail(const AnsiString& text);

    // Columns of the current record by header keyword.
    bool Has(const char* keyword) const;
    // Columns read without a check: empty when the header lacks the column;
    // EAllegroError (the record is skipped) when the record lacks it.
    AnsiString Raw(const char* keyword) const;
    AnsiString Value(const char* keyword) const { return Trim(Raw(keyword)); }
    // Checked columns: empty when absent.
    AnsiString RawIfAny(const char* keyword) const;
    AnsiString ValueIfAny(const char* keyword) const { return Trim(RawIfAny(keyword)); }

    std::unique_ptr<TAsciiReader> Source;
    std::vector<AnsiString> Header;
    std::unordered_map<AnsiString, size_t> Keywords;
    std::vector<AnsiString> Fields;
    std::vector<AnsiString> Names;
    int32_t NoNameLayers = 0;
    bool Loading = false;
    bool UnitsFromJobLine = false;
    // Views recognised by their headers: a column a view lacks reads as
    // empty, and a view that cannot be read is left out, not the file.
    bool ByHeader = false;
    int32_t SkippedRecords = 0;
    // The view being read, as the log names it; and a record's count of
    // fields against its header's (a warning with the line's number).
    const char* ViewName = "board";
    int32_t MismatchedRecords = 0;
    void CheckFieldCount();
    struct TPendingVia {
        int32_t X = 0, Y = 0;
        AnsiString PadStackName, NetName;
    };
    std::vector<TPendingVia> PendingVias;
    std::vector<int32_t> InferredShapeTags;
};
