// A hierarchical design draws a child page once and places it several
// times; its hierarchy records hold, per placement path, the occurrence data
// of each part, block and title block. The import makes one sheet per page,
// so before any sheet is made this pass rewrites the design in memory:
// values equal in every occurrence become the object's own; values that
// differ are gathered as named properties of the top-level object leading to
// them ("<holder>_PartReference", "<holder>_Value", "<holder>_<property>"),
// and the child object refers to them with "=" + that name.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "DboDesign.h"

struct TRecordHolder {
    int32_t Id = 0;
    TDboPlacedObject* Object = nullptr;  // a part or a hierarchical block
    std::vector<TDboHierarchyRecord*> Records;
    AnsiString Name;
};

struct TTitleBlockHolder {
    int32_t Id = 0;
    TDboTitleBlock* Object = nullptr;
    std::vector<TDboHierarchyTitleBlock*> Records;
    AnsiString Name;
};

struct TPropertyHolder {
    AnsiString Name;
    AnsiString Value;
};
using TPropertyHolderList = std::vector<TPropertyHolder>;

class TProcessHierarchy {
public:
    // Does nothing for a design without hierarchy records.
    void Process(TDboDesign& design);

    static AnsiString MakeIdentifier(const AnsiString& text);
    // base, else base_1, base_2, ...: the first not used (ignoring case);
    // recorded. usedNames holds the names upper-cased.
    static AnsiString MakeUniqueHolderName(const AnsiString& base, std::set<AnsiString>& usedNames);

    const std::map<int32_t, TRecordHolder>& RecordHolders() const { return FRecords; }
    const std::map<int32_t, TTitleBlockHolder>& TitleBlockHolders() const { return FTitleBlocks; }

private:
    void Collect(TDboHierarchyRecord& record, int depth);
    void Bind(TDboDesign& design);
    void MergeRecordHolder(TRecordHolder& holder);
    void CollectOccurrence(TDboHierarchyRecord& record, TPropertyHolderList& references,
                           TPropertyHolderList& properties, int depth);

    std::map<int32_t, TRecordHolder> FRecords;
    std::map<int32_t, TTitleBlockHolder> FTitleBlocks;
};
