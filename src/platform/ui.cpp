// The screen-space UI layer: texts, images and buttons placed in canvas pixels.
#include "platform/ui.h"

#include "platform/engine.h"

namespace gt {

namespace {

// Turns canvas rectangles into draw items and clicks into operations on scene components. Each
// element's draw appends to the caller's list, with images and buttons sharing one helper, and
// marks its items as UI. A button keeps a held flag between pointer down and up that only affects
// its colour, while onClick looks up its bindings by component and operation name at the moment of
// the click. The describe methods tie scene field names to members.
Vec2 middle(const Rect& r) {
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

DrawItem picture(const Rect& rect, SpriteRef sprite, Color color) {
  DrawItem item;
  item.kind = sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Quad;
  item.sprite = sprite;
  item.center = middle(rect);
  item.size = {rect.w, rect.h};
  item.color = color;
  item.ui = true;
  return item;
}

}  // namespace

void UIText::describe(TypeBuilder<UIText>& t) {
  t.field("rect", &UIText::rect)
      .field("color", &UIText::color)
      .field("text", &UIText::text)
      .field("fontSize", &UIText::fontSize)
      .field("align", &UIText::align)
      .field("bold", &UIText::bold)
      .field("raycastTarget", &UIText::raycastTarget);
}

// An empty string means the fields are valid; a font size of 0 passes.
std::string UIText::validate() const {
  if (align != "center" && align != "left" && align != "right")
    return "field 'align': unknown alignment '" + align + "' (center, left, right)";
  if (fontSize < 0) return "field 'fontSize': may not be negative";
  return {};
}

void UIText::draw(std::vector<DrawItem>& out) const {
  if (text.empty()) return;
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.text = text;
  item.fontPx = fontSize;
  item.bold = bold;
  item.color = color;
  item.ui = true;
  // The text sits in the middle of the rect's height, at the side it is aligned to.
  float y = rect.y + rect.h * 0.5f;
  // The anchor and the point go together: for a rect at x = 10 that is 100 wide, left text hangs
  // from 10, right text from 110 and centred text from 60.
  if (align == "left") {
    item.anchor = TextAnchor::Left;
    item.center = {rect.x, y};
  } else if (align == "right") {
    item.anchor = TextAnchor::Right;
    item.center = {rect.x + rect.w, y};
  } else {
    item.anchor = TextAnchor::Center;
    item.center = middle(rect);
  }
  out.push_back(std::move(item));
}

void UIImage::describe(TypeBuilder<UIImage>& t) {
  t.field("rect", &UIImage::rect)
      .field("color", &UIImage::color)
      .field("sprite", &UIImage::sprite)
      .field("raycastTarget", &UIImage::raycastTarget);
}

void UIImage::draw(std::vector<DrawItem>& out) const {
  out.push_back(picture(rect, sprite, color));
}

// Lists the inherited fields again beside its own; the scene's "onClick" fills onClickCalls, as
// onClick itself is the method.
void UIButton::describe(TypeBuilder<UIButton>& t) {
  t.field("rect", &UIButton::rect)
      .field("color", &UIButton::color)
      .field("sprite", &UIButton::sprite)
      .field("raycastTarget", &UIButton::raycastTarget)
      .field("pressedColor", &UIButton::pressedColor)
      .field("onClick", &UIButton::onClickCalls);
}

void UIButton::onClick() {
  // A call may rewrite the bindings or tear objects down: work from copies.
  Engine& eng = engine();
  Obj self = object();
  std::string name = gameObject().name();
  std::vector<CallBinding> calls = onClickCalls;
  for (const CallBinding& b : calls) {
    // A binding without an object acts on the button's own. The handle is resolved afresh for each
    // binding, since an earlier call may have destroyed the target.
    Obj target = b.object ? b.object : self;
    std::string what = "button '" + name + "': " + b.component + "." + b.op;
    GameObject* g = target.get();
    if (!g) {
      eng.log().write(what + " not called: its object is gone");
      continue;
    }
    Component* comp = nullptr;
    // The first component whose type name matches wins; one without a type is passed over.
    for (auto& c : g->components())
      if (c->type() && c->type()->name == b.component) {
        comp = c.get();
        break;
      }
    // Null for a missing component as well as an unknown operation; the log message tells them
    // apart, and the remaining bindings still run.
    const OpDesc* op = comp ? comp->type()->op(b.op) : nullptr;
    if (!op) {
      eng.log().write(what + " not called: '" + g->name() + "' has no " +
                      (comp ? "such operation" : "component '" + b.component + "'"));
      continue;
    }
    op->call(*comp, b.args);
  }
}

void UIButton::draw(std::vector<DrawItem>& out) const {
  out.push_back(picture(rect, sprite, held_ ? color * pressedColor : color));
}

void registerUIComponents(ComponentRegistry& r) {
  r.add<UIText>("UIText");
  r.add<UIImage>("UIImage");
  r.add<UIButton>("UIButton");
}

}  // namespace gt
