#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing (sourced by the other scripts).
CIV_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgmp-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-wqy-microhei xvfb xauth
  libgtest-dev libbenchmark-dev python3 ca-certificates
)

civ_install_deps() {
  local missing=()
  local p
  for p in "${CIV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

civ_jobs() {
  # CIV_JOBS lets several builds share one machine.
  local n
  n=${CIV_JOBS:-$(nproc 2>/dev/null || echo 4)}
  echo "$n"
}
