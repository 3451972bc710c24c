// The host simulation model of a library device: an implementation of
// model type "SIM" on its host component, whose netlist template and
// parameters are written in the host's template syntax.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ComBase.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

class TPWLibraryComponent;
class TPWComponent;
class TSimModelData;
class TParameterDataList;

class TSIMModelFactory {
public:
    TSIMModelFactory();

    void SetHostComponent(ISch_Component* component) { component_ = component; }
    ComPtr<ISch_Component> GetHostComponent() const { return ComPtr<ISch_Component>(component_); }

    // A new SIM implementation on the host component, filled from the
    // device's model (ModelIndex) or from the device alone (-1).
    uint8_t CreateSimModel();
    AnsiString GetModelName() const;
    AnsiString GetModelDescription() const;
    void GetModelEditor(AnsiString& kind, AnsiString& subKind) const;
    uint8_t FillModelData(TSimModelData& data, ISch_Implementation* implementation);
    // A placed device whose own template differs from its library device's:
    // its netlist template and parameters rewrite the existing implementation.
    uint8_t UpdatePlacedSimModel(const TPWComponent* placed, ISch_Implementation* implementation);
    uint8_t FillPlacedModelData(TSimModelData& data, ISch_Implementation* implementation);
    // The device's netlist template in the host's syntax; the parameters it
    // names beside the implementation's own go into the list.
    AnsiString ConvertNetlistTemplate(const TSimModelData& data, TParameterDataList& parameters) const;
    // The first placeholder of the map found in the token, and its 1-based position.
    bool FindPlaceholder(const AnsiString& token, int32_t& index, int32_t& position) const;
    void SplitPlaceholder(const AnsiString& token, AnsiString& prefix, AnsiString& suffix, AnsiString& key) const;
    static bool IsImplementationParameter(const AnsiString& name);

    TPWLibraryComponent* LibraryDevice = nullptr;
    int32_t ModelIndex = -1;
    // The placed device's own template (UpdatePlacedSimModel).
    bool HasPlacedDevice = false;
    AnsiString PlacedTemplate;

private:
    ISch_Component* component_ = nullptr;  // held by the caller
    std::vector<std::pair<AnsiString, AnsiString>> placeholders_;  // in the order they are searched
};
