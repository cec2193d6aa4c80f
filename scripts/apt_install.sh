# shellcheck shell=sh
# Shared by the setup scripts (sourced, POSIX sh): installs Debian packages that are
# missing, without removing or changing the version of any installed package, so
# that it is safe on a machine that others use at the same time.
#
# kora_apt_install <package>...: a plain name means the machine's own architecture
# (or "all"); "name:arch" names another architecture. Every install is simulated
# first. When a package of another architecture would drag an installed package of
# the same name to a new version (multiarch siblings must have equal versions), the
# new one is pinned to the installed version instead. Anything that would still
# remove, upgrade or downgrade an installed package stops the script unchanged; on a
# machine of your own, KORA_SETUP_ALLOW_UPGRADES=1 lets such upgrades through (never
# a removal) without pinning anything.

kora_native_arch=$(dpkg --print-architecture)

kora_is_installed() {
  case "$1" in
    *:*)
      dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed"
      ;;
    *)
      dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
        grep -Eq "^install ok installed ($kora_native_arch|all)$"
      ;;
  esac
}

kora_apt_updated=""

kora_apt_update() {
  if [ -z "$kora_apt_updated" ]; then
    apt-get -o DPkg::Lock::Timeout=600 update -q
    kora_apt_updated=yes
  fi
}

# Prints the pins ("name:arch=version") that keep the installed siblings of the
# packages in the simulation $1 at their versions; prints nothing when none helps.
kora_apt_pins() {
  printf '%s\n' "$1" | awk '
    /^Inst [^ ]+ \[/ { changed[$2] = substr($3, 2, length($3) - 2) }
    /^Inst [^ ]+ \(/ { fresh[$2] = 1 }
    END {
      for (old in changed) {
        base = old; sub(/:.*/, "", base)
        for (name in fresh) {
          other = name; sub(/:.*/, "", other)
          if (other == base && name != old) print name "=" changed[old]
        }
      }
    }'
}

kora_apt_install() {
  missing=""
  for package in "$@"; do
    if ! kora_is_installed "$package"; then
      missing="$missing $package"
    fi
  done
  [ -n "$missing" ] || return 0

  echo "Installing:$missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "$0: run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  kora_apt_update

  pins=""
  tries=0
  while :; do
    # shellcheck disable=SC2086
    if ! plan=$(apt-get install -s -q --no-install-recommends $missing $pins 2>&1); then
      printf '%s\n' "$plan" >&2
      if [ -n "$pins" ]; then
        echo "$0: apt-get cannot install:$missing with the installed versions kept" \
          "($pins); nothing was installed (KORA_SETUP_ALLOW_UPGRADES=1 upgrades them)" >&2
      else
        echo "$0: apt-get cannot install:$missing" >&2
      fi
      exit 1
    fi
    removed=$(printf '%s\n' "$plan" | grep -E '^Remv ' || true)
    changed=$(printf '%s\n' "$plan" | grep -E '^Inst [^ ]+ \[' || true)
    if [ -n "$removed" ]; then
      printf '%s\n' "$removed" >&2
      echo "$0: installing$missing $pins would remove the installed packages above;" \
        "nothing was installed" >&2
      exit 1
    fi
    if [ -z "$changed" ] || [ "${KORA_SETUP_ALLOW_UPGRADES:-}" = 1 ]; then
      break
    fi
    new_pins=$(kora_apt_pins "$plan" | tr '\n' ' ')
    tries=$((tries + 1))
    if [ -z "$new_pins" ] || [ "$tries" -gt 5 ]; then
      printf '%s\n' "$changed" >&2
      echo "$0: installing$missing $pins would change the version of the installed" \
        "packages above; nothing was installed (KORA_SETUP_ALLOW_UPGRADES=1 allows it)" >&2
      exit 1
    fi
    pins="$pins $new_pins"
  done

  # shellcheck disable=SC2086
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing $pins
}
