// The screen-space UI layer: texts, images and buttons placed in canvas pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/draw_list.h"

namespace gt {

/// A UI element occupies `rect` on the canvas (logical pixels of a 540 by 960 screen,
/// origin top-left). UI pointer events go to the topmost raycast target under the
/// pointer (the last one in scene order) and to every component of its object.
class UIElement : public Component {
 public:
  Rect rect{0, 0, 100, 40};
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  ComponentRole role() const final { return ComponentRole::UIElement; }
  virtual void draw(std::vector<DrawItem>& out) const = 0;
};

/// Scene fields: "rect", "color", "text", "fontSize" (pixels), "align" ("center", "left",
/// "right"), "bold", "raycastTarget" (false by default for texts).
class UIText : public UIElement {
 public:
  UIText() { raycastTarget = false; }
  std::string text;
  float fontSize = 28;
  std::string align = "center";
  bool bold = false;
  static void describe(TypeBuilder<UIText>& t);
  std::string validate() const override;
  void draw(std::vector<DrawItem>& out) const override;
};

/// Scene fields: "rect", "color", "sprite" (a plain filled rectangle when null),
/// "raycastTarget".
class UIImage : public UIElement {
 public:
  SpriteRef sprite = nullptr;
  static void describe(TypeBuilder<UIImage>& t);
  void draw(std::vector<DrawItem>& out) const override;
};

/// An image that calls `onClick` bindings when clicked (pointer down and up on it) and
/// darkens while held. Scene fields: those of UIImage plus "onClick", "pressedColor".
class UIButton : public UIImage {
 public:
  std::vector<CallBinding> onClickCalls;  // scene field "onClick"
  Color pressedColor{0.8f, 0.8f, 0.8f, 1};
  static void describe(TypeBuilder<UIButton>& t);
  void onPointerDown() override { held_ = true; }
  void onPointerUp() override { held_ = false; }
  void onClick() override;
  void draw(std::vector<DrawItem>& out) const override;

 private:
  bool held_ = false;
};

void registerUIComponents(ComponentRegistry& r);

}  // namespace gt
