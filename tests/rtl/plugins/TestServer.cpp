// A server plug-in for the runtime's tests. Its processes:
//   Echo          answers "Echo=" + the parameter Text + "|Done=True", written
//                 back into the caller's buffer (fails when that does not fit)
//   RunImporterDialog  counts its runs and remembers its parameters
//   Fail          raises, as a process that goes wrong does
// and two entries for the tests: the module's run count and last parameters,
// and a raise caught inside the library.
#include <cstring>

#include "ExternalForm.h"
#include "RT_ClientAPI.h"
#include "RT_Startup.h"
#include "Rt_Param.h"
#include "SysUtils.h"

namespace {

int gRuns = 0;
AnsiString gLastParameters;
IUnknown* gLastContext = nullptr;
bool gLoaded = false;

void Echo(IUnknown*, char* parameters, int32_t bufferSize) {
    AnsiString text;
    GetParameterFromString(parameters, "Text", text);
    WriteProcessResult(parameters, bufferSize, "Echo=" + text + "|Done=True");
}

void RunImporterDialog(IUnknown* context, char* parameters, int32_t) {
    ++gRuns;
    gLastParameters = parameters;
    gLastContext = context;
}

void Fail(IUnknown*, char*, int32_t) { throw EInvalidOperation("The process failed on purpose"); }

class TTestServerModule : public TServerModule {
public:
    explicit TTestServerModule(IClient* client) : TServerModule(client, TEST_SERVER_NAME) {}

    void RegisterCommands() override {
        CommandLauncher->RegisterCommand("Echo", Echo);
        CommandLauncher->RegisterCommand("RunImporterDialog", RunImporterDialog);
        CommandLauncher->RegisterCommand("Fail", Fail);
        // A second registration of a name keeps the first.
        CommandLauncher->RegisterCommand("ECHO", Fail);
    }

    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& document) override {
        document = nullptr;
    }
};

void Start() { gLoaded = true; }
void Stop() { gLoaded = false; }

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    return CreateServerModule<TTestServerModule>(module, client);
}

QUORIN_EXPORT int32_t TestServer_Runs() { return gRuns; }

QUORIN_EXPORT void TestServer_LastRun(char* parameters, int32_t size, IUnknown** context) {
    if (size > 0) {
        std::strncpy(parameters, gLastParameters.c_str(), static_cast<size_t>(size) - 1);
        parameters[size - 1] = 0;
    }
    *context = gLastContext;
}

// Raises and catches inside the library; answers whether it was caught.
QUORIN_EXPORT bool TestServer_RaiseAndCatch(const char* message) {
    try {
        throw Exception(message);
    } catch (const Exception&) {
        return true;
    }
}

QUORIN_EXPORT bool TestServer_Started() { return gLoaded && RtlStarted(); }

QUORIN_EXPORT bool TestServer_HasServerModule() { return static_cast<bool>(GetServerModule()); }
