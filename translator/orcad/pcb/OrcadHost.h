// The host interfaces the Layout loader reaches: the PCB server and the
// interface of a board handle.
#pragma once

#include "ComBase.h"
#include "RT_PcbApi.h"

struct IPCB_Board;
struct IPCB_ServerInterface;

// The host's "PCB" server; nil without a host or server.
ComPtr<IPCB_ServerInterface> OrcadPcbServer();
// The board interface of a handle; nil when none.
ComPtr<IPCB_Board> BoardInterfaceOfHandle(PcbHandle handle);
// The host interface iid of a handle (a reference the caller takes over);
// nullptr when the object does not offer it.
void* OrcadInterfaceOfHandle(PcbHandle handle, const GUID& iid);
template <class T>
ComPtr<T> OrcadInterfaceOf(PcbHandle handle) {
    return ComPtr<T>::attach(static_cast<T*>(OrcadInterfaceOfHandle(handle, T::IID)));
}
