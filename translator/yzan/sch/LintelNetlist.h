// The netlist section: component instances by reference designator, nets
// with their nodes, net classes and class-to-class rules. It makes no host
// objects of its own; the design build asks it for values by designator,
// for the net of a pin, places instances' components from the project's
// schematic library, and labels pins of different components that touch.
#pragma once

#include <unordered_map>

#include "LintelAttr.h"
#include "LintelObjects.h"

namespace lintel {

class TOrvelCompDef;
class TOrvelSheet;

class TOrvelNode : public TOrvelObject {
public:
    explicit TOrvelNode(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 29; }
    void Load() override;
    AnsiString RefDes;
    AnsiString PinDes;
};

class TOrvelCompInst : public TOrvelObject {
public:
    explicit TOrvelCompInst(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 28; }
    void Load() override;
    AnsiString RefDes;
    AnsiString CompRef;
    AnsiString OriginalName;
    AnsiString CompValue;
    AnsiString PatternName;
    TOwnedList<TOrvelAttr> Attrs;
    TOwnedList<TOrvelAttr> SimAttrs;
};

class TOrvelNet : public TOrvelObject {
public:
    explicit TOrvelNet(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 30; }
    void Load() override;
    AnsiString Name;
    bool IsPlane = false;
    bool IsVisible = true;
    AnsiString PlaneColor;
    TOwnedList<TOrvelNode> Nodes;
    TOwnedList<TOrvelAttr> Attrs;
};

class TOrvelNetClass : public TOrvelObject {
public:
    explicit TOrvelNetClass(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 31; }
    void Load() override;
    AnsiString Name;
    std::vector<AnsiString> NetNames;
    TOwnedList<TOrvelAttr> Attrs;
};

class TOrvelClassToClass : public TOrvelObject {
public:
    explicit TOrvelClassToClass(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 32; }
    void Load() override;
    AnsiString ClassName1;
    AnsiString ClassName2;
    TOwnedList<TOrvelAttr> Attrs;
};

// One point where pins of different components touch.
struct TPinsTouchInfo {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Orientation = 0;
    TOrvelSheet* Sheet = nullptr;
    std::vector<std::pair<AnsiString, AnsiString>> Nodes;  // designator, pin
};

class TOrvelNetlist : public TOrvelObject {
public:
    explicit TOrvelNetlist(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 33; }
    void Load() override;

    // The first instance of the designator (case ignored); nil when none.
    TOrvelCompInst* FindCompInst(const AnsiString& refDes) const;
    AnsiString GetCompValue(const AnsiString& refDes) const;
    AnsiString GetOriginalName(const AnsiString& refDes) const;
    TOrvelCompDef* GetCompDef(const AnsiString& refDes) const;
    AnsiString GetLinkValue(const AnsiString& refDes) const;
    // Exact, case-sensitive designators; the first net in file order.
    AnsiString FindNetOfPin(const AnsiString& refDes, const AnsiString& pinDes) const;
    void PlaceLibraryComponent(const AnsiString& refDes, ComPtr<ISch_Component>& component,
                               const AnsiString& libName) const;
    bool PlaceTouchingPinLabels(TOrvelSheet& sheet) const;

    AnsiString Name;
    TOwnedList<TOrvelAttr> GlobalAttrs;
    TOwnedList<TOrvelCompInst> CompInsts;  // file order
    TOwnedList<TOrvelNet> Nets;
    TOwnedList<TOrvelNetClass> NetClasses;
    TOwnedList<TOrvelClassToClass> ClassToClassRules;

private:
    // Lookup indexes (exact node texts; designators without regard to case).
    mutable std::unordered_map<AnsiString, TOrvelCompInst*> instIndex_;
    mutable size_t instIndexSize_ = 0;
    mutable std::unordered_map<AnsiString, AnsiString> nodeIndex_;
    mutable size_t nodeIndexSize_ = 0;
    void AddTouchLabel(const TOrvelNet& net, const TPinsTouchInfo& touch, ISch_Document* document) const;
};

}  // namespace lintel
