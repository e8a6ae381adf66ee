// What an object and its components reach of their engine: defined beside the
// engine's header, so that their own header and its users need not include it.
#include "platform/engine.h"
#include "platform/scene.h"

namespace plk {

// The engine is the ledger its objects hold.
Engine& GameObject::engine() const { return static_cast<Engine&>(*ledger_); }
Engine& Component::engine() const { return owner_->engine(); }
float Component::gameTime() const { return engine().time().time(); }
Time& Component::time() const { return engine().time(); }
Input& Component::input() const { return engine().input(); }
Screen& Component::screen() const { return engine().screen(); }
Application& Component::app() const { return engine().app(); }
Random& Component::random() const { return engine().random(); }
Preferences& Component::prefs() const { return engine().prefs(); }
Resources& Component::resources() const { return engine().resources(); }
Physics3D& Component::physics3d() const { return engine().physics3d(); }
Camera* Component::mainCamera() const { return engine().mainCamera(); }
Scene Component::scene() const { return Scene(engine()); }

}  // namespace plk
