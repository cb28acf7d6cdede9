// The strategy charts the content pack ships: each machine's reads back as the chart the
// analysis makes for the machine's own paytable, with the same answers on deals; a file that
// is no such chart is refused, not shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "game/analysis/strategy.h"
#include "game/analysis/strategyCache.h"
#include "support/Sanitized.h"
#include "support/TestSupport.h"

namespace {

using analysis::MachineScale;
using analysis::StrategyChart;

std::vector<std::string> machineIds() {
    std::vector<std::string> ids;
    for (const machines::Machine& m : machines::allMachines()) ids.emplace_back(m.id);
    return ids;
}

class PackChart : public ::testing::TestWithParam<std::string> {};

// The same rules, words, patterns and returns as makeStrategy's chart, and the same match and
// ruleOf answers on every folded deal (a sample of 2,000 under the sanitizers, where making
// the chart alone takes seconds).
TEST_P(PackChart, ReadsBackAsTheChartTheAnalysisMakes) {
    const machines::Machine& m = *machines::machineNamed(GetParam());
    const StrategyChart* read = analysis::chartOf(m);
    ASSERT_NE(read, nullptr) << analysis::chartFileOf(m) << " under "
                             << eng::FileUtils::shared().resourceRoot();
    const MachineScale scale = MachineScale::ofMachine(m);
    const StrategyChart made = analysis::makeStrategy(scale, analysis::allCores());
    EXPECT_EQ(read->machine, &m);
    EXPECT_EQ(read->paytable, made.paytable);
    EXPECT_EQ(read->perfectReturn, made.perfectReturn);
    EXPECT_EQ(read->chartReturn, made.chartReturn);
    EXPECT_EQ(read->deals, made.deals);
    EXPECT_EQ(read->classes, made.classes);
    ASSERT_EQ(read->rules.size(), made.rules.size());
    for (std::size_t i = 0; i < made.rules.size(); ++i) {
        EXPECT_EQ(read->rules[i].words, made.rules[i].words);
        EXPECT_EQ(read->rules[i].patterns, made.rules[i].patterns) << made.rules[i].words;
    }
    EXPECT_EQ(read->ruleOfCode, made.ruleOfCode);
    EXPECT_EQ(analysis::strategyText(*read), analysis::strategyText(made));

    const std::vector<analysis::FoldedDeal>& deals = analysis::foldedDeals(m, 1);
    const std::size_t step = testsupport::kSanitized ? deals.size() / 2000 : 1;
    for (std::size_t i = 0; i < deals.size(); i += step) {
        const std::array<int, 5>& deal = deals[i].cards;
        const analysis::HoldValues values = analysis::holdValues(deal, scale);
        const StrategyChart::Match a = read->match(deal, values), b = made.match(deal, values);
        ASSERT_EQ(a.rule, b.rule) << analysis::describeHold(deal, 31);
        ASSERT_EQ(a.holdMask, b.holdMask) << analysis::describeHold(deal, 31);
        ASSERT_EQ(a.chosen.payTotal, b.chosen.payTotal) << analysis::describeHold(deal, 31);
        ASSERT_EQ(a.best.holdMask, b.best.holdMask) << analysis::describeHold(deal, 31);
        for (int mask = 0; mask < 32; ++mask)
            ASSERT_EQ(read->ruleOf(deal, mask), made.ruleOf(deal, mask))
                << analysis::describeHold(deal, mask);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, PackChart, ::testing::ValuesIn(machineIds()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Texts that are no chart are refused with a message; the pack's own text is read.
TEST(PackChartFile, ANoChartTextIsRefused) {
    const machines::Machine& m = *machines::machineNamed("jacks-or-better");
    const std::optional<std::string> text =
        eng::FileUtils::shared().readFile(analysis::chartFileOf(m));
    ASSERT_TRUE(text);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string s = *text;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const std::string firstCodes = text->substr(text->find("\"codes\":["), 20);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"game\":"},
        {"an unknown machine", edited("\"game\":\"jacks-or-better\"", "\"game\":\"pinball\"")},
        {"a paytable one pay short", edited("[250,50,20,15,8,7,6,5,2]", "[250,50,20,15,8,7,6,5]")},
        {"no return", edited("\"chart_return\"", "\"chart_ret\"")},
        {"a rule without codes", edited("\"codes\":[", "\"cod\":[")},
        {"a code of no pattern", edited("\"codes\":[", "\"codes\":[15,")},
        {"a code of another family in a rule", edited("\"codes\":[", "\"codes\":[77,")},
        {"no rules", edited("\"rules\":[", "\"rules\":[],\"old\":[")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StrategyChart chart;
        std::string error;
        EXPECT_FALSE(analysis::readStrategyJson(c.text, chart, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(chart.rules.empty()) << "nothing read into the chart";
    }
    StrategyChart chart;
    std::string error;
    EXPECT_TRUE(analysis::readStrategyJson(*text, chart, error)) << error;
    EXPECT_EQ(chart.machine, &m);
    EXPECT_FALSE(chart.rules.empty());
}

// A pack whose file holds another machine's chart, or one that cannot be read, shows none.
TEST(PackChartFile, AnotherMachinesChartOrABrokenFileIsNotShown) {
    const std::string old = eng::FileUtils::shared().resourceRoot();
    const std::optional<std::string> jacks = eng::FileUtils::shared().readFile(
        analysis::chartFileOf(*machines::machineNamed("jacks-or-better")));
    ASSERT_TRUE(jacks);
    testing_support::TempDir root;
    std::filesystem::create_directory(root.file("strategy"));
    std::ofstream(root.file("strategy/any-pair.json")) << *jacks;
    std::ofstream(root.file("strategy/bonus-poker.json")) << jacks->substr(0, 100);
    eng::FileUtils::shared().setResourceRoot(root.path());
    testing_support::LogCapture log;
    EXPECT_EQ(analysis::chartOf(*machines::machineNamed("any-pair")), nullptr);
    EXPECT_EQ(analysis::chartOf(*machines::machineNamed("bonus-poker")), nullptr);
    EXPECT_EQ(analysis::chartOf(*machines::machineNamed("deuces-wild")), nullptr) << "no file";
    EXPECT_EQ(log.count("strategy chart "), 2) << "each refused file said once";
    EXPECT_EQ(analysis::chartOf(*machines::machineNamed("any-pair")), nullptr);
    EXPECT_EQ(log.count("strategy chart "), 2) << "and read once";
    eng::FileUtils::shared().setResourceRoot(old);
    EXPECT_NE(analysis::chartOf(*machines::machineNamed("any-pair")), nullptr)
        << "the pack's own file";
}

}  // namespace
