// A Y-ZAN copper pour: one host polygon (with its pad and via connect rules,
// shared by the pours of one net and layer) or, on an internal plane, one
// split plane.
#pragma once

#include <memory>
#include <vector>

#include "OrvelDrawObjects.h"

constexpr uint8_t okCopperPour = 89;
constexpr uint8_t okCopperPourIsland = 42;

// An island of a pour's copper as the file drew it: kept, never made.
class TOrvelCopperPourIsland : public TOrvelDrawObject {
public:
    explicit TOrvelCopperPourIsland(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okCopperPourIsland; }
    void Parse() override;
    void Commit() override {}

    std::vector<TOrvelPoint> Outline;
    std::vector<TOrvelPoint> CutoutPoints;  // of every cut-out, in one list
    std::vector<std::unique_ptr<TOrvelThermal>> Thermals;
};

class TOrvelCopperPour : public TOrvelDrawObject {
public:
    explicit TOrvelCopperPour(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okCopperPour; }
    void Parse() override;
    void Commit() override;

    uint8_t PourType = 0;  // 0 solid, 1 horizontal, 2 vertical, 3 hatch 45, 4 hatch 90
    ShortString NetName;
    int32_t Width = 0;
    int32_t PourSpacing = 0;
    int32_t PourBackoff = 0;
    bool UseDesignRules = true;
    double Smoothness = 1.0;
    uint8_t ThermalType = 0;  // 0 none, 1 45 degrees, 2 90 degrees
    int32_t ThermalWidth = 0;
    int32_t ThermalSpokes = 4;
    uint8_t ViaThermalType = 0;
    int32_t ViaThermalWidth = 0;
    int32_t ViaThermalSpokes = 4;
    uint8_t IslandRemoval = 0;  // 1 none, 2 area given, 4 interior, 8 unconnected
    double IslandArea = 0;
    std::vector<TOrvelPoint> Outline;
    std::vector<TOrvelPoint> FillPoints;
    bool HasFillPoly = false;
    std::vector<std::unique_ptr<TOrvelCopperPourIsland>> Islands;

private:
    void MakeConnectRules(PcbHandle polygon);
    void MakeConnectRule(uint8_t thermalType, int32_t thermalWidth, const char* objects);
};
