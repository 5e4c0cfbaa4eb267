// The screen-space UI layer: texts, images and buttons placed in canvas pixels.
#include "platform/ui.h"

namespace gt {

void UIText::describe(TypeBuilder<UIText>& t) { t.field("rect", &UIText::rect).field("text", &UIText::text); }
void UIText::draw(std::vector<DrawItem>&) const {}
void UIImage::describe(TypeBuilder<UIImage>& t) { t.field("rect", &UIImage::rect).field("sprite", &UIImage::sprite); }
void UIImage::draw(std::vector<DrawItem>&) const {}
void UIButton::describe(TypeBuilder<UIButton>& t) { t.field("rect", &UIButton::rect).field("onClick", &UIButton::onClickCalls); }
void UIButton::onClick() {}
void UIButton::draw(std::vector<DrawItem>&) const {}

void registerUIComponents(ComponentRegistry& r) {
  r.add<UIText>("UIText");
  r.add<UIImage>("UIImage");
  r.add<UIButton>("UIButton");
}

}  // namespace gt
