// The Y-ZAN object model of the older loader: the base every object of the
// file's tree follows (context, parse loop, skipped groups, value readers,
// host searches), the header, a section whose groups are all skipped, and
// the file root.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "OrvelParser.h"
#include "RT_PcbApi.h"
#include "ReportManager.h"

namespace barbican {

constexpr uint8_t cUnitsMil = 0, cUnitsMm = 1, cUnitsInch = 2;

class TOrvelObject {
public:
    explicit TOrvelObject(TOrvelObject* parent);
    virtual ~TOrvelObject();
    TOrvelObject(const TOrvelObject&) = delete;
    TOrvelObject& operator=(const TOrvelObject&) = delete;

    virtual void Parse() { SkipGroup(); }
    virtual void Commit();
    virtual void CommitToLibrary() {}
    void Finish() { LibraryMode ? CommitToLibrary() : Commit(); }
    void SetLibrary(TOrvelObject* library) { Library = library; }
    void SetNetlist(TOrvelObject* netlist) { Netlist = netlist; }

    int32_t ReadCoord();
    int32_t ReadInteger();
    double ReadFloat();
    void ReadPoint(int32_t& x, int32_t& y);
    bool ReadBoolean();
    std::string ReadString();
    void SkipGroup();
    uint8_t GetLayer() const { return Layer; }
    // True while the parse loop may go on.
    bool Reading() const { return Parser && !Parser->AtEnd && !Parser->Aborted; }

    PcbHandle FindHostNet(const std::string& name) const;
    // The first pad named pinName of the first component whose designator
    // is compRef (both compared exactly), or nullptr.
    PcbHandle FindHostPad(const std::string& compRef, const std::string& pinName) const;

    // The parse loop: brackets counted, every other token handed to onToken,
    // which answers false for a token it does not take (then skipped).
    template <class F>
    void ParseLoop(F&& onToken) {
        if (!Parser) return;
        Depth = 1;
        while (Depth > 0 && Reading()) {
            const int32_t t = Parser->NextToken();
            if (t == tkOpen)
                ++Depth;
            else if (t == tkClose)
                --Depth;
            else if (!onToken(t))
                SkipGroup();
        }
    }
    // The rest of an inner group read by this object: brackets counted,
    // every other token handed to onToken (false: skipped with a report).
    template <class F>
    void GroupLoop(F&& onToken) {
        if (!Parser) return;
        const int32_t outer = Depth;
        while (Depth >= outer && Reading()) {
            const int32_t t = Parser->NextToken();
            if (t == tkOpen)
                ++Depth;
            else if (t == tkClose)
                --Depth;
            else if (!onToken(t))
                SkipGroup();
        }
    }
    // Reads a child group with its own Parse and keeps it.
    template <class T, class List>
    T* ReadChild(List& list) {
        auto child = std::make_unique<T>(this);
        child->Parse();
        T* made = child.get();
        list.push_back(std::move(child));
        --Depth;
        return made;
    }
    // Reads a child group into its one place (a later one replaces it).
    template <class T>
    T* ReadSingle(std::unique_ptr<T>& slot) {
        slot.reset();
        slot = std::make_unique<T>(this);
        slot->Parse();
        --Depth;
        return slot.get();
    }
    // Passes over the rest of a group that is accepted but not kept,
    // without a report.
    void PassGroup();
    // The code of a word among words (first = base), else otherwise.
    int32_t WordCode(std::initializer_list<const char*> words, int32_t base, int32_t otherwise);
    void Warn(const std::string& text) const {
        if (Report) Report->AddImportWarning(3, text);
    }
    class TOrvelLibrary* Lib() const;

    TOrvelParser* Parser = nullptr;
    TReportManager* Report = nullptr;
    uint8_t Units = cUnitsMil;
    uint8_t Layer = 0;
    PcbHandle Container = nullptr;
    PcbHandle NetContainer = nullptr;
    PcbHandle Primitive = nullptr;
    bool LibraryMode = false;
    int32_t Depth = 0;
    TOrvelObject* Library = nullptr;
    TOrvelObject* Netlist = nullptr;
    PcbHandle Board = nullptr;
};

// The number conversion of coordinates and attribute values.
int32_t ConvertNumber(const std::string& text, uint8_t units);

const char* PadShapeName(uint8_t code);
uint8_t HostPadShape(uint8_t code);

// The bases of the design-side objects and of the draw objects.
class TOrvelDesignObject : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
};
class TOrvelDrawObject : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
};
using TOrvelObjectList = std::vector<std::unique_ptr<TOrvelObject>>;

class TOrvelAsciiHeader : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    int32_t VersionMajor = 0, VersionMinor = 0;
    int32_t TimeStamp[6] = {};
    std::string Author, Copyright, ProgramName, ProgramVersion, HeaderString, GuidString;
    uint8_t FileUnits = cUnitsMil;
};

// A section whose objects are not read yet: its groups are skipped and
// reported, bare values ignored.
class TOrvelSection : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
};

class TOrvelAsciiFile : public TOrvelObject {
public:
    TOrvelAsciiFile(TOrvelParser* parser, const std::string& fileName);
    ~TOrvelAsciiFile() override;
    void Parse() override;
    void ParseLibrarySections();
    void Commit() override;
    void ExportLibrary();
    static void BeginBoardUpdate(PcbHandle board);
    static void EndBoardUpdate(PcbHandle board);

    std::string FileName;
    std::string VersionText;
    std::unique_ptr<TOrvelAsciiHeader> Header;
    std::unique_ptr<TOrvelObject> Design;
    // The contents went into the board: the translate dialog was confirmed
    // (design road), or the footprints were exported (library road).
    bool Committed = false;

private:
    bool ReadRoot();
    void ReadHeader();
    void ReadLibrary();
    void ReadNetlist();
    // A section read again takes the place of the earlier one for what
    // follows, but objects read in between still point at the earlier one:
    // it is kept here until the file goes.
    void Replace(std::unique_ptr<TOrvelObject>& section, std::unique_ptr<TOrvelObject> next);
    std::unique_ptr<TOrvelObject> ownedLibrary_, ownedNetlist_;
    std::vector<std::unique_ptr<TOrvelObject>> replaced_;
    bool libraryRead_ = false;
};

}  // namespace barbican
