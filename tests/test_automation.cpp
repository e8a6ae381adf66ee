// The automation driver's exchange on the game's own scene: the documented one,
// errors and limits that leave the session going, repeatable answers, and a
// whole session read from a stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/automation_session.h"

namespace plk {
namespace {

using automation::Json;
using automation::jsonText;
using automation::parseJson;
using test::AutomationSession;

// The answer's "error", empty when it has none.
std::string errorOf(const Json& answer) {
    // find gives a null pointer when the key is absent, so an answer without an error yields an
    // empty string here instead of a dereferenced null.
    const Json* e = answer.find("error");
    return e ? e->asString() : std::string();
}

// The exchange of docs/automation.md: "> " lines are requests, "< " lines their answers.
std::vector<std::pair<std::string, std::string>> documentedExchange() {
    std::ifstream in(std::string(PLK_SOURCE_DIR) + "/docs/automation.md");
    std::vector<std::pair<std::string, std::string>> out;
    std::string l;
    // The scan moves through three states. Code fences before the marker are ignored, the first
    // fence after it opens the block, and the next fence ends the loop, so later examples in the
    // page are not run. An answer line overwrites the second half of the latest pair, so a request
    // with two answer lines keeps the last, and one with none expects an empty answer.
    bool inBlock = false, seen = false;
    while (std::getline(in, l)) {
        if (l == "<!-- exchange -->") seen = true;
        else if (seen && l.rfind("```", 0) == 0) {
            if (inBlock) break;
            inBlock = true;
        } else if (inBlock && l.rfind("> ", 0) == 0) out.emplace_back(l.substr(2), "");
        else if (inBlock && l.rfind("< ", 0) == 0 && !out.empty()) out.back().second = l.substr(2);
    }
    return out;
}

TEST(Automation, TheDocumentedExchangeGivesTheDocumentedAnswers) {
    auto exchange = documentedExchange();
    // A missing file or marker leaves the list empty, and the loop below would then pass without
    // checking anything. This stops the test first.
    ASSERT_GE(exchange.size(), 4u) << "docs/automation.md has no exchange block";
    AutomationSession s(7);
    // All requests share one session and answers are compared as exact text, so the documented
    // order, frame numbers and key order all matter. Changing an answer's format means changing
    // the document too.
    for (const auto& [request, answer] : exchange) EXPECT_EQ(s.line(request), answer) << "request: " << request;
    EXPECT_TRUE(s.engine().app().quitRequested()) << "the exchange quits with the back key";
}

// Every refused request answers ok: false with a reason, changes nothing, and the next one works.
TEST(Automation, RefusedRequestsAnswerWithAReasonAndTheSessionGoesOn) {
    struct Case { const char* request; const char* reason; };
    // Each reason is a fragment of the expected error text, searched for anywhere in it. The first
    // request lacks its closing brace on purpose.
    const Case cases[] = {
        {"{\"cmd\": \"frames\", \"n\": 3", "malformed request"},
        {"not json at all", "malformed request"},
        {"[\"frames\", 3]", "not a JSON object"},
        {"{\"n\": 3}", "missing \"cmd\""},
        {"{\"cmd\": 5}", "\"cmd\" must be a string"},
        {"{\"cmd\": \"jump\"}", "unknown command \"jump\""},
        {"{\"cmd\": \"frames\"}", "missing \"n\""},
        {"{\"cmd\": \"frames\", \"n\": -1}", "\"n\" must be a whole number"},
        {"{\"cmd\": \"frames\", \"n\": 1.5}", "\"n\" must be a whole number"},
        {"{\"cmd\": \"frames\", \"n\": 99999999999}", "\"n\" must be a whole number"},
        {"{\"cmd\": \"frames\", \"n\": 2, \"m\": 1}", "unknown field \"m\""},
        {"{\"cmd\": \"tap\", \"x\": 10, \"y\": 20, \"z\": 1}", "unknown field \"z\""},
        {"{\"cmd\": \"tap\", \"x\": \"10\", \"y\": 20}", "\"x\" must be a finite number"},
        {"{\"cmd\": \"tap\", \"x\": 10}", "missing \"y\""},
        {"{\"cmd\": \"swipe\", \"path\": []}", "\"path\" must be a list"},
        {"{\"cmd\": \"swipe\", \"path\": [[1, 2], [3]]}", "\"path\" must be a list"},
        {"{\"cmd\": \"swipe\", \"path\": [[1, 2]], \"frames_per_point\": 0}", "\"frames_per_point\" must be a whole number from 1"},
        {"{\"cmd\": \"key\", \"name\": \"escape\", \"action\": \"tap\"}", "unknown key \"escape\""},
        {"{\"cmd\": \"key\", \"name\": \"back\", \"action\": \"hold\"}", "\"action\" must be"},
        {"{\"cmd\": \"object\", \"name\": \"\"}", "\"name\" must be a non-empty string"},
        {"{\"cmd\": \"object\", \"name\": \"title\", \"all\": 1}", "\"all\" must be true or false"},
        {"{\"cmd\": \"screenshot\"}", "missing \"path\""},
    };
    // One session takes every case in turn, so a refusal that left damage behind would show in the
    // cases after it or in the checks below the loop.
    AutomationSession s;
    for (const auto& c : cases) {
        Json r = s.ask(c.request);
        EXPECT_EQ(r["ok"], false) << c.request;
        EXPECT_NE(errorOf(r).find(c.reason), std::string::npos) << c.request << " -> " << jsonText(r);
    }
    // Not one refused request ran a frame or pressed anything.
    EXPECT_EQ(s.engine().time().frameCount(), 0u);
    // The frame number in the answer counts from the start of the session, so 2 after a request
    // for two frames confirms again that the count stood at 0.
    EXPECT_EQ(s.ask(R"({"cmd": "frames", "n": 2})")["frame"], 2);
    EXPECT_FALSE(s.engine().input().pointerHeld());
    // A blank line is no request and gets no answer.
    EXPECT_EQ(s.line("   "), "");
}

// Numbers past what the game can take, requests that would run for ages, and a
// path the file system would cut short are refused before anything runs.
TEST(Automation, RequestsPastTheLimitsAreRefused) {
    struct Case { std::string request; const char* error; };
    // The number cases fail at different stages. 1e400 does not fit a double, so parsing itself
    // fails; 1e300 and 1e39 parse but exceed a float, whose largest value is about 3.4e38, which
    // puts -3.5e38 just outside. The swipe limit applies to the product: 1201 frames per point is
    // allowed by itself, but 3 points of 1201 make 3603, over 3600.
    const Case cases[] = {
        {R"({"cmd": "frames", "n": 1e400, "id": 1})", "malformed request: a number out of range"},
        {R"({"cmd": "tap", "x": -1e400, "y": 0})", "malformed request: a number out of range"},
        {R"({"cmd": "tap", "x": 1e300, "y": 0})", "\"x\" must be a finite number of a float's range"},
        {R"({"cmd": "shake", "x": 0, "y": 0, "z": -3.5e38})", "\"z\" must be a finite number of a float's range"},
        {R"({"cmd": "swipe", "path": [[0, 0], [1e39, 0]]})", "\"path\" must be a list of [x, y] points"},
        {R"({"cmd": "frames", "n": 2147483647})", "\"n\" must be a whole number from 0 to 3600"},
        {R"({"cmd": "frames", "n": 3601})", "\"n\" must be a whole number from 0 to 3600"},
        {R"({"cmd": "swipe", "path": [[1, 2]], "frames_per_point": 2147483647})",
         "\"frames_per_point\" must be a whole number from 1 to 3600"},
        {R"({"cmd": "swipe", "path": [[1, 2], [3, 4], [5, 6]], "frames_per_point": 1201})",
         "a swipe holds its points for at most 3600 frames in all; this one: 3 points of 1201"},
        {R"({"cmd": "screenshot", "path": "shot\u0000.png"})", "\"path\" must not hold a NUL byte"},
    };
    AutomationSession s;
    for (const auto& c : cases) {
        const std::string answer = s.line(c.request);
        Json r = parseJson(answer);
        EXPECT_EQ(r["ok"], false) << c.request;
        // Position 0 means the error must begin with the expected text, which is stricter than the
        // search in the previous test.
        EXPECT_EQ(errorOf(r).find(c.error), 0u) << c.request << " -> " << answer;
        EXPECT_LT(answer.size(), 160u) << "a short reason, not the request echoed";
    }
    EXPECT_EQ(s.engine().time().frameCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists("shot")) << "nothing was written at the cut path";
    // Two points held for two frames each take 4 frames, and the swipe runs one more, so the count
    // goes from 0 to 5.
    EXPECT_EQ(s.ask(R"({"cmd": "swipe", "path": [[1, 2], [3, 4]], "frames_per_point": 2})")["frame"], 5);
}

// The echoed id is copied and written recursively: nesting is bounded before parsing.
TEST(Automation, RequestsNestedTooDeeplyAreRefusedBeforeTheyAreRead) {
    // Builds a value exactly the given number of levels deep. The innermost value is already one
    // level, so both loops start at 1: three levels of square brackets give [[[0]]].
    auto nested = [](int levels, char open, char close) {
        const std::string inner = open == '{' ? R"({"a":0})" : "[0]";
        std::string s;
        for (int i = 1; i < levels; ++i) s += open == '{' ? std::string(R"({"a":)") : std::string(1, open);
        s += inner;
        for (int i = 1; i < levels; ++i) s += close;
        return s;
    };
    AutomationSession s;
    // The request object is a level of its own, so its id may nest 63 deep.
    for (char open : {'[', '{'}) {
        const char close = open == '[' ? ']' : '}';
        const std::string deepest = nested(AutomationDriver::kMaxNesting - 1, open, close);
        Json ok = s.ask(R"({"cmd": "release", "id": )" + deepest + "}");
        EXPECT_EQ(ok["ok"], true) << open;
        EXPECT_EQ(ok["id"], parseJson(deepest));
        // With the request object around it, an id of 64 levels makes 65, the first depth refused.
        // 100000 is a depth at which recursive handling could exhaust the stack. The refusal
        // carries no id, although the request has one.
        for (int levels : {AutomationDriver::kMaxNesting, 100000}) {
            const std::string answer = s.line(R"({"cmd": "release", "id": )" + nested(levels, open, close) + "}");
            EXPECT_EQ(answer, R"({"ok":false,"error":"malformed request: nested deeper than 64 levels"})")
                << open << " " << levels;
        }
    }
    // Brackets inside strings are text, not nesting.
    const std::string brackets(5000, '[');
    // The id also holds an escaped quote followed by a closing bracket. A depth count that took
    // that quote for the end of the string would misread the rest of the line.
    EXPECT_EQ(s.ask(R"({"cmd": "release", "id": ")" + brackets + R"(\"]"})")["id"], brackets + "\"]");
}

// A request line is read up to its bound; what lies beyond is skipped, not kept.
TEST(Automation, LinesPastTheLengthBoundAreRefusedAndTheNextOneIsRead) {
    const std::size_t max = AutomationDriver::kMaxLineBytes;
    // Makes a valid request of exactly the given size by padding its id. The fixed text takes 30
    // bytes, 28 before the padding and 2 after, so a smaller size would wrap the unsigned
    // subtraction.
    auto padded = [](std::size_t bytes) {
        const std::string head = R"({"cmd":"frames","n":1,"id":")", tail = R"("})";
        return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
    };
    const std::string tooLong = R"({"ok":false,"error":"malformed request: longer than 1048576 bytes"})";
    AutomationSession s;
    EXPECT_EQ(s.line(padded(max + 1)), tooLong);
    // A line of exactly the limit is accepted, and its id comes back with all max - 30 padding
    // characters. This request also runs frame 1, which the numbers below build on.
    EXPECT_EQ(s.ask(padded(max))["id"].asString().size(), max - 30);

    // The line of eight times the limit checks that an overlong line gives one refusal and that
    // its remainder is not taken for further requests.
    std::istringstream in(padded(max + 1) + "\n" + padded(8 * max) + "\n" + padded(max) + "\n" +
                          R"({"cmd":"frames","n":1})");  // the last line has no newline
    std::ostringstream out;
    // This input has no quit request, so run ends at the end of the stream and still returns 0.
    EXPECT_EQ(s.driver().run(in, out), 0);
    std::istringstream answers(out.str());
    std::vector<std::string> lines;
    for (std::string l; std::getline(answers, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], tooLong);
    EXPECT_EQ(lines[1], tooLong);
    EXPECT_EQ(parseJson(lines[2])["frame"], 2);
    // The refused lines ran no frames, so this is the third frame of the session, and three frames
    // of 1/60 second make 0.05.
    EXPECT_EQ(lines[3], R"({"ok":true,"frame":3,"time":0.05})");
}

TEST(Automation, NamesThatDoNotExistOrCannotBeClickedAreErrors) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 2})");
    Json r = s.ask(R"({"cmd": "object", "name": "no such thing", "id": 41})");
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["exists"], false);
    EXPECT_EQ(r["id"], 41) << "the request's id comes back on errors too";
    EXPECT_EQ(s.ask(R"({"cmd": "click", "name": "no such thing"})")["ok"], false);
    using namespace std::string_literals;
    // The s suffix keeps the full length of the literal. As a plain C string the expected text
    // would end at the NUL and the comparison would fail.
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "no\u0000thing"})")["error"], "no object named \"no\0thing\""s)
        << "the name comes back whole";
    struct Case { const char* name; const char* reason; };
    const Case unclickable[] = {
        {"Main Camera", "\"Main Camera\" is not a widget"},
        {"button pause", "\"button pause\" is not visible"},  // the HUD is inactive in the menu
        {"button continue", "its centre is off the screen"},  // the pause window waits below the screen
    };
    for (const auto& c : unclickable) {
        Json r2 = s.ask(jsonText(Json{{"cmd", "click"}, {"name", c.name}}));
        EXPECT_EQ(r2["ok"], false) << c.name;
        EXPECT_NE(errorOf(r2).find(c.reason), std::string::npos) << jsonText(r2);
    }
    // The two frames are those run at the top of the test. A successful click would have added
    // more.
    EXPECT_EQ(s.engine().time().frameCount(), 2u) << "no failed click ran a frame";
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "title"})")["text"], "Plinkora");
}

// Two runs with the same seed and the same requests answer byte for byte alike.
TEST(Automation, SameSeedAndRequestsGiveTheSameBytes) {
    const std::vector<std::string> script = {
        R"({"cmd": "frames", "n": 40})",
        R"({"cmd": "click", "name": "button quick game"})",
        R"({"cmd": "frames", "n": 30})",
        R"({"cmd": "swipe", "path": [[100, 300], [200, 320], [300, 340]], "frames_per_point": 3})",
        R"({"cmd": "shake", "x": 2.5, "y": 0, "z": -1})",
        R"({"cmd": "tap", "x": 270, "y": 200})",
        R"({"cmd": "key", "name": "1", "action": "tap"})",
        R"({"cmd": "frames", "n": 30})",
        R"({"cmd": "state"})",
        R"({"cmd": "object", "name": "button new game"})",
        R"({"cmd": "events"})",
    };
    // Each call builds a new session, so the second run starts from the same state as the first
    // and inherits nothing from it. The answers are joined as raw text, so a difference in the
    // last digit of a float or in key order counts.
    auto run = [&] {
        AutomationSession s(11);
        std::string all;
        for (const auto& r : script) all += s.line(r) + "\n";
        return all;
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
}

TEST(Automation, RunAnswersEachRequestLineUntilQuit) {
    AutomationSession s;
    // Five lines go in and three answers come out: the blank line gets none, the carriage return
    // before a newline is tolerated, and the request after quit must stay unanswered.
    std::istringstream in("{\"cmd\":\"frames\",\"n\":1}\n\n{\"cmd\":\"jump\"}\r\n{\"cmd\":\"quit\"}\n"
                          "{\"cmd\":\"frames\",\"n\":1}\n");
    std::ostringstream out;
    EXPECT_EQ(s.driver().run(in, out), 0);
    EXPECT_EQ(out.str(),
              "{\"ok\":true,\"frame\":1,\"time\":0.016666668}\n"
              "{\"ok\":false,\"error\":\"unknown command \\\"jump\\\"\"}\n"
              "{\"ok\":true}\n");
    EXPECT_EQ(s.engine().time().frameCount(), 1u) << "nothing after quit is read";
}

}  // namespace
}  // namespace plk
