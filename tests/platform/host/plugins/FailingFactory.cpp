// A server plug-in whose factory fails and says why.
#include "ErrorInfo.h"
#include "RT_ClientServerInterface.h"

QUORIN_EXPORT HRESULT ServerFactory(IClient*, IServerModule** module) {
    if (module) *module = nullptr;
    ICreateErrorInfo* info = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&info)) && info) {
        info->SetSource(u"FailingFactory.dll");
        info->SetDescription(u"the factory refused");
        IErrorInfo* e = nullptr;
        if (SUCCEEDED(info->QueryInterface(IErrorInfo::IID, reinterpret_cast<void**>(&e)))) {
            // The error store keeps a reference of its own, so both local references are released
            // afterwards and the description still reaches whoever asks for the error.
            SetErrorInfo(0, e);
            e->Release();
        }
        info->Release();
    }
    return E_UNEXPECTED;
}
