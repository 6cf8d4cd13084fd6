/*
 * Checks the status report from the facts it is built on to the forms it leaves in: text for the
 * owner, JSON for scripts and a metrics file. signedIn() supplies a healthy baseline, a test
 * changes what it needs, and build() turns the result into a machine state and then a report, also
 * reading the files and settings of the test's TempHome. The home therefore has to exist before
 * build() runs. Several tests put awkward text into names and versions and check that it stays
 * inside its own field.
 */
#include "core/menubar/StatusReport.h"

#include "AgedFile.h"
#include "core/account/AppState.h"
#include "core/menubar/MetricsExporter.h"
#include "core/menubar/MetricsTextfile.h"
#include "core/menubar/ServingStatus.h"
#include "ManualClock.h"
#include "Speaking.h"
#include "TempHome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// 15:00 lies outside the default window of 22 to 8, so switching the schedule limit on is enough
// to make the machine idle.
const QDateTime afternoon(QDate(2026, 3, 14), QTime(15, 0));

// The report's inputs, and what the controller decides the state from.
struct Given : StatusReport::Inputs {
    bool agentRunning = true;
    int crashLoopCount = 0;
    ServingHold hold = ServingHold::none;
};

// Decides the state from the inputs and the files as the controller does, and reports it.
StatusReport build(Given in, const Settings& settings = Settings()) {
    MachineState::Inputs machine;
    machine.shellRunning = in.instanceRunning;
    machine.signedIn = in.session.has_value();
    machine.agentRunning = in.agentRunning;
    machine.crashLoopCount = in.crashLoopCount;
    machine.hold = in.hold;
    // Adds what the files and settings say to the facts set above, so it has to come before
    // decide(). The fixed clock makes file ages and the schedule repeatable.
    MachineState::read(machine, settings, ManualClock(afternoon));
    in.machine = MachineState::decide(machine);
    return StatusReport::build(in);
}

// The identity and key are distinctive strings, so the tests below can search the output for them.
// Unchanged, and in an empty home, these inputs report "serving".
Given signedIn(bool agentRunning = true) {
    Given in;
    in.instanceRunning = true;
    in.session =
        PersistedSession{QStringLiteral("did:plc:alice"), QStringLiteral("alice.test"),
                         QStringLiteral("sk-secret-key"), QStringLiteral("https://api.test")};
    in.agentRunning = agentRunning;
    in.earnings24h = 12;
    in.balance = 3400;
    in.models = QStringList{QStringLiteral("m/one"), QStringLiteral("m/two")};
    in.appVersion = QStringLiteral("1.2.3");
    in.agentVersion = QStringLiteral("0.9.0");
    return in;
}

} // namespace

// The state follows the menu's precedence; only "serving" exits 0.
TEST(StatusReport, StateAndReasonByTheFirstMatchingRule) {
    struct Case {
        const char* name;
        // Changes the healthy baseline for one row: through files in the home, the in-memory
        // inputs or the settings.
        std::function<void(TempHome&, Given&, Settings&)> arrange;
        QString state;
        QString reason;
    };
    // Writes a file that is the given number of seconds old at the fixed afternoon clock.
    const auto age = [](TempHome& home, const char* file, qint64 seconds, QByteArray body = {}) {
        writeAged(home, QString::fromUtf8(file), body, afternoon, seconds);
    };
    // Each row departs from the baseline, and the paused row also adds provisioning to show which
    // of the two wins. Its marker is empty, which reads as a stop from the console; a marker left
    // by setOwnerPaused() is worded differently. 157286400 bytes divided by 1024 twice gives the
    // 150 MB shown.
    const Case cases[] = {
        {"serving", [](auto&, auto&, auto&) {}, "serving", "Serving"},
        {"signed out", [](auto&, auto& in, auto&) { in.session.reset(); }, "signedOut",
         "Not signed in"},
        {"paused wins over everything else",
         [&](auto& home, auto&, auto&) {
             home.write(".tarnix/serving-paused", {});
             age(home, ".tarnix/provision-status.json", 10, R"({"phase":"provisioning"})");
         },
         "paused", "Stopped from the console"},
        {"provisioning with a download",
         [&](auto& home, auto&, auto&) {
             age(home, ".tarnix/provision-status.json", 10,
                 R"({"phase":"provisioning","bytesDownloaded":157286400})");
         },
         "provisioning", "Provisioning… (150 MB downloaded)"},
        {"provisioning failed",
         [&](auto& home, auto&, auto&) {
             age(home, ".tarnix/provision-status.json", 10,
                 R"({"phase":"failed","fault":{"message":"disk full"}})");
         },
         "provisionFailed", "Provisioning failed: disk full"},
        {"idle by schedule",
         [](auto&, auto&, auto& settings) {
             settings.store().setBoolean(Settings::Key::scheduleLimited, true);
         },
         "idle", "Idle until 10:00 PM (scheduled)"},
        {"bad standing while the agent runs",
         [&](auto& home, auto&, auto&) {
             age(home, ".tarnix/bad-standing-at", 60, "x\njob-idle-timeout\n");
         },
         "badStanding",
         "Not receiving jobs — this machine stopped responding. It took a job and went quiet — "
         "trying to self-right."},
        {"a crash loop while the agent is down",
         [](auto&, auto& in, auto&) {
             in.agentRunning = false;
             in.crashLoopCount = 4;
         },
         "crashing", "The agent keeps crashing (4×)"},
        {"the agent is up again, but no healthy run has ended the loop yet",
         [](auto&, auto& in, auto&) { in.crashLoopCount = 4; }, "crashing",
         "The agent keeps crashing (4×)"},
        {"stopped", [](auto&, auto& in, auto&) { in.agentRunning = false; }, "notServing",
         "Not serving"},
        {"no running copy and no service",
         [](auto&, auto& in, auto&) {
             in.agentRunning = false;
             in.instanceRunning = false;
         },
         "shellNotRunning", "Tarnix Shell is not running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home and new inputs for each row, so that files written for one row cannot decide
        // the next.
        TempHome home;
        Settings settings;
        Given in = signedIn();
        c.arrange(home, in, settings);
        const StatusReport report = build(in, settings);
        EXPECT_EQ(report.state, c.state);
        EXPECT_EQ(report.reason, c.reason);
        // Idle and paused exit with 1 too, although the machine is doing what it was told to.
        EXPECT_EQ(report.exitCode(), c.state == "serving" ? 0 : 1);
        EXPECT_TRUE(StatusReport::State::all().contains(report.state));
    }
}

// Scripts read the reason in English whatever the owner's language; the text speaks the
// owner's, hours as the locale writes them, even when it comes from the running copy, and its
// values start in one column however long the labels are.
TEST(StatusReport, ScriptsReadEnglishWhileTheTextSpeaksTheOwnersLanguage) {
    // The label and the two complete values to be found in the text under each locale. The French
    // ones have a narrow no-break space before the colon and the percent sign.
    struct Case {
        QLocale locale;
        QString serving;
        QString held;
        QString idle;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Bereitstellung:",
         "nein — Pausiert — Akkubetrieb (fortgesetzt am Stromnetz oder ab 40 % Ladung)",
         "nein — Ruht bis 22:00 (Zeitplan)"},
        {QLocale(QLocale::French, QLocale::France), "En service\u202f:",
         "non — En pause — sur batterie (reprise sur secteur ou à 40\u202f% de charge)",
         "non — Inactif jusqu’à 22:00 (programmé)"},
    };
    // The pointer to member picks which of a locale's two expected values belongs to this state,
    // so the states need no copy for each language.
    const struct {
        const char* name;
        std::function<void(Given&, Settings&)> arrange;
        QString english;
        QString Case::*owners;
    } states[] = {
        {"held on battery", [](auto& in, auto&) { in.hold = ServingHold::onBattery; },
         "Paused — on battery (resumes when plugged in or charged to 40 %)", &Case::held},
        {"idle by schedule",
         [](auto& in, auto& settings) {
             // The baseline in this test has the agent down; it is put back up so that only the
             // schedule keeps the machine from serving.
             in.agentRunning = true;
             settings.store().setBoolean(Settings::Key::scheduleLimited, true);
         },
         "Idle until 10:00 PM (scheduled)", &Case::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const Speaking speaking(c.locale);
        ASSERT_TRUE(speaking.found);
        for (const auto& state : states) {
            SCOPED_TRACE(state.name);
            TempHome home;
            Settings settings;
            Given in = signedIn(false);
            // Adds the line for the last error, so the column has one more label to make room for.
            in.lastAgentError = QStringLiteral("boom");
            state.arrange(in, settings);
            const StatusReport report = build(in, settings);
            // The translator is active here, yet the reason in the report and in its JSON stays
            // English.
            EXPECT_EQ(report.reason.toStdString(), state.english.toStdString());
            EXPECT_EQ(report.toJson().value("reason").toString().toStdString(),
                      state.english.toStdString());
            EXPECT_FALSE(report.toJson().contains("reasonText"));

            const QStringList lines = report.toText().trimmed().split('\n');
            // value(0) gives an empty string when no line matches, so a missing label fails the
            // check below instead of reading past the list.
            const QString servingLine = lines.filter(c.serving).value(0);
            EXPECT_TRUE(servingLine.endsWith(c.*state.owners)) << servingLine.toStdString();
            const qsizetype column = servingLine.indexOf(c.*state.owners);
            // Also stops when the value was not found, where the index is -1. The loop and the
            // last check read one and two places to the left of this column.
            ASSERT_GT(column, 1);
            // Each line must have a space just before the column and its value starting right at
            // it. In English "Last agent error:" fills places 0 to 16, place 17 is the gap and
            // values start at 18.
            for (const QString& line : lines) {
                ASSERT_GT(line.size(), column) << line.toStdString();
                EXPECT_EQ(line.at(column - 1), u' ') << line.toStdString();
                EXPECT_NE(line.at(column), u' ') << line.toStdString();
            }
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [column](const QString& line) {
                return line.at(column - 2) != u' ';
            })) << "one column more than the longest label needs";
            // toAnswer() has to carry the owner's wording along, since toJson() leaves it out and
            // the text is rebuilt from the answer alone.
            const auto answered = StatusReport::fromJson(report.toAnswer());
            ASSERT_TRUE(answered);
            EXPECT_EQ(answered->toText(), report.toText()) << "as the command line prints it";
        }
    }
}

TEST(StatusReport, JsonCarriesNoSecretAndReadsBackWhole) {
    TempHome home;
    const StatusReport report = build(signedIn());
    const QByteArray json = QJsonDocument(report.toJson()).toJson();
    // The name of the key field is searched for as well, so even an empty field of that name would
    // fail.
    for (const char* secret : {"sk-secret-key", "https://api.test", "apiKey"})
        EXPECT_FALSE(json.contains(secret)) << secret;
    // Equality after reading back covers the whole report, so a field that toJson() drops or
    // fromJson() misreads shows up here.
    EXPECT_EQ(StatusReport::fromJson(report.toJson()), report);
    const QByteArray text = report.toText().toUtf8();
    EXPECT_FALSE(text.contains("sk-secret-key"));
    EXPECT_TRUE(text.contains("alice.test"));

    EXPECT_FALSE(StatusReport::fromJson(QJsonObject{{"state", "serving"}}))
        << "without the serving flag the exit code cannot be told";
    // The flag has to be a real boolean; the text "yes" is refused, not converted.
    EXPECT_FALSE(StatusReport::fromJson(QJsonObject{{"serving", "yes"}, {"state", "serving"}}));
}

// A handle, an agent message or a model name can hold anything: in the text each field keeps
// its one line and no control character reaches the terminal; the JSON stays strict.
TEST(StatusReport, OutsideTextCannotForgeALineOrReachTheTerminal) {
    struct Case {
        const char* name;
        QString text;
        // What a strict JSON reader gets back; the text itself when it is well-formed.
        std::optional<QString> inJson;
    };
    // The forged "Serving:" parts try to pass for a line of the report. The NUL row gives its
    // length of 4 because reading up to a terminator would stop after "m". Each unpaired surrogate
    // becomes U+FFFD in JSON, while a proper pair comes back unchanged.
    const Case cases[] = {
        {"escape sequence and newline",
         QStringLiteral("mallory\x1b[2J\nServing:         yes — Serving")},
        {"carriage return over the label", QStringLiteral("m\rServing:         yes")},
        {"C1 introducer and DEL", QStringLiteral("m\u009b2J\u007f")},
        {"NUL and tab", QString::fromUtf16(u"m\u0000\tx", 4)},
        {"Unicode line and paragraph separators",
         QStringLiteral("m\u2028Serving:         yes\u2029")},
        {"unpaired surrogates", QString(QChar(0xd800)) + QChar(u'm') + QChar(0xdfff),
         QStringLiteral("\uFFFDm\uFFFD")},
        {"a paired surrogate is kept", QStringLiteral("m\U0001F600")},
    };
    // The labels a line may begin with. "Tarnix Shell:" is listed but not expected in this test,
    // which leaves eight lines.
    const QStringList labels{
        "Signed in as:", "Serving:",     "Last agent error:", "Earnings (24h):", "Balance:",
        "Models:",       "App version:", "Agent version:",    "Tarnix Shell:"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // The same text goes into four fields at once: the handle, the last error, the model list
        // and the agent version.
        Given in = signedIn(false);
        in.session->handle = c.text;
        // Two crashes fix the state, so the one genuine "Serving:" line is known in full.
        in.crashLoopCount = 2;
        in.lastAgentError = c.text;
        in.models = QStringList{c.text};
        in.agentVersion = c.text;
        const StatusReport report = build(in);

        const QString text = report.toText();
        ASSERT_TRUE(text.endsWith('\n'));
        // The final line feed is removed first; otherwise split() would add an empty last line
        // that matches no label.
        const QStringList lines = text.chopped(1).split('\n');
        EXPECT_EQ(lines.size(), 8) << text.toStdString();
        int servingLines = 0;
        for (const QString& line : lines) {
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QString& label) {
                return line.startsWith(label);
            })) << line.toStdString();
            if (line.startsWith("Serving:")) ++servingLines;
            for (const QChar ch : line) {
                const char16_t u = ch.unicode();
                // The ranges are the C0 controls, DEL with the C1 controls, and the two Unicode
                // separators. A surviving line feed would already have split the line and shown up
                // in the count or the labels.
                EXPECT_FALSE(u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
                    << "U+" << std::hex << int(u) << " in " << line.toStdString();
            }
        }
        EXPECT_EQ(servingLines, 1);
        // The longest label sets the column.
        EXPECT_TRUE(text.contains("Serving:          no — The agent keeps crashing (2×)"));

        const QByteArray json = QJsonDocument(report.toJson()).toJson(QJsonDocument::Compact);
        // Compact output has no line breaks of its own, so a line feed found here could only have
        // come from a field.
        EXPECT_FALSE(json.contains('\n'));
        EXPECT_FALSE(json.toLower().contains("\\ud8") || json.toLower().contains("\\udf"))
            << "no lone surrogate escape: " << json.constData();
        QJsonParseError error;
        const QJsonObject back = QJsonDocument::fromJson(json, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.constData();
        const QString expected = c.inJson.value_or(c.text);
        EXPECT_EQ(back.value("handle").toString(), expected);
        EXPECT_EQ(back.value("lastAgentError").toString(), expected);
        EXPECT_EQ(back.value("models").toArray().first().toString(), expected);
        // The machine is in a crash loop, so a forged "yes" in a field must not turn the flag.
        EXPECT_FALSE(back.value("serving").toBool());
    }
}

// Without a running copy the cached account values stand in for the live ones.
TEST(StatusReport, FromTheFilesWhenNoCopyRuns) {
    TempHome home;
    // Holds an identity and a key but no service address, and the handle is still read from it.
    home.write(".tarnix/session.json",
               R"({"did":"did:plc:bob","handle":"bob.test","apiKey":"sk-x"})");
    Settings settings;
    // Only the earnings have a cached value in this test, so they are filled in while the balance
    // stays unknown.
    settings.store().setWholeNumber(Settings::Key::cachedCredits24h, 7);
    settings.store().setText(Settings::Key::inferenceModels, QStringLiteral("a/b"));
    const StatusReport report = StatusReport::build(
        StatusReport::fileInputs(false, settings, ManualClock(afternoon), QStringLiteral("1.0")));
    EXPECT_EQ(report.handle, QStringLiteral("bob.test"));
    EXPECT_EQ(report.earnings24h, 7);
    EXPECT_EQ(report.balance, std::nullopt);
    EXPECT_EQ(report.models, QStringList{"a/b"});
    EXPECT_EQ(report.state, StatusReport::State::shellNotRunning);
    EXPECT_FALSE(report.instanceRunning);

    // The owner's pause outlives the copy that made it, and still reads as theirs.
    ServingStatus::setOwnerPaused(true);
    const StatusReport paused = StatusReport::build(
        StatusReport::fileInputs(true, settings, ManualClock(afternoon), QStringLiteral("1.0")));
    EXPECT_EQ(paused.state, StatusReport::State::paused);
    EXPECT_EQ(paused.pausedBy, QStringLiteral("owner"));
    EXPECT_EQ(paused.reason, "Paused by you");
    EXPECT_EQ(StatusReport::fromJson(paused.toJson()), paused);
}

TEST(MetricsTextfile, FormatsEveryFigureWithoutIdentityOrSecret) {
    TempHome home;
    Given in = signedIn();
    // Quotes and backslashes need escaping inside a label value: 0.9 "beta"\x has to come out as
    // 0.9 \"beta\"\\x. The expected line below shows that escaping doubled once more for C++.
    in.agentVersion = QStringLiteral("0.9 \"beta\"\\x");
    const QByteArray text = MetricsTextfile::format(build(in));
    // The state is written as one sample for each state, with 1 for the current one and 0 for
    // others, so a query can name a state that does not hold.
    for (const char* line :
         {"# TYPE tarnix_serving gauge\ntarnix_serving 1\n", "tarnix_state{state=\"serving\"} 1\n",
          "tarnix_state{state=\"paused\"} 0\n", "tarnix_earnings_24h_credits 12\n",
          "tarnix_balance_credits 3400\n", "tarnix_models_configured 2\n",
          "tarnix_model_configured{model=\"m/one\"} 1\n", "tarnix_agent_crash_loop_exits 0\n",
          "tarnix_info{app_version=\"1.2.3\",agent_version=\"0.9 \\\"beta\\\"\\\\x\"} 1\n"})
        EXPECT_TRUE(text.contains(line)) << line << "\nin\n" << text.constData();
    for (const char* hidden : {"alice.test", "did:plc", "sk-secret-key", "api.test"})
        EXPECT_FALSE(text.contains(hidden)) << hidden;

    // An empty balance removes the metric altogether, so a dashboard shows a gap and not an empty
    // account.
    in.balance.reset();
    EXPECT_FALSE(MetricsTextfile::format(build(in)).contains("tarnix_balance_credits"))
        << "an unknown figure is left out, not reported as 0";
}

TEST(MetricsExporter, WritesOnlyWhileTheOwnerNamesAFileAndReplacesItWhole) {
    TempHome home;
    Settings settings;
    // Counts how often the exporter asks for a report, to show that with no file named it does not
    // even build one.
    int reports = 0;
    MetricsExporter exporter(
        [&] {
            ++reports;
            return build(signedIn());
        },
        {std::chrono::hours(1)}, settings);
    EXPECT_FALSE(exporter.exportNow()) << "off by default";
    EXPECT_EQ(reports, 0);

    const QString path = home.file("textfile/tarnix.prom");
    // The folder has to be there beforehand, because the exporter does not create it, as the end
    // of this test confirms.
    QDir().mkpath(home.file("textfile"));
    settings.store().setText(Settings::Key::metricsTextfile, path);
    // Far longer than the new content, so writing over it in place without cutting it off would
    // leave a tail of x behind.
    home.write("textfile/tarnix.prom", QByteArray(100000, 'x'));
    EXPECT_TRUE(exporter.exportNow());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("# HELP tarnix_serving"));
    // Looks for five in a row, since a single x occurs in the metric names themselves.
    EXPECT_FALSE(written.contains('x' + QByteArray("xxxx")));
    EXPECT_EQ(QDir(home.file("textfile")).entryList(QDir::Files), QStringList{"tarnix.prom"})
        << "no temporary file left beside it";

    // A relative path and a path in a folder that does not exist are both refused, and the caller
    // learns it from the result.
    for (const QString& bad :
         {QStringLiteral("relative/tarnix.prom"), home.file("missing-folder/tarnix.prom")}) {
        SCOPED_TRACE(bad.toStdString());
        settings.store().setText(Settings::Key::metricsTextfile, bad);
        EXPECT_FALSE(exporter.exportNow());
    }
    EXPECT_FALSE(QFile::exists(home.file("missing-folder")));
}

// What the exporter wrote must pass Prometheus' own linter, whatever the outside texts hold: a
// model or version that tries to close the label and add lines stays inside its value.
TEST(MetricsExporter, WritesAFilePromtoolAcceptsWhateverTheLabelsHold) {
    const QString promtool = QStringLiteral("/usr/bin/promtool");
    if (!QFile::exists(promtool)) GTEST_SKIP() << "promtool (Debian's prometheus) is not installed";
    struct Case {
        const char* name;
        QStringList models;
        QString agentVersion;
        int crashes;
    };
    // One row tries to end its label and add its own sample and type line. The one with a repeated
    // model matters because the format allows a series just once, so the name must not be written
    // twice.
    const Case cases[] = {
        {"plain", {"m/one", "m/two"}, "0.9.0", 0},
        {"a model that closes its label and adds samples",
         {"evil\"} 1\ntarnix_serving 0\n# TYPE tarnix_serving counter\nx{a=\""},
         "1\\\"\n",
         4},
        {"backslashes, quotes, a carriage return and UTF-8",
         {"a\\b", "q\"q", "cr\rlf", QStringLiteral("mod\u00e8le \u2713")},
         "",
         1},
        {"the same model twice, and none at all", {"m/one", "m/one"}, "", 0},
        {"no model", {}, "2.0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        Settings settings;
        const QString path = home.file("tarnix.prom");
        settings.store().setText(Settings::Key::metricsTextfile, path);
        Given in = signedIn();
        in.models = c.models;
        in.agentVersion = c.agentVersion;
        in.crashLoopCount = c.crashes;
        MetricsExporter exporter([&] { return build(in, settings); }, {std::chrono::hours(1)},
                                 settings);
        ASSERT_TRUE(exporter.exportNow());

        QProcess lint;
        // Complaints on the error channel are read together with normal output, so the check for
        // empty findings covers both.
        lint.setProcessChannelMode(QProcess::MergedChannels);
        // "promtool check metrics" reads the metrics from standard input, so the exported file is
        // connected to it.
        lint.setStandardInputFile(path);
        lint.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        ASSERT_TRUE(lint.waitForFinished(30000));
        const QByteArray findings = lint.readAll();
        EXPECT_EQ(lint.exitCode(), 0) << findings.constData();
        EXPECT_EQ(findings, QByteArray());

        const QByteArray text = home.read("tarnix.prom");
        const QList<QByteArray> lines = text.split('\n');
        // The type line and the sample make exactly two. A forged "tarnix_serving 0" or second
        // type line would raise the count. The space in each prefix keeps longer metric names out,
        // and the help line does not match.
        EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(),
                                [](const QByteArray& line) {
                                    return line.startsWith("tarnix_serving ") ||
                                           line.startsWith("# TYPE tarnix_serving ");
                                }),
                  2)
            << text.constData();
        // Splitting text that ends in a line feed leaves one empty piece at the end. A second
        // would mean a blank line in the middle.
        EXPECT_EQ(lines.count(QByteArray()), 1) << "one line per sample, and a final line feed";
    }
}
