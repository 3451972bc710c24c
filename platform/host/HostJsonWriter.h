// The host's names for the streaming JSON writer of the platform library
// (platform/win/WinJsonWriter.h), which the registry store writes its file
// with as well: one writer for every file the host and its stand-ins save.
#pragma once

#include "WinJsonWriter.h"

namespace host {

using JsonSink = win::JsonSink;
using JsonStringSink = win::JsonStringSink;
using JsonStreamSink = win::JsonStreamSink;
using ReplacingFile = win::ReplacingFile;
using JsonWriter = win::JsonWriter;

}  // namespace host
