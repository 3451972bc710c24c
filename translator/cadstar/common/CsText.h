// Texts, attribute text locations and attributes: the text properties they
// share (anchor, alignment, justification, orientation, mirror).
#pragma once

#include "CsObject.h"

class TCsTextProp : public TCsObject {
public:
    AnsiString TextCodeId;
    AnsiString LayerId;
    TCsPoint Position;
    uint8_t Alignment = 0;      // 0 none; 1..9 bottom/centre/top by left/centre/right column
    uint8_t Justification = 0;  // 0 left, 1 centre, 2 right
    double Orientation = 0;     // archive angle units
    bool Mirror = false;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    void AssignTextProp(const TCsTextProp& other);
    // Moves the anchor (host units) from the text's alignment point to its
    // bottom left: W text width, H block height, L line height.
    void AdjustForAlignment(int32_t w, int32_t h, int32_t l, int32_t& x, int32_t& y) const;
};

class TCsText : public TCsTextProp {
public:
    AnsiString Id;
    AnsiString Text;  // may hold line feeds
    bool ParseTokens(TStringTokenizer& tokens) override;
    void GetLines(std::vector<AnsiString>& lines) const;
    void SetTextValue(const AnsiString& text) { Text = text; }
    const AnsiString& GetTextValue() const { return Text; }
    void ScaleAbout(const TCsPoint& centre, double factor) { Position.ScaleAbout(centre, factor); }
};

class TCsTextLoc : public TCsTextProp {
public:
    AnsiString AttributeId;
    AnsiString AttrRef;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsAttrLoc : public TCsTextProp {
public:
    bool ParseTokens(TStringTokenizer& tokens) override;
};

class TCsAttribute : public TCsObject {
public:
    AnsiString Id;
    AnsiString Value;
    TCsAttrLoc Location;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};
