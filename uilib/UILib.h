// The UI library: an immediate-mode layer over Dear ImGui draw lists. Every call draws at
// once into the current ImGui window; what persists lives in the current UI context.
#pragma once

// Core: context, input, geometry, colours, images, cursors and message boards
#include "uilib/UIColorSchemes.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibCursors.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibImages.h"
#include "uilib/UILibStatus.h"

// Drawing primitives
#include "uilib/UILibMiterPolyline.h"
#include "uilib/UILibPolygons.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"

// Widgets
#include "uilib/UILibCalendar.h"
#include "uilib/UILibCalendarWidget.h"
#include "uilib/UILibCheckList.h"
#include "uilib/UILibColorPickers.h"
#include "uilib/UILibCombo.h"
#include "uilib/UILibLoading.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibSliders.h"
#include "uilib/UILibStrings.h"
#include "uilib/UILibTimeline.h"
#include "uilib/UILibTransform.h"
#include "uilib/UILibWidgets.h"

// Text, text maps, text input and the clipboard
#include "uilib/UIClipboard.h"
#include "uilib/UILibInput.h"
#include "uilib/UILibText.h"
#include "uilib/UITextMap.h"

// Forms: the container, its item base and the item classes
#include "uilib/UILibForm.h"
#include "uilib/UILibFormItem.h"
#include "uilib/UILibFormStatic.h"
