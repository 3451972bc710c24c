// PADS PCB parts, part types, jumpers, clusters, texts and labels, decal
// terminals, signals with their pin-pair connections and routed corners.
#pragma once

#include <cstdint>

#include "PadsModel.h"
#include "PadsShortText.h"

class TPADSLabelList;
class TPadsLabel;

class TPADSPartType : public TPADSItem {
public:
    explicit TPADSPartType(TPADSPCBBoard* board);
    ~TPADSPartType() override;
    // The pin-map token at 1-based index; empty outside.
    AnsiString GetPinMapEntry(int index) const;

    AnsiString DecalNames;  // ":" separated
    uint8_t Units = 0;
    // No initialiser stands here, unlike the numbers around it, so the constructor has to set this
    // pointer before anything reads the list.
    TStringList_AutoDestructObjects* PinMap;  // unsorted, strings only
    AnsiString LogicFamily;
    int32_t GateCount = 0;
    int32_t SignalPinCount = 0;
    int32_t PinMapCount = 0;
    int32_t Flags = 0;
    int32_t AttributeCount = 0;
};

// Common base of placed parts and jumpers: both have a position, a rotation and a list of labels,
// so code that handles labels can take either kind through this type.
class TPadsLabeledItem : public TPADSItem {
public:
    explicit TPadsLabeledItem(TPADSPCBBoard* board);
    ~TPadsLabeledItem() override;

    double X = 0;
    double Y = 0;
    double Rotation = 0;
    // Kept apart from the list's own Count(): this is a plain number, and adding a label to Labels
    // does not change it.
    int32_t LabelCount = 0;
    TPADSLabelList* Labels;  // owned
};

class TPadsPart : public TPadsLabeledItem {
public:
    explicit TPadsPart(TPADSPCBBoard* board) : TPadsLabeledItem(board) {}
    // Hands out the Parent pointer as it stands; ownership does not change, so the caller must not
    // free the result.
    TPADSItem* GetParent() const override { return Parent; }
    AnsiString GetPinMapEntry(int index) const;
    double GetRefDesX() const;
    double GetRefDesY() const;

    AnsiString PartTypeText;
    bool Glued = false;
    bool Mirrored = false;
    int32_t AltDecalIndex = 0;
    int32_t ClusterId = 0;
    int32_t ClusterAttribute = 0;
    AnsiString BrotherId;
    double RefDesY = 0;
    double RefDesValue3 = 0;
    double RefDesX = 0;

private:
    // The result is const and for reading; a label is changed through the Labels list of the base
    // class.
    const TPadsLabel* RefDesLabel() const;
};

class TPadsJumper : public TPadsLabeledItem {
public:
    explicit TPadsJumper(TPADSPCBBoard* board) : TPadsLabeledItem(board) {}
    AnsiString Word;
    double Value1 = 0;
    double Value2 = 0;
    double Value3 = 0;
    AnsiString Word2;
    AnsiString Word3;
};

class TPadsText : public TPADSItem {
public:
    // Takes a general item as owner, not the board, because labels derive from this class and hang
    // on a label list instead.
    explicit TPadsText(TPADSItem* owner) : TPADSItem(owner) {}
    // A style word followed by the face; "<face>" is a stroke font.
    void SetFontLine(const AnsiString& line);

    double X = 0;
    double Y = 0;
    double Rotation = 0;
    int32_t Layer = 0;
    double Height = 0;
    double LineWidth = 0;
    bool Mirrored = false;
    bool Bold = false;
    bool Italic = false;
    AnsiString Text;
    uint8_t Justification = 0;
    int32_t ExtraNumber = 0;
    AnsiString FontName;
    // Starts as true, so a text for which no font line was set counts as stroke font with an empty
    // FontName.
    bool StrokeFont = true;
};

class TPadsLabel : public TPadsText {
public:
    explicit TPadsLabel(TPADSLabelList* list);
    uint8_t Visibility = 5;
    uint8_t RightReading = 0;
};

// The labels of one part or jumper, held as untyped pointers in a TList. GetLabel casts them back
// without a check, so nothing but TPadsLabel objects may be put into Items, which is public.
class TPADSLabelList : public TPADSItem {
public:
    explicit TPADSLabelList(TPADSItem* owner) : TPADSItem(owner) {}
    ~TPADSLabelList() override;
    // Returns the index of the new entry, as TList does. The pointer itself is stored, so the
    // label must live as long as it is listed.
    int Add(TPadsLabel* label) { return Items.Add(label); }
    // Takes the pointer out of the list and leaves the label itself alive; whoever removes it has
    // to take care of it.
    void Remove(TPadsLabel* label) { Items.Remove(label); }
    int Count() const { return Items.Count(); }
    // Index errors raise the list's own error.
    TPadsLabel* GetLabel(int index) const { return static_cast<TPadsLabel*>(Items.Items(index)); }
    TPadsLabel* NewLabel();

    TList Items;
    // Independent of Count(), which tells how many labels are really in the list; the two can
    // differ while labels are still being added.
    int32_t ExpectedCount = 0;
};

class TPadsCluster : public TPADSItem {
public:
    explicit TPadsCluster(TPADSPCBBoard* board) : TPADSItem(board) {}
    AnsiString ClusterName;
    double X = 0;
    double Y = 0;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    AnsiString Text1;
    AnsiString Text2;
    AnsiString Text3;
};

class TPadsPin : public TPADSItem {
public:
    explicit TPadsPin(TPADSItem* footprint) : TPADSItem(footprint) {}
    double X = 0;
    double Y = 0;
    int32_t PinIndex = 0;
    double NameX = 0;
    double NameY = 0;
    AnsiString Name;  // the pin name the file gives after the coordinates; may be empty
};

// Top of the routing tree: a signal holds pin-pair connections, and a connection holds its corners
// in Segments. Freeing a signal's connections therefore invalidates pointers to their corners too.
class TPadsSignal : public TPADSItem {
public:
    explicit TPadsSignal(TPADSPCBBoard* board);
    ~TPadsSignal() override;
    bool MatchesScope(const TPadsRuleScope& scope) const override;
    bool InNetClass(const AnsiString& className) const;
    TPadsPinPairConnection* GetConnection(int index) const;
    int ConnectionCount() const { return Connections->Count(); }
    // Frees the connections with their corners; the signal holds none after.
    void ReleaseConnections();
    TList_AutoDestructItems* Connections;
};

// Declared ahead because the connection hands out corner pointers before the corner class is
// defined, and the corner's constructor in turn needs the connection.
class TPadsTrackOrArc;

class TPadsPinPairConnection : public TPADSItem {
public:
    explicit TPadsPinPairConnection(TPadsSignal* signal);
    ~TPadsPinPairConnection() override;
    void GetNetName(AnsiString& name) const override;
    bool MatchesScope(const TPadsRuleScope& scope) const override;
    bool InGroup(const AnsiString& groupName) const;
    double GetWidth() const;
    // The cast is unchecked. It holds because the constructor accepts nothing but a signal, so
    // Parent must not be set to another kind of item later.
    TPadsSignal* Signal() const { return static_cast<TPadsSignal*>(Parent); }
    TPadsTrackOrArc* GetSegment(int index) const;
    int SegmentCount() const { return Segments->Count(); }

    double Width = 0;
    int32_t HeaderValue2 = 0;
    double HeaderValue3 = 0;
    double HeaderValue4 = 0;
    int32_t HeaderValue5 = 0;
    int32_t HeaderValue6 = 0;
    AnsiString PinA;
    AnsiString PinB;
    AnsiString PairText;
    int32_t PairValue1 = 0;
    int32_t PairValue2 = 0;
    int32_t HeaderValue7 = 0;
    TList_AutoDestructItems* Segments;
};

// One corner of a connection. Boards have great numbers of them, so a new field belongs in TRare
// unless a typical corner uses it.
class TPadsTrackOrArc : public TPADSItem {
public:
    explicit TPadsTrackOrArc(TPadsPinPairConnection* connection) : TPADSItem(connection) {}
    void GetNetName(AnsiString& name) const override;
    double GetWidth() const;

    // A board has a corner for every bend and via of its routes: a corner
    // keeps its short texts in place and what few corners have apart.
    double X = 0;
    double Y = 0;
    double Width = 0;
    int32_t Layer = 0;
    int32_t SegmentFlags = 0;
    bool Thermal = false;
    bool Teardrop = false;
    bool PadTeardrop = false;
    bool NetTeardrop = false;
    TPadsShortText<16> ViaName;
    TPadsShortText<16> ArcDirection;
    TPadsShortText<16> LayerLetter;

    // Teardrop sizes and flags, and the jumper a corner starts or ends.
    struct TRare {
        double PadTeardropWidth = 0;
        double PadTeardropLength = 0;
        double NetTeardropWidth = 0;
        double NetTeardropLength = 0;
        AnsiString PadTeardropFlags;
        AnsiString NetTeardropFlags;
        AnsiString JumperName;
        AnsiString JumperEnd;
    };
    // Being const, it cannot allocate rare_, so reading the rare values of a plain corner does not
    // cost it the extra block. Writing goes through MutableRare.
    const TRare& Rare() const;
    TRare& MutableRare();

private:
    // Null at first, so a corner without rare values pays for one pointer instead of four numbers
    // and four strings. The unique_ptr also makes corners impossible to copy implicitly.
    std::unique_ptr<TRare> rare_;
};
