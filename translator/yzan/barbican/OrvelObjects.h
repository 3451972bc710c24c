// The Y-ZAN object model of the older loader: the base every object of the
// file's tree follows (context, parse loop, skipped groups, value readers,
// host searches), the header, a section whose groups are all skipped, and
// the file root.
#pragma once

#include <cstdint>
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
    void BeginBoardUpdate();
    void EndBoardUpdate();

    std::string FileName;
    std::string VersionText;
    std::unique_ptr<TOrvelAsciiHeader> Header;
    std::unique_ptr<TOrvelObject> Design;

private:
    bool ReadRoot();
    void ReadHeader();
    void ReadLibrary();
    std::unique_ptr<TOrvelObject> ownedLibrary_, ownedNetlist_;
};

}  // namespace barbican
