// What the colour pages reach of the application: its colour theme, the owner of a colour
// pick, and the application messages that tell the panes about theme changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Blocks
{

class PropertyPage;

struct ColorPageHost
{
    std::vector<int>* themeColors = nullptr;
    std::vector<int>* themeExtras = nullptr;
    float* themeBlend = nullptr;
    std::string* colorPickOwner = nullptr;
    PropertyPage** colorPickPage = nullptr;
    // (target, message, arguments); empty: the pipeline manager's SendAppMessage.
    std::function<void(std::string, std::string, std::vector<std::string>)> sendAppMessage;

    void Send(std::string target, std::string message, std::vector<std::string> args);
};

// Set up once at start-up by the application.
extern ColorPageHost COLORHOST;

}  // namespace Blocks
