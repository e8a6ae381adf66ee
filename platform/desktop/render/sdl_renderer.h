#pragma once
// The renderer over an SDL renderer that someone else owns (a window's).
#include <memory>
#include <string>

#include "platform/draw/renderer.h"

struct SDL_Renderer;

namespace plk {

// Draws through `target`, which must outlive the returned renderer.
std::unique_ptr<Renderer> rendererOver(SDL_Renderer* target, int width, int height, const std::string& assetsDir);
// The target's size changed (a window was resized).
void resizeRenderer(Renderer& renderer, int width, int height);

}  // namespace plk
