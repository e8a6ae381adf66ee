#pragma once
// An engine's game-services client and social layer, kept as an engine extension.
// The app hands the client over; an engine that was handed none makes a local
// client that accepts any identifier on the first request (tests, tools).
#include <memory>

#include "platform/services/game_services.h"

namespace plk { class Engine; }

namespace plk::services {

class ServicesSlot {
public:
    explicit ServicesSlot(Engine& engine) : engine_(engine) {}
    ~ServicesSlot();
    ServicesSlot(const ServicesSlot&) = delete;
    ServicesSlot& operator=(const ServicesSlot&) = delete;

    static ServicesSlot& of(Engine& engine);

    // The engine's client, made first if none has been handed over.
    GameServicesClient& client();
    // Replaces the client (null: the next request makes a local one). The social
    // layer forgets a replaced client that was its active platform.
    void install(std::unique_ptr<GameServicesClient> client);
    // Hands the client over (made first if there is none), e.g. to wrap it in an
    // observer that is installed in its place. It stays the social layer's active
    // platform if it was.
    std::unique_ptr<GameServicesClient> take();

    Social& social() { return social_; }

private:
    Engine& engine_;
    Social social_;  // before the client, which may still look at it as it goes
    std::unique_ptr<GameServicesClient> client_;
};

}  // namespace plk::services
