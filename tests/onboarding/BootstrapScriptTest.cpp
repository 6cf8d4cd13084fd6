/*
 * Runs the real bootstrap script through VenvBootstrapper in a private home and checks the state
 * it ends in and what it leaves on disk. The environment variables for the package set and the
 * wheel folder steer each run, so they are set before bootstrap() is called. The cases go from no
 * packages at all, through a missing and an empty wheel folder, to a real install from a wheel
 * built on the spot. A finished task says nothing about success, which is why each test also looks
 * at state().
 */
#include "core/onboarding/VenvBootstrapper.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString setupScript = QStringLiteral(TARNIX_SOURCE_DIR "/scripts/bootstrap-python-venv.sh");

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name) {
        // qgetenv gives an empty value both for an unset and for an empty variable. The separate
        // check leaves m_old empty just for the unset case, so the destructor knows whether to
        // restore or to unset.
        if (qEnvironmentVariableIsSet(name)) m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept without copying the text, so the name must outlive this object. The
    // string literals used here do.
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// Builds a one-module wheel "tarnix_probe" (VALUE = 42) into `folder`.
bool buildProbeWheel(const QString& folder) {
    // A wheel is a zip archive whose RECORD lists each file with its SHA-256, in URL-safe base64
    // without padding, and its size. The line for RECORD itself leaves both fields empty, since a
    // file cannot contain its own hash.
    const char* program = R"(
import base64, hashlib, sys, zipfile
info = "tarnix_probe-1.0.dist-info/"
files = {"tarnix_probe/__init__.py": b"VALUE = 42\n",
         info + "METADATA": b"Metadata-Version: 2.1\nName: tarnix-probe\nVersion: 1.0\n",
         info + "WHEEL": b"Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\nTag: py3-none-any\n"}
record = "".join("%s,sha256=%s,%d\n" % (name, base64.urlsafe_b64encode(
    hashlib.sha256(data).digest()).rstrip(b"=").decode(), len(data)) for name, data in files.items())
files[info + "RECORD"] = (record + info + "RECORD,,\n").encode()
with zipfile.ZipFile(sys.argv[1] + "/tarnix_probe-1.0-py3-none-any.whl", "w") as wheel:
    for name, data in files.items():
        wheel.writestr(name, data)
)";
    // Python's zipfile does not create missing folders, so the target has to exist first.
    QDir().mkpath(folder);
    QProcess python;
    python.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                 {QStringLiteral("-c"), QString::fromUtf8(program), folder});
    // The wait fails when python3 cannot be started or takes longer than 30 s, and the exit code
    // is then not consulted.
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

} // namespace

TEST(BootstrapScript, EmptyPackageSetLeavesAReadyRuntime) {
    TempHome home;
    ScopedEnv packages("TARNIX_PYTHON_PACKAGES", "");
    VenvBootstrapper venv(setupScript);
    QStringList lines;
    QObject::connect(&venv, &VenvBootstrapper::stateChanged, &venv,
                     [&] { lines.append(venv.state().text); });
    // Makes sure the private home starts without a runtime, so the later check can be credited to
    // this run.
    ASSERT_FALSE(VenvBootstrapper::runtimeInstalled());
    ASSERT_TRUE(runTask(venv.bootstrap(), std::chrono::seconds(90)));
    EXPECT_EQ(venv.state(), VenvBootstrapper::State::done()) << lines.join(u'|').toStdString();
    EXPECT_TRUE(VenvBootstrapper::runtimeInstalled());
    EXPECT_TRUE(lines.contains(QStringLiteral("Python runtime ready")))
        << lines.join(u'|').toStdString();
}

TEST(BootstrapScript, MissingWheelFolderFailsBeforeAnythingIsCreated) {
    TempHome home;
    ScopedEnv packages("TARNIX_PYTHON_PACKAGES", "tarnix-probe");
    // The folder is named but never created.
    ScopedEnv wheels("TARNIX_WHEELHOUSE", QFile::encodeName(home.file(QStringLiteral("wheels"))));
    VenvBootstrapper venv(setupScript);
    ASSERT_TRUE(runTask(venv.bootstrap(), std::chrono::seconds(30)));
    EXPECT_EQ(venv.state(), VenvBootstrapper::State::failed(VenvBootstrapper::failedText(1)));
    EXPECT_FALSE(QDir(VenvBootstrapper::runtimeDirectory()).exists());
}

// The marker appears only once every package is in: a failed install never reads as ready.
TEST(BootstrapScript, FailedInstallLeavesNoMarker) {
    TempHome home;
    // Here the folder exists but is empty, so the run gets past the folder check and fails later,
    // while installing.
    QDir().mkpath(home.file(QStringLiteral("wheels")));
    ScopedEnv packages("TARNIX_PYTHON_PACKAGES", "tarnix-not-in-the-folder");
    ScopedEnv wheels("TARNIX_WHEELHOUSE", QFile::encodeName(home.file(QStringLiteral("wheels"))));
    VenvBootstrapper venv(setupScript);
    ASSERT_TRUE(runTask(venv.bootstrap(), std::chrono::seconds(110)));
    EXPECT_EQ(venv.state().kind, VenvBootstrapper::State::Kind::failed);
    // The interpreter is already in place although the install failed, so its presence alone must
    // not count as an installed runtime.
    EXPECT_TRUE(QFileInfo::exists(VenvBootstrapper::runtimeDirectory() + "/bin/python3"));
    EXPECT_FALSE(VenvBootstrapper::runtimeInstalled());
}

TEST(BootstrapScript, InstallsFromALocalWheelFolder) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("wheels"));
    ASSERT_TRUE(buildProbeWheel(folder));
    ScopedEnv packages("TARNIX_PYTHON_PACKAGES", "tarnix-probe");
    ScopedEnv wheels("TARNIX_WHEELHOUSE", QFile::encodeName(folder));
    VenvBootstrapper venv(setupScript);
    ASSERT_TRUE(runTask(venv.bootstrap(), std::chrono::seconds(110)));
    ASSERT_EQ(venv.state(), VenvBootstrapper::State::done());
    // The new runtime's own interpreter does the import, which shows that the package landed
    // there. It prints the 42 that buildProbeWheel() put into the module.
    QProcess python;
    python.start(
        VenvBootstrapper::runtimeDirectory() + "/bin/python",
        {QStringLiteral("-c"), QStringLiteral("import tarnix_probe; print(tarnix_probe.VALUE)")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "42");
}
