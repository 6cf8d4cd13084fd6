#include "core/base/JsonInteger.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Parsed from text, as settings files and console answers are: integers that fit keep all 64
// bits, anything else becomes a double.
QJsonValue parsed(const char* json) {
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

struct Case {
    const char* json;
    std::optional<qint64> expected;
};

const Case cases[] = {
    {"0", 0},
    {"42", 42},
    {"-7", -7},
    {"1e2", 100},
    {"-0.0", 0},
    {"1.5", std::nullopt},
    {"-0.25", std::nullopt},
    {"9007199254740993", 9007199254740993LL},
    {"9223372036854775807", 9223372036854775807LL},
    {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    {"9223372036854775808", std::nullopt},
    {"18446744073709551616", std::nullopt},
    {"1e300", std::nullopt},
    {"\"5\"", std::nullopt},
    {"null", std::nullopt},
    {"true", std::nullopt},
    {"[]", std::nullopt},
    {"{}", std::nullopt},
};

} // namespace

TEST(JsonInteger, AcceptsOnlyWholeNumbersThatFitSixtyFourBits) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonInteger::read(parsed(c.json)), c.expected);
    }
    EXPECT_EQ(JsonInteger::read(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

// Qt's own conversion agrees on every case; it only cannot say "no number" except through the
// fallback it is given, which is why the reader asks with two fallbacks.
TEST(JsonInteger, AgreesWithQtsConversion) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonValue value = parsed(c.json);
        if (c.expected) {
            EXPECT_EQ(value.toInteger(0), *c.expected);
            EXPECT_EQ(value.toInteger(1), *c.expected);
        } else {
            EXPECT_EQ(value.toInteger(0), 0);
            EXPECT_EQ(value.toInteger(1), 1);
        }
    }
}
