// Downward includes build: the application reaches every folder below it.
#include "app/TUI_DataSheet.h"
#include "blocks/FocusManager.h"
#include "datapack/Datapack.h"
#include "engine/c_Window.h"
#include "foundation/StringLib.h"
#include "tables/MiniFrad.h"
#include "uilib/UIInputState.h"
