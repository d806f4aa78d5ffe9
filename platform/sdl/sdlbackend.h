// The backend players run: SDL2 with OpenGL, batched drawing, the audio device.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace platform {
std::unique_ptr<backend> makesdlbackend();
}  // namespace platform
