// Graphic records: the drawing primitives of library bodies (type codes 40
// to 48) and of schematic pages (55 to 62, with a 52-byte instance header).
#pragma once

#include <vector>

#include "DboObjects.h"

class TDboGraphicInstance;

class TDboVertex : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboVertex)
    int16_t X = 0;
    int16_t Y = 0;

protected:
    void Fields(TDboFields& f) override;  // Y first
};

class TDboVertices : public TDboSimpleObjectList<TDboVertex> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboVertices)
    TDboVertex* AddVertex(int x, int y);
    TDboVertex* GetVertex(int index) const;
};

// The instance header of a page graphic; its RotColMirr is the owner's.
class TDboGraphicInstanceData : public TDboStorableObject {
public:
    TDboGraphicInstanceData(TDboBaseDesign* design, TDboGraphicInstance* owner, uint8_t pageCode, uint8_t libCode);
    DBO_CLASS(TDboGraphicInstanceData)

    uint8_t Header[13] = {};
    int32_t GR_ID = 0;
    int16_t BoundingBoxLeft = 0;
    int16_t BoundingBoxTop = 0;
    int16_t BoundingBoxRight = 0;
    int16_t BoundingBoxBottom = 0;
    int16_t LocationX = 0;
    int16_t LocationY = 0;
    uint8_t ObjectType = 0;
    uint8_t Unknown = 0;
    int32_t Name = 0x02020000;
    int32_t Owner = 0xFFFF;
    int32_t DefiningGraphicObject = 0;
    int32_t HatchStyle = 0;
    uint8_t UsrData1 = 1;
    uint8_t UsrData2 = 0;
    uint8_t ObjectType2 = 0;

protected:
    void Fields(TDboFields& f) override;

private:
    TDboGraphicInstance* FOwnerObject;
};

class TDboGraphicInstance : public TDboObject {
public:
    // withHeader: a page kind, stored with its instance header.
    TDboGraphicInstance(TDboBaseDesign* design, uint8_t code, bool withHeader);
    DBO_CLASS(TDboGraphicInstance)

    virtual void VersionExtra(TDboFields& f);  // UnknownV9 under version 2
    TDboGraphicInstanceData* GetInstanceData() const { return FInstanceData.get(); }

    uint8_t UnknownV9[8] = {};

protected:
    void Fields(TDboFields& f) override;
    virtual void OwnFields(TDboFields& f) {}

    std::unique_ptr<TDboGraphicInstanceData> FInstanceData;
};

class TDboBox : public TDboGraphicInstance {
public:
    explicit TDboBox(TDboBaseDesign* d, bool header = true) : TDboGraphicInstance(d, header ? 55 : 40, header) {}
    DBO_CLASS(TDboBox)
    int32_t UpperLeftX = 0, UpperLeftY = 0, LowerRightX = 0, LowerRightY = 0;
    int32_t LineStyle = 0, LineWidth = 0, FillStyle = 0, BoxHatchStyle = 0;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboLine : public TDboGraphicInstance {
public:
    explicit TDboLine(TDboBaseDesign* d, bool header = true) : TDboGraphicInstance(d, header ? 56 : 41, header) {}
    DBO_CLASS(TDboLine)
    int32_t LStartX = 0, LStartY = 0, LEndX = 0, LEndY = 0, LineStyle = 0, LineWidth = 0;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboArc : public TDboGraphicInstance {
public:
    explicit TDboArc(TDboBaseDesign* d, bool header = true) : TDboGraphicInstance(d, header ? 57 : 42, header) {}
    DBO_CLASS(TDboArc)
    int32_t BoundBoxLeft = 0, BoundBoxTop = 0, BoundBoxRight = 0, BoundBoxBott = 0;
    int32_t AStartX = 0, AStartY = 0, AEndX = 0, AEndY = 0, LineStyle = 0, LineWidth = 0;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboEllipse : public TDboGraphicInstance {
public:
    explicit TDboEllipse(TDboBaseDesign* d, bool header = true) : TDboGraphicInstance(d, header ? 58 : 43, header) {}
    DBO_CLASS(TDboEllipse)
    int32_t BoundBoxLeft = 0, BoundBoxTop = 0, BoundBoxRight = 0, BoundBoxBott = 0;
    int32_t LineStyle = 0, LineWidth = 0, FillStyle = 0, EllipseHatchStyle = 0;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboFilledGraphic : public TDboGraphicInstance {
public:
    explicit TDboFilledGraphic(TDboBaseDesign* d, bool header = true)
        : TDboGraphicInstance(d, header ? 59 : 44, header), Vertices(d) {}
    DBO_CLASS(TDboFilledGraphic)
    int32_t LineStyle = 0, LineWidth = 0, FillStyle = 0, HatchStyle = 0;
    TDboVertices Vertices;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboPolyLine : public TDboGraphicInstance {
public:
    explicit TDboPolyLine(TDboBaseDesign* d, bool header = true)
        : TDboGraphicInstance(d, header ? 60 : 45, header), Vertices(d) {}
    DBO_CLASS(TDboPolyLine)
    virtual void StyleExtra(TDboFields& f) {}  // between LineWidth and the vertices
    int32_t LineStyle = 0, LineWidth = 0;
    TDboVertices Vertices;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboCommentText : public TDboGraphicInstance {
public:
    explicit TDboCommentText(TDboBaseDesign* d, bool header = true)
        : TDboGraphicInstance(d, header ? 61 : 46, header) {}
    DBO_CLASS(TDboCommentText)
    int32_t BoundBoxLeft = 0, BoundBoxTop = 0, BoundBoxRight = 0, BoundBoxBott = 0;
    int32_t TxtLocationX = 0, TxtLocationY = 0;
    int32_t FontID = 0;  // only the low 16 bits are kept
    AnsiString Txt;

protected:
    void OwnFields(TDboFields& f) override;
};

class TDboBitmap : public TDboGraphicInstance {
public:
    explicit TDboBitmap(TDboBaseDesign* d, bool header = true) : TDboGraphicInstance(d, header ? 62 : 47, header) {}
    DBO_CLASS(TDboBitmap)

    // A packed device-independent bitmap (information header, colour table,
    // pixel bits), or an empty block to clear it. Sets the size from the
    // header and the offset to 0.
    void SetBitmap(const std::vector<uint8_t>& dib);
    // Writes the block as a .bmp file; false when the file cannot be written.
    bool SaveBmpFile(const AnsiString& fileName) const;
    // Where the pixel bits start in a .bmp file of this block: the file
    // header, the information header, the colour table and the colour masks.
    uint32_t PixelDataOffset() const;

    int32_t BoundBoxLeft = 0, BoundBoxTop = 0, BoundBoxRight = 0, BoundBoxBott = 0;
    int32_t OffsetX = 0, OffsetY = 0, Width = 0, Height = 0;
    int32_t BmpLen = 0;
    std::vector<uint8_t> Bmp;

protected:
    void OwnFields(TDboFields& f) override;
};

// Library kinds: the same fields without the instance header and without
// the version extra.
#define DBO_LIB_GRAPHIC(Name, Base)                                         \
    class Name : public Base {                                              \
    public:                                                                 \
        explicit Name(TDboBaseDesign* d) : Base(d, false) {}                \
        DBO_CLASS(Name)                                                     \
        void VersionExtra(TDboFields&) override {}                      \
    };

DBO_LIB_GRAPHIC(TDboLibBox, TDboBox)
DBO_LIB_GRAPHIC(TDboLibLine, TDboLine)
DBO_LIB_GRAPHIC(TDboLibArc, TDboArc)
DBO_LIB_GRAPHIC(TDboLibEllipse, TDboEllipse)
DBO_LIB_GRAPHIC(TDboLibFilledGraphic, TDboFilledGraphic)
DBO_LIB_GRAPHIC(TDboLibPolyLine, TDboPolyLine)
DBO_LIB_GRAPHIC(TDboLibCommentText, TDboCommentText)
DBO_LIB_GRAPHIC(TDboLibBitmap, TDboBitmap)
#undef DBO_LIB_GRAPHIC

// A polyline inside an IEEE symbol: one more byte before its vertices.
class TDboLibIEEEPolyLine : public TDboPolyLine {
public:
    explicit TDboLibIEEEPolyLine(TDboBaseDesign* d) : TDboPolyLine(d, false) {}
    DBO_CLASS(TDboLibIEEEPolyLine)
    void VersionExtra(TDboFields&) override {}
    void StyleExtra(TDboFields& f) override { f.Byte("Unknown", Unknown); }
    uint8_t Unknown = 0;
};

class TDboGraphicInstanceList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboGraphicInstanceList)
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
    TDboGraphicInstance* GetGraphic(int index) const;
};

// The nested list of an IEEE symbol: library kinds 40 to 46 only.
class TDboLibIEEEGraphicInstanceList : public TDboGraphicInstanceList {
public:
    using TDboGraphicInstanceList::TDboGraphicInstanceList;
    DBO_CLASS(TDboLibIEEEGraphicInstanceList)
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
};

class TDboLibIEEE : public TDboGraphicInstance {
public:
    explicit TDboLibIEEE(TDboBaseDesign* d) : TDboGraphicInstance(d, 48, false), Graphics(d) {}
    DBO_CLASS(TDboLibIEEE)
    void VersionExtra(TDboFields&) override {}
    uint8_t Unknown1 = 48;
    int16_t Unknown2 = -1;
    int16_t LocationX = 0;
    int16_t LocationY = 0;
    TDboLibIEEEGraphicInstanceList Graphics;
    AnsiString IEEESym;

protected:
    void OwnFields(TDboFields& f) override;
};

// A new record of the class of a type code; none for other codes.
TDboGraphicInstance* CreateDboGraphicByType(TDboBaseDesign* design, int code);

// Page graphics take process-wide increasing ids; an export starts them
// again at 1 so that one document always gives the same file.
void ResetGraphicIDs();
