// Drawing-style codes (line, text, terminal codes and attribute names), the
// code table that holds them, the technology record, the assignments and the
// layer record.
#pragma once

#include "CsObject.h"

class TCsLineCode : public TCsSetObject {
public:
    AnsiString Name;
    double Width = 0;   // archive units
    AnsiString Style;   // upper-cased
    bool ParseTokens(TStringTokenizer& tokens) override;
    bool ParseLineTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // Host schematic line width class 0..3 by the width in mils.
    int SchLineWidth() const;
    int SchLineStyle() const { return 0; }
};

class TCsFont : public TCsObject {
public:
    AnsiString Name;
    bool Bold = false;
    bool Italic = false;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsTextCode : public TCsSetObject {
public:
    AnsiString Name;
    double LineWidth = 0, Height = 0, Width = 0;  // archive units
    TCsFont Font;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsTerminalCode : public TCsSetObject {
public:
    AnsiString Name;
    bool Filled = false;
    uint8_t Shape = 0;  // 1 round, 3 plus, 4 cross, 5 star; 0 none read
    double Size1 = 0, Size2 = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsAttributeName : public TCsSetObject {
public:
    AnsiString Name;
    AnsiString Owner;  // upper-cased
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsCodeDefs : public TCsObject {
public:
    TCsSetObjectList<TCsLineCode> LineCodes;
    TCsSetObjectList<TCsTextCode> TextCodes;
    TCsSetObjectList<TCsAttributeName> AttributeNames;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsLineCode* FindLineCode(const AnsiString& id) const { return LineCodes.Find(id); }
    TCsTextCode* FindTextCode(const AnsiString& id) const { return TextCodes.Find(id); }
    TCsAttributeName* FindAttributeName(const AnsiString& id) const { return AttributeNames.Find(id); }
    // Takes the code; false for a duplicate Id, and the caller keeps it then.
    bool AddLineCode(std::unique_ptr<TCsLineCode>& code);
};

class TCsTechnology : public TCsObject {
public:
    double InterLineGap = 0;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The PCB and schematic assignments create the code table and store it here.
class TCsAssignments : public TCsObject {
public:
    std::unique_ptr<TCsCodeDefs> CodeDefs;
    TCsTechnology Technology;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsTextCode* FindTextCode(const AnsiString& id) const { return CodeDefs ? CodeDefs->FindTextCode(id) : nullptr; }
};

class TCsLayer : public TCsSetObject {
public:
    AnsiString Name;
    AnsiString Description;
    uint8_t LayerType = 0;  // 1..5, 7..11 by keyword; 0 none read
    uint8_t SubType = 0;    // 1 solder resist, 2 paste, 3 silkscreen, 4 placement
    AnsiString Bias;
    int32_t Number = 0;
    uint32_t HostLayer = 0;  // host layer value; 0 the empty layer until mapped
    AnsiString Material;
    double Thickness = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    AnsiString LayerTypeText() const;
    bool IsElectrical() const { return LayerType == 7 || LayerType == 10; }
};
