// The layout's dimensions (DIMENSIONS): linear dimensions with their
// extension line, dimension line, arrows and text, and the host linear
// dimensions they become.
#pragma once

#include "CsPcbArchive.h"
#include "CsPcbText.h"

struct IPCB_LinearDimension;

class TCsDimensionArrow : public TCsObject {
public:
    double ArrowSize = 0;  // archive units
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsDimensionText : public TCsObject {
public:
    double TextNumber = 0;  // archive units: the gap between the line and its text
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsDimExtensionLine : public TCsObject {
public:
    AnsiString Id;
    std::vector<TCsPoint> Points;
    double FirstDistance = 0, SecondDistance = 0;  // archive units
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsDimLinearLine : public TCsObject {
public:
    AnsiString Id;
    std::vector<TCsPoint> Points;
    bool External = false;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsDimension : public TCsObject {
public:
    int DimensionKind = 0;
    AnsiString LayerId, SecondWord;
    TCsPcbText Text;
    AnsiString Units, Reference;
    TCsDimensionArrow Arrow;
    TCsDimensionText DimText;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The host dimension (with its handle), or none with a message saying why.
    virtual ComPtr<IPCB_Primitive> CreateHostDimension(const TCsPcbAssignments& assignments);
};

class TCsLinearDimension : public TCsDimension {
public:
    TCsDimExtensionLine ExtensionLine;
    TCsDimLinearLine LinearLine;
    TCsLinearDimension() { DimensionKind = 1; }
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    ComPtr<IPCB_Primitive> CreateHostDimension(const TCsPcbAssignments& assignments) override;
};

class TCsDimensionMgr : public TCsObject {
public:
    TCsList<TCsLinearDimension> LinearDimensions;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The first n points of the line as the dimension's references, and its
// two extension settings; false when the line or the dimension has fewer.
bool SetReferences(const TCsDimExtensionLine& line, IPCB_LinearDimension* dimension, int32_t n);
// The direction from the line's first point to its second, 0 <= angle < 360.
bool DimensionAngle(const TCsDimLinearLine& line, double& degrees);
void ApplyDimensionProperties(const TCsDimension& dimension, IPCB_LinearDimension* host,
                              const TCsPcbAssignments& assignments);
// The text's code and place on the dimension; false when its code is unknown.
bool ApplyDimensionText(const TCsPcbText& text, IPCB_LinearDimension* host, const TCsPcbAssignments& assignments);
