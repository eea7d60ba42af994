#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/world_assets.h"
#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/floating_text.h"
#include "render/peep_crowd.h"
#include "render/bloom.h"
#include "render/shadow_map.h"
#include "shell/app_root.h"
#include "ui/message_stream.h"

namespace {

TEST(AppRoot, OwnsTheRunLongObjects) {
    ASSERT_EQ(GetAppRoot(), nullptr);
    auto* root = new CAppRoot();
    EXPECT_EQ(GetAppRoot(), root);
    EXPECT_NE(GetWorld(), nullptr);
    EXPECT_NE(GetMessageStream(), nullptr);
    EXPECT_NE(GetFloatingText(), nullptr);
    EXPECT_NE(GetPeepCrowd(), nullptr);
    root->chunksA.push_back(new TerrainChunk());
    root->chunksB.push_back(new TerrainChunk());
    delete root; // the sanitizer build catches a chunk left behind
    EXPECT_EQ(GetAppRoot(), nullptr);
    EXPECT_EQ(GetWorld(), nullptr);
    EXPECT_EQ(GetMessageStream(), nullptr);
    EXPECT_EQ(GetFloatingText(), nullptr);
    EXPECT_EQ(GetPeepCrowd(), nullptr);
}

// Stand-ins that note, as they go, what the root still held at that moment.
std::vector<std::string> g_released;

std::string Held() {
    std::string held;
    if (GetWorld()) held += " world";
    if (GetFloatingText()) held += " texts";
    if (GetMessageStream()) held += " stream";
    if (GetPeepCrowd()) held += " crowd";
    if (GetAppRoot()) held += " root";
    return held;
}

struct WatchedTexts : CFloatingText {
    ~WatchedTexts() override { g_released.push_back("texts:" + Held()); }
};
struct WatchedStream : CMessageStream {
    ~WatchedStream() override { g_released.push_back("stream:" + Held()); }
};
struct WatchedCrowd : CPeepCrowd {
    ~WatchedCrowd() override { g_released.push_back("crowd:" + Held()); }
};

// Teardown: the asset root first, then the floating texts while the message stream still stands,
// the stream while the crowd still stands, the crowd last, and the root's registration after them.
TEST(AppRoot, DeletesInItsOrder) {
    auto* root = new CAppRoot();
    delete GetFloatingText();
    delete GetMessageStream();
    delete GetPeepCrowd();
    new WatchedTexts; // each registers itself and is owned by the root from here
    new WatchedStream;
    new WatchedCrowd;
    g_released.clear();
    delete root;
    EXPECT_EQ(g_released,
              (std::vector<std::string>{"texts: texts stream crowd root",
                                        "stream: stream crowd root", "crowd: crowd root"}));
}

TEST(AppRoot, ToleratesObjectsDeletedBeforeIt) {
    auto* root = new CAppRoot();
    delete GetMessageStream();
    DeleteWorld();
    delete root;
    EXPECT_EQ(GetAppRoot(), nullptr);
}

TEST(AppRoot, UpdateAgesMessagesAndFloatingTexts) {
    CAppRoot root;
    for (const char* text : {"a", "b", "c", "d", "e", "f"}) AddMessage(text); // six lines age
    AddFloatingText(0, 0, 0, "-$5", 1);
    root.Update(1.5f);
    ASSERT_EQ(GetMessageStream()->Lines().size(), 6u);
    EXPECT_FLOAT_EQ(GetMessageStream()->Lines()[0].age, 1.5f);
    EXPECT_EQ(GetFloatingText()->location.size(), 1u);
    root.Update(1.0f); // past 2.0 s: gone
    EXPECT_TRUE(GetFloatingText()->location.empty());
    EXPECT_EQ(GetMessageStream()->Lines().size(), 6u);
}

// The shadow map and the bloom targets follow the device: gone after a loss, made again (at the
// new back-buffer size) by the reset.
TEST(AppRoot, LossAndResetRebuildTheTargets) {
    RecordingDevice device(1024, 768);
    ImmediateDraw::ResetForTests();
    ImmediateDraw::SetDevice(&device);
    CAppRoot root;
    CShadowMap& shadow = *GetShadowMap();
    CBloomTargets& bloom = CBloomTargets::Get();
    root.OnResetDevice();
    EXPECT_TRUE(ShadowMapReady());
    EXPECT_TRUE(bloom.HasTargets());
    root.OnLostDevice();
    EXPECT_FALSE(shadow.HasTargets());
    EXPECT_FALSE(ShadowMapReady());
    EXPECT_FALSE(bloom.HasTargets());
    device.ResizeBackBuffer(640, 480);
    root.OnResetDevice();
    ASSERT_TRUE(shadow.HasTargets());
    ASSERT_TRUE(bloom.HasTargets());
    EXPECT_EQ(shadow.Target()->Width(), 1024);
    EXPECT_EQ(shadow.Target()->GetFormat(), Format::R32F);
    EXPECT_EQ(bloom.Target(0)->Width(), 160);
    EXPECT_EQ(bloom.Target(2)->Height(), 480);
    root.OnLostDevice(); // the targets go before their device
    ImmediateDraw::ResetForTests();
}

TEST(MessageStream, EqualLinesMoveToTheEnd) {
    CMessageStream stream;
    AddMessage("a");
    AddMessage("b");
    AddMessage("a");
    ASSERT_EQ(stream.Lines().size(), 2u);
    EXPECT_EQ(stream.Lines()[0].text, "b");
    EXPECT_EQ(stream.Lines()[1].text, "a");
    AppendToLastMessage("more");
    EXPECT_EQ(stream.Lines()[1].text, "a more");
    stream.Update(5.0f); // no longer new
    AppendToLastMessage("late");
    EXPECT_EQ(stream.Lines()[1].text, "a more");
}

TEST(MessageStream, NoStreamNoCrash) {
    ASSERT_EQ(GetMessageStream(), nullptr);
    AddMessage("nowhere");
    AppendToLastMessage("still nowhere");
}

} // namespace
