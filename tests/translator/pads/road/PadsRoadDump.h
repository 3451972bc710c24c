// The records of a `quorin dump` text, for tests that read a saved document
// back: one record per object line ("  Pad #12 Name="1" X=..."), with its
// depth, kind and fields as written (texts without their quotes). An
// object's outline line gives it the fields Vertices (the count) and Outline
// (the records as written: "(x,y) 1:(x,y) ...", the last one closing).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace padsroad {

struct TDumpRecord {
    int Depth = 0;  // leading blanks / 2
    std::string Kind;
    int Number = 0;
    std::map<std::string, std::string> Fields;
    bool Has(const std::string& name) const { return Fields.count(name) != 0; }
    std::string Get(const std::string& name) const;
    long long Int(const std::string& name, long long fallback = 0) const;
    double Real(const std::string& name, double fallback = 0) const;
};

std::vector<TDumpRecord> ParseDump(const std::string& dump);
// The records of a kind; with a parent, only those below it (deeper, before
// the next record at the parent's depth).
std::vector<TDumpRecord> RecordsOf(const std::vector<TDumpRecord>& records, const std::string& kind);
std::vector<TDumpRecord> ChildrenOf(const std::vector<TDumpRecord>& records, const TDumpRecord& parent,
                                    const std::string& kind);
// The first record of the kind whose field has the value, or an empty record
// (Kind empty).
TDumpRecord FindRecord(const std::vector<TDumpRecord>& records, const std::string& kind, const std::string& field,
                       const std::string& value);

}  // namespace padsroad
