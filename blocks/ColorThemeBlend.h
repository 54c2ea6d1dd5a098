// Colour ramps derived from a short colour theme: the blend of a piecewise-linear RGB ramp
// through every colour and a smoothed cubic Bezier through the first four colours in Lab space.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec3.hpp>

#include <utility>
#include <vector>

namespace Blocks
{

glm::vec3 GetLabPnts(int colour);
float GetPercInRange(float value, float low, float high);
std::vector<glm::vec3> ThemetoLinearClrs(const std::vector<int>& theme);
std::vector<glm::vec3> ThemeToLabPnts(const std::vector<int>& theme);
glm::vec3 GetLinearRGB(const std::vector<glm::vec3>& colours, float weight);
int GetLinearClr(const std::vector<int>& theme, float weight);
std::vector<glm::vec3> SmoothBezierKnots(float ratio, std::vector<glm::vec3> points,
                                         std::vector<glm::vec3> fitted);

// A theme of fewer than four colours has no Lab curve: these give its linear ramp.
int GetColorFromTheme(std::vector<int> theme, float blend, float weight);
std::pair<std::vector<int>, std::vector<float>> GetColorStepsFromTheme(std::vector<int> theme, float blend,
                                                                       int steps);
std::vector<int> GetColorsFromThemeWeights(std::vector<int> theme, float blend, std::vector<float>& weights);
void AutoBlendColorTheme(std::vector<int>& theme);
void FlipColorTheme(std::vector<int>& theme);

// Caches the derived lists of one theme so that many weights are cheap to evaluate.
class ColorThemeBlender
{
public:
    ColorThemeBlender(const std::vector<int>& theme, float blend);

    void UpdateTheme(const std::vector<int>& theme, float blend);
    int GetColorFromWeight(float weight);
    void SetReverse(bool on) { reverse = on; }
    void AutoBlend();
    // rect in draw-list coordinates; axis 0 runs along x, 1 along y.
    void DrawGradientBB(const ImRect& rect, int axis, int steps, float weightFrom, float weightTo,
                        float alphaFrom, float alphaTo, bool feather);

    std::vector<int> theme;
    float blend = 0;
    std::vector<glm::vec3> labPoints;
    std::vector<glm::vec3> bezierKnots;  // empty for a theme of fewer than four colours
    std::vector<glm::vec3> linearColors;
    bool reverse = false;

private:
    void Rebuild();
};

}  // namespace Blocks
