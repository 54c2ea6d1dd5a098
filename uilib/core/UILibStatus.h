// Two message boards of the UI context: the status message (with a timed follower and a
// history) and one pending context-menu request.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UILib
{

struct UIStatusMessage
{
    std::string Text = "Ready";
    int32_t Format[3] = {0, 0xF5F5F5, 0};
    double Duration = -1.0;  // seconds; 0 or less: until replaced
    std::chrono::system_clock::time_point StartTime{};
};

struct UIContextMenu
{
    std::string Name;
    std::vector<std::string> Items;
    std::function<void(std::string)> Callback;  // stored with the request, never called here
};

void UISetStatusMessage(std::string text);
void UISetFormattedStatusMessage(std::string text, int32_t a, int32_t b, int32_t c);
void UISetTimedStatusMessage(std::string text, double seconds, std::string next);
void UISetFormattedTimedStatusMessage(std::string text, int32_t a, int32_t b, int32_t c, double seconds,
                                      std::string next);
void UISetFormattedTimedStatusMessage(std::string text, int32_t a, int32_t b, int32_t c, double seconds,
                                      std::string next, int32_t a2, int32_t b2, int32_t c2);
void UIResetStatusMessage();
UIStatusMessage& UIGetStatusMessage();
void UIAddToStatusMessageHistory(std::string text);
std::vector<std::string>& UIGetStatusMessageHistory();

void UISetContextMenu(std::string name, std::vector<std::string>& items,
                      std::function<void(std::string)>&& callback);
void UISetContextMenu(std::string name, std::vector<std::string> items);
UIContextMenu* UIGetContextMenu();

}  // namespace UILib
