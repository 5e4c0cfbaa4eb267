// The main camera: orthographic, looking down +z, with screen and viewport conversions.
#pragma once

#include "platform/math.h"

namespace gt {

/// Screen coordinates are logical pixels with the origin at the top-left and y down
/// (as SDL reports them); world y goes up. The camera shows `size` world units from its
/// centre to the top edge (Unity's orthographic size) and keeps the screen's aspect.
class Camera {
 public:
  Vec3 position{0, 0, -10};
  float size = 5;  ///< half the visible height in world units
  Color background{0.05f, 0.05f, 0.1f, 1};

  void setScreen(int width, int height) {
    width_ = width;
    height_ = height;
  }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  /// Logical pixels per world unit.
  float pixelsPerUnit() const { return height_ / (2 * size); }

  /// The world point under a screen point (z is the camera's z).
  Vec3 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec3 world) const;
  /// Viewport coordinates: (0, 0) bottom-left, (1, 1) top-right of the view; z kept.
  Vec3 worldToViewport(Vec3 world) const;

 private:
  int width_ = 540;
  int height_ = 960;
};

}  // namespace gt
