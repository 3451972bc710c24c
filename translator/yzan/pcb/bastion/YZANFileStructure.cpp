/*
 * Parses a netlist file and rebuilds its content as a tree of nodes, each carrying its source
 * line. BuildFileStructure runs the parser, then copies components, nets and net classes from the
 * parsed netlist into the tree through the Add methods. Named nodes sit in lists sorted by name
 * without regard to case, so lookup is a binary search and a name occurs once per list. An Add
 * method that refuses a duplicate name returns null, and the copying loops rely on that to skip
 * the duplicate's children.
 */
#include "YZANFileStructure.h"

#include <algorithm>

#include "OrvelDesign.h"
#include "YZANImport.h"

namespace {

bool NameLess(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; }

}  // namespace

template <class T>
T* TFileNodeList<T>::Find(const AnsiString& name) const {
    // The search is valid only while the list stays sorted by NameLess, so a Name must not change
    // once its node is in the list.
    auto at = std::lower_bound(items_.begin(), items_.end(), name,
                               [](const std::unique_ptr<T>& item, const AnsiString& n) { return NameLess(item->Name, n); });
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // name: looking for "B" in "A", "C" stops at "C", hence the equality test.
    return at != items_.end() && SameText((*at)->Name, name) ? at->get() : nullptr;
}

template <class T>
T* TFileNodeList<T>::Add(std::unique_ptr<T> node) {
    // A refused node is destroyed on return, since the list took ownership of it by value.
    if (Find(node->Name)) return nullptr;
    auto at = std::lower_bound(items_.begin(), items_.end(), node->Name,
                               [](const std::unique_ptr<T>& item, const AnsiString& n) { return NameLess(item->Name, n); });
    return items_.insert(at, std::move(node))->get();
}

TFileNode_Attr* TFileNode_CompInst::AddAttr(int32_t line, const AnsiString& name, const AnsiString& value) {
    return Attrs.Add(std::make_unique<TFileNode_Attr>(line, name, value));
}

TFileNode_Node* TFileNode_Net::AddNode(int32_t line, const AnsiString& component, const AnsiString& pin) {
    // Pins keep the order in which they are added, and repeats are kept, unlike the attributes.
    Nodes.push_back(std::make_unique<TFileNode_Node>(line, component, pin));
    return Nodes.back().get();
}

TFileNode_Attr* TFileNode_Net::AddAttr(int32_t line, const AnsiString& name, const AnsiString& value) {
    return Attrs.Add(std::make_unique<TFileNode_Attr>(line, name, value));
}

TFileNode_Node* TFileNode_Net::Node(int32_t index) const {
    return index >= 0 && index < NodeCount() ? Nodes[static_cast<size_t>(index)].get() : nullptr;
}

bool TFileNode_NetClass::AddNet(const AnsiString& name) {
    // Adding "B", "a", "b" leaves "a", "B"; the third call returns false.
    auto at = std::lower_bound(Nets.begin(), Nets.end(), name, NameLess);
    if (at != Nets.end() && SameText(*at, name)) return false;
    Nets.insert(at, name);
    return true;
}

AnsiString TFileNode_NetClass::NetName(int32_t index) const {
    return index >= 0 && index < NetCount() ? Nets[static_cast<size_t>(index)] : AnsiString();
}

TFileNode_CompInst* TFileNode_Netlist::AddCompInst(int32_t line, const AnsiString& name, const AnsiString& value,
                                                   const AnsiString& originalName) {
    return CompInsts.Add(std::make_unique<TFileNode_CompInst>(line, name, value, originalName));
}

TFileNode_Net* TFileNode_Netlist::AddNet(int32_t line, const AnsiString& name) {
    return Nets.Add(std::make_unique<TFileNode_Net>(line, name));
}

TFileNode_NetClass* TFileNode_Netlist::AddNetClass(int32_t line, const AnsiString& name) {
    return NetClasses.Add(std::make_unique<TFileNode_NetClass>(line, name));
}

void TAsciiFileStructure::SetNetlist(std::unique_ptr<TFileNode_Netlist> netlist) {
    // The first netlist stays; a later one is discarded.
    if (!Netlist) Netlist = std::move(netlist);
}

std::unique_ptr<TAsciiFileStructure> BuildFileStructure(const AnsiString& fileName) {
    auto structure = std::make_unique<TAsciiFileStructure>();
    TYZANRootRun run(fileName, nullptr, nullptr, nullptr, nullptr, nullptr);
    run.Root->Parse();
    // The parser's root still owns this netlist, so run must live until the copying is done.
    const TOrvelNetlist* netlist = run.Root->OwnedNetlist.get();
    // Without a netlist the caller gets a structure with none set, not a null pointer.
    if (!netlist) return structure;
    auto tree = std::make_unique<TFileNode_Netlist>(netlist->SourceLine, netlist->Name);
    // If "R1" is followed by "r1", the second is dropped along with its attributes.
    for (const auto& inst : netlist->CompInsts)
        if (TFileNode_CompInst* added = tree->AddCompInst(inst->SourceLine, inst->Name, inst->CompValue, inst->OriginalName))
            for (const auto& attr : inst->Attrs) added->AddAttr(attr->SourceLine, attr->Name, attr->Value);
    for (const auto& net : netlist->Nets)
        if (TFileNode_Net* added = tree->AddNet(net->SourceLine, net->Name)) {
            for (const auto& node : net->Nodes) added->AddNode(node->SourceLine, node->Component, node->Pin);
            for (const auto& attr : net->Attrs) added->AddAttr(attr->SourceLine, attr->Name, attr->Value);
        }
    // Members are stored as names only and are not checked against the tree's nets.
    for (const auto& netClass : netlist->NetClasses)
        if (TFileNode_NetClass* added = tree->AddNetClass(netClass->SourceLine, netClass->Name))
            for (const AnsiString& member : netClass->Members) added->AddNet(member);
    structure->SetNetlist(std::move(tree));
    return structure;
}
