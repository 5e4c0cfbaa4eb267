// The main camera's conversions between screen, world and viewport.
#include "platform/camera.h"

namespace gt {

// At the default 540 by 960 screen and size 5, ppu is 96, so screen (0, 0) lands 2.8125 units left
// of the camera's position and 5 above it; y is subtracted because screen y grows downward.
Vec3 Camera::screenToWorld(Vec2 s) const {
  float ppu = pixelsPerUnit();
  return {position.x + (s.x - width_ * 0.5f) / ppu, position.y - (s.y - height_ * 0.5f) / ppu,
          position.z};
}

Vec2 Camera::worldToScreen(Vec3 w) const {
  float ppu = pixelsPerUnit();
  return {width_ * 0.5f + (w.x - position.x) * ppu, height_ * 0.5f - (w.y - position.y) * ppu};
}

Vec3 Camera::worldToViewport(Vec3 w) const {
  float halfH = size;
  float halfW = size * float(width_) / float(height_);
  return {(w.x - position.x + halfW) / (2 * halfW), (w.y - position.y + halfH) / (2 * halfH), w.z};
}

}  // namespace gt
