// Drawn components of the world: sprites, world texts and particle bursts.
#include "platform/render.h"

#include "platform/camera.h"

namespace gt {

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& t) {
  t.field("sprite", &SpriteRenderer::sprite).field("size", &SpriteRenderer::size).field("color", &SpriteRenderer::color);
}
void SpriteRenderer::draw(const Camera&, std::vector<DrawItem>&) const {}
void TextMesh::describe(TypeBuilder<TextMesh>& t) {
  t.field("text", &TextMesh::text).field("textColor", &TextMesh::textColor).field("color", &TextMesh::color)
      .field("fontSize", &TextMesh::fontSize);
}
void TextMesh::draw(const Camera&, std::vector<DrawItem>&) const {}
std::string TextMesh::validate() const { return {}; }
void ParticleBurst::describe(TypeBuilder<ParticleBurst>& t) { t.field("count", &ParticleBurst::count); }
void ParticleBurst::onStart() {}
void ParticleBurst::onUpdate() {}
void ParticleBurst::draw(const Camera&, std::vector<DrawItem>&) const {}
void ParticleBurst::emit() {}

void registerRenderComponents(ComponentRegistry& r) {
  r.add<SpriteRenderer>("SpriteRenderer");
  r.add<TextMesh>("TextMesh");
  r.add<ParticleBurst>("ParticleBurst");
}

}  // namespace gt
