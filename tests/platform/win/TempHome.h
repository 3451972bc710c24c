// Folders for the tests of this folder (see TempHomeHelper.cpp).
#pragma once

#include <string>

// A new empty folder for one test, removed after the run.
std::string TempFolder();
// The settings folder ($QUORIN_HOME) of this test run.
std::string SettingsFolder();
