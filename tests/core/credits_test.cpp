// The credits' one road: each change of score is announced once with "scoreupdate", says what
// it was while it is announced, and is on the settings file only when it was to be saved.
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/Notification.h"

namespace {

using Change = gameData::CreditsChange;
using Save = gameData::Save;

class CreditsTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        data = gameData::getData();
        eng::NotificationCenter::shared().addObserver(this, "scoreupdate", [this](eng::Ref*) {
            heard.push_back({data->score, data->creditsChange()});
        });
    }
    void TearDown() override {
        eng::NotificationCenter::shared().removeAllObservers(this);
        CoreTest::TearDown();
    }
    // The credits a new run of the program would find.
    double stored() { return store().getDouble("score", -1); }

    struct Heard {
        double credits;
        Change change;
    };
    gameData* data = nullptr;
    std::vector<Heard> heard;
};

TEST_F(CreditsTest, EachChangeIsAnnouncedOnceWithWhatItWas) {
    const struct {
        const char* name;
        void (*apply)(gameData&, Save);
        double credits;
        Change change;
    } cases[] = {
        {"stake", [](gameData& d, Save s) { d.takeCredits(30, s); }, 470, Change::Stake},
        {"win", [](gameData& d, Save s) { d.payCredits(25, s); }, 525, Change::Win},
        {"hand win", [](gameData& d, Save s) { d.payCredits(8, s, Change::HandWin); }, 508,
         Change::HandWin},
        {"restore", [](gameData& d, Save s) { d.restoreCredits(9000, s); }, 9000, Change::Restore},
    };
    for (const auto& c : cases) {
        for (Save when : {Save::Now, Save::Later}) {
            SCOPED_TRACE(std::string(c.name) + (when == Save::Now ? ", saved" : ", not saved"));
            data->restoreCredits(500, Save::Now);
            heard.clear();

            c.apply(*data, when);
            EXPECT_EQ(data->score, c.credits);
            ASSERT_EQ(heard.size(), 1u) << "one announcement";
            EXPECT_EQ(heard[0].credits, c.credits) << "announced after the change";
            EXPECT_EQ(heard[0].change, c.change);
            EXPECT_EQ(data->creditsChange(), Change::None) << "only while announced";
            EXPECT_EQ(stored(), when == Save::Now ? c.credits : 500);
        }
    }
}

// Another screen's own "scoreupdate" (the wheel posts one when it closes) is no credits change.
TEST_F(CreditsTest, APlainScoreUpdateSaysNothingChanged) {
    data->payCredits(5, Save::Later, Change::HandWin);
    heard.clear();
    eng::NotificationCenter::shared().post("scoreupdate");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].change, Change::None);
}

}  // namespace
