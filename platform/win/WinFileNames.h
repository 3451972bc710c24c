// Opening named files as the original file system did: without regard to
// the case of their names. Every reader of a file named by a user or by a
// foreign file opens it through these.
#pragma once

#include <cstdio>
#include <string>

#include "ComBase.h"

// The name to open a file by: the path as written when it exists, else the
// one FindFileNoCase finds (each missing name matched in its folder without
// case), else the path as written, so that the open fails with the
// system's own reason.
QUORIN_API std::string FileNameOnDisk(const std::string& path);
// fopen of FileNameOnDisk(path) for reading ("rb"); none for an empty path.
QUORIN_API std::FILE* OpenFileForReading(const std::string& path);
