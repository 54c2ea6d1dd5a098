/*
 * Keeps the pointer behind EngineState(), which is never null: SetEngineState(nullptr) returns it
 * to the built-in record.
 */
#include "engine/c_EngineState.h"

namespace AppCore
{

static EngineAppState builtInState;
static EngineAppState* currentState = &builtInState;

EngineAppState& EngineState() { return *currentState; }
void SetEngineState(EngineAppState* state) { currentState = state ? state : &builtInState; }

}  // namespace AppCore
