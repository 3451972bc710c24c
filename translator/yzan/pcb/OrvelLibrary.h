// The "library" section of a Y-ZAN file: styles, pattern and component
// definitions, and the 1000-entry table that maps Y-ZAN layer numbers to host
// layers. On the library road it also turns its definitions into components
// of an open host PCB library document.
//
// TOrvelLayerContents is the record "layerContents": the primitives of one
// Y-ZAN layer, put on the host layer its number maps to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "OrvelStyles.h"

class TOrvelPatternDefExtended;

constexpr int32_t cLibraryLayerCount = 1000;

struct TLibraryLayer {
    AnsiString Name;
    TV7_Layer Layer;
};

class TOrvelLibrary : public TOrvelObject {
public:
    explicit TOrvelLibrary(TOrvelObject* root);
    ~TOrvelLibrary() override;

    void Parse() override;
    void Commit() override {}

    TOrvelPadStyleDef* FindPadStyle(const AnsiString& name) const;
    TOrvelViaStyleDef* FindViaStyle(const AnsiString& name) const;
    TOrvelTextStyleDef* FindTextStyle(const AnsiString& name) const;
    TOrvelPatternDefExtended* FindExtendedPatternDef(const AnsiString& name) const;

    TV7_Layer GetHostLayer(int32_t index) const;
    TV7_Layer GetHostLayerOfText(const AnsiString& text) const;
    void SetHostLayer(int32_t index, TV7_Layer layer);
    void SetLayerName(int32_t index, const AnsiString& name);
    AnsiString GetLayerName(int32_t index) const;

    bool FindNameExample1(AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;
    bool FindNameExample2(AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;
    bool FindNameExample3(AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;

    // Makes one host library component per footprint in the library
    // document whose board is ContainerHandle / BoardHandle.
    void ExportToHostLibrary();

    // Helpers of the export.
    bool ReserveFootprintName(const AnsiString& name);
    // False (and an error in the import log) when the host made no component.
    bool CreateHostComponent(const AnsiString& name);
    void MoveAllObjects(int32_t dx, int32_t dy);
    bool MarkPatternDone(const TOrvelPatternDefExtended* extended);
    // A footprint shared by components with numbered pad maps is made once
    // per pattern and variant.
    bool MarkSharedVariantDone(const TOrvelPatternDefExtended* extended, const AnsiString& graphicsName);

    // What pad commits say of a pad style's shapes is said once per style
    // and text, with the number of pads, when the commit ends
    // (FlushPadMessages): a board has thousands of pads of one style.
    void NotePadMessage(const AnsiString& style, const AnsiString& text, IYZANImporter_LogSection* log);
    void FlushPadMessages();

    std::set<AnsiString> UsedFootprintNames;  // upper-cased keys
    std::set<std::pair<const TOrvelPatternDefExtended*, AnsiString>> SharedPatternsDone;
    std::unordered_set<const TOrvelPatternDefExtended*> PatternsDone;
    ShortString Name;
    TOrvelStyleDef ComponentDefs;
    TOrvelStyleDef PadStyles;
    TOrvelStyleDef PatternDefs;
    TOrvelStyleDef ExtendedPatternDefs;
    TOrvelStyleDef SymbolAliases;
    TOrvelStyleDef TextStyles;
    TOrvelStyleDef ViaStyles;
    std::vector<TLibraryLayer> LayerList;

private:
    struct TPadMessage {
        AnsiString Style, Text;
        int32_t Pads = 0;
        ComPtr<IYZANImporter_LogSection> Log;
    };
    std::vector<TPadMessage> padMessages_;
    std::map<std::pair<AnsiString, AnsiString>, size_t> padMessageIndex_;  // (upper-cased style, text)
    void ParseExtendedPattern();
    void ApplyLayerUse();
    void DeletePlaceholder(const AnsiString& placeholder);
    AnsiString EmptyPlaceholderName() const;

    bool placeholderTaken_ = false;  // a footprint of the file bears the placeholder's name
};

class TOrvelLayerContents : public TOrvelObject {
public:
    explicit TOrvelLayerContents(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayerContents; }

    void Parse() override;
    void Commit() override;
    void CommitToLibrary() override {}
    void CollectPatterns(std::vector<TOrvelObject*>& list) const;
    void CommitTestPoints() { CommitOfKind(okTestPoint); }
    // Dimensions read the host objects of what they measure: they come last.
    // beforeEach runs before each of them is committed.
    void CommitDimensions(const std::function<void()>& beforeEach = {}) { CommitOfKind(okDimension, beforeEach); }
    bool HasBoardOutline() const;

    int32_t LayerNumber = 0;
    std::vector<std::unique_ptr<TOrvelObject>> Objects;

private:
    // Commits the records of one kind on the contents' layer.
    void CommitOfKind(uint8_t kind, const std::function<void()>& beforeEach = {});
};

// A primitive record for a keyword of layer contents or multi-layer objects,
// parsed; none for a keyword that makes no primitive record.
TOrvelObject* ParsePrimitiveRecord(TOrvelObject* parent, int32_t token, bool multiLayer);

// Passes over, unread, the group a keyword token opens when the reading
// serves only the analysis (TYZANParser::AnalysisOnly) and the analysis
// needs nothing of the record: nets, and the drawn primitives that are
// neither placements, design views nor dimensions (a dimension registers
// with the design as it is read); true when it did.
bool SkippedForAnalysis(TOrvelObject& parent, int32_t token);

// Sends the host notifications (code, data) in order to the board of the
// record, or to the PCB server when the board has no interface.
struct TBoardNotification {
    int32_t Code;
    bool BoardData;  // the data is the board handle, else 0
};
void NotifyBoard(const TOrvelObject& record, std::initializer_list<TBoardNotification> codes);
