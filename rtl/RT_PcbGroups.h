// Wrappers of the host's grouping objects: components, nets, object classes
// and the two from-to kinds.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "RT_PcbObjects.h"

// A footprint placement with its designator and comment texts. The layer
// travels as its legacy number; net and link are not exchanged.
class TPcbComponent : public TPcbGroupObject {
public:
    explicit TPcbComponent(PcbHandle handle = nullptr);

    static constexpr size_t PatternLength = 250;

    int32_t ChannelOffset = 0;
    int32_t ComponentKind = 0;
    PcbHandle NameText = nullptr;     // the designator's text object
    PcbHandle CommentText = nullptr;  // the comment's text object
    ShortString Pattern;              // at most 250 characters
    uint8_t NameOn = 0;
    uint8_t CommentOn = 0;
    int32_t ComponentValue1 = 0;
    double Rotation = 0;
    uint8_t ComponentByte1 = 0;
    int32_t ComponentExValue1 = 0;
    uint8_t ComponentExByte1 = 0, ComponentExByte2 = 0;
    int32_t ComponentExValue2 = 0;
    ShortString SourceLink1, SourceLink2, SourceLink3, SourceLink4;
    ShortString SourceLink5, SourceLink6, SourceLink7, SourceLink8;
    ShortString Default3DModel;

    int32_t Exchange(uint8_t direction) override;
    // The designator object's text; empty without one.
    ShortString GetName() override;
    double GetRotation() override;
};

class TPcbNet : public TPcbGroupObject {
public:
    explicit TPcbNet(PcbHandle handle = nullptr);

    ShortString Name;
    uint8_t NetByte = 0;
    int32_t NetValue = 0;

    // Only the object word, name and the two host values travel.
    int32_t Exchange(uint8_t direction) override;
    ShortString GetName() override;
};

// A named member list (net class, component class ...).
class TPCBObjectClass : public TPCBObject {
public:
    explicit TPCBObjectClass(PcbHandle handle = nullptr);

    ShortString Name;
    uint8_t ClassByte1 = 0;
    uint8_t ClassByte2 = 0;
    TStringList Members;

    // A store replaces the host's members with Members; a fetch appends the
    // host's members to Members (it does not empty it first).
    int32_t Exchange(uint8_t direction) override;
};

class TPcbFromTo : public TPCBObject {
public:
    explicit TPcbFromTo(PcbHandle handle = nullptr);

    int32_t X2 = 0, Y2 = 0;
    uint8_t FromToByte1 = 0, FromToByte2 = 0;

    // Moves the net, no layer.
    int32_t Exchange(uint8_t direction) override;
    int32_t GetX2() override;
    int32_t GetY2() override;
    uint8_t GetFromToByte1() override;
    uint8_t GetFromToByte2() override;
    void SetX2(int32_t x) override;
    void SetY2(int32_t y) override;
    void SetFromToByte1(uint8_t v) override;
    void SetFromToByte2(uint8_t v) override;
};

class TPcbManualFromTo : public TPCBObject {
public:
    explicit TPcbManualFromTo(PcbHandle handle = nullptr);

    ShortString ManualText1, ManualText2, ManualText3;
    int32_t ManualValue = 0;

    int32_t Exchange(uint8_t direction) override;
};

// The first net of a board whose name equals name byte for byte; nil when
// none. The caller frees the wrapper.
TPcbNet* FindPcbNetByName(PcbHandle board, const ShortString& name);
