#pragma once
// A client that stands in front of another and passes every call on; a wrapper
// overrides only the calls it watches or holds back.
#include <memory>
#include <utility>

#include "platform/services/game_services.h"

namespace plk::services {

class ForwardingServices : public GameServicesClient {
public:
    explicit ForwardingServices(std::unique_ptr<GameServicesClient> inner) : inner_(std::move(inner)) {}
    // Hands the client it stood in front of back.
    std::unique_ptr<GameServicesClient> release() { return std::move(inner_); }

    void authenticate(Completion done, bool silent) override { inner_->authenticate(std::move(done), silent); }
    void initializeInstance(const ClientConfiguration& config) override { inner_->initializeInstance(config); }
    void setDebugLogEnabled(bool on) override { inner_->setDebugLogEnabled(on); }
    // The inner client becomes the social layer's platform, so it stays one when it is handed back.
    void activate() override { inner_->activate(); }
    bool isAuthenticated() const override { return inner_->isAuthenticated(); }
    void reportProgress(const std::string& id, double progress, Completion done) override {
        inner_->reportProgress(id, progress, std::move(done));
    }
    void reportScore(std::int64_t score, const std::string& board, Completion done) override {
        inner_->reportScore(score, board, std::move(done));
    }
    void showAchievementsUI(Completion done) override { inner_->showAchievementsUI(std::move(done)); }
    void showLeaderboardUI(const std::string& board, TimeScope scope, Completion done) override {
        inner_->showLeaderboardUI(board, scope, std::move(done));
    }

protected:
    GameServicesClient& inner() { return *inner_; }

private:
    std::unique_ptr<GameServicesClient> inner_;
};

}  // namespace plk::services
