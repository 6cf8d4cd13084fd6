/*
 * Checks the sentences for a model's load status and the two ways a status is read from text: from
 * the output of a command, and from a chunk the running agent printed. Both look for a marker
 * together with the model's name and give no status when nothing matches. They differ in which
 * marker wins when several are present.
 */
#include "core/models/ModelManager.h"

#include <gtest/gtest.h>

namespace {

using LS = ModelManager::LoadStatus;
const QString nsid = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");

} // namespace

TEST(LoadStatus, Sentences) {
    EXPECT_EQ(LS::loaded(nsid).text(),
              QStringLiteral("✓ mlx-community/Qwen2.5-7B-Instruct-4bit loaded and serving."));
    // The %1 is part of the name and must come out unchanged, not be filled in as a placeholder.
    EXPECT_EQ(LS::failed(QStringLiteral("org/m%1")).text(),
              QStringLiteral("✗ org/m%1 failed to load. Tarnix runs MLX-format models only "
                             "(mlx-community/… or another repo with MLX 4-bit weights); a stock "
                             "PyTorch repo won't load. See this machine on console.tarnix.dev "
                             "for details."));
    EXPECT_EQ(LS::pending(nsid).text(),
              QStringLiteral("Added mlx-community/Qwen2.5-7B-Instruct-4bit. First-time downloads "
                             "can take a minute — watch this machine on console.tarnix.dev to "
                             "confirm it starts serving."));
}

TEST(LoadStatus, ClassifiesCommandOutput) {
    struct Case {
        const char* name;
        QString output;
        std::optional<LS> expected;
    };
    // A failed mark beats a loaded one, and a loaded one beats the text about an unconfirmed load,
    // whatever their order in the output. The marks count only for the model asked about, with
    // exact case and spacing. The unconfirmed phrases need no name.
    const Case cases[] = {
        {"loaded", "pulling\n✓ " + nsid + " loaded\n", LS::loaded(nsid)},
        {"failed", "✗ " + nsid + " failed: not MLX", LS::failed(nsid)},
        {"both markers: failed wins", "✓ " + nsid + " loaded\n✗ " + nsid + " failed",
         LS::failed(nsid)},
        {"another model loaded", QStringLiteral("✓ other/model loaded"), std::nullopt},
        {"did not finish", QStringLiteral("model did not finish loading in time"),
         LS::pending(nsid)},
        {"couldn't confirm", QStringLiteral("added; couldn't confirm the load"), LS::pending(nsid)},
        {"loaded beats couldn't confirm", "couldn't confirm\n✓ " + nsid + " loaded",
         LS::loaded(nsid)},
        {"no marker", QStringLiteral("added"), std::nullopt},
        {"case matters", "✓ " + nsid + " LOADED", std::nullopt},
        {"mark needs its space", "✓" + nsid + " loaded", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModelManager::classifyCliOutput(c.output, nsid), c.expected);
    }
}

TEST(LoadStatus, ClassifiesAgentChunks) {
    struct Case {
        const char* name;
        QString chunk;
        std::optional<LS> expected;
    };
    // Name and marker must be in the same chunk. Unlike in command output, success wins here: a
    // chunk that holds a failure and a ready line for the model counts as loaded.
    const Case cases[] = {
        {"ready without the NSID", QStringLiteral("inference subprocess engine ready"),
         std::nullopt},
        {"ready", "model=" + nsid + " inference subprocess engine ready\n", LS::loaded(nsid)},
        {"failed", "inference engine load failed model=" + nsid, LS::failed(nsid)},
        {"both markers: ready wins",
         nsid + " inference engine load failed\n" + nsid + " inference subprocess engine ready",
         LS::loaded(nsid)},
        {"NSID without a marker", nsid + " downloading", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModelManager::classifyAgentLine(c.chunk, nsid), c.expected);
    }
}
