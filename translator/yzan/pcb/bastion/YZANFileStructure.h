// The netlist structure of a Y-ZAN file: a light tree of the component
// instances, nets (with their nodes) and net classes that the schematic
// side compares against. Names are unique in each list, compared without
// regard to case; a second record of a name is dropped with all it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AbstractObject.h"
#include "SysUtils.h"

class TBasicObject : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TBasicObject, TAdaptedObject)
};

class TFileNode : public TBasicObject {
    QUORIN_ADAPTED_CLASS(TFileNode, TBasicObject)
public:
    explicit TFileNode(int32_t line) : SourceLine(line) {}
    int32_t SourceLine;
};

// Named nodes kept sorted by name (case ignored), unique.
template <class T>
class TFileNodeList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    T* Item(int32_t index) const {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    T* Find(const AnsiString& name) const;
    // nullptr, and nothing added, when the name is there.
    T* Add(std::unique_ptr<T> node);

private:
    std::vector<std::unique_ptr<T>> items_;
};

class TFileNode_Attr : public TFileNode {
    QUORIN_ADAPTED_CLASS(TFileNode_Attr, TFileNode)
public:
    TFileNode_Attr(int32_t line, const AnsiString& name, const AnsiString& value)
        : TFileNode(line), Name(name), Value(value) {}
    AnsiString Name, Value;
};

class TFileNode_CompInst : public TFileNode {
    QUORIN_ADAPTED_CLASS(TFileNode_CompInst, TFileNode)
public:
    TFileNode_CompInst(int32_t line, const AnsiString& name, const AnsiString& value, const AnsiString& originalName)
        : TFileNode(line), Name(name), CompValue(value), OriginalName(originalName) {}
    TFileNode_Attr* AddAttr(int32_t line, const AnsiString& name, const AnsiString& value);
    AnsiString Name, CompValue, OriginalName;
    TFileNodeList<TFileNode_Attr> Attrs;
};

class TFileNode_Node : public TFileNode {
    QUORIN_ADAPTED_CLASS(TFileNode_Node, TFileNode)
public:
    TFileNode_Node(int32_t line, const AnsiString& component, const AnsiString& pin)
        : TFileNode(line), Component(component), Pin(pin) {}
    AnsiString Component, Pin;
};

class TFileNode_Net : public TFileNode {
    QUORIN_ADAPTED_CLASS(TFileNode_Net, TFileNode)
public:
    TFileNode_Net(int32_t line, const AnsiString& name) : TFileNode(line), Name(name) {}
    // Duplicates are kept, in the order added.
    TFileNode_Node* AddNode(int32_t line, const AnsiString& component, const AnsiString& pin);
    TFileNode_Attr* AddAttr(int32_t line, const AnsiString& name, const AnsiString& value);
    int32_t NodeCount() const { return static_cast<int32_t>(Nodes.size()); }
    TFileNode_Node* Node(int32_t index) const;
    AnsiString Name;
    std::vector<std::unique_ptr<TFileNode_Node>> Nodes;
    TFileNodeList<TFileNode_Attr> Attrs;
};

class TFileNode_NetClass : public TFileNode {
    QUORIN_ADAPTED_CLASS(TFileNode_NetClass, TFileNode)
public:
    TFileNode_NetClass(int32_t line, const AnsiString& name) : TFileNode(line), Name(name) {}
    // False when the name is already there.
    bool AddNet(const AnsiString& name);
    int32_t NetCount() const { return static_cast<int32_t>(Nets.size()); }
    AnsiString NetName(int32_t index) const;  // empty outside the list
    AnsiString Name;
    std::vector<AnsiString> Nets;  // sorted, case ignored
};

class TFileNode_Netlist : public TFileNode {
    QUORIN_ADAPTED_CLASS(TFileNode_Netlist, TFileNode)
public:
    TFileNode_Netlist(int32_t line, const AnsiString& name) : TFileNode(line), Name(name) {}
    TFileNode_CompInst* AddCompInst(int32_t line, const AnsiString& name, const AnsiString& value,
                                    const AnsiString& originalName);
    TFileNode_Net* AddNet(int32_t line, const AnsiString& name);
    TFileNode_NetClass* AddNetClass(int32_t line, const AnsiString& name);
    AnsiString Name;
    TFileNodeList<TFileNode_CompInst> CompInsts;
    TFileNodeList<TFileNode_Net> Nets;
    TFileNodeList<TFileNode_NetClass> NetClasses;
};

class TAsciiFileStructure : public TBasicObject {
    QUORIN_ADAPTED_CLASS(TAsciiFileStructure, TBasicObject)
public:
    // Set once; absent when the file has no netlist.
    void SetNetlist(std::unique_ptr<TFileNode_Netlist> netlist);
    std::unique_ptr<TFileNode_Netlist> Netlist;
};

// Parses the file and builds its structure; a read error raises.
std::unique_ptr<TAsciiFileStructure> BuildFileStructure(const AnsiString& fileName);

// Maps the structure's adapters in the plug-in's adapted-object manager.
void MapFileStructureAdapters();
