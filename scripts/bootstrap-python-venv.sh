#!/bin/sh
# Sets up the Python runtime the agent's inference engine runs in: a virtual environment at
# $TARNIX_PYTHON_VENV with the inference packages installed. Prints each step as a "==> "
# line and exits 0 exactly when "$TARNIX_PYTHON_VENV/bin/python" is ready.
#
# Environment:
#   TARNIX_PYTHON_VENV      where the environment goes (required)
#   TARNIX_PYTHON_PACKAGES  packages to install; empty installs none (default below)
#   TARNIX_WHEELHOUSE       a folder of wheels: install from it alone, without the package index
#   TARNIX_PYTHON           the Python 3 interpreter to build on (default: python3 on PATH)

DEFAULT_PACKAGES="mlx[cpu] mlx-lm"

set -eu

step() { printf '==> %s\n' "$*"; }
fail() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

venv=${TARNIX_PYTHON_VENV:-}
[ -n "$venv" ] || fail "TARNIX_PYTHON_VENV is not set"
packages=${TARNIX_PYTHON_PACKAGES-$DEFAULT_PACKAGES}
wheelhouse=${TARNIX_WHEELHOUSE:-}
python=${TARNIX_PYTHON:-$(command -v python3 || true)}

step "Checking for Python 3"
[ -n "$python" ] && [ -x "$python" ] || fail "python3 not found"
"$python" -c 'import sys; sys.exit(0 if sys.version_info >= (3, 9) else 1)' ||
    fail "Python 3.9 or newer is needed"
"$python" -c 'import venv' 2>/dev/null || fail "the Python venv module is missing"
if [ -n "$wheelhouse" ] && [ ! -d "$wheelhouse" ]; then
    fail "wheel folder $wheelhouse does not exist"
fi

# bin/python is the agent's sign that the runtime is ready: it is held back under another
# name until every package is installed, so a failed or interrupted run never shows as done.
marker="$venv/bin/python"
pending="$venv/bin/python.pending"

step "Creating the virtual environment in $venv"
mkdir -p "$(dirname "$venv")"
if [ -n "$packages" ]; then
    "$python" -m venv --clear "$venv"
else
    "$python" -m venv --clear --without-pip "$venv"
fi
mv -f "$marker" "$pending"

if [ -n "$packages" ]; then
    export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1
    # The package names are split into words on purpose.
    if [ -n "$wheelhouse" ]; then
        step "Installing $packages from $wheelhouse"
        # shellcheck disable=SC2086
        "$venv/bin/python3" -m pip install --no-index --find-links "$wheelhouse" $packages
    else
        step "Installing $packages (about 280 MB, one time)"
        # shellcheck disable=SC2086
        "$venv/bin/python3" -m pip install $packages
    fi
fi

step "Checking the runtime"
"$pending" -c 'import sys; print(sys.prefix)' >/dev/null
mv -f "$pending" "$marker"
step "Python runtime ready"
