// The SDL2 window, renderer, audio device and event polling.
namespace gt {}
