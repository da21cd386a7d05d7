#include "agent/engine/EngineState.h"

namespace Engine {

CEngineState& State()
{
    static CEngineState state;
    return state;
}

} // namespace Engine
