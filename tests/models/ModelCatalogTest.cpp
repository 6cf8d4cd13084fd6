/*
 * Checks the list of known models against a computer's memory. Bytes become whole gigabytes, and
 * that number decides the order of the list, the recommended model, the note beside each entry and
 * the warning about too many models at once. The hour labels used in that warning and the daily
 * time windows behind it are tested here too. Tests that replace the memory query hold a guard
 * that puts the real one back.
 */
#include "core/base/HourLabel.h"
#include "core/models/ModelManager.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

const QString q05 = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");
const QString q3 = QStringLiteral("mlx-community/Qwen2.5-3B-Instruct-4bit");
const QString g4 = QStringLiteral("mlx-community/gemma-3-4b-it-qat-4bit");
const QString q7 = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");
const QString q32 = QStringLiteral("mlx-community/Qwen2.5-32B-Instruct-4bit");
const QString l70 = QStringLiteral("mlx-community/Llama-3.3-70B-Instruct-4bit");

// Reduces the entries to their names, so that an order can be compared as a plain list.
QStringList nsids(const QList<ModelManager::CatalogEntry>& rows) {
    QStringList out;
    for (const auto& row : rows)
        out.append(row.nsid);
    return out;
}

// Restores the real memory query when a test that replaced it ends.
struct MemoryQueryGuard {
    // A null query selects the real one again. Doing it in a destructor covers tests that leave
    // early at a fatal check.
    ~MemoryQueryGuard() { ModelManager::setMemoryQuery(nullptr); }
};

} // namespace

TEST(HourLabel, WritesTwelveHourClockWithoutLeadingZero) {
    // Midnight and noon are the special cases: both are written as 12, and only AM or PM tells
    // them apart.
    const std::pair<int, const char*> cases[] = {
        {0, "12:00 AM"},  {1, "1:00 AM"},  {11, "11:00 AM"},
        {12, "12:00 PM"}, {13, "1:00 PM"}, {23, "11:00 PM"},
    };
    for (const auto& [hour, label] : cases)
        EXPECT_EQ(hourLabel(hour), QString(label)) << hour;
}

TEST(ModelCatalog, RamFromBytesRoundsHalfAwayFromZero) {
    // A gigabyte is 2^30 bytes here. One and a half gives 2, a single byte less gives 1, and
    // anything under half gives 0. Unknown memory is 0 as well. The largest 64-bit value comes to
    // about 2^34 gigabytes, more than an int holds, so the result stops at the int's maximum.
    const std::pair<std::optional<quint64>, int> cases[] = {
        {17179869184ull, 16},
        {8589934591ull, 8},
        {(1ull << 30) + (1ull << 29), 2},
        {(1ull << 30) + (1ull << 29) - 1, 1},
        {(1ull << 29) - 1, 0},
        {0ull, 0},
        {std::nullopt, 0},
        {std::numeric_limits<quint64>::max(), std::numeric_limits<int>::max()},
    };
    for (const auto& [bytes, gb] : cases)
        EXPECT_EQ(ModelManager::ramGBFromBytes(bytes), gb) << bytes.value_or(0);
}

TEST(ModelCatalog, DeviceRamIsAskedOnceFromTheInjectedQuery) {
    TempHome home;
    MemoryQueryGuard guard;
    int asked = 0;
    ModelManager::setMemoryQuery([&asked]() -> std::optional<quint64> {
        ++asked;
        return 17179869184ull;
    });
    EXPECT_EQ(ModelManager::deviceRamGB(), 16);
    EXPECT_EQ(ModelManager::deviceRamGB(), 16);
    // Both direct calls and the two lookups in the catalog share one stored answer; the count is
    // taken between them.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nsids(ModelManager::catalogForDevice()).first(), q7);
    EXPECT_EQ(ModelManager::recommendedNSID(), q7);

    // Setting a new query also drops the remembered 16. With no answer the memory counts as 0, and
    // nothing is recommended.
    ModelManager::setMemoryQuery([]() -> std::optional<quint64> { return std::nullopt; });
    EXPECT_EQ(ModelManager::deviceRamGB(), 0);
    EXPECT_FALSE(ModelManager::recommendedNSID());
}

TEST(ModelCatalog, RealMachineReportsSomeMemory) {
    MemoryQueryGuard guard;
    ModelManager::setMemoryQuery(nullptr);
    EXPECT_GT(ModelManager::deviceRamGB(), 0);
}

TEST(ModelCatalog, OrderAndRecommendationFollowTheMachineMemory) {
    struct Case {
        int ramGB;
        QStringList order;
        std::optional<QString> recommended;
    };
    // Models that fit come first, the largest need in front, and the rest follow from small to
    // large. At 16 the 7B model leads, then the two 8GB models in catalog order and the 0.5B one,
    // and the two too large for it come last. The recommendation is the first that fits; at 0 and
    // 3 there is none and the catalog order stays.
    const Case cases[] = {
        {0, {q05, q3, g4, q7, q32, l70}, std::nullopt},
        {3, {q05, q3, g4, q7, q32, l70}, std::nullopt},
        {4, {q05, q3, g4, q7, q32, l70}, q05},
        {8, {q3, g4, q05, q7, q32, l70}, q3},
        {15, {q3, g4, q05, q7, q32, l70}, q3},
        {16, {q7, q3, g4, q05, q32, l70}, q7},
        {32, {q32, q7, q3, g4, q05, l70}, q32},
        {64, {l70, q32, q7, q3, g4, q05}, l70},
        {128, {l70, q32, q7, q3, g4, q05}, l70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ramGB);
        EXPECT_EQ(nsids(ModelManager::catalogForDevice(c.ramGB)), c.order);
        EXPECT_EQ(ModelManager::recommendedNSID(c.ramGB), c.recommended);
    }
}

TEST(ModelCatalog, FitNotes) {
    const auto& catalog = ModelManager::catalog();
    struct Case {
        int row;
        int ramGB;
        QString text;
        bool fits;
    };
    // Row 3 is the 7B model, row 4 the 32B one and row 0 the smallest. With unknown memory the
    // note gives only the need and still counts as fitting. A need equal to the memory fits, as 16
    // of 16 does.
    const Case cases[] = {
        {3, 0, QStringLiteral("needs ~16GB"), true},
        {3, 16, QStringLiteral("needs ~16GB · fits this computer (16GB)"), true},
        {4, 16, QStringLiteral("needs ~32GB — more than this computer's 16GB"), false},
        {0, 3, QStringLiteral("needs ~4GB — more than this computer's 3GB"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto note = ModelManager::fitNote(catalog[c.row], c.ramGB);
        EXPECT_EQ(note.text, c.text);
        EXPECT_EQ(note.fits, c.fits);
    }
}

TEST(ModelCatalog, OverprovisionWarningNamesTheFirstPeakHour) {
    using W = ModelManager::Window;
    const QString custom = QStringLiteral("someone/custom-model");
    struct Case {
        const char* name;
        QStringList models;
        ModelManager::Schedules schedules;
        int ramGB;
        std::optional<QString> warning;
    };
    // A model without a schedule counts in every hour. 7B needs 16GB and 3B needs 8GB, so together
    // they exceed 16 from midnight on. With windows 13 to 15 and 14 to 18 they first meet at 14,
    // hence 2:00 PM. Windows that only touch at 17 do not overlap, a sum equal to the memory
    // passes, and with unknown memory there is no warning.
    const Case cases[] = {
        {"7B and 3B always on",
         {q7, q3},
         {},
         16,
         QStringLiteral("At 12:00 AM, 24GB of models are scheduled at once — more than this "
                        "computer's 16GB. The agent will drop the largest until they fit; stagger "
                        "their hours so they don't overlap.")},
        {"staggered", {q7, q3}, {{q7, W{9, 17}}, {q3, W{17, 9}}}, 16, std::nullopt},
        {"peak only in the afternoon",
         {q7, q3},
         {{q7, W{13, 15}}, {q3, W{14, 18}}},
         16,
         QStringLiteral("At 2:00 PM, 24GB of models are scheduled at once — more than this "
                        "computer's 16GB. The agent will drop the largest until they fit; stagger "
                        "their hours so they don't overlap.")},
        {"equal to memory is fine", {q3, g4}, {}, 16, std::nullopt},
        {"listed twice counts twice",
         {q7, q7},
         {},
         16,
         QStringLiteral("At 12:00 AM, 32GB of models are scheduled at once — more than this "
                        "computer's 16GB. The agent will drop the largest until they fit; stagger "
                        "their hours so they don't overlap.")},
        {"unknown model counts nothing", {q7, custom}, {}, 16, std::nullopt},
        {"unknown memory", {q7, q3, l70}, {}, 0, std::nullopt},
        {"schedule of an unconfigured model ignored", {q3}, {{q7, W{0, 12}}}, 8, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModelManager::overprovisionWarning(c.models, c.schedules, c.ramGB), c.warning);
    }
}

TEST(ModelCatalog, WindowCoverage) {
    using W = ModelManager::Window;
    auto hours = [](W w) {
        QList<int> out;
        for (int h = 0; h < 24; ++h)
            if (w.covers(h)) out.append(h);
        return out;
    };
    // The start is included and the end is not. A start later than the end runs over midnight, so
    // 22 to 6 covers 22, 23 and 0 to 5.
    EXPECT_EQ(hours(W{22, 6}), QList<int>({0, 1, 2, 3, 4, 5, 22, 23}));
    EXPECT_EQ(hours(W{9, 17}), QList<int>({9, 10, 11, 12, 13, 14, 15, 16}));
    // Equal start and end mean the whole day, not an empty window.
    EXPECT_EQ(hours(W{5, 5}).size(), 24);
    EXPECT_EQ(W{}, (W{9, 17}));
}
