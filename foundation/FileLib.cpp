#include "foundation/FileLib.h"

#include "foundation/StringLib.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace FLib
{

bool RunWithOneArgument(const char* program, const std::string& text)
{
    std::string arg = text;
    if (!arg.empty() && arg[0] == '-')
    {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(arg, ec))) return false;
        arg = "./" + arg;
    }
    char* argv[] = {const_cast<char*>(program), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR)
    {
    }
    return true;
}

void PreparePath(std::string& path) {}

void FLOpenTextLink(const std::string& path) { RunWithOneArgument("xdg-open", path); }

void FLOpenWebLink(const std::string& url) { FLOpenTextLink(url); }

void FLOpenPythonLink(const std::string& path) { RunWithOneArgument("xdg-open", path); }

bool FLOpenFile(const std::string& path)
{
    // On Linux "open" is usually openvt or a console tool, which would run the path as a program.
    std::filesystem::file_status st = std::filesystem::status(path);  // throws when undeterminable
    if (st.type() == std::filesystem::file_type::not_found || st.type() == std::filesystem::file_type::none)
        return false;
    RunWithOneArgument("xdg-open", path);
    return true;
}

void FLOpenPythonTerminal(const std::string& first, const std::string& second)
{
    const char* pathVar = getenv("PATH");
    if (!pathVar) return;
    // The search path such a terminal would get; no terminal is started on this platform.
    std::string composed = "PATH=" + first + ";" + second;
    for (const std::string& entry : SLib::STR_SplitByDelimiter(pathVar, ';'))
    {
        std::string lower = entry;
        SLib::STR_ToLower(lower);
        if (!SLib::STR_Contains(lower, "python")) composed += ";" + entry;
    }
}

}  // namespace FLib
