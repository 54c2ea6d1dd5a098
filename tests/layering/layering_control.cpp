// Downward includes build: the application reaches every folder below it, and every layer of the
// UI library through the one header for callers outside it.
#include "app/TUI_DataSheet.h"
#include "blocks/FocusManager.h"
#include "datapack/Datapack.h"
#include "engine/c_Window.h"
#include "foundation/StringLib.h"
#include "tables/MiniFrad.h"
#include "uilib/UIInputState.h"
#include "uilib/UILib.h"
#include "uilib/UILibForm.h"
#include "uilib/UITextMapKit.h"
