# shellcheck shell=bash
# Sourced by the LÖVE comparisons: sets sudo (empty when root) and installs the Debian package love with
# apt-get when missing, updating the package lists only when the first try fails.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! command -v love >/dev/null 2>&1; then
  $sudo apt-get install -y love >/dev/null || { $sudo apt-get update >/dev/null && $sudo apt-get install -y love >/dev/null; }
fi
