// The "netlist" and "pcbDesign" sections of a Y-ZAN ASCII file.
//
// The netlist makes one host net per net and one host net class per net
// class; after the design has placed its primitives it connects every node's
// pad to its net. The design commits its layer definitions, then the
// objects on all layers, then the per-layer contents, then the test points,
// and last connects the net nodes: later steps rely on what earlier ones
// made.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "OrvelDesignInfo.h"
#include "OrvelDrawObjects.h"
#include "OrvelPrintSettings.h"
#include "OrvelLayerStack.h"

class TOrvelBoardOutlineObj;
class TOrvelDimension;
class TOrvelLayerContents;
class TOrvelPadStyleDef;
struct IPCB_LayerObject;

enum TOrvelDesignKind : uint8_t {
    okLayerDef = 22,
    okCompInst = 30,
    okNode = 31,
    okNet = 32,
    okNetClass = 33,
    okClassToClass = 34,
    okNetlist = 35,
    okLayerAttrs = 40,
};

using TOrvelAttrList = std::vector<std::unique_ptr<TOrvelAttr>>;

class TOrvelLayerAttrs : public TOrvelObject {
public:
    explicit TOrvelLayerAttrs(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayerAttrs; }
    void Parse() override;

    AnsiString LayerRef;
    TOrvelAttrList Attrs;
};

// A component instance of the netlist, as its "compInst" group was read
// (TOrvelNetlist::Parse). It makes no host object and keeps no reading
// context of a record: a board has one for each of its components.
class TOrvelCompInst {
public:
    // Made for its netlist.
    explicit TOrvelCompInst(const TOrvelObject* /*netlist*/ = nullptr) {}
    TOrvelCompInst(const TOrvelCompInst&) = delete;
    TOrvelCompInst& operator=(const TOrvelCompInst&) = delete;

    ShortString Name;
    ShortString CompRef;
    AnsiString OriginalName;
    ShortString CompValue;
    ShortString PatternName;
    TOrvelAttrList Attrs;  // owned by the netlist's records
    int32_t SourceLine = 0;
};

// Reads one "node" group of a net.
class TOrvelNode : public TOrvelDesignObject {
public:
    explicit TOrvelNode(TOrvelObject* parent) : TOrvelDesignObject(parent) { Kind = okNode; }
    void Parse() override;
    void Commit() override {}

    ShortString Component;
    ShortString Pin;
};

// A node as its net keeps it: the pin and its component, without the
// reading context of a record (a board has several nodes a component).
struct TOrvelNetNode {
    ShortString Component;
    ShortString Pin;
    int32_t SourceLine = 0;
};

class TOrvelNet : public TOrvelDesignObject {
public:
    explicit TOrvelNet(TOrvelObject* parent) : TOrvelDesignObject(parent) { Kind = okNet; }
    void Parse() override;
    void Commit() override;

    ShortString Name;
    bool IsPlane = false;
    bool IsVisible = true;
    ShortString PlaneColor;
    std::vector<std::unique_ptr<TOrvelNetNode>> Nodes;
    TOrvelAttrList Attrs;
    std::vector<std::unique_ptr<TOrvelLayerAttrs>> LayerAttrs;
};

class TOrvelNetClass : public TOrvelDesignObject {
public:
    explicit TOrvelNetClass(TOrvelObject* parent) : TOrvelDesignObject(parent) { Kind = okNetClass; }
    void Parse() override;
    void Commit() override;

    ShortString Name;
    std::vector<AnsiString> Members;
    TOrvelAttrList Attrs;
    std::vector<std::unique_ptr<TOrvelLayerAttrs>> LayerAttrs;
};

class TOrvelClassToClass : public TOrvelDesignObject {
public:
    explicit TOrvelClassToClass(TOrvelObject* parent) : TOrvelDesignObject(parent) { Kind = okClassToClass; }
    void Parse() override;
    void Commit() override {}

    ShortString FirstClass;
    ShortString SecondClass;
    TOrvelAttrList Attrs;
    std::vector<std::unique_ptr<TOrvelLayerAttrs>> LayerAttrs;
};

// A placed component's designator and the names of its pads, in the
// component's order, as its placement gave them.
struct TPlacedNames {
    AnsiString Designator;
    std::vector<PcbHandle> Pads;
    std::vector<AnsiString> PadNames;
};
// The board's own placed components, in the order they were placed.
using TPlacedNamesList = std::vector<std::pair<PcbHandle, TPlacedNames>>;

class TOrvelNetlist : public TOrvelObject {
public:
    explicit TOrvelNetlist(TOrvelObject* parent);
    ~TOrvelNetlist() override;
    void Parse() override;
    void Commit() override;
    // Adds the pad of every node to the host net of its net. The names of
    // the components placed (taken) are not asked of the host again.
    void ConnectNodes(TPlacedNamesList* placed = nullptr);

    const TOrvelCompInst* FindCompInst(const AnsiString& name) const;
    AnsiString GetCompRef(const AnsiString& name) const;
    AnsiString GetCompValue(const AnsiString& name) const;
    // The host nets of the board by name, read from the board once and kept
    // up to date as the nets are made, so that finding the net of each of
    // many records stays cheap. The first net of a name is the one found.
    PcbHandle HostNetNamed(const AnsiString& name) const;
    void RememberHostNet(const AnsiString& name, PcbHandle net);

    ShortString Name;
    TOrvelAttrList Attrs;
    std::vector<std::unique_ptr<TOrvelCompInst>> CompInsts;
    std::vector<std::unique_ptr<TOrvelNet>> Nets;
    std::vector<std::unique_ptr<TOrvelNetClass>> NetClasses;
    std::vector<std::unique_ptr<TOrvelClassToClass>> ClassToClass;

private:
    mutable std::unordered_map<AnsiString, PcbHandle> hostNets_;
    mutable bool hostNetsRead_ = false;
    // The indices of the instances by their upper-case name, the first of a
    // name kept, so that each placed component finds its instance without a
    // walk over all of them; the first compInstsIndexed_ instances are in
    // it, and firstOfName_ tells which of them is the first of its name.
    mutable std::unordered_map<AnsiString, size_t> compInstsByName_;
    mutable std::vector<bool> firstOfName_;
    mutable size_t compInstsIndexed_ = 0;
    // The index of the instance found last: placements mostly come in the
    // order of their instances, so the one after it is tried first.
    mutable size_t lastCompInst_ = SIZE_MAX;
};

class TOrvelLayerDef : public TOrvelDesignObject {
public:
    explicit TOrvelLayerDef(TOrvelObject* parent);
    ~TOrvelLayerDef() override;
    void Parse() override;
    // Puts a copper layer into the stack below the layer of the definition
    // before (LayerObject on entry), names the host layer the definition
    // maps to (joined with ", " to the names of earlier definitions of that
    // layer) and shows it; a plane layer gets its net and a split plane.
    void Commit() override;
    int32_t GetAttrCount() const { return static_cast<int32_t>(Attrs.size()); }
    TOrvelAttr* GetAttr(int32_t index) const { return Attrs[static_cast<size_t>(index)].get(); }

    ShortString Name;
    int32_t LayerNumber = 0;
    uint8_t LayerType = 0;  // 1 signal, 2 plane, 3 non-signal
    uint8_t Bias = 0;
    ShortString NetName;
    ShortString FieldSetRef;
    TOrvelAttrList Attrs;
    std::unique_ptr<TOrvelTitleSheet> TitleSheet;  // kept only; a later one replaces it
    // The stack layer that the next definition goes below.
    ComPtr<IPCB_LayerObject> LayerObject;

private:
    // Whether some layer contents of the design lie on the host layer.
    bool HasContents(TV7_Layer layer) const;
    void CommitSplitPlane(TV7_Layer layer);
};

class TOrvelPcbDesignHeader : public TOrvelObject {
public:
    explicit TOrvelPcbDesignHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 21; }
    void Parse() override;

    TOrvelPoint WorkspaceSize;
    int32_t SolderSwell = 0;
    int32_t PasteSwell = 0;
    int32_t PlaneSwell = 0;
    // Kept only; a repeated group replaces the first.
    std::unique_ptr<TOrvelGridDfns> GridDfns;
    std::unique_ptr<TOrvelDesignInfo> DesignInfo;
};

// One measured object of a dimension, recorded as the object is made.
struct TDimensionRefEntry {
    PcbHandle Object = nullptr;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Value = 0;
    bool Used = false;
};
// A dimension's entries are indexed by the point index of the pairs.
constexpr int32_t cDimensionRefEntries = 501;

// The signal layers as pads and vias read them from their set: in the
// set's order, and in the order of a set made of them (which the stack
// modes walk).
struct TSignalLayerOrder {
    std::vector<TV7_Layer> Listed;
    std::vector<TV7_Layer> StackOrder;
};

class TOrvelPCBDesign : public TOrvelDesignObject {
public:
    explicit TOrvelPCBDesign(TOrvelObject* parent);
    ~TOrvelPCBDesign() override;
    void Parse() override;
    void Commit() override;
    TOrvelPCBDesign* AsPCBDesign() override { return this; }

    int32_t GetLayerDefCount() const { return static_cast<int32_t>(LayerDefs.size()); }
    TOrvelLayerDef* GetLayerDef(int32_t index) const { return LayerDefs[index].get(); }
    TOrvelLayerDef* FindLayerDef(const AnsiString& name) const;
    void CollectPatterns(std::vector<TOrvelObject*>& list) const;
    // The rules copper pours share, by their two scopes (without regard to case).
    void AddConnectRuleKey(const AnsiString& key) { ConnectRuleKeys.push_back(UpperCase(key)); }
    bool HasConnectRuleKey(const AnsiString& key) const;
    // The host pads made with each pad style, for the per-style plane rules.
    void AddPadOfStyle(const AnsiString& style, PcbHandle pad) {
        // Pads come in runs of one style: the entry of the last style named
        // serves again for the same name.
        if (!lastPadStyleEntry_ || style != lastPadStyle_) {
            lastPadStyleEntry_ = &PadsOfStyle[UpperCase(style)];
            lastPadStyle_ = style;
        }
        auto& entry = *lastPadStyleEntry_;
        if (entry.first.empty()) entry.first = style;
        entry.second.push_back(pad);
    }
    const std::vector<PcbHandle>* GetPadsOfStyle(const AnsiString& style) const;
    // Records a made object under each of its (dimension, point index)
    // pairs; a point index outside the entries is not recorded.
    void RegisterDimensionRefs(const TDimensionRefs& refs, PcbHandle object, const TOrvelPoint& location);
    // The entries recorded for a dimension identifier, or none.
    const std::vector<TDimensionRefEntry>* FindDimensionRefs(int32_t id) const;
    // Records a made track under the dimensions that name it, by which of
    // their points its ends lie on.
    void RegisterTrackDimensionRefs(const TDimensionRefs& refs, PcbHandle track, const TOrvelPoint& start,
                                    const TOrvelPoint& end);
    void GetUsedPadStyles(std::vector<const TOrvelPadStyleDef*>& list) const;
    // The entry of a dimension's record at an index, the record made when
    // the dimension has none; none for an index outside the entries.
    TDimensionRefEntry* DimensionRefEntry(int32_t id, int32_t index);
    // The last board outline of the layer contents, or none.
    const TOrvelBoardOutlineObj* FindBoardOutline() const;
    // The order of the design's own signal layers, worked out once its layer
    // definitions are committed (the set does not change after); none for
    // another set or before.
    const TSignalLayerOrder* SignalLayerOrderOf(IPCB_LayerSet* set);

    ShortString Name;
    TOrvelAttrList GlobalAttrs;
    std::vector<std::unique_ptr<TOrvelLayerDef>> LayerDefs;
    std::vector<std::unique_ptr<TOrvelObject>> MultiLayerObjects;
    std::vector<std::unique_ptr<TOrvelLayerContents>> LayerContents;
    std::vector<AnsiString> ConnectRuleKeys;
    std::unique_ptr<TOrvelPcbDesignHeader> Header;
    std::unique_ptr<TOrvelPcbPrintSettings> PrintSettings;  // the last "pcbPrintSettings"
    // Upper-cased style name -> (style name, pads), in name order.
    std::map<AnsiString, std::pair<AnsiString, std::vector<PcbHandle>>> PadsOfStyle;
    std::map<int32_t, std::vector<TDimensionRefEntry>> DimensionRefTable;
    // Every dimension of the design, in reading order (owned by its layer).
    std::vector<TOrvelDimension*> Dimensions;
    // Each replaced by a later group of its word.
    std::unique_ptr<TOrvelLayerSets> LayerSets;
    std::unique_ptr<TOrvellayersStackup> LayersStackup;
    // The default pair (10, 11), then those of "layerPairs".
    std::vector<TOrvelLayerPair> LayerPairs;
    // Upper-cased names of the patterns already warned about for a
    // designator or comment that had no place of its own.
    std::set<AnsiString> PatternsWithoutTextPlace;
    // The names the placements of the board's own components gave.
    TPlacedNamesList PlacedNames;

private:
    void ParseMultiLayer();
    void ParseLayerPair();
    void CommitLayerDefs();
    AnsiString lastPadStyle_;
    std::pair<AnsiString, std::vector<PcbHandle>>* lastPadStyleEntry_ = nullptr;
    bool layerDefsCommitted_ = false;
    std::unique_ptr<TSignalLayerOrder> signalLayerOrder_;
    // The pairs whose two layers are mechanical become mechanical pairs.
    void CommitLayerPairs();
    // The board's shape and the update of every layer after the objects.
    void FinishBoard();
};
