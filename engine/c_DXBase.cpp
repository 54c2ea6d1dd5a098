/*
 * Reads the operating-system description from an lsb-release file, for the DirectX 11 back end.
 */
#include "engine/c_DXBase.h"

#include <fstream>

#include "foundation/StringLib.h"

namespace AppCore
{

std::string ReadOSDescription(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in) return "";
    std::string line, value;
    for (int n = 0; n < 100 && std::getline(in, line); n++)
    {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Only text before '=' that equals the key exactly matches, and the first match wins;
        // lines without '=' still count toward the 100 lines read.
        if (line.compare(0, eq, "DISTRIB_DESCRIPTION") == 0)
        {
            value = line.substr(eq + 1);
            break;
        }
    }
    return SLib::STR_RemoveQuotes(SLib::STR_Trim(value, " \t\n\r"));
}

}  // namespace AppCore
