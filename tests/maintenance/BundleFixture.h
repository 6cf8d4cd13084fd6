#pragma once

#include "core/maintenance/Ed25519.h"
#include "core/maintenance/Installation.h"

#include <QByteArray>
#include <QString>

// Builds application bundles and their update archives for tests, with keys made at test time.
namespace BundleFixture {

// A fresh key pair per call.
Ed25519::KeyPair newKey();

// A small installation prefix: bin/tarnix-shell, lib/tarnix/tarnix, share/tarnix/notes.txt
// and a link bin/shell -> tarnix-shell.
void makeBundle(const QString& dir);

// Vouches for the files, this application and the version.
void sign(const QString& dir, const Ed25519::KeyPair& key, const QString& version,
          const QString& application = Installation::applicationId);

// Zips `dir` as tarnix.app/ into `archive`.
void pack(const QString& dir, const QString& archive);

void writeFile(const QString& path, const QByteArray& content, bool executable = false);
QByteArray readFile(const QString& path);

// A stand-in for /bin/sh that records its one argument in $HOME/sh-args. The file appears by
// rename, complete, so a test that waits for it never reads it half-written.
inline const QByteArray recordingShell =
    "printf '%s' \"$1\" > \"$HOME/sh-args.part\" && mv \"$HOME/sh-args.part\" \"$HOME/sh-args\"\n";

// The id of a process that has already exited, so a swap script's wait ends at once.
qint64 exitedProcessId();

// Every path below `root` (folders, files, links), relative and sorted.
QStringList tree(const QString& root);

} // namespace BundleFixture
