#pragma once
// The desktop's file chooser through the portal's org.freedesktop.portal.FileChooser interface
// on the session bus. One blocking call per dialog; no state between calls.
#include <string>
#include <vector>

namespace Blocks
{

struct PortalFilter
{
    std::string name;
    std::vector<std::string> patterns;  // globs such as "*.csv"
};

struct PortalRequest
{
    bool save = false;
    std::string title;
    std::vector<PortalFilter> filters;
    std::string folder;  // suggested folder; empty: none
    std::string name;    // save: suggested file name; empty: none
};

enum class PortalResult
{
    Okay,
    Cancel,
    Error
};

struct PortalOutcome
{
    PortalResult result = PortalResult::Error;
    std::string path;   // Okay: the chosen file
    std::string error;  // Error: what went wrong, for the console
};

// Shows the dialog and waits until the user closes it, the portal fails or goes away, or the
// bus connection breaks.
PortalOutcome RunPortalFileChooser(const PortalRequest& request);

// "file:///a%20b" -> "/a b"; false for anything that is not a local file.
bool FileUriToPath(const std::string& uri, std::string& path);

}  // namespace Blocks
