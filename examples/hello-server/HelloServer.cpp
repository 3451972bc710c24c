// HelloServer: the smallest server plug-in, for the demo of the host and of
// the server convention (ServerFactory, a server module, processes by name
// with a parameter text). It greets whoever its parameters name.
//
//   quorin run "HelloServer:SayHello" "Name=World"
//
// answers in the caller's buffer with the pairs Name and Greeting, and moves
// the host's progress bar once per letter of the name on the way.
#include "ExternalForm.h"
#include "RT_Startup.h"
#include "Rt_Param.h"
#include "Rt_forms.h"
#include "SysUtils.h"

namespace {

void SayHello(IUnknown*, char* parameters, int32_t bufferSize) {
    AnsiString name;
    if (!GetParameterFromString(parameters, "Name", name) || name.empty()) name = "World";

    BeginStatusBarProgress("Greeting " + name, static_cast<int32_t>(name.size()));
    for (size_t i = 0; i < name.size(); ++i) StepStatusBarProgress();
    EndStatusBarProgress();

    if (!SetParameterInString(parameters, static_cast<size_t>(bufferSize < 0 ? 0 : bufferSize), "Greeting",
                              "Hello, " + name + "!"))
        throw EInvalidOperation("The greeting does not fit the parameter buffer");
}

class THelloServerModule : public TServerModule {
public:
    explicit THelloServerModule(IClient* client) : TServerModule(client, "HelloServer") {}

    void RegisterCommands() override { CommandLauncher->RegisterCommand("SayHello", SayHello); }

    // The server has no documents of its own.
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& document) override {
        document = nullptr;
    }
};

}  // namespace

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    return CreateServerModule<THelloServerModule>(module, client);
}
