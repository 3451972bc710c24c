// PADS Logic graphics: corners, pieces, texts, attribute labels, fonts and
// terminals, the CAE decal that holds them, the schematic decal library, and
// the rules by which pieces and texts become host schematic objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "ComBase.h"
#include "PadsModel.h"

struct ISch_Label;
struct ISch_Component;
struct ISch_ServerInterface;

struct TPadsLogicPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPadsLogicPoint& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const TPadsLogicPoint& o) const { return !(*this == o); }
};

class TPadsLogicFontInfo {
public:
    AnsiString FontName;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

class TPadsLogicCoord {
public:
    bool IsStraight = true;
    TPadsLogicPoint Point;
    double StartAngle = 0;
    double SweepAngle = 0;
    TPadsLogicPoint BoxCorner1;
    TPadsLogicPoint BoxCorner2;
};

// Logic piece kinds.
enum : uint8_t { cLogicPieceOpen = 0, cLogicPieceClosed = 1, cLogicPieceCircle = 2, cLogicPieceCopperOpen = 3,
                 cLogicPieceCopperClosed = 4 };

class TPadsLogicPiece {
public:
    TPadsLogicPiece() = default;
    TPadsLogicPiece(const TPadsLogicPiece&) = delete;
    TPadsLogicPiece& operator=(const TPadsLogicPiece&) = delete;
    virtual ~TPadsLogicPiece();

    void AddCorner(TPadsLogicCoord* corner) { Corners.push_back(corner); }
    int CornerCount() const { return static_cast<int>(Corners.size()); }
    TPadsLogicCoord* GetCorner(int index) const { return Corners[static_cast<size_t>(index)]; }
    // 1, 2 or 3 by the width.
    int32_t LineWidthClass() const;
    // Makes the host objects of the piece and appends them to list (each
    // entry an ISch_BasicContainer* holding one reference, see
    // ReleaseHostObjectList); false when the piece cannot be drawn. Without
    // a server the host's schematic server is used.
    virtual bool CreateHostPrimitives(TList& list, ISch_ServerInterface* server = nullptr);  // 0

    uint8_t Kind = cLogicPieceOpen;
    int32_t Width = 10;
    int32_t LineStyle = 255;
    std::vector<TPadsLogicCoord*> Corners;  // owned
};

class TPadsLogicCirclePiece : public TPadsLogicPiece {
public:
    bool CreateHostPrimitives(TList& list, ISch_ServerInterface* server = nullptr) override;
};

class TPadsLogicCopperClosedPiece : public TPadsLogicPiece {
public:
    bool CreateHostPrimitives(TList& list, ISch_ServerInterface* server = nullptr) override;
};

class TPadsLogicText {
public:
    TPadsLogicText() = default;
    TPadsLogicText(const TPadsLogicText&) = delete;
    TPadsLogicText& operator=(const TPadsLogicText&) = delete;
    virtual ~TPadsLogicText();

    int32_t TextJustification() const;
    virtual void ApplyTo(ISch_Label* label);  // 0
    bool IsField() const { return DisplayFlag; }

    TPadsLogicPoint Position;
    bool RotationFlag = false;
    int32_t Height = 0;
    int32_t Width = 0;
    // The first display flag; on a free text or a line item's text that
    // names a title field it marks that field (IsField).
    bool DisplayFlag = true;
    std::unique_ptr<TPadsLogicFontInfo> Font;
    uint8_t Justification = 0;
    AnsiString Text;
    uint32_t RawJustification = 0;
    int32_t LibraryValue1 = 0;
    int32_t LibraryValue2 = 0;
    bool SecondDisplayFlag = true;
};

class TPadsLogicAttributeLabel : public TPadsLogicText {
public:
    int32_t LabelJustification() const;
    void ApplyTo(ISch_Label* label) override;
    AnsiString AttributeName;
};

class TPadsLogicLine {
public:
    TPadsLogicLine() = default;
    TPadsLogicLine(const TPadsLogicLine&) = delete;
    TPadsLogicLine& operator=(const TPadsLogicLine&) = delete;
    ~TPadsLogicLine();

    void SetPieceCount(int count);
    void SetPiece(int index, TPadsLogicPiece* piece);
    int PieceCount() const { return static_cast<int>(Pieces.size()); }
    TPadsLogicPiece* GetPiece(int index) const { return Pieces[static_cast<size_t>(index)]; }
    void SetTextCount(int count);
    void SetText(int index, TPadsLogicText* text);
    int TextCount() const { return static_cast<int>(Texts.size()); }
    TPadsLogicText* GetText(int index) const { return Texts[static_cast<size_t>(index)]; }

    AnsiString Name;
    TPadsLogicPoint Position;
    std::vector<TPadsLogicPiece*> Pieces;  // owned; a slot may stay nil
    std::vector<TPadsLogicText*> Texts;    // owned; a slot may stay nil
};

class TPadsLogicTerminal {
public:
    bool OrientationBit1() const;
    bool OrientationBit2() const;

    TPadsLogicPoint Position;
    bool RotationFlag = false;
    uint8_t Orientation = 0;
    int32_t RawOrientation = 0;
    TPadsLogicPoint FirstLabelPosition;
    bool FirstLabelFlag = false;
    uint8_t FirstLabelJustification = 0;
    TPadsLogicPoint SecondLabelPosition;
    bool SecondLabelFlag = false;
    uint8_t SecondLabelJustification = 0;
    AnsiString PinDecalName;
    TPadsLogicPoint PLinePosition;
    bool PLineFlag = false;
    uint8_t PLineJustification = 0;
    TPadsLogicPoint PLineSecondPosition;
    bool PLineSecondFlag = false;
    uint8_t PLineSecondJustification = 0;
    uint8_t TerminalFlags = 0;
};

class TPadsLogicDecal : public TPadsObject {
public:
    ~TPadsLogicDecal() override;

    void AddLabel(TPadsLogicAttributeLabel* label) { Labels.push_back(label); }
    void AddPiece(TPadsLogicPiece* piece) { Pieces.push_back(piece); }
    void AddText(TPadsLogicText* text) { Texts.push_back(text); }
    void AddTerminal(TPadsLogicTerminal* terminal) { Terminals.push_back(terminal); }
    int PieceCount() const { return static_cast<int>(Pieces.size()); }
    TPadsLogicPiece* GetPiece(int index) const { return Pieces[static_cast<size_t>(index)]; }
    int TerminalCount() const { return static_cast<int>(Terminals.size()); }
    TPadsLogicTerminal* GetTerminal(int index) const { return Terminals[static_cast<size_t>(index)]; }
    bool NamesVisible() const { return (Flags & (8 | 16)) == 0; }
    bool NumbersVisible() const { return (Flags & 16) == 0; }
    // Exact attribute name.
    TPadsLogicAttributeLabel* FindLabel(const AnsiString& attributeName) const;
    bool CreatePieceObjects(TList& list, ISch_ServerInterface* server = nullptr);
    bool AddTextsTo(ISch_Component* component, ISch_ServerInterface* server = nullptr);

    AnsiString Name;
    TPadsLogicPoint Origin;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int32_t Value4 = 0;
    int32_t Flags = 0;
    int32_t Value5 = 0;
    std::unique_ptr<TPadsLogicFontInfo> Font1;
    std::unique_ptr<TPadsLogicFontInfo> Font2;
    std::vector<TPadsLogicAttributeLabel*> Labels;  // owned
    std::vector<TPadsLogicPiece*> Pieces;           // owned
    std::vector<TPadsLogicText*> Texts;             // owned
    std::vector<TPadsLogicTerminal*> Terminals;     // owned
};

// A sorted name list of decals that owns them (the schematic decal library
// loader's result).
class TPadsLogicDecalList : public TStringList_AutoDestructObjects {
public:
    TPadsLogicDecalList() : TStringList_AutoDestructObjects(false, true) {}
    TPadsLogicDecal* Decal(int index) const { return ItemAs<TPadsLogicDecal>(index); }
};

// The decal lists the user chose, searched in the order they were added.
class TPadsSchDecalLibrary {
public:
    TPadsSchDecalLibrary() = default;
    TPadsSchDecalLibrary(const TPadsSchDecalLibrary&) = delete;
    TPadsSchDecalLibrary& operator=(const TPadsSchDecalLibrary&) = delete;
    ~TPadsSchDecalLibrary() { Clear(); }
    void AddLibrary(TPadsLogicDecalList* list) { Lists.push_back(list); }
    void Clear();
    TPadsLogicDecal* FindDecal(const AnsiString& name) const;
    int LibraryCount() const { return static_cast<int>(Lists.size()); }

    std::vector<TPadsLogicDecalList*> Lists;  // owned
};

// Arc geometry of a Logic arc corner, in host terms.
struct TPadsLogicArcShape {
    TPadsLogicPoint Center;
    int32_t Radius = 0;
    double StartAngle = 0;
    double EndAngle = 0;
};
TPadsLogicArcShape LogicArcOfCorner(const TPadsLogicCoord& corner);
double NormalizeLogicAngle(double angle);

// Lets go of the objects a CreateHostPrimitives list holds and empties it.
void ReleaseHostObjectList(TList& list);
