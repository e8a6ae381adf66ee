#pragma once
// A signed-in game service that keeps every achievement request and score report
// it is given, for tests that check what the game asked for.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/game_services.h"

namespace plk::test {

class RequestLog : public services::GameServicesClient {
public:
    explicit RequestLog(std::vector<std::string>* ids, std::vector<std::int64_t>* scores = nullptr)
        : ids_(ids), scores_(scores) {}
    void authenticate(services::Completion, bool) override {}
    void initializeInstance(const services::ClientConfiguration&) override {}
    void setDebugLogEnabled(bool) override {}
    void activate() override {}
    bool isAuthenticated() const override { return true; }
    void reportProgress(const std::string& id, double, services::Completion) override { ids_->push_back(id); }
    void reportScore(std::int64_t s, const std::string&, services::Completion) override {
        if (scores_) scores_->push_back(s);
    }
    void showAchievementsUI(services::Completion) override {}
    void showLeaderboardUI(const std::string&, services::TimeScope, services::Completion) override {}

private:
    std::vector<std::string>* ids_;
    std::vector<std::int64_t>* scores_;
};

}  // namespace plk::test
