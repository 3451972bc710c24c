/*
 * Fills a tree with file nodes whose icon follows from the name alone, while the attached address
 * leads back to the file object. AddFileNode asks yzanwizard::FileOfObject for the interface
 * behind that address when child rows are wanted.
 */
#include "YZANWizardNodes.h"

#include "YZANDocIcons.h"
#include "YZANWizardProjects.h"
#include "dxTL.h"

AnsiString WizardNodeKind(const AnsiString& fileName) {
    const AnsiString extension = UpperCase(ExtractFileExt(fileName));
    if (extension == ".CSV") return "CSV";
    if (extension == ".MDB") return "MDB";
    return YZANDocKindOfFile(fileName);
}

void SetNodeIcon(TdxTreeListNode* node, const AnsiString& fileName) {
    const int index = GetDocIconIndex(WizardNodeKind(fileName));
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

TdxTreeListNode* AddFileNode(TdxTreeList* tree, TdxTreeListNode* parent, const AnsiString& fileName, void* object,
                             bool withItems) {
    TdxTreeListNode* node = parent ? parent->AddChild() : tree->Add();
    node->SetStrings(0, fileName);
    node->SetData(object);
    SetNodeIcon(node, fileName);
    if (!withItems) return node;
    // An address that yields no interface leaves the count at zero, so the node is still returned,
    // without children.
    ComPtr<IYZANImporter_AsciiFile> file = yzanwizard::FileOfObject(object);
    int32_t count = 0;
    if (file) OleCheck(file->GetItemCount(count));
    for (int32_t i = 0; i < count; ++i) {
        WideString item;
        OleCheck(file->GetItem(i, item));
        TdxTreeListNode* child = node->AddChild();
        child->SetStrings(0, WideToAnsiString(item));
        // Children carry the parent's object, so selecting a document row leads to the file
        // producing it.
        child->SetData(object);
        SetNodeIcon(child, WideToAnsiString(item));
    }
    return node;
}
