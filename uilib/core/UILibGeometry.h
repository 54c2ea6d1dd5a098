// Rectangles, points and the two coordinate spaces (global draw-list units and
// window-local units), hit tests, fitting, rotation and small clamps.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <string>

namespace UILib
{

// Building rectangles and converting between spaces
ImRect GetBB(float x, float y, float w, float h);
ImRect GetGlobalBB(float x, float y, float w, float h);
ImRect GetCenteredBB(float x, float y, float w, float h);
ImRect GetGlobalFromP(float x0, float y0, float x1, float y1);
// These four take their rectangle or vector by non-const reference and rewrite it in place, unlike
// the builders above, which return a new value.
void BBToGlobal(ImRect& rect);
void BBToLocal(ImRect& rect);
void VecToGlobal(glm::vec2& v);
void VecToLocal(glm::vec2& v);
float YToGlobal(float y);
glm::vec2 Pos(float x, float y, const ImVec2& offset);
ImRect VecBB(const glm::vec2& a, const glm::vec2& b);

// Hit tests (half-open)
bool VecInBB(const glm::vec2& p, const ImRect& r);
bool VecInBBClip(const glm::vec2& p, const ImRect& r);
bool VecIsClipped(const glm::vec2& p);
bool VecInTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c);
bool VecInQuad(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c,
               const glm::vec2& d);
bool VecInLine(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, float w);
bool VecInChevron(glm::vec2 p, ImRect r, float left, float right);

// Fitting, scaling and comparing
ImRect FitBoxinBB(const ImRect& box, const ImRect& bounds);
void FitBBinBB(ImRect& box, const ImRect& bounds);
ImRect RectFromAspect(int mode, const ImRect& source, const ImRect& target);
ImRect UIGetUniformFitBB(const ImRect& rect, float w, float h);
// Both rescalers write through references: RescaleToFit changes w and h themselves, while
// RescaleToFitBox returns a rectangle and also writes scale.
void RescaleToFit(float& w, float& h, float maxW, float maxH);
ImRect RescaleToFitBox(const ImRect& content, const ImRect& box, float& scale);
// ScaleBB and CollateBB change rect in place; BBIsSame only reads its two arguments.
void ScaleBB(ImRect& rect, float s);
void CollateBB(ImRect& rect);
bool BBIsSame(const ImRect& a, const ImRect& b);
ImRect GetBoundingBB(const ImRect& rect, const glm::vec2& pivot, float angle);
ImRect GetArcBoundingBB(const glm::vec2& centre, float radius, double a0, double a1);

// Vectors and angles
glm::vec2 UIRotate(const glm::vec2& v, double angle);
glm::vec2 UIRotate(const glm::vec2& v, float c, float s);
glm::vec2 UIRotate(const glm::vec2& v, const glm::vec2& pivot, double angle);
// The miter stroker halves this result and compares it, as radians, with its miter limit and with
// an atan of half-width over segment length.
float UIGetVectorAngle(const glm::vec2& a, const glm::vec2& b);
double UIGetAngle(const glm::vec2& v);
glm::vec2 UIGetNormal(const glm::vec2& v);
double UICrossProduct(const glm::vec2& a, const glm::vec2& b);
// Besides its flag, writes a point through the non-const out argument.
bool UILineSegIntersect(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& q1, const glm::vec2& q2,
                        glm::vec2& out);

// Clamping and logging
double ClipDouble(double v, double lo, double hi);
float ClipFloat(float v, float lo, float hi);
void LogPos(const std::string& label, const glm::vec2& p);
void LogBB(const ImRect& rect, bool newline);

}  // namespace UILib
