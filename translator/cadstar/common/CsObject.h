// The base of every CADSTAR record object, the keyed records and their sets,
// the archive header and the small value records shared by all archives.
//
// Record parsing never raises and never reports: a record whose own value
// does not parse answers False, its children are not visited, and the
// caller drops it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Node.h"
#include "StringSet.h"
#include "StringTokenizer.h"

class TAsciiReader;

class TCsObject {
public:
    virtual ~TCsObject() = default;
    virtual bool ParseText(const AnsiString& value);                       // 1
    virtual bool ParseTokens(TStringTokenizer& tokens);                    // 2
    virtual bool ParseLineTokens(TStringTokenizer& tokens);                // 3
    virtual int HandleChild(const AnsiString& keyword, TNode& child);      // 4
    virtual bool ParseNode(TNode* node);                                   // 5
    virtual bool ReadFrom(TAsciiReader& reader);                           // 6
};

// Makes a T, parses node into it and appends it to list when that succeeds.
template <class T, class L>
bool AddParsedTo(L& list, TNode& node) {
    auto object = std::make_unique<T>();
    if (!object->ParseNode(&node)) return false;
    list.push_back(std::move(object));
    return true;
}

template <class T>
using TCsList = std::vector<std::unique_ptr<T>>;

// A record with an identifier, kept in keyed sets.
class TCsSetObject : public TCsObject {
public:
    AnsiString Id;
};

// Keyed records by Id: sorted, case-insensitive, the first of an Id wins.
template <class T = TCsSetObject>
class TCsSetObjectList : public TStringSet<T> {
public:
    // True when the object parses and its Id is new (the set then owns it);
    // otherwise the object is freed.
    bool AddParsed(std::unique_ptr<T> object, TNode& node) {
        if (!object->ParseNode(&node)) return false;
        const AnsiString id = object->Id;
        return this->AddObject(id, std::move(object));
    }
    template <class U = T>
    bool AddNew(TNode& node) {
        return AddParsed(std::make_unique<U>(), node);
    }
};

class TCsFormat : public TCsObject {
public:
    AnsiString Kind;  // "LAYOUT", "LIBRARY", "DESIGN"...
    double Version = 0;
    double SubVersion = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

// Archive lengths are hundredths of a micron whatever the resolution record
// says: Divisor is fixed at 2540 units per mil.
class TCsResolution : public TCsObject {
public:
    AnsiString UnitsName;
    AnsiString UnitsValue;
    double Divisor = 2540.0;
    bool ParseNode(TNode* node) override;
};

class TCsHeader : public TCsObject {
public:
    TCsFormat Format;
    TCsResolution Resolution;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPoint : public TCsObject {
public:
    double X = 0;
    double Y = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    bool ParseLineTokens(TStringTokenizer& tokens) override;
    void Assign(const TCsPoint& other) {
        X = other.X;
        Y = other.Y;
    }
    void GetPoint(double& x, double& y) const {
        x = X;
        y = Y;
    }
    void ScaleAbout(const TCsPoint& centre, double factor);
};

class TNamePair {
public:
    virtual ~TNamePair() = default;
    AnsiString Name;
    AnsiString Value;
    virtual bool Parse(TStringTokenizer& tokens);
    bool ParseString(std::string_view text);
};

class TPinName : public TNamePair {
public:
    bool Parse(TStringTokenizer& tokens) override;
};

class TPinLabel : public TNamePair {
public:
    bool Parse(TStringTokenizer& tokens) override;
};

class TPinPadMap {
public:
    int32_t First = 0;
    int32_t Second = 0;
    AnsiString Rest;
    bool Parse(TStringTokenizer& tokens);
};

// The value of node read as one real or integer (blank-delimited first token).
bool ReadNodeDouble(const TNode& node, double& value);
bool ReadNodeInteger(const TNode& node, int32_t& value);
// The first quoted text of a value.
AnsiString FirstQuoted(std::string_view text);
// The first blank-delimited token of a value.
AnsiString FirstToken(std::string_view text);

// Records that are read by the translation of their section (components,
// nets, routes...) are only counted by keyword while the archive is parsed.
// Keyed kinds count each identifier (the first blank-separated word, compared
// without regard to case) once, as their keyed sets will keep them.
class TCsRecordCounts {
public:
    void Add(const AnsiString& keyword) { ++counts_[keyword]; }
    void AddKeyed(const AnsiString& keyword, const TNode& record) {
        const AnsiString id = FirstToken(record.Value);
        if (!id.empty() && ids_[keyword].insert(id).second) Add(keyword);
    }
    int Count(const AnsiString& keyword) const {
        auto it = counts_.find(keyword);
        return it == counts_.end() ? 0 : it->second;
    }
    const std::map<AnsiString, int>& All() const { return counts_; }

private:
    std::map<AnsiString, int> counts_;
    std::map<AnsiString, std::set<AnsiString, TTextLess>> ids_;
};
