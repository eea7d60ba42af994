// The play guide's reader: topics, headings, highlighted words, summaries and the wrap of "Next",
// from small texts written here.
#include <gtest/gtest.h>

#include <string>

#include "ui/help_library.h"

namespace {

// Every Parse call here takes this marker. The line holding it may carry more text, as in "PLAY
// GUIDE: the guide", and topics are collected only after that line.
const std::string kMarker = "PLAY GUIDE";

TEST(HelpLibrary, HeadingsKeepTheirLineBreakAndQuotedWordsAreHighlighted) {
    HelpLibrary help;
    help.Parse("PLAY GUIDE\n* Trade\nBuy low:\nSell \"high\" here.\n", kMarker);
    ASSERT_EQ(help.TopicCount(), 1);
    const HelpTopic* t = help.Topic(0);
    EXPECT_EQ(t->title, "Trade");
    EXPECT_EQ(t->index, 0);
    // The heading's closing tag comes after its line break, so it lands at the start of the "Sell"
    // line. No "." ends this topic, yet its body is complete at the end of the input.
    EXPECT_EQ(t->body, "<#ED7>Buy low:\n<#>Sell <#ED7>high<#> here.\n");
}

TEST(HelpLibrary, ReadsTopicsOnlyAfterTheMarkerAndCompletesThemAtTheDot) {
    HelpLibrary help;
    help.Parse(
        "preamble\n* Not a topic\nPLAY GUIDE: the guide\nloose line before any topic\n"
        "* Wells\n\n\nClean water for the town.\nBuild several.\n.\nAfterword\n"
        "* 12. Credits\n12) Credits text\n.\n",
        kMarker);
    ASSERT_EQ(help.TopicCount(), 2);
    const HelpTopic* wells = help.FindTopic("Wells");
    ASSERT_NE(wells, nullptr);
    // Blank lines before the first body line are dropped; lines after the "." still count.
    EXPECT_EQ(wells->fullText, "Clean water for the town.\nBuild several.\n");
    EXPECT_EQ(wells->summary, "Clean water for the town.");
    // The "." stops fullText but not the body, where it leaves just an empty line between "Build
    // several." and "Afterword".
    EXPECT_EQ(wells->body, "Clean water for the town.\nBuild several.\n\nAfterword\n");
    const HelpTopic* credits = help.FindTopic("12. Credits");
    ASSERT_NE(credits, nullptr);
    // The index is the topic's position, counted from 0, not the 12 in its title.
    EXPECT_EQ(credits->index, 1);
    EXPECT_EQ(credits->body, "<#ED7>12) Credits text\n<#>\n");
    EXPECT_EQ(help.FindTopic("Credits"), nullptr) << "titles match exactly";
}

TEST(HelpLibrary, WindowsLineEndsAndShortLinesNeverReachTitlesOrHeadings) {
    HelpLibrary help;
    help.Parse("PLAY GUIDE\r\n* Trade\r\nBuy low:\r\n*\r\n* \nx\n:\n)\n", kMarker);
    // "*" and "* " each open a topic with an empty title, which makes three with "Trade".
    ASSERT_EQ(help.TopicCount(), 3);
    EXPECT_EQ(help.Topic(0)->title, "Trade");
    EXPECT_EQ(help.Topic(0)->body, "<#ED7>Buy low:\n<#>");
    EXPECT_EQ(help.Topic(1)->title, "");
    EXPECT_EQ(help.Topic(2)->title, "");
    // One-character lines are plain text, never headings.
    EXPECT_EQ(help.Topic(2)->body, "x\n:\n)\n");
}

TEST(HelpLibrary, WithoutTheMarkerThereAreNoTopics) {
    HelpLibrary help;
    help.Parse("* Trade\nBuy low:\n.\n", kMarker);
    EXPECT_EQ(help.TopicCount(), 0);
    help.ShowNextTopic(); // nothing to wrap to
    EXPECT_EQ(help.CurrentTopic(), 0);
}

TEST(HelpLibrary, NextWrapsToTheFirstTopic) {
    HelpLibrary help;
    help.Parse("PLAY GUIDE\n* A\na\n* B\nb\n* C\nc\n", kMarker);
    // Topic 2 is the last of three, so the next step must give 0, not 3.
    help.ShowTopic(2);
    help.ShowNextTopic();
    EXPECT_EQ(help.CurrentTopic(), 0);
    help.ShowTopic(-3); // a stray topic number starts the walk again at the first
    help.ShowNextTopic();
    EXPECT_EQ(help.CurrentTopic(), 0);
}

TEST(HelpLibrary, NumberedHeadingsAndQuotes) {
    struct Case {
        const char* line;
        bool numbered;
    };
    // Digits may be absent before the bracket, so ") plain" counts, while "123" runs out without
    // reaching one.
    for (const Case& c : {Case{"12) Credits", true}, Case{") plain", true}, Case{"1)", true},
                          Case{"12. Credits", false}, Case{"a) Not numbered", false},
                          Case{"", false}, Case{"123", false}})
        EXPECT_EQ(IsNumberedHeading(c.line), c.numbered) << c.line;
    // Quotes alternate between opening and closing the highlight, so the unpaired third one leaves
    // "d" highlighted to the end.
    EXPECT_EQ(QuoteMarkup("a \"b\" c \"d"), "a <#ED7>b<#> c <#ED7>d");
    EXPECT_EQ(QuoteMarkup("none"), "none");
}

} // namespace
