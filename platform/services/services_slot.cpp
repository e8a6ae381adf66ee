/*
 * Makes a local client on first use and detaches the social layer before a client still held here
 * is destroyed.
 */
#include "platform/services/services_slot.h"

#include "platform/extensions.h"
#include "platform/services/local_services.h"

namespace plk::services {

ServicesSlot& ServicesSlot::of(Engine& engine) { return extension<ServicesSlot>(engine); }

ServicesSlot::~ServicesSlot() {
    // Must come first: social_ outlives the reset and would otherwise keep pointing at a destroyed
    // platform.
    social_.setActivePlatform(nullptr);
    client_.reset();
}

GameServicesClient& ServicesSlot::client() {
    if (!client_) client_ = std::make_unique<LocalGameServices>(engine_);
    return *client_;
}

std::unique_ptr<GameServicesClient> ServicesSlot::take() {
    // Fills the slot, so the result isn't null; the move then empties it again.
    client();
    return std::move(client_);
}

void ServicesSlot::install(std::unique_ptr<GameServicesClient> client) {
    if (client_ && social_.activePlatform() == client_.get()) social_.setActivePlatform(nullptr);
    client_ = std::move(client);
}

}  // namespace plk::services
