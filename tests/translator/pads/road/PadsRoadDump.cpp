/*
 * Turns a text dump into a flat list of records and answers lookups on it. ParseDump keeps the
 * order of the lines and stores each line's indentation as Depth, and ChildrenOf rebuilds the tree
 * from these two alone. A list that has been sorted or filtered, such as the result of RecordsOf,
 * therefore no longer shows the original nesting. The lookups return copies of the records.
 */
#include "PadsRoadDump.h"

#include <cstdlib>
#include <sstream>

namespace padsroad {

std::string TDumpRecord::Get(const std::string& name) const {
    auto it = Fields.find(name);
    return it == Fields.end() ? std::string() : it->second;
}

// The fallback serves only a missing field. One that is present but not numeric gives 0, and
// "12mil" gives 12.
long long TDumpRecord::Int(const std::string& name, long long fallback) const {
    auto it = Fields.find(name);
    return it == Fields.end() ? fallback : std::atoll(it->second.c_str());
}

double TDumpRecord::Real(const std::string& name, double fallback) const {
    auto it = Fields.find(name);
    return it == Fields.end() ? fallback : std::atof(it->second.c_str());
}

namespace {

// One value: a quoted text, a parenthesised reference or a bare word.
std::string ReadValue(const std::string& line, size_t& p) {
    std::string v;
    if (p < line.size() && line[p] == '"') {
        for (++p; p < line.size() && line[p] != '"'; ++p) {
            // A backslash is dropped and the character after it kept, so an escaped quote does not
            // end the text.
            if (line[p] == '\\' && p + 1 < line.size()) ++p;
            v += line[p];
        }
        ++p;
        return v;
    }
    if (p < line.size() && line[p] == '(') {
        int depth = 0;
        bool quoted = false;
        // Nested parentheses are counted so that the value ends at the matching one: "(a(b)c)"
        // gives "a(b)c". Those inside quotes do not count, and the quotes themselves stay in the
        // value.
        for (; p < line.size(); ++p) {
            const char c = line[p];
            if (c == '"') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')' && --depth == 0) {
                ++p;
                break;
            }
            if (depth > 0 && !(depth == 1 && c == '(')) v += c;
        }
        return v;
    }
    while (p < line.size() && line[p] != ' ') v += line[p++];
    return v;
}

}  // namespace

std::vector<TDumpRecord> ParseDump(const std::string& dump) {
    std::vector<TDumpRecord> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(' ');
        if (p == std::string::npos) continue;
        // "Outline (n vertices): (x,y) 1:(x,y) ..." belongs to the record above.
        if (line.compare(p, 9, "Outline (") == 0 && !out.empty()) {
            // Nine characters is the length of "Outline (", so atoi starts at the count: "Outline
            // (4 vertices): (0,0) 1:(5,0)" gives Vertices "4" and Outline "(0,0) 1:(5,0)".
            out.back().Fields["Vertices"] = std::to_string(std::atoi(line.c_str() + p + 9));
            const size_t colon = line.find(':', p);
            if (colon != std::string::npos) out.back().Fields["Outline"] = line.substr(colon + 2);
            continue;
        }
        const size_t hash = line.find(" #", p);
        const size_t blank = line.find(' ', p);
        // A record needs its first blank directly before the '#', which makes the kind a single
        // word; other lines are skipped.
        if (hash == std::string::npos || hash != blank) continue;
        TDumpRecord r;
        // Two spaces make one level. "  Pad #3 Net=(GND) X=1.5" gives depth 1, kind "Pad", number
        // 3 and the fields Net "GND" and X "1.5".
        r.Depth = static_cast<int>(p / 2);
        r.Kind = line.substr(p, hash - p);
        p = hash + 2;
        r.Number = std::atoi(line.c_str() + p);
        p = line.find(' ', p);
        while (p != std::string::npos && p < line.size()) {
            while (p < line.size() && line[p] == ' ') ++p;
            const size_t eq = line.find('=', p);
            // Trailing text without '=' ends the fields, but the record is still kept. A repeated
            // name keeps its last value.
            if (eq == std::string::npos) break;
            const std::string name = line.substr(p, eq - p);
            p = eq + 1;
            r.Fields[name] = ReadValue(line, p);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<TDumpRecord> RecordsOf(const std::vector<TDumpRecord>& records, const std::string& kind) {
    std::vector<TDumpRecord> out;
    for (const TDumpRecord& r : records)
        if (r.Kind == kind) out.push_back(r);
    return out;
}

// Takes descendants at every depth, not just direct children: the scan runs from the parent to the
// first record that is no deeper. The parent is found by kind and number, the first match winning,
// and an unknown parent gives an empty list.
std::vector<TDumpRecord> ChildrenOf(const std::vector<TDumpRecord>& records, const TDumpRecord& parent,
                                    const std::string& kind) {
    std::vector<TDumpRecord> out;
    size_t i = 0;
    while (i < records.size() && !(records[i].Kind == parent.Kind && records[i].Number == parent.Number)) ++i;
    for (++i; i < records.size() && records[i].Depth > parent.Depth; ++i)
        if (records[i].Kind == kind) out.push_back(records[i]);
    return out;
}

// The first match wins. Without one the result is a default record, and since Get returns an empty
// string for a missing field, searching for an empty value also matches records that lack it.
TDumpRecord FindRecord(const std::vector<TDumpRecord>& records, const std::string& kind, const std::string& field,
                       const std::string& value) {
    for (const TDumpRecord& r : records)
        if (r.Kind == kind && r.Get(field) == value) return r;
    return {};
}

}  // namespace padsroad
