// The node rule of every file tree of the Y-ZAN wizard: a node shows a file
// or document name with the icon of its kind and carries the file object;
// a file node with items has one child per document the file will produce.
#pragma once

#include "SysUtils.h"

class TdxTreeList;
class TdxTreeListNode;

// The document kind whose icon a name shows: the Y-ZAN kinds, "CSV" and
// "MDB" by extension (any case), else what the host calls the file.
AnsiString WizardNodeKind(const AnsiString& fileName);
void SetNodeIcon(TdxTreeListNode* node, const AnsiString& fileName);
// A node for the file under parent (a top node for none); with items, one
// child per name the file object reports. Answers the new node.
TdxTreeListNode* AddFileNode(TdxTreeList* tree, TdxTreeListNode* parent, const AnsiString& fileName, void* object,
                             bool withItems);
