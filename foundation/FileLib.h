#pragma once
// Desktop openers for files and links. Each runs its program with the text as its one argument, with
// no shell, and waits for it to end; the program's outcome is ignored.

#include <string>

namespace FLib
{

// Runs program (found through PATH) with text as its single argument and waits for it. Text that
// starts with '-' is never handed over as an option: an existing relative path gets "./" in front,
// anything else is refused. False when refused or when the program could not be started.
bool RunWithOneArgument(const char* program, const std::string& text);

void PreparePath(std::string& path);  // leaves the path as it is
void FLOpenTextLink(const std::string& path);
void FLOpenWebLink(const std::string& url);
void FLOpenPythonLink(const std::string& path);
// False without running anything when the path does not exist; std::filesystem::filesystem_error
// when its status cannot be read. Opens with "xdg-open".
bool FLOpenFile(const std::string& path);
void FLOpenPythonTerminal(const std::string& first, const std::string& second);  // no effect here

}  // namespace FLib
