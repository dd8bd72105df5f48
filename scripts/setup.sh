#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the package, through apt: it
# needs root (or sudo) and the distribution's package registry. Does nothing when all is there.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libfreetype-dev libpng-dev fonts-dejavu-core fonts-liberation fonts-wqy-zenhei fonts-arphic-uming jbigkit-bin
          clang libclang-rt-14-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]} through apt"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: installing packages needs root, and sudo is not there; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade, another engineer's setup) may hold the lock: wait for it.
wait=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${wait[@]}" update -qq ||
  echo "setup: apt-get update failed; trying with the package lists there are" >&2
if ! "${sudo[@]}" apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup: apt could not install ${missing[*]} (no package registry reachable, or the lock held for 10 minutes)" >&2
  exit 1
fi
